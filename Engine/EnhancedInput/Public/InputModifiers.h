// Modifiers change an input value before triggers see it: negate axes, reorder them, scale, apply a
// dead zone, or scale by the frame time.
#pragma once

#include "CoreMinimal.h"
#include "InputActionValue.h"
#include "UObject/Object.h"
#include "InputModifiers.generated.h"

class UEnhancedPlayerInput;

UCLASS(Abstract, EditInlineNew)
class ENHANCEDINPUT_API UInputModifier : public UObject
{
	GENERATED_BODY()
public:
	// The base modifier leaves the value as it is.
	virtual FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime);
};

// Flips the sign of the chosen axes.
UCLASS(meta = (DisplayName = "Negate"))
class ENHANCEDINPUT_API UInputModifierNegate : public UInputModifier
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	bool bX = true;
	UPROPERTY(EditAnywhere)
	bool bY = true;
	UPROPERTY(EditAnywhere)
	bool bZ = true;

	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

UENUM(BlueprintType)
enum class EInputAxisSwizzle : uint8
{
	YXZ, // swap X and Y: a one-dimensional input drives the Y axis
	ZYX, // swap X and Z
	XZY, // swap Y and Z
	YZX, // X->Y, Y->Z, Z->X
	ZXY, // X->Z, Y->X, Z->Y
};

// Reorders the axes of the value (the value keeps its type).
UCLASS(meta = (DisplayName = "Swizzle Input Axis Values"))
class ENHANCEDINPUT_API UInputModifierSwizzleAxis : public UInputModifier
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;

	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

// Multiplies each axis by its scale.
UCLASS(meta = (DisplayName = "Scalar"))
class ENHANCEDINPUT_API UInputModifierScalar : public UInputModifier
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FVector Scalar = FVector::OneVector;

	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

// Multiplies the value by the frame time.
UCLASS(meta = (DisplayName = "Scale By Delta Time"))
class ENHANCEDINPUT_API UInputModifierScaleByDeltaTime : public UInputModifier
{
	GENERATED_BODY()
public:
	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

UENUM(BlueprintType)
enum class EDeadZoneType : uint8
{
	Axial,  // each axis on its own
	Radial, // the length of the whole value
};

// Values below LowerThreshold become 0; values between the thresholds are rescaled to 0..1; above the
// upper threshold 1.
UCLASS(meta = (DisplayName = "Dead Zone"))
class ENHANCEDINPUT_API UInputModifierDeadZone : public UInputModifier
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	float LowerThreshold = 0.2f;
	UPROPERTY(EditAnywhere)
	float UpperThreshold = 1.0f;
	UPROPERTY(EditAnywhere)
	EDeadZoneType Type = EDeadZoneType::Radial;

	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};
