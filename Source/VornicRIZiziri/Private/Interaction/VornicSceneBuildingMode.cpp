/*
 * Runs scene building: selecting, moving, copying, hiding, deleting and replacing nodes with a
 * gizmo actor. The server spawns the gizmo and replicates it; the gizmo holds the selected node,
 * while the panel exists only for the local player. Each tick finds what the pointers hover, and a
 * press then selects a node and starts the gizmo. Changes are mostly made on the owner's machine
 * first and then sent to the server, which checks them against its own ServerTarget, ReplaceSource
 * and ReplacementNode before it passes them on. SceneBuildState and bReplaceStarted tell which
 * phase a replacement is in.
 */
#include "Interaction/VornicSceneBuildingMode.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicMoveablesGUIActor.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicUserWidget.h"
#include "HAL/PlatformTime.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicMoveTransformActor.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneBuilding, Log, All);

namespace
{
	bool IsLiveNode(const AVornicTransformNode* Node)
	{
		return IsValid(Node) && !Node->IsActorBeingDestroyed();
	}

	// The nearest node from Node up the parent chain whose grab action the gizmo may move.
	AVornicTransformNode* MoveableNodeOf(AVornicTransformNode* Node)
	{
		// The node itself counts first: a child without a grab action under a parent with one
		// gives the parent. The depth limit ends the walk even if the parent links form a loop.
		for (int32 Depth = 0; IsLiveNode(Node) && Depth < 1024; ++Depth)
		{
			if (Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)))
			{
				return Node;
			}
			Node = Node->GetParentNode();
		}
		return nullptr;
	}

	// Restores the data store's identifier mode whichever way the copy ends.
	struct FRandomGuidScope
	{
		// Switches the data store to random identifiers while the scope lives, so a copied node
		// doesn't end up with the identifiers of its source. Without a data store both ends do
		// nothing.
		explicit FRandomGuidScope(UVornicData* InData) : Data(InData)
		{
			if (Data)
			{
				bSaved = Data->bUseRandomGuids;
				Data->bUseRandomGuids = true;
			}
		}
		~FRandomGuidScope()
		{
			if (Data)
			{
				// Puts back the saved value and not simply false, so a mode that was already on
				// stays on.
				Data->bUseRandomGuids = bSaved;
			}
		}
		UVornicData* Data = nullptr;
		bool bSaved = false;
	};
}

void UVornicSceneBuildingMode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Clients don't spawn a gizmo; they get the server's through this property, and
	// OnRep_MoveTransformActor then sets it up.
	DOREPLIFETIME(UVornicSceneBuildingMode, MoveTransformActor);
}

void UVornicSceneBuildingMode::BeginPlay()
{
	// Set before anything else because OnRep_MoveTransformActor waits for it. A gizmo that arrives
	// earlier is set up in the last branch below, a later one in OnRep_MoveTransformActor.
	bHasBegunPlay = true;
	if (CharacterActor && CharacterActor->HasAuthority() && CharacterActor->GetWorld())
	{
		FActorSpawnParameters Params;
		// Owned by the character, which ties the gizmo to that player's connection.
		Params.Owner = CharacterActor;
		MoveTransformActor = CharacterActor->GetWorld()->SpawnActor<AVornicMoveTransformActor>(Params);
		if (MoveTransformActor)
		{
			// A new gizmo starts disabled; switching it off again would only stir its overlaps.
			MoveTransformActor->SetInteractionOwners(OwnerHandler, CharacterInterface);
			MoveTransformActor->SetReplicates(true);
			// Makes the gizmo an autonomous proxy on its owner's machine, so the player can drive
			// it there instead of merely receiving it.
			MoveTransformActor->SetAutonomousProxy(true);
		}
	}
	else if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetInteractionOwners(OwnerHandler, CharacterInterface);
		MoveTransformActor->SetEnabled(false, TArray<int32>());
	}
	EnsureMoveablesGUI();
}

// Creates the panel on first need and then returns the same one. It gives null on machines where
// this player is not local, so callers have to check the result.
AVornicMoveablesGUIActor* UVornicSceneBuildingMode::EnsureMoveablesGUI()
{
	if (AVornicMoveablesGUIActor* Existing = MoveablesGUI.Get())
	{
		return Existing;
	}
	UWorld* World = CharacterActor ? CharacterActor->GetWorld() : nullptr;
	if (!bIsLocalController || !OwnerController || !World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.Owner = OwnerController;
	AVornicMoveablesGUIActor* Panel = World->SpawnActor<AVornicMoveablesGUIActor>(AVornicMoveablesGUIActor::StaticClass(), FTransform::Identity, Params);
	if (Panel)
	{
		Panel->SetSceneBuildOwner(this);
		Panel->SetEnabled(false);
	}
	// A failed spawn stores null, and the next call tries again.
	MoveablesGUI = Panel;
	return Panel;
}

// The gizmo can arrive after the mode was switched on. It is then enabled at once with the ids
// OnModeEnabled collected.
void UVornicSceneBuildingMode::OnRep_MoveTransformActor()
{
	if (!bHasBegunPlay || !IsValid(MoveTransformActor))
	{
		return;
	}
	MoveTransformActor->SetInteractionOwners(OwnerHandler, CharacterInterface);
	TArray<int32> Ids;
	InterData.GetKeys(Ids);
	MoveTransformActor->SetEnabled(bEnabled, bEnabled ? Ids : TArray<int32>());
}

void UVornicSceneBuildingMode::EndPlay()
{
	// Only the server may destroy the replicated gizmo; elsewhere the pointer is just dropped. The
	// panel below is local and is destroyed where it was made.
	if (CharacterActor && CharacterActor->HasAuthority() && IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetEnabled(false, TArray<int32>());
		MoveTransformActor->Destroy();
	}
	MoveTransformActor = nullptr;
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		Panel->SetEnabled(false);
		Panel->Destroy();
	}
	MoveablesGUI.Reset();
}

void UVornicSceneBuildingMode::OnModeEnabled()
{
	TArray<int32> Ids;
	GetInteractionIDs(Ids);
	// Rebuilt at each switch-on, so no hit or replacement candidate of an earlier session remains.
	InterData.Reset();
	for (const int32 Id : Ids)
	{
		const FInteractionData* Record = IsValid(OwnerHandler) ? OwnerHandler->GetInteractionData(Id) : nullptr;
		// Only ids that can point at panels get an entry. The hover update walks these entries,
		// and an id without one does not pass its press through to node actions.
		if (Record && Record->TargetsGUI())
		{
			FSceneBuildingInterData Entry;
			Entry.InteractionID = Id;
			InterData.Add(Id, Entry);
		}
	}
	if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetEnabled(true, Ids);
	}
	if (bIsLocalController && IsValid(ActionsManager))
	{
		ActionsManager->HighlightActions(TriggerChannel::Channel0);
	}
	if (AVornicMoveablesGUIActor* Panel = EnsureMoveablesGUI())
	{
		Panel->SetEnabled(true);
	}
	// Forced, because the HUD may be showing another button than the remembered flag says.
	RefreshTouchReleaseButton(true);
	ReplacementNode.Reset();
}

void UVornicSceneBuildingMode::OnModeDisabled()
{
	PassThroughIDs.Reset();
	if (SceneBuildState == 1)
	{
		CancelReplace();
	}
	if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetEnabled(false, TArray<int32>());
	}
	// The panel is only disabled here and kept for the next switch-on; EndPlay destroys it.
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		Panel->SetEnabled(false);
	}
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
	}
	AVornicHUD* HUD = OwnerController ? Cast<AVornicHUD>(OwnerController->GetHUD()) : nullptr;
	if (HUD)
	{
		HUD->SetTouchInteractionButtonHidden(true);
	}
}

// Updates hover for the local player, then follows the finger for presses that may turn out to be
// a tap that drops the carried node.
void UVornicSceneBuildingMode::TickMode(float /*DeltaTime*/)
{
	if (bIsLocalController)
	{
		UpdateSceneBuildTarget();
		RefreshTouchReleaseButton(false);
	}
	if (PendingTapDrops.Num() == 0 || !OwnerController)
	{
		return;
	}
	FVector2D Position;
	if (!OwnerController->GetTouchPosition(Position, 0))
	{
		return;
	}
	for (TPair<int32, FPendingTapDrop>& Pair : PendingTapDrops)
	{
		FPendingTapDrop& Tap = Pair.Value;
		// The press may have come without a finger position. The first one seen then becomes the
		// start, so the distance isn't measured from zero.
		if (!Tap.bHasStartPosition)
		{
			Tap.StartPosition = Position;
			Tap.bHasStartPosition = true;
		}
		// Keeps the largest distance reached, not the last one. A finger that slides 80 units away
		// and comes back to 5 still counts as having moved 80, and so as no tap.
		Tap.MaxDistance = FMath::Max(Tap.MaxDistance, static_cast<float>(FVector2D::Distance(Tap.StartPosition, Position)));
	}
}

void UVornicSceneBuildingMode::UpdateSceneBuildTarget()
{
	// Hover stands still while a node is moved, since the pointer then serves the move.
	if (IsInteracting() || !IsValid(OwnerHandler) || !CharacterInterface)
	{
		return;
	}
	// Shared by the ids of this pass, so that one pointer leaving a node doesn't take away the
	// highlight another pointer has just given it.
	TSet<AVornicTransformNode*> Highlighted;
	TSet<AVornicTransformNode*> Unhighlighted;
	for (TPair<int32, FSceneBuildingInterData>& Pair : InterData)
	{
		FSceneBuildingInterData& Entry = Pair.Value;
		const FInteractionData* Record = OwnerHandler->GetInteractionData(Pair.Key);
		if (!Record)
		{
			continue;
		}
		// Cleared first, because a pointer on a panel makes no trace and must not keep the hit of
		// the last tick.
		Entry.Hit = FHitResult();
		Entry.bHasHit = !Record->GUITarget.IsValid() && CharacterInterface->GetHitTargetByChannel(Entry.Hit, ECC_GameTraceChannel2, Pair.Key);
		if (SceneBuildState == 1)
		{
			UpdateReplaceTarget(Pair.Key, Entry, Highlighted, Unhighlighted);
		}
		else if (IsValid(MoveTransformActor))
		{
			UpdateDefaultHoverTarget(Pair.Key, Entry, Highlighted, Unhighlighted);
		}
	}
	if (IsValid(MoveTransformActor) && MoveTransformActor->IsEnabled())
	{
		// The hover step switches the hovered handles off for each id, so they are lit again once
		// after the last id.
		MoveTransformActor->HighlightTargetHelpers(true);
	}
}

// Gives the hit of one id to the gizmo and then adjusts the node highlights to what the gizmo made
// of it.
void UVornicSceneBuildingMode::UpdateDefaultHoverTarget(int32 InteractionID, FSceneBuildingInterData& Entry,
	TSet<AVornicTransformNode*>& Highlighted, TSet<AVornicTransformNode*>& Unhighlighted)
{
	AVornicMoveTransformActor* Gizmo = MoveTransformActor;
	if (!IsValid(Gizmo) || !Gizmo->IsEnabled())
	{
		return;
	}
	FMoveInteractionData& Info = Gizmo->GetMoveInfo(InteractionID);
	// Info refers to the gizmo's own record, which the calls below rewrite. The old node and type
	// are therefore copied before them, to see afterwards what changed.
	AVornicTransformNode* Previous = Info.Node.Get();
	const int32 PreviousState = Info.Type;
	// Back to the look of a node the gizmo may take (none selected) or of an ordinary one.
	const auto Restore = [&](AVornicTransformNode* Node) {
		if (IsLiveNode(Node))
		{
			Node->SetNodeHighlight(Gizmo->GetTargetNode() ? 0 : 1, true, false);
			Unhighlighted.Add(Node);
		}
	};
	if (Info.Helper)
	{
		// The old handle goes dark first; UpdateSceneBuildTarget lights those still hovered when
		// the pass is over.
		Gizmo->HighlightHelper(false, Info);
	}
	if (!Entry.bHasHit)
	{
		// A miss is passed on too, so the gizmo forgets what this id hovered.
		Gizmo->ApplyHoverTargetNode(InteractionID, false, Entry.Hit);
	}
	else if (Entry.Hit.GetActor() == Gizmo)
	{
		Gizmo->ApplyHoverTargetHelper(InteractionID, true, Entry.Hit);
	}
	else if (Gizmo->ApplyHoverTargetNode(InteractionID, true, Entry.Hit))
	{
		AVornicTransformNode* Hovered = Info.Node.Get();
		if (ReplacementNode.IsValid() && ReplacementNode.Get() != Hovered)
		{
			// While a replacement waits for its answer only it may be moved.
			Gizmo->ApplyHoverTargetNode(InteractionID, false, Entry.Hit);
		}
		else if (Hovered && (Hovered != Previous || PreviousState != 1 || Unhighlighted.Contains(Hovered)))
		{
			// Sent only on a change: a new node, an id that didn't hover a node before, or a node
			// that another id restored earlier in this pass.
			Hovered->SetNodeHighlight(2, true, false);
			Highlighted.Add(Hovered);
		}
	}
	// The left node returns to its normal look, unless another id has highlighted it in this pass.
	if (PreviousState == 1 && Previous && Previous != Info.Node.Get() && !Highlighted.Contains(Previous))
	{
		Restore(Previous);
	}
}

// Before a replacement is placed, this looks for the node to use. Afterwards the placed node is
// moved like any other, so the ordinary hover takes over.
void UVornicSceneBuildingMode::UpdateReplaceTarget(int32 InteractionID, FSceneBuildingInterData& Entry, TSet<AVornicTransformNode*>& Highlighted,
	TSet<AVornicTransformNode*>& Unhighlighted)
{
	if (bReplaceStarted)
	{
		UpdateDefaultHoverTarget(InteractionID, Entry, Highlighted, Unhighlighted);
		return;
	}
	// A hit on a part of a larger object gives the nearest ancestor that can be grabbed, and that
	// one becomes the candidate.
	AVornicTransformNode* Moveable = Entry.bHasHit ? MoveableNodeOf(Cast<AVornicTransformNode>(Entry.Hit.GetActor())) : nullptr;
	AVornicTransformNode* Previous = Entry.Candidate.Get();
	// The node being replaced is still the target here, and it can't be its own replacement.
	if (Moveable && Moveable != GetSceneBuildingTarget())
	{
		Moveable->SetNodeHighlight(2, true, false);
		Highlighted.Add(Moveable);
		if (IsLiveNode(Previous) && Previous != Moveable)
		{
			Previous->SetNodeHighlight(0, true, false);
			Unhighlighted.Add(Previous);
		}
		Entry.Candidate = Moveable;
	}
	else if (IsLiveNode(Previous) && !Highlighted.Contains(Previous))
	{
		// The candidate stays stored, so a lifted finger still replaces with it.
		Previous->SetNodeHighlight(0, true, false);
		Unhighlighted.Add(Previous);
	}
}

// Presses -----------------------------------------------------------------------------------------------

bool UVornicSceneBuildingMode::ShouldPassThroughToActions(int32 InteractionID) const
{
	// The pointer must be free and known to this mode. During a move, or while a replacement waits
	// for its answer, presses stay with the mode.
	if (!IsValid(MoveTransformActor) || IsInteracting() || ReplacementNode.IsValid() || !InterData.Contains(InteractionID) || !CharacterInterface)
	{
		return false;
	}
	// A pointer on the gizmo's handles or on a node it may move is the gizmo's.
	if (MoveTransformActor->GetMoveInfo(InteractionID).Type != 0)
	{
		return false;
	}
	FHitResult Hit;
	AVornicTransformNode* Node = CharacterInterface->GetHitTarget(Hit, InteractionID) ? Cast<AVornicTransformNode>(Hit.GetActor()) : nullptr;
	// Only a node with no grabbable ancestor passes. A button on a fixed wall still works, while a
	// button on a movable cupboard selects the cupboard.
	return IsLiveNode(Node) && !MoveableNodeOf(Node);
}

// True keeps the press for this mode; false lets the actions of the node run. The order of the
// checks matters, because a running replacement and a touch carry must be handled before a press
// can select something else.
bool UVornicSceneBuildingMode::BeginInteraction(int32 InteractionID, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
	if (SceneBuildState == 1)
	{
		// Before the replacement is placed a press does nothing yet; the candidate is taken on
		// release, in HandleReplaceInteraction.
		if (bReplaceStarted && IsValid(MoveTransformActor))
		{
			MoveTransformActor->BeginInteraction(InteractionID);
		}
		return true;
	}
	// Without a working gizmo a press does nothing, and nothing else runs for it.
	if (!IsValid(MoveTransformActor) || !MoveTransformActor->IsEnabled())
	{
		return true;
	}
	const bool bTouchInterface = OwnerController && OwnerController->bTouchInterfaceToggled;
	// With touch, a node stays in hand after the finger lifts. A further press may be the tap that
	// puts it down, which EndInteraction can decide only from its length and path.
	if (bTouchInterface && bTouchCarry && IsInteracting())
	{
		FPendingTapDrop Tap;
		Tap.StartTime = FPlatformTime::Seconds();
		FVector2D Finger;
		Tap.bHasStartPosition = OwnerController->GetTouchPosition(Finger, 0);
		Tap.StartPosition = Tap.bHasStartPosition ? Finger : FVector2D::ZeroVector;
		PendingTapDrops.Add(InteractionID, Tap);
		return true;
	}
	if (ShouldPassThroughToActions(InteractionID))
	{
		// Remembered so that the release also answers false, and the action gets both halves of
		// the press.
		PassThroughIDs.Add(InteractionID);
		return false;
	}
	// A press on a moveable node selects it.
	FHitResult Hit;
	AVornicTransformNode* Node = CharacterInterface && CharacterInterface->GetHitTarget(Hit, InteractionID)
		? MoveableNodeOf(Cast<AVornicTransformNode>(Hit.GetActor()))
		: nullptr;
	// A press on the node already selected skips this and goes straight to the gizmo.
	if (Node && Node != GetSceneBuildingTarget())
	{
		SetSceneBuildingTarget(Node, FVornicSetTargetInfo());
	}
	// Comes after the selection, so the gizmo starts on the new node and not on the one before.
	MoveTransformActor->BeginInteraction(InteractionID);
	UpdateMoveGUITarget();
	if (bTouchInterface)
	{
		// From now on lifting the finger does not drop the node; see EndInteraction.
		bTouchCarry = true;
	}
	RefreshTouchReleaseButton(true);
	return true;
}

// Undoes what BeginInteraction chose for this id, so the checks follow the kinds of press: passed
// through, possible tap, touch carry, replacement, and last an ordinary gizmo press.
bool UVornicSceneBuildingMode::EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction)
{
	if (PassThroughIDs.Remove(InteractionID) > 0)
	{
		return false;
	}
	FPendingTapDrop Tap;
	if (PendingTapDrops.RemoveAndCopyValue(InteractionID, Tap))
	{
		// Both limits must hold. A press that lasted too long or moved too far leaves the node in
		// hand and answers false.
		if (FPlatformTime::Seconds() - Tap.StartTime <= TapDropSeconds && Tap.MaxDistance <= TapDropDistance)
		{
			bTouchCarry = false;
			if (IsValid(MoveTransformActor) && MoveTransformActor->IsMoving())
			{
				// The move belongs to the id that started it, which may differ from the finger
				// that tapped, so the gizmo is asked for it.
				MoveTransformActor->EndInteraction(MoveTransformActor->GetMovingInteractionId());
			}
			OutAction = nullptr;
			RefreshTouchReleaseButton(true);
			return true;
		}
		return false;
	}
	// This is the lift of the finger that picked the node up; the carry goes on.
	if (OwnerController && OwnerController->bTouchInterfaceToggled && bTouchCarry)
	{
		return false;
	}
	if (SceneBuildState == 1)
	{
		HandleReplaceInteraction(InteractionID);
		OutAction = nullptr;
		return true;
	}
	if (IsValid(MoveTransformActor) && MoveTransformActor->IsEnabled())
	{
		// With touch, a running move is ended under the id it was started with, whichever finger
		// is released.
		const bool bTouchMove = OwnerController && OwnerController->bTouchInterfaceToggled && MoveTransformActor->IsMoving();
		MoveTransformActor->EndInteraction(bTouchMove ? MoveTransformActor->GetMovingInteractionId() : InteractionID);
	}
	OutAction = nullptr;
	RefreshTouchReleaseButton(true);
	return true;
}

// Forgets how the press was classed without dropping a node or ending a move.
void UVornicSceneBuildingMode::CancelInteraction(int32 InteractionID)
{
	PassThroughIDs.Remove(InteractionID);
	PendingTapDrops.Remove(InteractionID);
}

bool UVornicSceneBuildingMode::IsInteracting() const
{
	return IsValid(MoveTransformActor) && MoveTransformActor->IsMoving();
}

bool UVornicSceneBuildingMode::UpdateHighlight()
{
	// Grabbable nodes are lit only between moves, so that they don't distract or suggest a second
	// grab while one is carried.
	if (IsValid(ActionsManager))
	{
		ActionsManager->UnHighlightAllActions();
		if (!IsInteracting())
		{
			ActionsManager->HighlightActions(TriggerChannel::Channel0);
		}
	}
	// The gizmo restores the handles of the ids it serves.
	if (!IsInteracting() && IsValid(MoveTransformActor) && MoveTransformActor->IsEnabled())
	{
		MoveTransformActor->UpdateHighlight();
	}
	// True tells the handler that its own highlighting, hover included, must not run on top of
	// this.
	return true;
}

bool UVornicSceneBuildingMode::GetInteractionIndicator(int32 /*InteractionID*/, EVornicIndicator& OutKind, bool& bOutShow)
{
	if (!bIsLocalController)
	{
		// For a remote player the mode gives no answer, and the handler goes on with its own
		// rules.
		return false;
	}
	OutKind = 3;
	const ENavigationMode Mode = OwnerController ? OwnerController->GetViewerMode() : ENavigationMode::eNone;
	// Hidden only during a move in one of the two VR modes; on other devices it stays visible
	// throughout.
	bOutShow = !(IsInteracting() && (Mode == ENavigationMode::eVR || Mode == ENavigationMode::eVROculusMobile));
	return true;
}

// Called each tick without force, when the HUD is touched only if the visibility changed. Callers
// that just changed the selection or ended a move force it.
void UVornicSceneBuildingMode::RefreshTouchReleaseButton(bool bForce)
{
	AVornicHUD* HUD = OwnerController ? Cast<AVornicHUD>(OwnerController->GetHUD()) : nullptr;
	if (!HUD)
	{
		return;
	}
	// Shown during a move on any device, and with touch as long as a node is selected.
	const bool bVisible = IsInteracting() || (GetSceneBuildingTarget() && OwnerController->bTouchInterfaceToggled);
	if (bForce || bVisible != bTouchButtonShown)
	{
		bTouchButtonShown = bVisible;
		HUD->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_CatalogTransformStop);
		HUD->SetTouchInteractionButtonHidden(!bVisible);
	}
}

// Target ----------------------------------------------------------------------------------------------------

AVornicTransformNode* UVornicSceneBuildingMode::GetSceneBuildingTarget() const
{
	// The gizmo holds the selection, so without a gizmo there is none.
	return IsValid(MoveTransformActor) ? MoveTransformActor->GetTargetNode() : nullptr;
}

int32 UVornicSceneBuildingMode::GetMoveTargetID() const
{
	return IsValid(MoveTransformActor) ? MoveTransformActor->GetMovingInteractionId() : -1;
}

// Changes the gizmo on this machine only. The server learns of a selection through
// Server_SetSceneTarget or through the copy and replace calls.
void UVornicSceneBuildingMode::SetTargetLocally(AVornicTransformNode* Node)
{
	if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetTargetNode(IsLiveNode(Node) ? Node : nullptr);
	}
}

// Selects a node in one of three ways, by swapping it into a running move, giving it to a pointer
// to carry, or just selecting it, and then tells the server. A null or dying node clears the
// selection.
void UVornicSceneBuildingMode::SetSceneBuildingTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
{
	if (Info.bSwapTarget && IsValid(MoveTransformActor) && MoveTransformActor->IsMoving())
	{
		// The running move carries on with the new node.
		float Distance = Info.TargetDistance;
		// The distance is passed as a pointer so that null can mean that none was given; the local
		// copy is needed because Info is const.
		MoveTransformActor->SwapTarget(IsLiveNode(Node) ? Node : nullptr, Info.bHasTargetDistance ? &Distance : nullptr);
	}
	else if (Info.InteractionID != -1 && IsLiveNode(Node) && IsValid(MoveTransformActor))
	{
		// A node placed by a pointer (a catalog item) is carried by that pointer at once.
		float Distance = Info.TargetDistance;
		MoveTransformActor->SetExternalTarget(Node, true, Info.InteractionID, Info.bHasTargetDistance ? &Distance : nullptr);
	}
	else
	{
		SetTargetLocally(Node);
	}
	Server_SetSceneTarget(IsLiveNode(Node) ? Node : nullptr);
	UpdateMoveGUITarget();
	if (Info.bConfirmRequest)
	{
		if (bIsLocalController)
		{
			SetConfiermMoveGUI(true);
		}
		else
		{
			// The panel exists on the owner's machine, so the server's copy asks that client to
			// show the button.
			Client_EnableConfirmGUI();
		}
	}
	if (bIsLocalController)
	{
		RefreshTouchReleaseButton(true);
	}
}

void UVornicSceneBuildingMode::UpdateMoveGUITarget()
{
	AVornicMoveablesGUIActor* Panel = bIsLocalController ? MoveablesGUI.Get() : nullptr;
	if (!Panel)
	{
		return;
	}
	const AVornicTransformNode* Node = GetSceneBuildingTarget();
	const bool bHasTarget = Node != nullptr && IsValid(MoveTransformActor);
	// The panel follows the gizmo's box and not the node itself; null takes it off.
	Panel->SetNewTarget(bHasTarget ? MoveTransformActor->GetMovementShape() : nullptr);
	if (bHasTarget && !Node->bShowsSceneBuildMenu)
	{
		Panel->HideMenuMeshButton();
	}
}

namespace
{
	void OfferConfirm(AVornicMoveablesGUIActor* Panel, UVornicSceneBuildingMode* Mode)
	{
		Panel->SetConfirmEnabled(true);
		// Cleared first, so that a confirm bound during a replacement doesn't run along with this
		// one.
		Panel->OnConfirm.Clear();
		Panel->OnConfirm.AddDynamic(Mode, &UVornicSceneBuildingMode::OnMoveGUIConfirm);
	}

	// Takes away both buttons at once, since either answer ends the replacement. It does nothing
	// if the panel is gone.
	void WithdrawAnswers(const TWeakObjectPtr<AVornicMoveablesGUIActor>& Panel)
	{
		if (AVornicMoveablesGUIActor* Live = Panel.Get())
		{
			Live->SetConfirmEnabled(false);
			Live->SetCancelEnabled(false);
		}
	}
}

void UVornicSceneBuildingMode::SetConfiermMoveGUI(bool bShow)
{
	// The confirm is offered only while something is selected, and the flag is kept even when
	// there is no panel to show it.
	bConfirmOffered = bShow && GetSceneBuildingTarget() != nullptr;
	AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get();
	if (bConfirmOffered && Panel)
	{
		OfferConfirm(Panel, this);
	}
}

void UVornicSceneBuildingMode::Client_EnableConfirmGUI_Implementation()
{
	// Offers the confirm without looking at the selection first. If this machine has no target,
	// the panel is detached from the gizmo's box but keeps its button.
	bConfirmOffered = true;
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		OfferConfirm(Panel, this);
		if (GetSceneBuildingTarget() == nullptr)
		{
			Panel->SetNewTarget(nullptr);
		}
	}
}

bool UVornicSceneBuildingMode::Server_SetSceneTarget_Validate(AVornicTransformNode* /*Node*/)
{
	// Failing validation would disconnect the player, so the server calls of this mode accept here
	// and refuse unsuitable nodes or numbers in their implementations.
	return true;
}

void UVornicSceneBuildingMode::Server_SetSceneTarget_Implementation(AVornicTransformNode* Node)
{
	if (!bEnabled)
	{
		return;
	}
	// A node is selected only when the gizmo may move it and nobody else holds it.
	if (IsLiveNode(Node) && (MoveableNodeOf(Node) != Node || Node->IsNodeGrabbed()))
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building selection of %s was refused."), *Node->GetName());
		return;
	}
	ServerTarget = IsLiveNode(Node) ? Node : nullptr;
	// The local player's gizmo already took the node in SetSceneBuildingTarget.
	if (!bIsLocalController)
	{
		SetTargetLocally(ServerTarget.Get());
	}
}

// The common gate for copying, hiding and deleting. The node must be the selection or part of the
// replacement of this player, as the server itself recorded it, and nobody else may hold it.
bool UVornicSceneBuildingMode::MayChangeOnServer(const AVornicTransformNode* Node) const
{
	if (!bEnabled || !IsLiveNode(Node))
	{
		return false;
	}
	const bool bOwn = Node == ServerTarget.Get() || Node == ReplaceSource.Get() || Node == ReplacementNode.Get();
	// The user's own gizmo holds the node's grab while it carries it (a fresh copy, say): that hold
	// is this user's, not someone else's.
	const UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetPossibleResponder(TriggerChannel::Channel0));
	const bool bHeldByOwnGizmo = IsValid(MoveTransformActor) && Grab && Grab->GetMoveGizmoActor() == MoveTransformActor;
	if (!bOwn || (Node->IsNodeGrabbed() && !bHeldByOwnGizmo))
	{
		return false;
	}
	const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	// Without a session there are no peers who could hold the node.
	return !Session || !Session->IsNodeHeldByPeer(Node);
}

// Copy, visibility, delete --------------------------------------------------------------------------------

void UVornicSceneBuildingMode::CopySceneTarget(int32 InteractionID)
{
	// Only works out how far the copy steps aside; the copy itself is made on the server.
	AVornicTransformNode* Target = GetSceneBuildingTarget();
	if (!IsLiveNode(Target))
	{
		return;
	}
	// The copy steps aside by a fifth of the gizmo box's bounding sphere (the target's own bounds
	// while the box has none).
	const UPrimitiveComponent* Shape = IsValid(MoveTransformActor) ? MoveTransformActor->GetMovementShape() : nullptr;
	double Radius = Shape ? Shape->Bounds.SphereRadius : 0.0;
	// Written as a negation so that a radius that is not a number also takes the fallback.
	if (!(Radius > 0.0))
	{
		const FBox Bounds = Target->GetOverallBoundingBox();
		FVector Origin;
		FVector Extent = Bounds.IsValid ? Bounds.GetExtent() : FVector::ZeroVector;
		if (!Bounds.IsValid)
		{
			Target->GetActorBounds(false, Origin, Extent);
		}
		// Half extents of 30, 40 and 0 give a radius of 50, and so an offset of 10.
		Radius = Extent.Size();
	}
	Server_CopyNode(InteractionID, Target, 0.2f * static_cast<float>(Radius));
}

bool UVornicSceneBuildingMode::Server_CopyNode_Validate(int32 /*InteractionID*/, AVornicTransformNode* /*NodeToCopy*/, float /*Offset*/)
{
	return true;
}

void UVornicSceneBuildingMode::Server_CopyNode_Implementation(int32 InteractionID, AVornicTransformNode* NodeToCopy, float Offset)
{
	// The offset comes from the client, so it must be finite and within MaxCopyOffset in either
	// direction.
	if (!MayChangeOnServer(NodeToCopy) || !FMath::IsFinite(Offset) || FMath::Abs(Offset) > MaxCopyOffset || !SceneManager)
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building copy was refused."));
		return;
	}
	AVornicTransformNode* Copy = nullptr;
	{
		// The inner block ends the scope right after the copy, so the identifier mode is back
		// before other code runs.
		FRandomGuidScope Scope(GameState ? GameState->GetVornicData() : nullptr);
		Copy = SceneManager->InstanceNodeSubTree(NodeToCopy, true, true);
	}
	if (!IsLiveNode(Copy))
	{
		return;
	}
	// An id of -1 means that no pointer asked. The copy then stays exactly on its source and is
	// not selected.
	if (InteractionID != -1)
	{
		FTransform Transform = Copy->GetActorTransform();
		// The offset goes on all three axes, so an offset of 10 moves the copy about 17.3 units in
		// all.
		Transform.AddToTranslation(FVector(Offset, Offset, Offset));
		Copy->SetNodeTransform_Internal(Transform, false, true);
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		// Told after the step aside, when the copy already stands in its place.
		Session->NotifyCopied(NodeToCopy, Copy);
	}
	if (InteractionID != -1)
	{
		// Recorded here because handing over the copy involves no Server_SetSceneTarget call.
		// Without it, MayChangeOnServer would refuse the next change to the copy.
		ServerTarget = Copy;
		if (bIsLocalController)
		{
			// The owner is on this machine, so the implementation is called directly. For a remote
			// owner the server updates its own gizmo and sends the call to that client.
			Client_SetCopyTarget_Implementation(Copy, InteractionID);
		}
		else
		{
			SetTargetLocally(Copy);
			Client_SetCopyTarget(Copy, InteractionID);
			UpdateMoveGUITarget();
		}
	}
}

void UVornicSceneBuildingMode::Client_SetCopyTarget_Implementation(AVornicTransformNode* Copy, int32 InteractionID)
{
	// The copy is carried by the pointer that asked for it.
	if (InteractionID != -1 && IsLiveNode(Copy) && IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetExternalTarget(Copy, true, InteractionID, nullptr);
	}
	else
	{
		SetTargetLocally(Copy);
	}
	UpdateMoveGUITarget();
}

void UVornicSceneBuildingMode::ApplyVisibility(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost)
{
	if (!IsLiveNode(Node))
	{
		return;
	}
	// The true asks for the whole subtree treatment that the other visibility calls of this mode
	// use as well, so the argument should stay the same in them.
	Node->SetViewerVisibility(bVisible, true, bCanBeGhost);
}

// The owner sees the change at once. The server then checks it and passes it to the other
// machines, where Clients_SetNodeVisiblity skips the owner.
void UVornicSceneBuildingMode::SetSceneTargetVisibility(bool bVisible)
{
	AVornicTransformNode* Target = GetSceneBuildingTarget();
	if (!IsLiveNode(Target))
	{
		return;
	}
	// The node is hidden first, so the ghost pass finds it viewer-invisible and draws it as a ghost.
	if (SceneManager)
	{
		SceneManager->SetSceneBuildingHidden(Target, !bVisible);
	}
	Target->SetViewerVisibility(bVisible, true, true);
	if (SceneManager)
	{
		SceneManager->ShowInvisibleNodes(Target, !bVisible);
	}
	Server_SetNodeVisiblity(Target, bVisible, true);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyVisibility(Target, bVisible);
	}
}

bool UVornicSceneBuildingMode::Server_SetNodeVisiblity_Validate(AVornicTransformNode* /*Node*/, bool /*bVisible*/, bool /*bCanBeGhost*/)
{
	return true;
}

void UVornicSceneBuildingMode::Server_SetNodeVisiblity_Implementation(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost)
{
	if (!MayChangeOnServer(Node))
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building visibility change was refused."));
		return;
	}
	// A local player on the server has applied it in SetSceneTargetVisibility before this call.
	if (!bIsLocalController)
	{
		ApplyVisibility(Node, bVisible, bCanBeGhost);
	}
	Clients_SetNodeVisiblity(Node, bVisible, bCanBeGhost);
}

void UVornicSceneBuildingMode::Clients_SetNodeVisiblity_Implementation(AVornicTransformNode* Node, bool bVisible, bool bCanBeGhost)
{
	// The owner applied it already.
	if (bIsLocalController || !IsLiveNode(Node))
	{
		return;
	}
	UWorld* World = GetWorld();
	// The server applied the visibility in its own call; it still keeps its hidden set and ghosts.
	if (!World || World->GetNetMode() == NM_Client)
	{
		ApplyVisibility(Node, bVisible, bCanBeGhost);
	}
	// Each machine reached keeps the hidden set, but the ghosts are drawn only where the local
	// player is in scene building too. Others simply see the node gone.
	if (bCanBeGhost && SceneManager)
	{
		SceneManager->SetSceneBuildingHidden(Node, !bVisible);
		// This is the player sitting at this machine, not the owner of this mode, who is remote
		// here.
		const AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World);
		const UVornicInteractionHandler* Local =
			First && First->GetPawn() ? First->GetPawn()->FindComponentByClass<UVornicInteractionHandler>() : nullptr;
		if (Local && Local->GetInteractionModeType() == EInteractionMode::SceneBuilding)
		{
			SceneManager->ShowInvisibleNodes(Node, !bVisible);
		}
	}
}

void UVornicSceneBuildingMode::DeleteSceneTarget()
{
	// Fetched first, because letting the gizmo go below clears the selection it is read from.
	AVornicTransformNode* Target = GetSceneBuildingTarget();
	if (!IsLiveNode(Target))
	{
		return;
	}
	// The gizmo ends a move that carries the node and lets it go before the server deletes it.
	if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->SetExternalTarget(nullptr, false, -1, nullptr);
	}
	UpdateMoveGUITarget();
	Server_DeleteNode(Target);
}

bool UVornicSceneBuildingMode::Server_DeleteNode_Validate(AVornicTransformNode* /*Node*/)
{
	return true;
}

void UVornicSceneBuildingMode::Server_DeleteNode_Implementation(AVornicTransformNode* Node)
{
	if (!MayChangeOnServer(Node) || !SceneManager)
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building deletion was refused."));
		return;
	}
	DeleteForEveryone(Node);
}

// Shared by a plain deletion and a confirmed replacement, whose source disappears the same way.
void UVornicSceneBuildingMode::DeleteForEveryone(AVornicTransformNode* Node)
{
	// The room hears of the deletion before the node and its subtree go.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyDeleted(Node);
	}
	// Cleared before the node goes, so the server's selection doesn't point at a node being
	// deleted.
	if (ServerTarget.Get() == Node)
	{
		ServerTarget.Reset();
	}
	if (SceneManager)
	{
		SceneManager->DeleteNodeSubTree(Node);
	}
}

void UVornicSceneBuildingMode::ResetMoveTargetScale()
{
	if (IsValid(MoveTransformActor))
	{
		MoveTransformActor->ResetTargetScale();
	}
}

void UVornicSceneBuildingMode::FixTeleportTarget()
{
	// The gizmo expects this only while a move runs.
	if (IsValid(MoveTransformActor) && MoveTransformActor->IsMoving())
	{
		MoveTransformActor->FixTeleportTarget();
	}
}

// Replace ---------------------------------------------------------------------------------------------------

void UVornicSceneBuildingMode::BeginReplaceOperation()
{
	AVornicTransformNode* Target = GetSceneBuildingTarget();
	// Needs a selected node and no replacement under way, as a second start would overwrite the
	// source that a cancel has to bring back.
	if (SceneBuildState != 0 || !IsLiveNode(Target))
	{
		return;
	}
	// State 1 has two phases. While bReplaceStarted is false the player picks a node; once it is
	// true the picked node is placed and can be moved until confirmed or cancelled.
	SceneBuildState = 1;
	bReplaceStarted = false;
	ReplaceSource = Target;
	ReplacementNode.Reset();
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		Panel->HideMenuMeshButton();
		Panel->SetConfirmEnabled(false);
		// Cancel is possible from the start, confirm only when a replacement has been placed.
		Panel->SetCancelEnabled(true);
		Panel->OnCancel.AddDynamic(this, &UVornicSceneBuildingMode::OnMoveGUICancelRepalce);
	}
}

void UVornicSceneBuildingMode::HandleReplaceInteraction(int32 InteractionID)
{
	FSceneBuildingInterData* Entry = InterData.Find(InteractionID);
	if (!Entry)
	{
		return;
	}
	AVornicTransformNode* Candidate = Entry->Candidate.Get();
	AVornicTransformNode* Source = ReplaceSource.Get();
	// Nothing is placed without two different live nodes, or when a replacement is already in
	// place.
	if (!IsLiveNode(Candidate) || bReplaceStarted || !IsLiveNode(Source) || Candidate == Source)
	{
		// A release while the placed replacement is being moved puts it down.
		if (IsValid(MoveTransformActor))
		{
			MoveTransformActor->EndInteraction(InteractionID);
		}
		return;
	}
	// Saved before ReplaceNode moves the candidate, because CancelReplace puts it back here.
	CandidateStartTransform = Candidate->GetRootComponent() ? Candidate->GetActorTransform() : FTransform::Identity;
	// The replacement takes the source's place, heading and floor; the traces see neither the gizmo
	// nor the user.
	if (SceneManager)
	{
		FCollisionQueryParams Query(FName(TEXT("ReplaceNode")), false);
		Query.AddIgnoredActor(MoveTransformActor);
		Query.AddIgnoredActor(CharacterActor);
		SceneManager->ReplaceNode(Source, Candidate, Query);
	}
	// Sends the transform reached after placing, so the server takes over this result and doesn't
	// trace again. It must come while the server's target is still the source, or the server
	// refuses it.
	Server_StartReplaceNode(Source, Candidate, Candidate->GetActorTransform());
	// Only the local gizmo is changed. The server makes the candidate its target within
	// Server_StartReplaceNode, so no separate selection is sent.
	SetTargetLocally(Candidate);
	UpdateMoveGUITarget();
	ReplacementNode = Candidate;
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		Panel->SetConfirmEnabled(true);
		Panel->HideMenuMeshButton();
		Panel->OnConfirm.AddDynamic(this, &UVornicSceneBuildingMode::OnMoveGUIConfirmRepalce);
	}
	// Hidden but not deleted, and without a ghost, so that a cancel can simply show it again.
	Source->SetViewerVisibility(false, true, false);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyVisibility(Source, false);
		Session->NotifySceneBuildMove(Candidate, true);
	}
	// Set last: from here on releases put the node down instead of choosing another.
	bReplaceStarted = true;
}

bool UVornicSceneBuildingMode::Server_StartReplaceNode_Validate(AVornicTransformNode* /*Original*/, AVornicTransformNode* /*Replacement*/,
	FTransform /*ReplacementTransform*/)
{
	return true;
}

void UVornicSceneBuildingMode::Server_StartReplaceNode_Implementation(AVornicTransformNode* Original, AVornicTransformNode* Replacement,
	FTransform ReplacementTransform)
{
	// Limits the numbers taken from the client. The absolute value is tested, so a location of
	// -2e9 on one axis is refused just as 2e9 is.
	const bool bFinite = !ReplacementTransform.ContainsNaN() && ReplacementTransform.GetLocation().GetAbsMax() < 1e9
		&& ReplacementTransform.GetScale3D().GetAbsMax() < 1e6;
	// The source must be what the server has as this player's target, and the replacement must be
	// grabbable itself and in nobody's hand.
	if (!bEnabled || !IsLiveNode(Original) || !IsLiveNode(Replacement) || Original == Replacement || Original != ServerTarget.Get()
		|| !bFinite || MoveableNodeOf(Replacement) != Replacement || Replacement->IsNodeGrabbed())
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building replacement was refused."));
		return;
	}
	// For a remote player the server keeps its own record of the pair, against which
	// Server_FinishReplaceNode later checks. A local player's record is filled in
	// HandleReplaceInteraction, in this same object.
	if (!bIsLocalController)
	{
		ReplaceSource = Original;
		ReplacementNode = Replacement;
		// Read before the transform is applied below, so a cancel can restore the old place on the
		// server as well.
		CandidateStartTransform = Replacement->GetActorTransform();
		Original->SetViewerVisibility(false, true, false);
	}
	ServerTarget = Replacement;
	Replacement->SetNodeTransform_Internal(ReplacementTransform, false, true);
	if (!bIsLocalController)
	{
		// The placed replacement is the node this player's gizmo now moves (the owner took it already).
		SetTargetLocally(Replacement);
	}
	Clients_StartReplaceNode(Original, Replacement, ReplacementTransform);
}

void UVornicSceneBuildingMode::Clients_StartReplaceNode_Implementation(AVornicTransformNode* Original, AVornicTransformNode* Replacement,
	FTransform ReplacementTransform)
{
	const UWorld* World = GetWorld();
	// Meant for the other clients. The owner and the server have hidden the source and moved the
	// replacement already.
	if (bIsLocalController || !World || World->GetNetMode() != NM_Client || !IsLiveNode(Original) || !IsLiveNode(Replacement))
	{
		return;
	}
	Original->SetViewerVisibility(false, true, false);
	if (!ReplacementTransform.ContainsNaN())
	{
		Replacement->SetNodeTransform_Internal(ReplacementTransform, false, true);
	}
}

void UVornicSceneBuildingMode::OnMoveGUIConfirm(UVornicUserWidget* /*Sender*/, const FVornicEventData& /*Data*/)
{
	ConfirmSelection();
}

void UVornicSceneBuildingMode::OnMoveGUIConfirmRepalce(UVornicUserWidget* /*Sender*/, const FVornicEventData& /*Data*/)
{
	ConfirmReplace();
}

void UVornicSceneBuildingMode::OnMoveGUICancelRepalce(UVornicUserWidget* /*Sender*/, const FVornicEventData& /*Data*/)
{
	CancelReplace();
}

void UVornicSceneBuildingMode::ConfirmSelection()
{
	bConfirmOffered = false;
	if (AVornicMoveablesGUIActor* Panel = MoveablesGUI.Get())
	{
		Panel->SetConfirmEnabled(false);
	}
	if (CharacterInterface)
	{
		// Confirming a selection leaves scene building altogether, unlike ConfirmReplace, which
		// stays in the mode with the replacement selected.
		CharacterInterface->SetInteractionMode(EInteractionMode::None);
	}
}

// Returns to the ordinary state. It must follow Server_FinishReplaceNode, which on a server with a
// local player runs at once and still reads the recorded pair.
void UVornicSceneBuildingMode::ResetReplaceState()
{
	SceneBuildState = 0;
	bReplaceStarted = false;
	ReplaceSource.Reset();
	ReplacementNode.Reset();
}

void UVornicSceneBuildingMode::ConfirmReplace()
{
	if (SceneBuildState != 1 || !bReplaceStarted)
	{
		return;
	}
	WithdrawAnswers(MoveablesGUI);
	// At this point the gizmo's target is the replacement, which the server compares with its own
	// record.
	AVornicTransformNode* Target = GetSceneBuildingTarget();
	Server_FinishReplaceNode(true, Target);
	ResetReplaceState();
	// Selects the replacement again in the ordinary way, which also informs the server and
	// refreshes the panel and the touch button.
	SetSceneBuildingTarget(Target, FVornicSetTargetInfo());
}

// Works in both phases. Before anything was placed it only ends the state and selects the source
// again; afterwards it also puts the replacement back where it stood.
void UVornicSceneBuildingMode::CancelReplace()
{
	if (SceneBuildState != 1)
	{
		return;
	}
	WithdrawAnswers(MoveablesGUI);
	AVornicTransformNode* Source = ReplaceSource.Get();
	AVornicTransformNode* Replacement = ReplacementNode.Get();
	if (IsLiveNode(Replacement) && Replacement != Source)
	{
		// Moved back on this machine first; the server does the same for a remote player from the
		// transform it saved itself.
		Replacement->SetActorTransform(CandidateStartTransform);
		Server_FinishReplaceNode(false, Replacement);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifySceneBuildMove(Replacement, true);
			Session->NotifyVisibility(Source, true);
		}
	}
	ResetReplaceState();
	if (IsLiveNode(Source))
	{
		// Undoes the hiding done when the replacement was placed.
		Source->SetViewerVisibility(true, true, true);
	}
	SetSceneBuildingTarget(Source, FVornicSetTargetInfo());
}

bool UVornicSceneBuildingMode::Server_FinishReplaceNode_Validate(bool /*bSuccess*/, AVornicTransformNode* /*Replacement*/)
{
	return true;
}

// Ends a replacement on the server: a confirm deletes the source, a cancel shows it again and
// makes it the target.
void UVornicSceneBuildingMode::Server_FinishReplaceNode_Implementation(bool bSuccess, AVornicTransformNode* Replacement)
{
	AVornicTransformNode* Source = ReplaceSource.Get();
	// Only the pair this server recorded for this player is finished.
	if (!bEnabled || !IsLiveNode(Source) || !IsLiveNode(Replacement) || Replacement != ReplacementNode.Get())
	{
		UE_LOG(LogVornicSceneBuilding, Log, TEXT("A scene-building replacement end was refused."));
		return;
	}
	if (bSuccess)
	{
		// Confirmed: the source goes as a deleted node does.
		DeleteForEveryone(Source);
		// Set after the deletion, so the server's target is the replacement whatever
		// DeleteForEveryone cleared.
		ServerTarget = Replacement;
	}
	else
	{
		// A local player has restored both nodes in CancelReplace already.
		if (!bIsLocalController)
		{
			Source->SetViewerVisibility(true, true, true);
			Replacement->SetActorTransform(CandidateStartTransform);
		}
		ServerTarget = Source;
		Clients_SetNodeVisiblity(Source, true, true);
	}
	// The pair is forgotten, so a repeated finish finds no source and is refused. A local player's
	// pair is cleared by ResetReplaceState once this call returns.
	if (!bIsLocalController)
	{
		CandidateStartTransform = FTransform::Identity;
		ReplaceSource.Reset();
		ReplacementNode.Reset();
	}
}
