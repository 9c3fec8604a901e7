// An input action: what the user means (move, jump, interact) as a value of a chosen type, with the
// triggers and modifiers that apply to every key mapped to it. Described in Content/ by path
// ("/Game/Input/IA_Jump").
#pragma once

#include "CoreMinimal.h"
#include "InputActionValue.h"
#include "InputModifiers.h"
#include "InputTriggers.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "InputAction.generated.h"

// How the values of several keys mapped to one action combine.
UENUM(BlueprintType)
enum class EInputActionAccumulationBehavior : uint8
{
	TakeHighestAbsoluteValue, // per axis, the value of largest magnitude
	Cumulative,               // the sum of all values
};

UCLASS(BlueprintType)
class ENHANCEDINPUT_API UInputAction : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FText ActionDescription;

	// Whether keys mapped to this action are hidden from lower-priority mappings and legacy bindings.
	UPROPERTY(EditAnywhere)
	bool bConsumeInput = true;

	UPROPERTY(EditAnywhere)
	bool bTriggerWhenPaused = false;

	UPROPERTY(EditAnywhere)
	EInputActionValueType ValueType = EInputActionValueType::Boolean;

	UPROPERTY(EditAnywhere)
	EInputActionAccumulationBehavior AccumulationBehavior = EInputActionAccumulationBehavior::TakeHighestAbsoluteValue;

	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputTrigger>> Triggers;

	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputModifier>> Modifiers;
};

// The state of an action for one player in the current frame, as bindings receive it.
USTRUCT(BlueprintType)
struct ENHANCEDINPUT_API FInputActionInstance
{
	GENERATED_BODY()

	FInputActionInstance() = default;
	explicit FInputActionInstance(const UInputAction* InSourceAction);

	const UInputAction* GetSourceAction() const { return SourceAction; }
	ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
	FInputActionValue GetValue() const { return Value; }
	// Seconds since the action started (left idle).
	float GetElapsedTime() const { return ElapsedProcessedTime; }
	// Seconds the action has been firing in its current run.
	float GetTriggeredTime() const { return ElapsedTriggeredTime; }
	float GetLastTriggeredWorldTime() const { return LastTriggeredWorldTime; }

	const UInputAction* SourceAction = nullptr;
	ETriggerState TriggerState = ETriggerState::None;
	ETriggerState LastTriggerState = ETriggerState::None;
	ETriggerEvent TriggerEvent = ETriggerEvent::None;
	FInputActionValue Value;
	float ElapsedProcessedTime = 0.0f;
	float ElapsedTriggeredTime = 0.0f;
	float LastTriggeredWorldTime = 0.0f;
};
