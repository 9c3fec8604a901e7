// The enhanced input subsystem of a local player: adds and removes mapping contexts by priority
// on the player's enhanced player input, and injects action values.
#pragma once

#include "CoreMinimal.h"
#include "EnhancedPlayerInput.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "EnhancedInputSubsystems.generated.h"

UCLASS()
class ENHANCEDINPUT_API UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
	GENERATED_BODY()
public:
	// The player controller's enhanced player input; null while the player has none.
	UEnhancedPlayerInput* GetPlayerInput() const;

	void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions& Options = FModifyContextOptions());
	void RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options = FModifyContextOptions());
	void ClearAllMappings();
	bool HasMappingContext(const UInputMappingContext* MappingContext) const;
	bool HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const;
	void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions());
	// Keys that the applied contexts map to Action.
	TArray<FKey> QueryKeysMappedToAction(const UInputAction* Action) const;

	// Feeds a value to an action for the next input frame (as if a mapped key produced it).
	void InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue,
		const TArray<UInputModifier*>& Modifiers = {}, const TArray<UInputTrigger*>& Triggers = {});
	void InjectInputVectorForAction(const UInputAction* Action, FVector Value,
		const TArray<UInputModifier*>& Modifiers = {}, const TArray<UInputTrigger*>& Triggers = {});
};
