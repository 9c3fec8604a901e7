// A mapping context: a set of key-to-action mappings, each with its own modifiers and triggers. A
// player's subsystem applies several contexts by priority. Described in Content/ by path
// ("/Game/Input/MC_Input").
#pragma once

#include "CoreMinimal.h"
#include "InputAction.h"
#include "InputCoreTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "InputMappingContext.generated.h"

USTRUCT(BlueprintType)
struct ENHANCEDINPUT_API FEnhancedActionKeyMapping
{
	GENERATED_BODY()

	FEnhancedActionKeyMapping() = default;
	FEnhancedActionKeyMapping(const UInputAction* InAction, const FKey& InKey) : Action(const_cast<UInputAction*>(InAction)), Key(InKey) {}

	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputTrigger>> Triggers;

	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputModifier>> Modifiers;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UInputAction> Action;

	UPROPERTY(EditAnywhere)
	FKey Key;

	bool operator==(const FEnhancedActionKeyMapping& Other) const { return Action == Other.Action && Key == Other.Key; }
};

UCLASS(BlueprintType)
class ENHANCEDINPUT_API UInputMappingContext : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FText ContextDescription;

	const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
	FEnhancedActionKeyMapping& GetMapping(int32 Index) { return Mappings[Index]; }

	// Adds a mapping of Key to Action and returns it (to add modifiers and triggers).
	FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, FKey ToKey);
	// Removes the first mapping of Key to Action.
	void UnmapKey(const UInputAction* Action, FKey Key);
	void UnmapAllKeysFromAction(const UInputAction* Action);
	void UnmapAll() { Mappings.Reset(); }

	UPROPERTY(EditAnywhere)
	TArray<FEnhancedActionKeyMapping> Mappings;
};
