// A headset user's interaction modes: large-scene navigation, scene building and measurement switched
// for both hands (armed grabs are dropped, the hands' interacting flags follow the mode and the hub
// menu shows the new mode), the scene-building target and the end of a grab the scene asks for.
#include "Characters/VornicVRCharacter.h"

#include "GUI/VornicHubMenuGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"

void AVornicVRCharacter::DisarmGrabs()
{
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		AVornicVRActor* Hand = GetVRActor(Id);
		if (Hand && Hand->bIsGrabActive)
		{
			if (InteractionHandler->IsGrabbing(Id))
			{
				InteractionHandler->EndGrab(Id);
			}
			Hand->bIsGrabActive = false;
		}
	}
}

void AVornicVRCharacter::ReloadHubMenuMode()
{
	if (AVornicHubMenuGUIActor* Menu = GetHubMenu())
	{
		Menu->ReloadInteractionMode();
	}
}

void AVornicVRCharacter::MarkHandsInteracting(bool bInteracting)
{
	for (AVornicVRActor* Hand : {GetVRActor(LeftHandId), GetVRActor(RightHandId)})
	{
		if (Hand)
		{
			Hand->SetInteraction(bInteracting);
		}
	}
}

void AVornicVRCharacter::SetLargeSceneNavigation(bool bActive)
{
	for (AVornicVRActor* Hand : {GetVRActor(RightHandId), GetVRActor(LeftHandId)})
	{
		if (Hand)
		{
			Hand->bIsInteracting = false;
		}
	}
	DisarmGrabs();
	InteractionHandler->SetLargeNavMode(bActive);
	ReloadHubMenuMode();
}

void AVornicVRCharacter::SetSceneBuilding(bool bActive)
{
	DisarmGrabs();
	InteractionHandler->SetSceneBuildingActive(bActive);
	MarkHandsInteracting(bActive);
	ReloadHubMenuMode();
}

void AVornicVRCharacter::SetMeasurement(bool bActive)
{
	DisarmGrabs();
	// The left hand removes measures.
	InteractionHandler->SetMeasurementActive(bActive, {2, LeftHandId});
	MarkHandsInteracting(bActive);
	ReloadHubMenuMode();
}

void AVornicVRCharacter::SetInteractionMode(EInteractionMode Mode)
{
	if (Mode == InteractionHandler->GetInteractionModeType())
	{
		return;
	}
	switch (Mode)
	{
	case EInteractionMode::LargeNavigation:
		SetLargeSceneNavigation(true);
		break;
	case EInteractionMode::List:
		InteractionHandler->SetSceneStateListActive(true);
		break;
	case EInteractionMode::SceneBuilding:
		SetSceneBuilding(true);
		break;
	case EInteractionMode::Measurement:
		SetMeasurement(true);
		break;
	case EInteractionMode::Drawing:
		InteractionHandler->SetDrawingActive(true, {2, LeftHandId});
		break;
	case EInteractionMode::Writing:
		InteractionHandler->SetWritingActive(true);
		break;
	default:
		InteractionHandler->SetInteractionMode(Mode);
		break;
	}
	ReloadHubMenuMode();
}

void AVornicVRCharacter::SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
{
	if (!InteractionHandler->IsSceneBuildingActive())
	{
		if (!Info.bEnableSceneBuild)
		{
			return;
		}
		InteractionHandler->SetSceneBuildingActive(true);
		// The owning machine's hands follow the mode too.
		Client_NotifySceneTargetUpdate();
	}
	InteractionHandler->SetSceneBuildingTarget(Node, Info);
}

void AVornicVRCharacter::Client_NotifySceneTargetUpdate_Implementation()
{
	SetSceneBuilding(true);
}

void AVornicVRCharacter::EndGrabInteraction(AVornicTransformNode* Node)
{
	if (HasAuthority() && !IsLocallyControlled())
	{
		// The hands belong to the owning machine.
		Client_EndGrabInteraction(Node);
		return;
	}
	if (!IsValid(Node))
	{
		return;
	}
	if (InteractionHandler->GetGrabbed(RightHandId) == Node)
	{
		InteractionHandler->EndGrab(RightHandId);
	}
	else if (InteractionHandler->GetGrabbed(LeftHandId) == Node)
	{
		InteractionHandler->EndGrab(LeftHandId);
	}
	else if (InteractionHandler->IsSceneBuildingInteracting() && InteractionHandler->GetSceneBuildingTarget() == Node)
	{
		InteractionHandler->EndInteraction(RightHandId);
		InteractionHandler->EndInteraction(LeftHandId);
	}
}
