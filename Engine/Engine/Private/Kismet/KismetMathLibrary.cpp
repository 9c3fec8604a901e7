#include "Kismet/KismetMathLibrary.h"

namespace
{
	float SinIn(float A) { return 1.f - FMath::Cos(A * UE_HALF_PI); }
	float SinOut(float A) { return FMath::Sin(A * UE_HALF_PI); }
	float ExpoIn(float A) { return A <= 0.f ? 0.f : FMath::Pow(2.f, 10.f * (A - 1.f)); }
	float ExpoOut(float A) { return A >= 1.f ? 1.f : 1.f - FMath::Pow(2.f, -10.f * A); }
	float CircIn(float A) { return 1.f - FMath::Sqrt(FMath::Max(1.f - A * A, 0.f)); }
	float CircOut(float A) { return FMath::Sqrt(FMath::Max(1.f - (A - 1.f) * (A - 1.f), 0.f)); }

	template <typename FIn, typename FOut>
	float InOut(float A, FIn In, FOut Out)
	{
		return A < 0.5f ? In(A * 2.f) * 0.5f : Out(A * 2.f - 1.f) * 0.5f + 0.5f;
	}
}

FRotator UKismetMathLibrary::RLerp(FRotator A, FRotator B, float Alpha, bool bShortestPath)
{
	if (bShortestPath)
	{
		return FQuat::Slerp(FQuat(A), FQuat(B), Alpha).Rotator();
	}
	return A + (B - A) * Alpha;
}

FTransform UKismetMathLibrary::TLerp(const FTransform& A, const FTransform& B, float Alpha, TEnumAsByte<ELerpInterpolationMode::Type> InterpMode)
{
	FTransform NA = A;
	FTransform NB = B;
	NA.NormalizeRotation();
	NB.NormalizeRotation();
	if (InterpMode == ELerpInterpolationMode::EulerInterp)
	{
		FTransform Result;
		Result.SetLocation(FMath::Lerp(NA.GetLocation(), NB.GetLocation(), static_cast<double>(Alpha)));
		Result.SetScale3D(FMath::Lerp(NA.GetScale3D(), NB.GetScale3D(), static_cast<double>(Alpha)));
		Result.SetRotation(FQuat(RLerp(NA.Rotator(), NB.Rotator(), Alpha, false)));
		return Result;
	}
	FTransform Result;
	Result.Blend(NA, NB, Alpha);
	return Result;
}

FTransform UKismetMathLibrary::TInterpTo(const FTransform& Current, const FTransform& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const float Alpha = FMath::Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
	return TLerp(Current, Target, Alpha);
}

float UKismetMathLibrary::FInterpTo_Constant(float Current, float Target, float DeltaTime, float InterpSpeed)
{
	return FMath::FInterpConstantTo(Current, Target, DeltaTime, InterpSpeed);
}

FVector UKismetMathLibrary::VInterpTo_Constant(FVector Current, FVector Target, float DeltaTime, float InterpSpeed)
{
	return FMath::VInterpConstantTo(Current, Target, DeltaTime, InterpSpeed);
}

FRotator UKismetMathLibrary::RInterpTo_Constant(FRotator Current, FRotator Target, float DeltaTime, float InterpSpeed)
{
	return FMath::RInterpConstantTo(Current, Target, DeltaTime, InterpSpeed);
}

float UKismetMathLibrary::EaseAlpha(float Alpha, EEasingFunc::Type EasingFunc, float BlendExp, int32 Steps)
{
	switch (EasingFunc)
	{
	case EEasingFunc::Step:
		if (Steps <= 1 || Alpha <= 0.f)
		{
			return 0.f;
		}
		if (Alpha >= 1.f)
		{
			return 1.f;
		}
		return FMath::FloorToFloat(Alpha * Steps) / static_cast<float>(Steps - 1);
	case EEasingFunc::SinusoidalIn: return SinIn(Alpha);
	case EEasingFunc::SinusoidalOut: return SinOut(Alpha);
	case EEasingFunc::SinusoidalInOut: return InOut(Alpha, SinIn, SinOut);
	case EEasingFunc::EaseIn: return FMath::Pow(FMath::Max(Alpha, 0.f), BlendExp);
	case EEasingFunc::EaseOut: return 1.f - FMath::Pow(FMath::Max(1.f - Alpha, 0.f), BlendExp);
	case EEasingFunc::EaseInOut: return FMath::InterpEaseInOut(0.f, 1.f, Alpha, BlendExp);
	case EEasingFunc::ExpoIn: return ExpoIn(Alpha);
	case EEasingFunc::ExpoOut: return ExpoOut(Alpha);
	case EEasingFunc::ExpoInOut: return InOut(Alpha, ExpoIn, ExpoOut);
	case EEasingFunc::CircularIn: return CircIn(Alpha);
	case EEasingFunc::CircularOut: return CircOut(Alpha);
	case EEasingFunc::CircularInOut: return InOut(Alpha, CircIn, CircOut);
	case EEasingFunc::Linear:
	default: return Alpha;
	}
}

float UKismetMathLibrary::Ease(float A, float B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp, int32 Steps)
{
	return Lerp(A, B, EaseAlpha(Alpha, EasingFunc, BlendExp, Steps));
}

FVector UKismetMathLibrary::VEase(FVector A, FVector B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp, int32 Steps)
{
	return VLerp(A, B, EaseAlpha(Alpha, EasingFunc, BlendExp, Steps));
}

FRotator UKismetMathLibrary::REase(FRotator A, FRotator B, float Alpha, bool bShortestPath, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp, int32 Steps)
{
	return RLerp(A, B, EaseAlpha(Alpha, EasingFunc, BlendExp, Steps), bShortestPath);
}

FTransform UKismetMathLibrary::TEase(const FTransform& A, const FTransform& B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp, int32 Steps)
{
	return TLerp(A, B, EaseAlpha(Alpha, EasingFunc, BlendExp, Steps));
}

float UKismetMathLibrary::MapRangeUnclamped(float Value, float InRangeA, float InRangeB, float OutRangeA, float OutRangeB)
{
	const float Span = InRangeB - InRangeA;
	const float T = Span != 0.f ? (Value - InRangeA) / Span : 0.f;
	return OutRangeA + T * (OutRangeB - OutRangeA);
}

float UKismetMathLibrary::MapRangeClamped(float Value, float InRangeA, float InRangeB, float OutRangeA, float OutRangeB)
{
	const float Span = InRangeB - InRangeA;
	const float T = Span != 0.f ? FMath::Clamp((Value - InRangeA) / Span, 0.f, 1.f) : 0.f;
	return OutRangeA + T * (OutRangeB - OutRangeA);
}
