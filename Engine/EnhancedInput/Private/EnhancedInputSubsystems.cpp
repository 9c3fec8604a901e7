/*
 * Gives a local player's code access to its UEnhancedPlayerInput: mapping contexts, key queries
 * and injected input. Each call finds that object anew through GetPlayerInput and, while there is
 * none, does nothing or reports nothing found; a context added that early is dropped, not kept for
 * later. Changes to the contexts also request a rebuild, because the key mappings are derived from
 * them.
 */
#include "EnhancedInputSubsystems.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"

UEnhancedPlayerInput* UEnhancedInputLocalPlayerSubsystem::GetPlayerInput() const
{
	ULocalPlayer* LP = GetLocalPlayer();
	APlayerController* PC = LP ? LP->PlayerController : nullptr;
	// The cast also gives null when the controller has a player input of another class.
	return PC ? Cast<UEnhancedPlayerInput>(PC->PlayerInput) : nullptr;
}

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions& Options)
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	if (PlayerInput == nullptr || MappingContext == nullptr)
	{
		return;
	}
	// The context has to be stored first: with bForceImmediately the request rebuilds at once from
	// the stored contexts.
	PlayerInput->SetContextPriority(MappingContext, Priority);
	PlayerInput->RequestRebuildControlMappings(Options);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options)
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	// Removing a context that was not applied requests nothing, so it does not replace the options
	// of a request still pending.
	if (PlayerInput != nullptr && PlayerInput->RemoveContext(MappingContext))
	{
		PlayerInput->RequestRebuildControlMappings(Options);
	}
}

void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
	if (UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		PlayerInput->ClearContexts();
		PlayerInput->RequestRebuildControlMappings(FModifyContextOptions());
	}
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext) const
{
	int32 Priority = 0;
	return HasMappingContext(MappingContext, Priority);
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const
{
	UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
	const int32* Found = PlayerInput ? PlayerInput->GetAppliedInputContexts().Find(MappingContext) : nullptr;
	if (Found != nullptr)
	{
		// Written only on success; otherwise the caller's value stays as it was.
		OutFoundPriority = *Found;
		return true;
	}
	return false;
}

void UEnhancedInputLocalPlayerSubsystem::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
	if (UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		PlayerInput->RequestRebuildControlMappings(Options);
	}
}

TArray<FKey> UEnhancedInputLocalPlayerSubsystem::QueryKeysMappedToAction(const UInputAction* Action) const
{
	TArray<FKey> Keys;
	if (UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		// Contexts may be applied while their rebuild still waits for the next evaluation. An
		// empty list is built now, so that keys can be found right after AddMappingContext.
		if (PlayerInput->GetEnhancedActionMappings().Num() == 0 && PlayerInput->GetAppliedInputContexts().Num() > 0)
		{
			PlayerInput->RebuildControlMappings();
		}
		for (const FEnhancedActionKeyMapping& Mapping : PlayerInput->GetEnhancedActionMappings())
		{
			if (Mapping.Action == Action)
			{
				// Several contexts may map the same key to this action; it is reported once.
				Keys.AddUnique(Mapping.Key);
			}
		}
	}
	return Keys;
}

void UEnhancedInputLocalPlayerSubsystem::InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue,
	const TArray<UInputModifier*>& Modifiers, const TArray<UInputTrigger*>& Triggers)
{
	if (UEnhancedPlayerInput* PlayerInput = GetPlayerInput())
	{
		PlayerInput->InjectInputForAction(Action, RawValue, Modifiers, Triggers);
	}
}

void UEnhancedInputLocalPlayerSubsystem::InjectInputVectorForAction(const UInputAction* Action, FVector Value,
	const TArray<UInputModifier*>& Modifiers, const TArray<UInputTrigger*>& Triggers)
{
	if (Action != nullptr)
	{
		// The value type is read from the action, hence the null check here.
		InjectInputForAction(Action, FInputActionValue(Action->ValueType, Value), Modifiers, Triggers);
	}
}
