// What a headset user's hands show: the beam colour and the pencil from the interaction handler's
// indicator, and the tracked hands' gestures turned into actions.
#include "Characters/VornicVRCharacter.h"

#include "Characters/VornicController.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/World.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

const FLinearColor AVornicVRCharacter::BeamBaseBlue(0.029154f, 0.085098f, 0.315f, 1.0f);
const FLinearColor AVornicVRCharacter::BeamRed(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor AVornicVRCharacter::BeamGreen(0.0f, 1.0f, 0.0f, 1.0f);
const FLinearColor AVornicVRCharacter::BeamAmber(1.0f, 0.75f, 0.0f, 1.0f);

namespace
{
	// Indicator states besides the handler's kinds.
	constexpr int32 NoIndicator = -1;
	// These states are below zero to stay apart from the kinds 0 to 6 in the switch, since all of
	// them share one int32.
	constexpr int32 NotAllowed = -2;
	constexpr int32 Aiming = -3;

	// Changes the pencil only when its visibility differs, and passes the change on to its child
	// components.
	void ShowPencil(AVornicVRActor* Hand, bool bShow)
	{
		if (Hand && IsValid(Hand->Pencil) && Hand->Pencil->IsVisible() != bShow)
		{
			Hand->Pencil->SetVisibility(bShow, true);
		}
	}

	// Hand must not be null; UpdateIndicator has checked it before it gets here.
	void SetColour(AVornicVRActor* Hand, const FLinearColor& Colour)
	{
		// Sent to the other machines only when it changes.
		if (!Hand->GetBeamColor().Equals(Colour))
		{
			Hand->SetBeamColor(Colour);
		}
	}

	// Gives null while there is no world or no live game state of this type, so callers test the
	// result.
	const UVornicFeatureManager* FeaturesOf(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState->VornicFeatureManagerInstance : nullptr;
	}
}

// Brings one hand's beam and pencil in line with what the handler reports. Returns true only for
// the kinds 0 to 6; a hand that is barred, aiming or without an indicator gives false.
bool AVornicVRCharacter::UpdateIndicator(int32 InteractionId)
{
	const bool bOwn = InteractionId == RightHandId || InteractionId == LeftHandId;
	AVornicVRActor* Hand = bOwn ? GetVRActor(InteractionId) : nullptr;
	int32 State = NoIndicator;
	bool bResult = false;
	// This comes first, so a barred hand loses its beam whatever the handler would say. Hand is
	// null for an id that is neither of the two hands.
	if (!CanVRInteract(InteractionId))
	{
		if (Hand)
		{
			Hand->ShowBeam(false, true);
		}
		State = NotAllowed;
	}
	else if (!bOwn)
	{
		return Super::UpdateIndicator(InteractionId);
	}
	else if (!InteractionHandler || !InteractionHandler->IsInteractionEnabled(InteractionId) || !Hand)
	{
		return false;
	}
	else if (Hand->bTeleporterActive)
	{
		// While the teleporter is on, the interaction beam is hidden and the handler is not asked.
		Hand->ShowBeam(false, true);
		State = Aiming;
	}
	else
	{
		EVornicIndicator Kind = 0;
		State = InteractionHandler->GetInteractionIndicator(InteractionId, Kind) ? int32(Kind) : NoIndicator;
		switch (State)
		{
		case NoIndicator:
			SetColour(Hand, BeamBaseBlue);
			Hand->ShowBeam(false, Hand->bBeamOnTarget);
			ShowPencil(Hand, false);
			break;
		// Kinds 1 and 4 turn the beam red, 2 green and 3 amber; 0 and 6 keep the base blue.
		case 0:
		case 6:
		case 1:
		case 4:
		case 2:
		case 3:
			Hand->ShowBeam(true, Hand->bBeamOnTarget);
			SetColour(Hand, State == 1 || State == 4 ? BeamRed : State == 2 ? BeamGreen : State == 3 ? BeamAmber : BeamBaseBlue);
			ShowPencil(Hand, false);
			bResult = true;
			break;
		case 5:
			// Kind 5 shows the pencil in place of the beam.
			Hand->ShowBeam(false, true);
			ShowPencil(Hand, true);
			bResult = true;
			break;
		default:
			// A kind this hand does not know changes nothing.
			break;
		}
	}
	// The other machines recompute the same hand when its indicator changes.
	const int32 Slot = InteractionId == LeftHandId ? 1 : 0;
	const UWorld* World = GetWorld();
	// A change within 0.01 s of this hand's last send is not recorded in SentIndicator, so it
	// still counts as different on a later call and goes out then. Each hand has its own slot, so
	// one does not hold back the other.
	if (bOwn && IsLocallyControlled() && World && World->GetNetMode() != NM_Standalone && State != SentIndicator[Slot]
		&& World->GetTimeSeconds() - IndicatorSendTime[Slot] >= 0.01)
	{
		SentIndicator[Slot] = State;
		IndicatorSendTime[Slot] = World->GetTimeSeconds();
		++NumIndicatorSends;
		// Only the id travels. Each receiver works out the state from its own handler and hand
		// actor.
		Server_UpdateIndicator(InteractionId);
	}
	return bResult;
}

bool AVornicVRCharacter::Server_UpdateIndicator_Validate(int32 /*InteractionID*/)
{
	return true;
}

void AVornicVRCharacter::Server_UpdateIndicator_Implementation(int32 InteractionID)
{
	Multicast_UpdateIndicator(InteractionID);
}

void AVornicVRCharacter::Multicast_UpdateIndicator_Implementation(int32 InteractionID)
{
	// The owner has already updated its hand. On the receivers the pawn is not locally controlled,
	// so their update does not send again and no loop arises.
	if (!IsLocallyControlled())
	{
		UpdateIndicator(InteractionID);
	}
}

// Gestures -------------------------------------------------------------------------------------------

void AVornicVRCharacter::OnGesturePressed(const FString& Gesture, int32 InteractionId)
{
	// The right hand's tracking state decides for gestures of both hands.
	const AVornicVRActor* Right = GetVRActor(RightHandId);
	if (!Right || !Right->IsHandTracked())
	{
		return;
	}
	auto Is = [&Gesture](const TCHAR* Name) { return Gesture.Equals(Name, ESearchCase::IgnoreCase); };
	if (Is(TEXT("GrabLeft")) || Is(TEXT("GrabRight")))
	{
		bool bGrabbable = false;
		// An overlap alone is not enough: the call also reports through bGrabbable whether the
		// object can be grabbed.
		if (InteractionHandler->IsOverlapping(InteractionId, bGrabbable) && bGrabbable)
		{
			InteractionHandler->BeginGrab(InteractionId);
		}
	}
	const UVornicFeatureManager* Features = FeaturesOf(*this);
	// Teleport gestures need the feature switched on, are not taken from the left hand and are off
	// in the eMRCoLoc mode.
	if (Features && Features->IsTeleportGestureEnabled() && InteractionId != LeftHandId && VRNavigationMode != EVornicVRNavigationMode::eMRCoLoc)
	{
		if (Is(TEXT("TeleportBegin")))
		{
			if (UWorld* World = GetWorld())
			{
				// A switch-off left over from an earlier release would otherwise end this new aim
				// up to 0.1 s after it began.
				World->GetTimerManager().ClearTimer(GestureTeleportCancel);
			}
			BeginTeleportVR(InteractionId);
		}
		else if (Is(TEXT("TeleportEnd")))
		{
			EndTeleportVR(InteractionId);
		}
	}
	if (Is(TEXT("RightIndexPinch")) || Is(TEXT("LeftIndexPinch")))
	{
		BeginInteraction(InteractionId);
	}
	if (Is(TEXT("HubMenuButton")))
	{
		ToggleHubMenu(EKeys::MiddleMouseButton);
	}
}

void AVornicVRCharacter::OnGestureReleased(const FString& Gesture, int32 InteractionId)
{
	const AVornicVRActor* Right = GetVRActor(RightHandId);
	if (!Right || !Right->IsHandTracked())
	{
		return;
	}
	auto Is = [&Gesture](const TCHAR* Name) { return Gesture.Equals(Name, ESearchCase::IgnoreCase); };
	UWorld* World = GetWorld();
	const UVornicFeatureManager* Features = FeaturesOf(*this);
	if (Is(TEXT("TeleportBegin")) && World && VRNavigationMode != EVornicVRNavigationMode::eMRCoLoc && Features && Features->IsTeleportGestureEnabled())
	{
		// The aim stays a moment so that the release gesture can still teleport.
		TWeakObjectPtr<AVornicVRCharacter> Weak(this);
		// The lambda keeps the id and looks the hand up when it fires, so a hand actor replaced
		// meanwhile is not touched. Reusing the handle means a second release restarts the wait.
		World->GetTimerManager().SetTimer(GestureTeleportCancel, FTimerDelegate::CreateLambda([Weak, InteractionId] {
			if (AVornicVRCharacter* Self = Weak.Get())
			{
				SwitchTeleporterOff(Self->GetVRActor(InteractionId));
			}
		}), 0.1f, false);
	}
	if (Is(TEXT("GrabLeft")) || Is(TEXT("GrabRight")))
	{
		AVornicVRActor* Hand = GetVRActor(InteractionId);
		// Read before EndGrab, so the steps below go by the state at the moment of release.
		const bool bArmed = Hand && Hand->bIsGrabActive;
		if (InteractionHandler->IsGrabbing(InteractionId) || bArmed)
		{
			InteractionHandler->EndGrab(InteractionId);
		}
		if (bArmed)
		{
			// A grab that is still held after the first EndGrab is ended once more before the flag
			// is cleared.
			if (InteractionHandler->IsGrabbing(InteractionId))
			{
				InteractionHandler->EndGrab(InteractionId);
			}
			Hand->bIsGrabActive = false;
		}
	}
	if (Is(TEXT("RightIndexPinch")) || Is(TEXT("LeftIndexPinch")))
	{
		EndInteraction(InteractionId);
	}
	// The hub-menu hand gesture toggles the hub menu as it ends.
	if (Is(TEXT("HubMenuHand")))
	{
		ToggleHubMenu(EKeys::MiddleMouseButton);
	}
}
