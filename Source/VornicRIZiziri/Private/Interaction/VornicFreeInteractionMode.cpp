/*
 * Drives hands-free interaction, where resting the view on something long enough replaces a press.
 * Each tick of the free mode looks for a GUI panel first, then for a scene node with an action,
 * then for a place to move to, and Progress reports how far the current dwell has come. An
 * internal mode, large navigation or list, can run inside the free mode and lends it its channel
 * and type. Timers restart at -1, which leaves one second before progress becomes visible. The two
 * internal modes follow, with their highlighting, render state and indicator.
 */
#include "Interaction/VornicFreeInteractionMode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GUI/VornicGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

UVornicFreeInteractionMode::UVornicFreeInteractionMode()
{
	// These flags make the handler's TickComponent skip its own panel and hover updates, which
	// would otherwise compete with TickMode over the same targets.
	bHandlesGUIInteraction = true;
	bHandlesHover = true;
}

TriggerChannel UVornicFreeInteractionMode::GetModeChannel() const
{
	return IsValid(InternalMode) ? InternalMode->GetModeChannel() : TriggerChannel::Channel_Null;
}

EInteractionMode UVornicFreeInteractionMode::GetFreeInteractionModeType() const
{
	// Reports the internal mode's type while one runs, and Free otherwise, so None is not returned
	// for lack of an internal mode.
	return IsValid(InternalMode) ? InternalMode->GetInteractionType() : EInteractionMode::Free;
}

TriggerChannel UVornicFreeInteractionMode::ActiveChannel() const
{
	// Asks the handler's current mode rather than InternalMode. When that is this object,
	// GetModeChannel passes the question on to the internal mode.
	const UVornicInteractionMode* Active = IsValid(OwnerHandler) ? OwnerHandler->GetInteractionMode() : nullptr;
	return IsValid(Active) ? Active->GetModeChannel() : TriggerChannel::Channel_Null;
}

void UVornicFreeInteractionMode::BeginPlay()
{
	bHasBegunPlay = true;
	if (GameState)
	{
		FreeActionsManager = GameState->ActionsManagerInstance;
		bNavigateAnySurface = GameState->bNavigateAnySurface;
	}
	// Serves as a template: the hover calls copy it and set InteractionID to -1 on the copy.
	PropagationParams = FInteractionPropagationParamaters();
	PropagationParams.Character = CharacterInterface;
}

void UVornicFreeInteractionMode::EndPlay()
{
	DropInternalMode();
}

void UVornicFreeInteractionMode::OnModeDisabled()
{
	DropInternalMode();
}

void UVornicFreeInteractionMode::DropInternalMode()
{
	if (UVornicInteractionMode* Sub = InternalMode)
	{
		// Cleared before the calls below, so anything they trigger already sees no internal mode,
		// and a nested drop does nothing.
		InternalMode = nullptr;
		Sub->SetEnabled(false);
		Sub->EndPlay();
	}
}

void UVornicFreeInteractionMode::SetInternalMode(EInteractionMode Mode, bool bEnable)
{
	const EInteractionMode Current = IsValid(InternalMode) ? InternalMode->GetInteractionType() : EInteractionMode::None;
	if (bEnable)
	{
		// Enabling the type that already runs leaves it alone instead of restarting it. Disabling
		// works only when Mode names the running type.
		if (Current != Mode)
		{
			CreateInternalMode(Mode);
		}
	}
	else if (IsValid(InternalMode) && Current == Mode)
	{
		DropInternalMode();
	}
}

void UVornicFreeInteractionMode::CreateInternalMode(EInteractionMode Mode)
{
	if (IsValid(InternalMode) && InternalMode->GetInteractionType() == Mode)
	{
		return;
	}
	// The old mode shuts down before the new one starts, so their highlights and render states do
	// not overlap. A type other than LargeNavigation or List therefore ends the old mode and
	// starts none.
	DropInternalMode();
	UVornicInteractionMode* Sub = nullptr;
	if (Mode == EInteractionMode::LargeNavigation)
	{
		Sub = NewObject<UVornicLargeNavigationMode>(this);
	}
	else if (Mode == EInteractionMode::List)
	{
		Sub = NewObject<UVornicListMode>(this);
	}
	if (!Sub)
	{
		return;
	}
	InternalMode = Sub;
	// The owner has to be linked before BeginPlay, and both come before SetEnabled, so that the
	// mode has its references when it becomes active.
	Sub->SetInteractionOwner(OwnerHandler, CharacterInterface);
	Sub->BeginPlay();
	Sub->SetEnabled(true);
}

void UVornicFreeInteractionMode::TickMode(float DeltaTime)
{
	if (!bEnabled)
	{
		return;
	}
	// The panel check must run first, because UpdateFreeTarget gives up scene targets while
	// FreeGUIActor is valid.
	HandleFreeGUIInteraction();
	UpdateFreeTarget();
	Progress = 0.0f;
	ProcessFreeAction(DeltaTime);
	ProcessFreeNavigation(DeltaTime);
	if (AVornicGUIActor* Panel = FreeGUIActor.Get(); IsValid(Panel))
	{
		// A targeted panel replaces whatever progress the scene steps wrote. A value above 1
		// counts as a full press and release with ID 0.
		Progress = Panel->GetInteractionProgress(DeltaTime);
		if (Progress > 1.0f)
		{
			Panel->OnPress(0);
			// The press may destroy the panel, so it is checked again before the release.
			if (IsValid(Panel))
			{
				Panel->OnRelease(0);
			}
		}
	}
}

bool UVornicFreeInteractionMode::HandleFreeGUIInteraction()
{
	AVornicGUIActor* Current = FreeGUIActor.Get();
	if (!SceneManager || !SceneManager->HasActiveGUIActor())
	{
		if (IsValid(Current))
		{
			Current->EndGUIHit(0);
		}
		return false;
	}
	FHitResult Hit;
	if (!CharacterInterface || !CharacterInterface->GetHitTargetByChannel(Hit, ECC_GameTraceChannel1, -1))
	{
		if (IsValid(Current))
		{
			Current->EndGUIHit(0);
		}
		FreeGUIActor.Reset();
		return false;
	}
	// The panel left behind must hear that the hit ended before FreeGUIActor is overwritten with
	// the new one.
	if (IsValid(Current) && Current != Hit.GetActor())
	{
		Current->EndGUIHit(0);
	}
	FreeGUIActor = Cast<AVornicGUIActor>(Hit.GetActor());
	AVornicGUIActor* Panel = FreeGUIActor.Get();
	if (!IsValid(Panel) || !Panel->bGUIActive)
	{
		return false;
	}
	if (Panel->OnGUIHit(Hit, 0))
	{
		return true;
	}
	// A panel that declines the hit is forgotten, which lets UpdateFreeTarget look for a scene
	// node in the same tick.
	FreeGUIActor.Reset();
	return false;
}

void UVornicFreeInteractionMode::UpdateFreeTarget()
{
	FreeTargetAction.Reset();
	FreeTargetNode.Reset();
	if (FreeGUIActor.IsValid() || !CharacterInterface)
	{
		return;
	}
	const TriggerChannel Channel = ActiveChannel();
	FHitResult Hit;
	// Channel3 uses the trace by channel, while other channels use the character's general hit
	// test.
	const bool bHit = Channel == TriggerChannel::Channel3 ? CharacterInterface->GetHitTargetByChannel(Hit, ECC_GameTraceChannel1, -1)
														  : CharacterInterface->GetHitTarget(Hit, -1);
	AVornicTransformNode* Node = bHit ? Cast<AVornicTransformNode>(Hit.GetActor()) : nullptr;
	if (!IsValid(Node))
	{
		return;
	}
	const TriggerChannel Responder = Channel == TriggerChannel::Channel_Null ? TriggerChannel::Channel1 : Channel;
	// May be empty although the node is valid. That combination is what ProcessFreeNavigation
	// needs to treat the node as a surface.
	FreeTargetAction = Node->GetPossibleResponder(Responder);
	FreeTargetNode = Node;
	TargetLocation = Hit.Location;
	TargetNormal = Hit.Normal;
}

void UVornicFreeInteractionMode::ProcessFreeAction(float DeltaTime)
{
	const bool bLargeNavigation = Cast<UVornicLargeNavigationMode>(InternalMode) != nullptr;
	if (!bFreeActionEnabled && !bLargeNavigation)
	{
		return;
	}
	UVornicActionComponent* Target = FreeTargetAction.Get();
	// The dwell counts only from the second tick on the same target. The first tick on a new one
	// falls through to the reset below, which ends the old hover.
	const bool bSame = Target == LastTargetAction.Get();
	if (!bSame)
	{
		LastTargetAction = Target;
	}
	const TriggerChannel Mode = ActiveChannel();
	const TriggerChannel Channel = Mode == TriggerChannel::Channel_Null ? TriggerChannel::Channel1 : Mode;
	if (IsValid(Target) && Target != LastTriggeredAction.Get() && bSame)
	{
		if (!HoveredNode.IsValid())
		{
			HoveredNode = FreeTargetNode;
			if (FreeActionsManager)
			{
				FreeActionsManager->HighlightActions(Channel);
			}
			if (AVornicTransformNode* Node = HoveredNode.Get())
			{
				FInteractionPropagationParamaters Params = PropagationParams;
				Params.InteractionID = -1;
				Node->PropagateBeginHover(Params, Channel);
			}
		}
		ActionTimer += DeltaTime;
		// The timer starts at -1, so the action fires after DwellSeconds plus about one second of
		// steady aim.
		if (ActionTimer > DwellSeconds)
		{
			if (IsValid(OwnerHandler))
			{
				// Sends a complete press through the handler with record 0. Channel_Null lets the
				// handler pick the channel itself.
				OwnerHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
				OwnerHandler->EndInteraction(0);
			}
			if (Cast<UVornicLargeNavigationMode>(InternalMode))
			{
				// One triggered action ends large navigation. Channel was read earlier, so the
				// highlight below still uses the channel that was active during the dwell.
				DropInternalMode();
			}
			if (FreeActionsManager)
			{
				FreeActionsManager->HighlightActions(Channel);
				FreeActionsManager->RequestUnHighlightAll(0.2f);
			}
			ActionTimer = -1.0f;
			if (IsValid(Target))
			{
				Target->UnHighlightNode();
			}
			// Blocks the same target from firing again while the view stays on it. Looking at
			// something else clears this further down.
			LastTriggeredAction = Target;
		}
		if (ActionTimer > 0.0f)
		{
			// Half the timer: 1.0 second gives 0.5. Negative lead-in values are not shown.
			Progress = ActionTimer * 0.5f;
		}
		return;
	}
	if (AVornicTransformNode* Node = HoveredNode.Get(); IsValid(Node))
	{
		FInteractionPropagationParamaters Params = PropagationParams;
		Params.InteractionID = -1;
		Node->PropagateEndHover(Params, Channel);
		if (FreeActionsManager)
		{
			FreeActionsManager->RequestUnHighlightAll(0.2f);
		}
	}
	HoveredNode.Reset();
	if (LastTriggeredAction.Get() != Target)
	{
		LastTriggeredAction.Reset();
	}
	ActionTimer = -1.0f;
}

void UVornicFreeInteractionMode::ProcessFreeNavigation(float DeltaTime)
{
	AVornicTransformNode* Node = FreeTargetNode.Get();
	if (!IsValid(Node) || FreeTargetAction.IsValid() || !bFreeNavigationEnabled)
	{
		NavTimer = -1.0f;
		return;
	}
	// For a unit normal, 0.86 accepts slopes up to about 30 degrees, since cos 30 is roughly
	// 0.866.
	const bool bWalkable = bNavigateAnySurface ? TargetNormal.Z > 0.86 : Node->NodeHasAttribute(TEXT("ground"));
	if (!bWalkable)
	{
		LastPosition = TargetLocation;
		NavTimer = -1.0f;
		return;
	}
	// Distance is measured from the point where the dwell began, not from the last tick, so slow
	// drift eventually leaves the radius and restarts the timer.
	if (FVector::Dist(TargetLocation, LastPosition) < NavigationRadius)
	{
		NavTimer += DeltaTime;
		if (NavTimer > DwellSeconds)
		{
			UWorld* World = GetWorld();
			AVornicController* Player = VornicLocalPlayer::GetController<AVornicController>(World);
			if (Player)
			{
				// Moves the pawn to the anchor of the dwell, not to the latest hit point.
				Player->SetPawnPosition(LastPosition);
			}
			NavTimer = -1.0f;
		}
		else if (NavTimer > 0.0f)
		{
			Progress = NavTimer * 0.5f;
		}
		return;
	}
	LastPosition = TargetLocation;
	NavTimer = -1.0f;
}

// Large navigation ---------------------------------------------------------------------------------------

void UVornicLargeNavigationMode::OnModeEnabled()
{
	// Highlighting, render state and cameras are views of the local player, so other controllers
	// change nothing here.
	if (!IsValid(ActionsManager) || !bIsLocalController)
	{
		return;
	}
	ActionsManager->UnHighlightAllActions();
	ActionsManager->HighlightActions(TriggerChannel::Channel3);
	if (GameState)
	{
		GameState->SetRenderState(EVornicSceneRenderState::XRay, false);
	}
	if (SceneManager)
	{
		SceneManager->ShowVRCameras(true, true);
	}
}

void UVornicLargeNavigationMode::OnModeDisabled()
{
	if (!IsValid(ActionsManager))
	{
		return;
	}
	if (bIsLocalController)
	{
		ActionsManager->UnHighlightAllActions();
		if (GameState)
		{
			GameState->SetRenderState(EVornicSceneRenderState::Normal, true);
		}
		if (SceneManager)
		{
			SceneManager->ShowVRCameras(false, true);
		}
		if (CharacterInterface)
		{
			CharacterInterface->HidePreviewTexture();
		}
	}
	// Runs for remote controllers too, unlike the visual cleanup above.
	ResetHandlerInteractions(TriggerChannel::Channel3);
}

// Returns true in both cases, but writes OutKind only while the record is interacting, so bOutShow
// has to be read first. The kind is 2 with a hovered action and 1 without.
bool UVornicLargeNavigationMode::GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow)
{
	const FInteractionData* Record = IsValid(OwnerHandler) ? OwnerHandler->GetInteractionData(InteractionID) : nullptr;
	if (Record && Record->bIsInteracting)
	{
		bOutShow = true;
		OutKind = Record->HoveredAction.IsValid() ? 2 : 1;
	}
	else
	{
		bOutShow = false;
	}
	return true;
}

// List -------------------------------------------------------------------------------------------------

void UVornicListMode::TriggerListActions()
{
	if (!IsValid(ActionsManager))
	{
		return;
	}
	// Fires all Channel2 actions at once, then removes the highlights.
	ActionsManager->TriggerAllActions(TriggerChannel::Channel2);
	ActionsManager->UnHighlightAllActions();
}
