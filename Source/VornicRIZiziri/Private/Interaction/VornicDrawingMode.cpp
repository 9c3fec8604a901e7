#include "Interaction/VornicDrawingMode.h"

#include "Characters/VornicController.h"
#include "Managers/VornicActionsManager.h"

void UVornicToolActorMode::SetTouchButton(bool bShown) const
{
	AVornicHUD* HUD = OwnerController ? Cast<AVornicHUD>(OwnerController->GetHUD()) : nullptr;
	if (!HUD)
	{
		return;
	}
	HUD->SetTouchInteractionButtonHidden(!bShown);
	if (bShown)
	{
		HUD->SetTouchInteractionButton(GetTouchButton());
	}
}

void UVornicToolActorMode::OnModeEnabled()
{
	TArray<int32> Ids;
	GetInteractionIDs(Ids);
	ActorSetEnabled(true, Ids);
	SetTouchButton(true);
}

void UVornicToolActorMode::OnModeDisabled()
{
	ActorSetEnabled(false, TArray<int32>());
	SetTouchButton(false);
}

bool UVornicToolActorMode::BeginInteraction(int32 InteractionID, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
	ActorBegin(InteractionID);
	return true;
}

bool UVornicToolActorMode::EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction)
{
	ActorEnd(InteractionID);
	OutAction = nullptr;
	return true;
}

bool UVornicToolActorMode::IsInteracting() const
{
	return ActorIsInteracting();
}

bool UVornicToolActorMode::GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow)
{
	if (!bIsLocalController)
	{
		return false;
	}
	bOutShow = true;
	OutKind = DeleteIDs.Contains(InteractionID) ? 4 : GetDrawIndicator();
	// During a stroke only the id that draws shows its indicator.
	if (IsInteracting() && !ActorIsInteractingID(InteractionID))
	{
		bOutShow = false;
	}
	return true;
}

void UVornicToolActorMode::SetDeleteID(TSet<int32> InDeleteIDs)
{
	DeleteIDs = MoveTemp(InDeleteIDs);
	ActorSetDeleteIDs(DeleteIDs);
}

bool UVornicMeasurementMode::UpdateHighlight()
{
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
	return true;
}
