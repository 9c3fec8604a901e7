// UKismetMathLibrary: the blend and interpolation helpers of scripts and game code (lerps of
// numbers, vectors, rotators, transforms and colours; interpolation towards a target; easing).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Containers/EnumAsByte.h"
#include "KismetMathLibrary.generated.h"

UENUM(BlueprintType)
namespace ELerpInterpolationMode
{
	enum Type : int
	{
		// Rotation by quaternion, location and scale linearly.
		QuatInterp,
		// Rotation by its Euler angles.
		EulerInterp,
		// Taken as QuatInterp here.
		DualQuatInterp,
	};
}

UENUM(BlueprintType)
namespace EEasingFunc
{
	enum Type : int
	{
		Linear,
		Step,
		SinusoidalIn,
		SinusoidalOut,
		SinusoidalInOut,
		EaseIn,
		EaseOut,
		EaseInOut,
		ExpoIn,
		ExpoOut,
		ExpoInOut,
		CircularIn,
		CircularOut,
		CircularInOut,
	};
}

UCLASS()
class ENGINE_API UKismetMathLibrary : public UObject
{
	GENERATED_BODY()
public:
	static float Lerp(float A, float B, float Alpha) { return A + Alpha * (B - A); }
	static FVector VLerp(FVector A, FVector B, float Alpha) { return A + Alpha * (B - A); }
	// Rotators: by the shortest way (quaternion slerp) or angle by angle.
	static FRotator RLerp(FRotator A, FRotator B, float Alpha, bool bShortestPath);
	static FTransform TLerp(const FTransform& A, const FTransform& B, float Alpha, TEnumAsByte<ELerpInterpolationMode::Type> InterpMode = ELerpInterpolationMode::QuatInterp);
	static FLinearColor LinearColorLerp(FLinearColor A, FLinearColor B, float Alpha) { return A + (B - A) * Alpha; }
	static FLinearColor LinearColorLerpUsingHSV(FLinearColor A, FLinearColor B, float Alpha) { return FLinearColor::LerpUsingHSV(A, B, Alpha); }

	// Moves Current towards Target at a speed proportional to the distance (InterpSpeed <= 0: Target).
	static float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed) { return FMath::FInterpTo(Current, Target, DeltaTime, InterpSpeed); }
	static FVector VInterpTo(FVector Current, FVector Target, float DeltaTime, float InterpSpeed) { return FMath::VInterpTo(Current, Target, DeltaTime, InterpSpeed); }
	static FRotator RInterpTo(FRotator Current, FRotator Target, float DeltaTime, float InterpSpeed) { return FMath::RInterpTo(Current, Target, DeltaTime, InterpSpeed); }
	static FTransform TInterpTo(const FTransform& Current, const FTransform& Target, float DeltaTime, float InterpSpeed);
	// Moves Current towards Target at a constant speed (units per second).
	static float FInterpTo_Constant(float Current, float Target, float DeltaTime, float InterpSpeed);
	static FVector VInterpTo_Constant(FVector Current, FVector Target, float DeltaTime, float InterpSpeed);
	static FRotator RInterpTo_Constant(FRotator Current, FRotator Target, float DeltaTime, float InterpSpeed);

	// Easing between A and B: Alpha shaped by EasingFunc (BlendExp for the ease curves, Steps for Step).
	static float Ease(float A, float B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp = 2.f, int32 Steps = 2);
	static FVector VEase(FVector A, FVector B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp = 2.f, int32 Steps = 2);
	static FRotator REase(FRotator A, FRotator B, float Alpha, bool bShortestPath, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp = 2.f, int32 Steps = 2);
	static FTransform TEase(const FTransform& A, const FTransform& B, float Alpha, TEnumAsByte<EEasingFunc::Type> EasingFunc, float BlendExp = 2.f, int32 Steps = 2);
	static float FInterpEaseInOut(float A, float B, float Alpha, float Exponent) { return FMath::InterpEaseInOut(A, B, Alpha, Exponent); }
	// The shaped alpha alone.
	static float EaseAlpha(float Alpha, EEasingFunc::Type EasingFunc, float BlendExp = 2.f, int32 Steps = 2);

	static FQuat Quat_Slerp(const FQuat& A, const FQuat& B, double Alpha) { return FQuat::Slerp(A, B, Alpha); }
	static float MapRangeClamped(float Value, float InRangeA, float InRangeB, float OutRangeA, float OutRangeB);
	static float MapRangeUnclamped(float Value, float InRangeA, float InRangeB, float OutRangeA, float OutRangeB);
};
