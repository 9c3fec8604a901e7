/*
 * Starts an action instance at zero in its action's value type, and edits a context's mapping
 * list, which may hold duplicates.
 */
#include "InputAction.h"
#include "InputMappingContext.h"

FInputActionInstance::FInputActionInstance(const UInputAction* InSourceAction) : SourceAction(InSourceAction)
{
	if (InSourceAction)
	{
		Value = FInputActionValue(InSourceAction->ValueType, FVector::ZeroVector);
	}
}

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, FKey ToKey)
{
	Mappings.Add(FEnhancedActionKeyMapping(Action, ToKey));
	// The reference points into Mappings, so a later add or removal can invalidate it.
	return Mappings.Last();
}

void UInputMappingContext::UnmapKey(const UInputAction* Action, FKey Key)
{
	for (int32 I = 0; I < Mappings.Num(); ++I)
	{
		if (Mappings[I].Action == Action && Mappings[I].Key == Key)
		{
			// Only the first match goes; duplicates stay.
			Mappings.RemoveAt(I);
			return;
		}
	}
}

void UInputMappingContext::UnmapAllKeysFromAction(const UInputAction* Action)
{
	Mappings.RemoveAll([Action](const FEnhancedActionKeyMapping& M) { return M.Action == Action; });
}
