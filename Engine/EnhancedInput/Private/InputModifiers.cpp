/*
 * Each modifier takes an action value and returns a changed or equal one of the same value type,
 * so they can be chained. None keeps state between calls, and only the delta time scale reads the
 * frame time. The two scales and the dead zone pass Boolean values through, while negate and
 * swizzle do not check the type.
 */
#include "InputModifiers.h"

FInputActionValue UInputModifier::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	return CurrentValue;
}

FInputActionValue UInputModifierNegate::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	FVector V = CurrentValue.Value;
	V.X = bX ? -V.X : V.X;
	V.Y = bY ? -V.Y : V.Y;
	V.Z = bZ ? -V.Z : V.Z;
	return FInputActionValue(CurrentValue.GetValueType(), V);
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	const FVector V = CurrentValue.Value;
	FVector Out = V;
	// The order names the source of each output axis: YZX turns (1, 2, 3) into (2, 3, 1).
	switch (Order)
	{
	case EInputAxisSwizzle::YXZ:
		Out = FVector(V.Y, V.X, V.Z);
		break;
	case EInputAxisSwizzle::ZYX:
		Out = FVector(V.Z, V.Y, V.X);
		break;
	case EInputAxisSwizzle::XZY:
		Out = FVector(V.X, V.Z, V.Y);
		break;
	case EInputAxisSwizzle::YZX:
		Out = FVector(V.Y, V.Z, V.X);
		break;
	case EInputAxisSwizzle::ZXY:
		Out = FVector(V.Z, V.X, V.Y);
		break;
	}
	return FInputActionValue(CurrentValue.GetValueType(), Out);
}

FInputActionValue UInputModifierScalar::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	// A button has no magnitude to scale.
	if (CurrentValue.GetValueType() == EInputActionValueType::Boolean)
	{
		return CurrentValue;
	}
	return FInputActionValue(CurrentValue.GetValueType(), CurrentValue.Value * Scalar);
}

FInputActionValue UInputModifierScaleByDeltaTime::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float DeltaTime)
{
	if (CurrentValue.GetValueType() == EInputActionValueType::Boolean)
	{
		return CurrentValue;
	}
	return FInputActionValue(CurrentValue.GetValueType(), CurrentValue.Value * static_cast<double>(DeltaTime));
}

FInputActionValue UInputModifierDeadZone::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	const EInputActionValueType ValueType = CurrentValue.GetValueType();
	if (ValueType == EInputActionValueType::Boolean)
	{
		return CurrentValue;
	}
	const double Lower = LowerThreshold;
	const double Upper = UpperThreshold;
	const double Range = Upper - Lower;
	auto Rescale = [Lower, Upper, Range](double Magnitude) -> double
	{
		if (Magnitude <= Lower)
		{
			return 0.0;
		}
		// When the upper threshold is not above the lower, the ramp becomes a step, which avoids
		// dividing by a zero or negative range.
		if (Range <= 0.0 || Magnitude >= Upper)
		{
			return 1.0;
		}
		return (Magnitude - Lower) / Range;
	};
	FVector V = CurrentValue.Value;
	if (Type == EDeadZoneType::Axial || ValueType == EInputActionValueType::Axis1D)
	{
		// Rescale expects a magnitude, so the sign is taken off first and put back after.
		auto Axis = [&Rescale](double A) { return A < 0.0 ? -Rescale(-A) : Rescale(A); };
		V = FVector(Axis(V.X), Axis(V.Y), Axis(V.Z));
	}
	else
	{
		const double Magnitude = V.Size();
		// Changes the length and keeps the direction: with thresholds 0.2 and 1.0, (0.3, 0.4) has
		// length 0.5, rescaled to 0.375, giving (0.225, 0.3). The check prevents 0 / 0.
		V = Magnitude > 0.0 ? V * (Rescale(Magnitude) / Magnitude) : FVector::ZeroVector;
	}
	return FInputActionValue(ValueType, V);
}
