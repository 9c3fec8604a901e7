// The value of an input action: a button, or an axis of one, two or three dimensions. Values of every
// type are kept in a vector; a button is true when its magnitude is not zero.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "InputActionValue.generated.h"

UENUM(BlueprintType)
enum class EInputActionValueType : uint8
{
	Boolean,
	Axis1D,
	Axis2D,
	Axis3D,
};

USTRUCT(BlueprintType)
struct ENHANCEDINPUT_API FInputActionValue
{
	GENERATED_BODY()

	using Button = bool;
	using Axis1D = float;
	using Axis2D = FVector2D;
	using Axis3D = FVector;

	FInputActionValue() = default;
	FInputActionValue(bool bInValue) : Value(bInValue ? 1.0 : 0.0, 0.0, 0.0), ValueType(EInputActionValueType::Boolean) {}
	FInputActionValue(float InValue) : Value(InValue, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
	FInputActionValue(double InValue) : Value(InValue, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
	FInputActionValue(const FVector2D& InValue) : Value(InValue.X, InValue.Y, 0.0), ValueType(EInputActionValueType::Axis2D) {}
	FInputActionValue(const FVector& InValue) : Value(InValue), ValueType(EInputActionValueType::Axis3D) {}
	// A value of the given type; components beyond the type's dimension are dropped.
	FInputActionValue(EInputActionValueType InType, const FVector& InValue) : Value(InValue), ValueType(InType) { Clip(); }

	template <typename T>
	T Get() const;

	EInputActionValueType GetValueType() const { return ValueType; }
	bool IsNonZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const { return Value.SizeSquared() >= Tolerance * Tolerance; }
	double GetMagnitudeSq() const { return Value.SizeSquared(); }
	double GetMagnitude() const { return Value.Size(); }
	// The axis component by index 0..2; 0 outside.
	double operator[](int32 Axis) const { return Axis == 0 ? Value.X : Axis == 1 ? Value.Y : Axis == 2 ? Value.Z : 0.0; }
	void Reset() { Value = FVector::ZeroVector; }
	// Changes the type, dropping the components the new type does not have.
	void ConvertToType(EInputActionValueType NewType)
	{
		ValueType = NewType;
		Clip();
	}
	FInputActionValue& operator+=(const FInputActionValue& Rhs)
	{
		Value += Rhs.Value;
		if (Rhs.ValueType > ValueType)
		{
			ValueType = Rhs.ValueType;
		}
		return *this;
	}
	bool operator==(const FInputActionValue& O) const { return ValueType == O.ValueType && Value == O.Value; }
	bool operator!=(const FInputActionValue& O) const { return !(*this == O); }

	FString ToString() const;

	// The stored components (read and written by modifiers).
	FVector Value = FVector::ZeroVector;

	UPROPERTY()
	EInputActionValueType ValueType = EInputActionValueType::Boolean;

private:
	void Clip()
	{
		if (ValueType == EInputActionValueType::Boolean || ValueType == EInputActionValueType::Axis1D)
		{
			Value.Y = 0.0;
			Value.Z = 0.0;
		}
		else if (ValueType == EInputActionValueType::Axis2D)
		{
			Value.Z = 0.0;
		}
	}
};

template <>
inline bool FInputActionValue::Get<bool>() const
{
	return IsNonZero();
}
template <>
inline float FInputActionValue::Get<float>() const
{
	return static_cast<float>(Value.X);
}
template <>
inline double FInputActionValue::Get<double>() const
{
	return Value.X;
}
template <>
inline FVector2D FInputActionValue::Get<FVector2D>() const
{
	return FVector2D(Value.X, Value.Y);
}
template <>
inline FVector FInputActionValue::Get<FVector>() const
{
	return Value;
}
