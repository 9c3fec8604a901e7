// Triggers decide, from an action's (modified) value each frame, whether the action is idle, in
// progress (Ongoing) or fires (Triggered). Explicit triggers: at least one must fire; implicit ones: all
// must fire; a blocker that fires stops the action.
#pragma once

#include "CoreMinimal.h"
#include "InputActionValue.h"
#include "UObject/Object.h"
#include "InputTriggers.generated.h"

class UEnhancedPlayerInput;

UENUM(BlueprintType)
enum class ETriggerState : uint8
{
	None,
	Ongoing,
	Triggered,
};

// The events an action's binding can listen for, given as flags.
UENUM(BlueprintType, meta = (Bitflags))
enum class ETriggerEvent : uint8
{
	None = 0x0,
	Triggered = (1 << 0),
	Started = (1 << 1),
	Ongoing = (1 << 2),
	Canceled = (1 << 3),
	Completed = (1 << 4),
};
ENUM_CLASS_FLAGS(ETriggerEvent)

UENUM(BlueprintType)
enum class ETriggerType : uint8
{
	Explicit,
	Implicit,
	Blocker,
};

// Base trigger: fires while the value's magnitude reaches the actuation threshold.
UCLASS(Abstract, EditInlineNew)
class ENHANCEDINPUT_API UInputTrigger : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	float ActuationThreshold = 0.5f;

	// Whether the trigger keeps being updated while its value is zero (timed triggers).
	UPROPERTY(EditAnywhere)
	bool bShouldAlwaysTick = false;

	virtual ETriggerType GetTriggerType() const { return ETriggerType::Explicit; }
	virtual ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime);
	bool IsActuated(const FInputActionValue& Value) const;

	// The value seen at the previous update (kept by the player input after each update).
	FInputActionValue LastValue;
};

// Fires every frame the input is actuated (the behaviour of an action without triggers).
UCLASS(meta = (DisplayName = "Down"))
class ENHANCEDINPUT_API UInputTriggerDown : public UInputTrigger
{
	GENERATED_BODY()
public:
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// Fires once, in the frame the input becomes actuated.
UCLASS(meta = (DisplayName = "Pressed"))
class ENHANCEDINPUT_API UInputTriggerPressed : public UInputTrigger
{
	GENERATED_BODY()
public:
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// In progress while actuated; fires once, in the frame the input is released.
UCLASS(meta = (DisplayName = "Released"))
class ENHANCEDINPUT_API UInputTriggerReleased : public UInputTrigger
{
	GENERATED_BODY()
public:
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// Base of triggers that measure how long the input has been held.
UCLASS(Abstract)
class ENHANCEDINPUT_API UInputTriggerTimedBase : public UInputTrigger
{
	GENERATED_BODY()
public:
	UInputTriggerTimedBase() { bShouldAlwaysTick = true; }
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;

	// Seconds the input has been actuated without a break.
	float HeldDuration = 0.0f;
};

// Fires once the input has been held for HoldTimeThreshold seconds; every frame after that unless one-shot.
UCLASS(meta = (DisplayName = "Hold"))
class ENHANCEDINPUT_API UInputTriggerHold : public UInputTriggerTimedBase
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	float HoldTimeThreshold = 1.0f;

	UPROPERTY(EditAnywhere)
	bool bIsOneShot = false;

	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;

private:
	bool bTriggered = false;
};

// Fires when the input is released within TapReleaseTimeThreshold seconds of being pressed.
UCLASS(meta = (DisplayName = "Tap"))
class ENHANCEDINPUT_API UInputTriggerTap : public UInputTriggerTimedBase
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	float TapReleaseTimeThreshold = 0.2f;

	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};
