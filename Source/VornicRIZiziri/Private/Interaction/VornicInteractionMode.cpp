/*
 * Connects an interaction mode to its handler and character, and gives the writing and capture
 * modes their answers to a press. SetInteractionOwner fills the pointers that the modes use, so it
 * should run before SetEnabled, whose hooks work through them. A true answer from BeginInteraction
 * or EndInteraction keeps the press for the mode; writing and capture give it for each press, and
 * capture also announces it to its listeners.
 */
#include "Interaction/VornicInteractionMode.h"

#include "Characters/VornicController.h"
#include "Networking/VornicRemoteCallRouting.h"
#include "Engine/World.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "System/VornicViewerGameState.h"

// The other pointers are derived from these two arguments, and a null argument leaves those
// derived from it null. They are read once, here, and not refreshed later.
void UVornicInteractionMode::SetInteractionOwner(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character)
{
	OwnerHandler = Handler;
	CharacterInterface = Character;
	CharacterActor = dynamic_cast<AActor*>(Character);
	OwnerController = CharacterActor ? Cast<AVornicController>(CharacterActor->GetOwner()) : nullptr;
	bIsLocalController = OwnerController && OwnerController->IsLocalController();
	UWorld* World = Handler ? Handler->GetWorld() : nullptr;
	GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	ActionsManager = GameState ? GameState->ActionsManagerInstance : nullptr;
}

void UVornicInteractionMode::SetEnabled(bool bNewEnabled)
{
	// A repeated call with the same value runs no hook, so enable and disable hooks alternate.
	if (bNewEnabled == bEnabled)
	{
		return;
	}
	bEnabled = bNewEnabled;
	if (bEnabled)
	{
		OnModeEnabled();
	}
	else
	{
		OnModeDisabled();
	}
}

void UVornicInteractionMode::GetInteractionIDs(TArray<int32>& OutIDs) const
{
	if (!IsValid(OwnerHandler))
	{
		return;
	}
	for (const TPair<int32, FInteractionData>& Pair : OwnerHandler->GetAllInteractionData())
	{
		OutIDs.Add(Pair.Value.InteractionID);
	}
}

void UVornicInteractionMode::ResetHandlerInteractions(TriggerChannel Channel)
{
	if (!IsValid(OwnerHandler))
	{
		return;
	}
	// Works on a copied list of ids and looks each record up again, so resetting one can't disturb
	// the walk.
	TArray<int32> Ids;
	GetInteractionIDs(Ids);
	for (const int32 Id : Ids)
	{
		FInteractionData* Record = OwnerHandler->FindInteractionData(Id);
		if (Record && Record->bIsInteracting && Record->Channel == Channel)
		{
			Record->ReturnToIdle();
		}
	}
}

// A mode is no actor and has no connection of its own, so its remote calls go through the
// character. CallRemoteFunction below sends them the same way.
int32 UVornicInteractionMode::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	return VornicRemoteCallRouting::GetCallspaceThrough(CharacterActor, Function, Stack);
}

bool UVornicInteractionMode::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* /*OutParms*/, FFrame* /*Stack*/)
{
	return VornicRemoteCallRouting::CallRemoteThrough(CharacterActor, Function, Parms, this);
}

// Writing ------------------------------------------------------------------------------------------------

bool UVornicWritingMode::BeginInteraction(int32 /*InteractionID*/, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
	return true;
}

bool UVornicWritingMode::EndInteraction(int32 /*InteractionID*/, UVornicActionComponent*& OutAction)
{
	OutAction = nullptr;
	return true;
}

bool UVornicWritingMode::GetInteractionIndicator(int32 /*InteractionID*/, EVornicIndicator& OutKind, bool& bOutShow)
{
	OutKind = 6;
	bOutShow = true;
	return true;
}

// Capture ------------------------------------------------------------------------------------------------

bool UVornicCaptureMode::BeginInteraction(int32 /*InteractionID*/, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
	OnCaptureInteraction.Broadcast();
	return true;
}

bool UVornicCaptureMode::EndInteraction(int32 /*InteractionID*/, UVornicActionComponent*& OutAction)
{
	OutAction = nullptr;
	return true;
}

void UVornicCaptureMode::OnModeEnabled()
{
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
}

void UVornicCaptureMode::OnModeDisabled()
{
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
}
