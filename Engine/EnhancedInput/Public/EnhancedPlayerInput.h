// The enhanced player input: evaluates the applied mapping contexts each frame (keys through their
// modifiers and triggers into action values and trigger events), fires the enhanced input
// components' bindings, and takes injected action values (tests and the scripted driver).
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerInput.h"
#include "UObject/WeakObjectPtr.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "EnhancedPlayerInput.generated.h"

// How a mapping context change is applied.
USTRUCT(BlueprintType)
struct ENHANCEDINPUT_API FModifyContextOptions
{
	GENERATED_BODY()

	// Keys held while the mappings change are ignored by the new mappings until released.
	UPROPERTY(EditAnywhere)
	bool bIgnoreAllPressedKeysUntilRelease = true;

	// Rebuild now instead of at the start of the next input frame.
	UPROPERTY(EditAnywhere)
	bool bForceImmediately = false;

	UPROPERTY(EditAnywhere)
	bool bNotifyUserSettings = false;
};

UCLASS(Transient)
class ENHANCEDINPUT_API UEnhancedPlayerInput : public UPlayerInput
{
	GENERATED_BODY()
public:
	// Contexts and their priorities (higher first).
	const TMap<const UInputMappingContext*, int32>& GetAppliedInputContexts() const { return AppliedInputContexts; }
	void SetContextPriority(const UInputMappingContext* Context, int32 Priority);
	bool RemoveContext(const UInputMappingContext* Context);
	void ClearContexts() { AppliedInputContexts.Reset(); }
	// Rebuilds the active key mappings from the contexts (the subsystem requests this).
	void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions());
	void RebuildControlMappings();
	const TArray<FEnhancedActionKeyMapping>& GetEnhancedActionMappings() const { return EnhancedActionMappings; }

	// Injects a raw value for the next input frame, with optional extra modifiers and triggers.
	void InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue,
		const TArray<UInputModifier*>& Modifiers = {}, const TArray<UInputTrigger*>& Triggers = {});

	FInputActionValue GetActionValue(const UInputAction* Action) const;
	const FInputActionInstance* FindActionInstanceData(const UInputAction* Action) const { return ActionInstanceData.Find(Action); }

protected:
	void EvaluateInputDelegates(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused) override;

private:
	struct FInjectedInput
	{
		FInputActionValue RawValue;
		TArray<TWeakObjectPtr<UInputModifier>> Modifiers;
		TArray<TWeakObjectPtr<UInputTrigger>> Triggers;
	};

	ETriggerState EvaluateTriggers(const TArray<UInputTrigger*>& Triggers, const FInputActionValue& Value, float DeltaTime, bool bHasValue) const;
	FInputActionValue ApplyModifiers(const TArray<UInputModifier*>& Modifiers, FInputActionValue Value, float DeltaTime) const;

	TMap<const UInputMappingContext*, int32> AppliedInputContexts;
	TArray<FEnhancedActionKeyMapping> EnhancedActionMappings;
	TMap<const UInputAction*, FInputActionInstance> ActionInstanceData;
	TMap<const UInputAction*, TArray<FInjectedInput>> InputsInjectedThisTick;
	bool bRebuildPending = false;
	FModifyContextOptions PendingOptions;
};
