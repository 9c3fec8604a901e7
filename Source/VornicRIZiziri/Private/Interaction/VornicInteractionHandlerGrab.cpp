// The handler's touching volumes: overlap records, the preferred grab node, the grab and climb
// exchanges with the server, and the scripted grab and tap.
#include "Interaction/VornicInteractionHandler.h"

#include "Actions/VornicActionClimbComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicController.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "GameFramework/Pawn.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

// Tracks, per overlap id, which nodes a hand touches and which action answers for them, and
// carries grabs and climbs from a local prediction through the server's decision to the client's
// confirmation. Overlap events fill the grip and touch lists of a record in OverlapData, and the
// begin calls read the chosen grip action from that record and send it to the server. The server
// tests the request against its own record, runs the action, marks the hold and answers the
// client; ending a hold goes the same way and then chooses actions again from the nodes still
// touched. Scripted grabs reuse this path by pinning a node and feeding in an overlap. Record
// pointers are looked up again after calls that run node or action code, because a TMap may move
// its values when it changes.
DEFINE_LOG_CATEGORY_STATIC(LogVornicGrab, Log, All);

namespace
{
	bool IsLiveNode(const AVornicTransformNode* Node)
	{
		// IsValid accepts null, so the result of a weak pointer's Get() can be passed in directly.
		return IsValid(Node) && !Node->IsActorBeingDestroyed();
	}

	bool IsFiniteTransform(const FTransform& Transform)
	{
		// The limits turn away finite but absurd values that pass the NaN test: a location
		// component of 5e8 is accepted, one of 2e9 is not.
		return !Transform.ContainsNaN() && Transform.GetLocation().GetAbsMax() < 1e9 && Transform.GetScale3D().GetAbsMax() < 1e6;
	}

	// Equal to the identity within the tolerance (the negated identity rotation counts as equal).
	bool IsIdentityTransform(const FTransform& Transform)
	{
		// A quaternion's X, Y or Z for a turn about that axis is the sine of half the angle, so
		// 0.0001 still accepts a turn of about 0.0115 degrees.
		constexpr double Tolerance = 0.0001;
		const FQuat Q = Transform.GetRotation();
		const bool bRotation = (FMath::Abs(Q.X) <= Tolerance && FMath::Abs(Q.Y) <= Tolerance && FMath::Abs(Q.Z) <= Tolerance
			&& FMath::Abs(FMath::Abs(Q.W) - 1.0) <= Tolerance);
		return bRotation && Transform.GetTranslation().GetAbsMax() <= Tolerance
			&& (Transform.GetScale3D() - FVector::OneVector).GetAbsMax() <= Tolerance;
	}

	// The nearest node from Node up the parent chain that carries a grab action.
	AVornicTransformNode* GrabOwnerOf(AVornicTransformNode* Node)
	{
		// The depth limit ends the walk after 1024 nodes even if the parent links formed a loop.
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

	// A hand takes hold of a node only within reach of it (its bounds, or its place without bounds).
	bool IsWithinReach(const USceneComponent* Hand, AVornicTransformNode* Node)
	{
		if (!Hand || !IsLiveNode(Node))
		{
			// With no hand component there is no distance to measure, and the test does not
			// refuse. Both server callers have already required a live owner node through
			// HasServerTouchEvidence, so there it is a missing hand that leads here.
			return true;
		}
		const FBox Bounds = Node->GetOverallBoundingBox();
		const FVector HandAt = Hand->GetComponentLocation();
		// The squared distance from a point inside the box is zero, so a hand anywhere within the
		// bounds of a large node is in reach, however far it is from the node's origin.
		const double Distance = Bounds.IsValid ? FMath::Sqrt(Bounds.ComputeSquaredDistanceToPoint(HandAt)) : FVector::Dist(HandAt, Node->GetActorLocation());
		return Distance <= UVornicInteractionHandler::MaxGrabReach;
	}

	// A pose a hand may let go of the node in: the node, moved to that pose, still within reach of
	// the hand (its bounds, or its place without bounds).
	bool IsPoseWithinReach(const USceneComponent* Hand, AVornicTransformNode* Node, const FTransform& Pose)
	{
		if (!Hand || !IsLiveNode(Node))
		{
			return true;
		}
		// Just the translation of the pose is applied to the box; its rotation and scale are left
		// out. With the hand at x = 0, the node at 15 and its box from 10 to 20, a pose at 115
		// gives a shift of 100, a box from 110 to 120 and a distance of 110.
		const FVector Shift = Pose.GetLocation() - Node->GetActorLocation();
		const FBox Bounds = Node->GetOverallBoundingBox();
		const FVector HandAt = Hand->GetComponentLocation();
		const double Distance = Bounds.IsValid ? FMath::Sqrt(Bounds.ShiftBy(Shift).ComputeSquaredDistanceToPoint(HandAt)) : FVector::Dist(HandAt, Pose.GetLocation());
		return Distance <= UVornicInteractionHandler::MaxGrabReach;
	}

	// Removes entries whose node is gone or being destroyed. RemoveAll keeps the order of the
	// rest, which matters because the last entry is the first one asked when an action is chosen
	// again.
	void PurgeDead(TArray<TWeakObjectPtr<AVornicTransformNode>>& Nodes)
	{
		Nodes.RemoveAll([](const TWeakObjectPtr<AVornicTransformNode>& Entry) { return !IsLiveNode(Entry.Get()); });
	}
}

// Overlap records -----------------------------------------------------------------------------------------

void UVornicInteractionHandler::SetOverlaps(const TArray<int32>& Ids)
{
	for (const int32 Id : Ids)
	{
		FVornicOverlapData Record;
		Record.InteractionID = Id;
		// Add replaces the value of an id that is already present, so passing such an id again
		// discards its touches, its pin and its hold. The overlap, pin and grab methods ignore ids
		// that have no record here.
		OverlapData.Add(Id, Record);
	}
}

// Touches count on the machine that controls the character and on the server, which needs its own
// record to judge a grab request. Another client's copy of the character ignores them.
bool UVornicInteractionHandler::CanTouch() const
{
	const AActor* Owner = GetOwner();
	return bIsLocallyControlled || (Owner && Owner->GetLocalRole() == ROLE_Authority);
}

// Grip callers pass Channel0 with nothing excluded, and touch callers pass Channel_Null with
// Channel0 excluded, so one node can answer with a different action for each. A dead node and an
// unhandled response both come back as null.
UVornicActionComponent* UVornicInteractionHandler::PropagateBeginOverlap(int32 Id, AVornicTransformNode* Node, TriggerChannel Channel,
	TriggerChannel ExcludedChannel)
{
	if (!IsLiveNode(Node))
	{
		return nullptr;
	}
	FInteractionPropagationParamaters Params = MakeParams(Id);
	const FInteractionPropagationResponse Response = Node->PropagateBeginOverlap(Params, Channel, ExcludedChannel);
	return Response.bHandled ? Response.Action : nullptr;
}

// Ends the overlap on an action unless another record still uses it. Record is the caller's own
// entry and is skipped by address: if ids 1 and 2 both hold the same grip action, ending it for 1
// finds it in 2 and returns an empty response, with the highlight left on.
FInteractionPropagationResponse UVornicInteractionHandler::PropagateEndOverlap(int32 Id, const FVornicOverlapData* Record, UVornicActionComponent* Action)
{
	if (!IsValid(Action))
	{
		return FInteractionPropagationResponse();
	}
	for (const TPair<int32, FVornicOverlapData>& Pair : OverlapData)
	{
		if (&Pair.Value != Record && (Pair.Value.GripAction.Get() == Action || Pair.Value.TouchAction.Get() == Action))
		{
			// Another volume still touches it.
			return FInteractionPropagationResponse();
		}
	}
	FInteractionPropagationResponse Response = Action->PropagateEndOverlap(MakeParams(Id));
	// The action's own end code has just run and may have destroyed it, so it is tested again
	// before use.
	if (IsValid(Action))
	{
		Action->UnHighlightNode();
	}
	return Response;
}

// Slot refers to a field inside OverlapData, so it is read and cleared before the end runs and not
// touched afterwards. Callers that go on using their record must look it up again. An empty slot
// does nothing.
void UVornicInteractionHandler::EndOverlapAction(int32 Id, TWeakObjectPtr<UVornicActionComponent>& Slot)
{
	UVornicActionComponent* Action = Slot.Get();
	// The slot is cleared first so that the end sees no record still holding the action.
	Slot.Reset();
	const FVornicOverlapData* Record = OverlapData.Find(Id);
	PropagateEndOverlap(Id, Record, Action);
}

// Asks the touched node twice, first for a grip action and then for a touch action, and stores
// each answer in the record. The node joins a list when it answers, even if its action does not
// become the current one, so that it can be chosen later.
void UVornicInteractionHandler::BeginOverlap(int32 Id, UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor,
	UPrimitiveComponent* /*OtherComp*/, int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	UWorld* World = GetWorld();
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(OtherActor);
	if (!CanTouch() || bHasEndedPlay || !World || World->bIsTearingDown || !IsLiveNode(Node) || !OverlapData.Contains(Id))
	{
		return;
	}
	FVornicOverlapData* Record = OverlapData.Find(Id);
	PurgeDead(Record->GripNodes);
	PurgeDead(Record->TouchNodes);
	// While the id holds something, a new touch is begun, recorded and then ended at once. The
	// node stays in the lists, which is how a release can offer it afterwards.
	bool bEndAtOnce = Record->bIsGrabbing;
	if (UVornicActionComponent* Triggered = Record->TriggeredTouchAction.Get(); IsValid(Triggered))
	{
		UVornicActionComponent* Responder = Node->GetPossibleResponder(Record->TriggeredTouchChannel);
		// While a touch action is triggered, a node whose responder on that channel is a different
		// action gets the same treatment: recorded, but not left active.
		bEndAtOnce |= Responder != Triggered;
	}
	UVornicActionComponent* Grip = PropagateBeginOverlap(Id, Node, TriggerChannel::Channel0, TriggerChannel::Channel_Null);
	Record = OverlapData.Find(Id);
	if (!Record)
	{
		return;
	}
	if (Grip)
	{
		if (Grip != Record->GripAction.Get())
		{
			bool bTakeOver;
			if (Record->bHasPreferredGrabNode)
			{
				// With a pin in force, the pinned node alone may take the grip slot. If the flag
				// is set but the pin has been cleared, Get() gives null and no touched node
				// matches.
				bTakeOver = Node == Record->PreferredGrabNode.Get();
			}
			else
			{
				AVornicTransformNode* Owner = GrabOwnerOf(Node);
				// Without a pin, the newest touch wins unless the nearest node up its parent chain
				// with a grab action is already grabbed. A node with no such owner may take over.
				bTakeOver = !(Owner && Owner->IsNodeGrabbed());
			}
			if (bTakeOver)
			{
				// The former action is ended before its successor is stored; otherwise it would
				// keep its highlight with no slot left to end it from.
				EndOverlapAction(Id, Record->GripAction);
				Record = OverlapData.Find(Id);
				Record->GripAction = Grip;
			}
		}
		Record->GripNodes.Add(Node);
	}
	UVornicActionComponent* Touch = PropagateBeginOverlap(Id, Node, TriggerChannel::Channel_Null, TriggerChannel::Channel0);
	Record = OverlapData.Find(Id);
	if (!Record)
	{
		return;
	}
	if (Touch)
	{
		if (Touch != Record->TouchAction.Get())
		{
			EndOverlapAction(Id, Record->TouchAction);
			Record = OverlapData.Find(Id);
			Record->TouchAction = Touch;
		}
		Record->TouchNodes.Add(Node);
	}
	if (bEndAtOnce)
	{
		if (Grip)
		{
			if (Record->GripAction.Get() == Grip)
			{
				Record->GripAction.Reset();
			}
			PropagateEndOverlap(Id, Record, Grip);
			Record = OverlapData.Find(Id);
			const int32 Num = Record->GripNodes.Num();
			if (Record->bIsGrabbing && Num >= 2)
			{
				// Keeps the node that was last before this touch at the end of the list, because
				// choosing starts there. Holding A with the list [A], a touch of B gives [A, B]
				// and the swap makes it [B, A]; a later touch of C gives [B, A, C] and then [B, C,
				// A]. The slot goes back to the held action.
				Record->GripNodes.Swap(Num - 1, Num - 2);
				Record->GripAction = Record->HeldAction;
			}
			else
			{
				Record->GripAction.Reset();
			}
		}
		if (Touch)
		{
			Record->TouchAction.Reset();
			PropagateEndOverlap(Id, Record, Touch);
		}
	}
	UpdateHighlight();
}

// Takes the node out of both lists and, if the current action was its answer, ends that action and
// looks for a successor among the nodes still touched. Node need only be non-null here, unlike in
// BeginOverlap, so a node that is being destroyed is still removed from the lists.
void UVornicInteractionHandler::EndOverlap(int32 Id, UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor,
	UPrimitiveComponent* /*OtherComp*/, int32 /*OtherBodyIndex*/)
{
	UWorld* World = GetWorld();
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(OtherActor);
	if (!CanTouch() || bHasEndedPlay || !World || World->bIsTearingDown || !Node || !OverlapData.Contains(Id))
	{
		return;
	}
	FVornicOverlapData* Record = OverlapData.Find(Id);
	if (Record->GripNodes.Contains(Node))
	{
		Record->GripNodes.Remove(Node);
		if (IsLiveNode(Node) && Node->GetPossibleResponder(TriggerChannel::Channel0) == Record->GripAction.Get())
		{
			EndOverlapAction(Id, Record->GripAction);
			Record = OverlapData.Find(Id);
			// Asks the remaining nodes from newest to oldest and drops those that give no answer.
			// If C leaves [A, B, C] and B is silent, B is popped and A is asked; if A answers, its
			// action fills the slot and the list is [A]. A dead entry gives null as well, so it is
			// popped too.
			while (Record->GripNodes.Num() > 0)
			{
				AVornicTransformNode* Last = Record->GripNodes.Last().Get();
				UVornicActionComponent* Answer = PropagateBeginOverlap(Id, Last, TriggerChannel::Channel0, TriggerChannel::Channel_Null);
				Record = OverlapData.Find(Id);
				if (Answer)
				{
					Record->GripAction = Answer;
					break;
				}
				Record->GripNodes.Pop();
			}
		}
	}
	if (Record->TouchNodes.Contains(Node))
	{
		Record->TouchNodes.Remove(Node);
		UVornicActionComponent* Touch = Record->TouchAction.Get();
		// A touch action can sit on a channel other than Channel0, so the node is asked for its
		// responder on the action's own channel.
		if (IsValid(Touch) && IsLiveNode(Node) && Node->GetPossibleResponder(Touch->GetChannel()) == Touch)
		{
			EndOverlapAction(Id, Record->TouchAction);
			Record = OverlapData.Find(Id);
			while (Record->TouchNodes.Num() > 0)
			{
				AVornicTransformNode* Last = Record->TouchNodes.Last().Get();
				UVornicActionComponent* Answer = PropagateBeginOverlap(Id, Last, TriggerChannel::Channel_Null, TriggerChannel::Channel0);
				Record = OverlapData.Find(Id);
				if (Answer)
				{
					Record->TouchAction = Answer;
					break;
				}
				Record->TouchNodes.Pop();
			}
		}
	}
	UpdateHighlight();
}

// Fills both slots afresh from the newest touched node that answers, or empties them if none does.
// The former actions are overwritten without an end, so this suits moments when a hold has just
// been freed or the stored grip action is no longer valid.
void UVornicInteractionHandler::RechooseOverlapActions(int32 OverlapID)
{
	auto Choose = [this, OverlapID](bool bTouch)
	{
		FVornicOverlapData* Record = OverlapData.Find(OverlapID);
		if (!Record)
		{
			return;
		}
		TArray<TWeakObjectPtr<AVornicTransformNode>>& Nodes = bTouch ? Record->TouchNodes : Record->GripNodes;
		PurgeDead(Nodes);
		UVornicActionComponent* Chosen = nullptr;
		while (!Chosen && Nodes.Num() > 0)
		{
			AVornicTransformNode* Last = Nodes.Last().Get();
			Chosen = bTouch ? PropagateBeginOverlap(OverlapID, Last, TriggerChannel::Channel_Null, TriggerChannel::Channel0)
							: PropagateBeginOverlap(OverlapID, Last, TriggerChannel::Channel0, TriggerChannel::Channel_Null);
			Record = OverlapData.Find(OverlapID);
			// Asking the node runs its own code, after which the record may no longer exist; the
			// choice is then dropped.
			if (!Record)
			{
				return;
			}
			if (!Chosen)
			{
				(bTouch ? Record->TouchNodes : Record->GripNodes).Pop();
			}
		}
		(bTouch ? Record->TouchAction : Record->GripAction) = Chosen;
	};
	Choose(true);
	Choose(false);
	// A record pinned to a node keeps that node's grip action when no touched node gives one: pinning
	// the same node again changes nothing, so a pinned node released by a grab would otherwise never
	// offer its grab again.
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	AVornicTransformNode* Pinned = Record ? Record->PreferredGrabNode.Get() : nullptr;
	if (Record && !Record->GripAction.IsValid() && Record->bHasPreferredGrabNode && IsLiveNode(Pinned))
	{
		UVornicActionComponent* Answer = PropagateBeginOverlap(OverlapID, Pinned, TriggerChannel::Channel0, TriggerChannel::Channel_Null);
		if ((Record = OverlapData.Find(OverlapID)) != nullptr)
		{
			Record->GripAction = Answer;
		}
	}
}

// Gives the record's grip action, choosing again first if the stored one has become invalid while
// touched nodes or a pin remain. That choice runs node code, so a record pointer taken before this
// call must be looked up again.
UVornicActionComponent* UVornicInteractionHandler::CurrentGripAction(int32 OverlapID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (Record && !IsValid(Record->GripAction.Get()) && (Record->GripNodes.Num() > 0 || Record->bHasPreferredGrabNode))
	{
		RechooseOverlapActions(OverlapID);
		Record = OverlapData.Find(OverlapID);
	}
	return Record ? Record->GripAction.Get() : nullptr;
}

void UVornicInteractionHandler::SetPreferredGrabNode(int32 Id, AVornicTransformNode* Node)
{
	FVornicOverlapData* Record = OverlapData.Find(Id);
	if (!CanTouch() || !Record)
	{
		return;
	}
	// Set even when Node is null. A null node therefore means pinned to nothing: the grip action
	// is ended below, and BeginOverlap lets no touched node take the slot until the flag is
	// lowered or another node is pinned.
	Record->bHasPreferredGrabNode = true;
	if (IsLiveNode(Node))
	{
		const AVornicTransformNode* Pinned = Record->PreferredGrabNode.Get();
		// Nodes with a GUID are the same node when their GUIDs agree; the others only by identity.
		const bool bSame = IsLiveNode(Pinned)
			? (Pinned == Node || (Pinned->GetEntityGuid().IsValid() && Pinned->GetEntityGuid() == Node->GetEntityGuid()))
			: false;
		if (bSame)
		{
			return;
		}
		Record->PreferredGrabNode = Node;
		UVornicActionComponent* Answer = PropagateBeginOverlap(Id, Node, TriggerChannel::Channel0, TriggerChannel::Channel_Null);
		Record = OverlapData.Find(Id);
		// A pinned node that gives no answer leaves the former grip action in place, although the
		// pin itself has already changed.
		if (Record && Answer && Answer != Record->GripAction.Get())
		{
			EndOverlapAction(Id, Record->GripAction);
			if ((Record = OverlapData.Find(Id)) != nullptr)
			{
				Record->GripAction = Answer;
			}
		}
		UpdateHighlight();
		return;
	}
	Record->PreferredGrabNode.Reset();
	if (Record->GripAction.IsValid())
	{
		EndOverlapAction(Id, Record->GripAction);
	}
}

AVornicTransformNode* UVornicInteractionHandler::GetPreferredGrabNode(int32 Id) const
{
	const FVornicOverlapData* Record = OverlapData.Find(Id);
	return Record ? Record->PreferredGrabNode.Get() : nullptr;
}

// bCanGrab is both input and output. It keeps the caller's value when there is no record or no
// valid grip action, so the caller must set it beforehand; passing true with an unknown id returns
// true.
bool UVornicInteractionHandler::IsOverlapping(int32 Id, bool& bCanGrab) const
{
	const FVornicOverlapData* Record = OverlapData.Find(Id);
	if (!Record)
	{
		return bCanGrab;
	}
	if (UVornicActionComponent* Grip = Record->GripAction.Get(); IsValid(Grip))
	{
		bCanGrab = CanBeGrabbed(Grip);
	}
	return bCanGrab || IsValid(Record->TouchAction.Get());
}

// bClimbable follows the same rule as bCanGrab in IsOverlapping: set it before the call, since it
// changes only when there is a valid grip action. A valid touch action makes the result true even
// when nothing climbable is gripped.
bool UVornicInteractionHandler::IsOverlappingClimbable(int32 Id, bool& bClimbable) const
{
	const FVornicOverlapData* Record = OverlapData.Find(Id);
	if (!Record)
	{
		return bClimbable;
	}
	if (UVornicActionComponent* Grip = Record->GripAction.Get(); IsValid(Grip))
	{
		bClimbable = Grip->IsA<UVornicActionClimbComponent>();
	}
	return bClimbable || IsValid(Record->TouchAction.Get());
}

void UVornicInteractionHandler::UpdateOverlapHighlight()
{
	if (bHasEndedPlay)
	{
		return;
	}
	for (TPair<int32, FVornicOverlapData>& Pair : OverlapData)
	{
		if (UVornicActionComponent* Grip = Pair.Value.GripAction.Get(); IsValid(Grip))
		{
			// A held node loses its highlight. A touch action is highlighted only when the record
			// has no valid grip action, so one id does not light both.
			if (Pair.Value.bIsGrabbing)
			{
				Grip->UnHighlightNode();
			}
			else
			{
				// The touched node stands out from the other grabbable ones with the action's active kind.
				Grip->SetNodeHightlight(Grip->GetActiveHighlightMode());
			}
		}
		else if (UVornicActionComponent* Touch = Pair.Value.TouchAction.Get(); IsValid(Touch))
		{
			Touch->HighlightNode();
		}
	}
}

void UVornicInteractionHandler::ForceGrabHighlight()
{
	if (IsValid(InteractionMode) && InteractionMode->bHandlesHover)
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		return;
	}
	bForceGrabHighlight = true;
	if (GameState->ActionsManagerInstance)
	{
		GameState->ActionsManagerInstance->HighlightActions(TriggerChannel::Channel0);
	}
	// Setting a timer through a handle already in use replaces the running one, so a repeated call
	// restarts the full wait.
	World->GetTimerManager().SetTimer(ForceGrabHighlightTimer, this, &UVornicInteractionHandler::StopForceGrabHighlight, ForceGrabHighlightSeconds, false);
}

void UVornicInteractionHandler::StopForceGrabHighlight()
{
	bForceGrabHighlight = false;
	ForceGrabHighlightTimer.Invalidate();
	UpdateHighlight();
}

// Grab --------------------------------------------------------------------------------------------------

bool UVornicInteractionHandler::CanBeGrabbed(UVornicActionComponent* Action) const
{
	// Actions of another kind, such as a climb, have no grab state to ask and go on to the checks
	// below.
	const UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Action);
	if (Grab && !Grab->CanBeGrabbed())
	{
		return false;
	}
	// The one-hand rule below is applied in a standalone game alone; in a networked one the
	// action's own CanBeGrabbed has already decided.
	if (!GetWorld() || GetWorld()->GetNetMode() != NM_Standalone)
	{
		return true;
	}
	// One user holds an action, and one part of a disassembly, with one hand at a time.
	const AVornicActionDisassemblyComponent* Group = Grab ? Grab->DisassemblyActor : nullptr;
	for (const TPair<int32, FVornicOverlapData>& Pair : OverlapData)
	{
		if (!Pair.Value.bIsGrabbing || !Action)
		{
			continue;
		}
		UVornicActionComponent* Held = Pair.Value.HeldAction.Get();
		if (Held == Action)
		{
			return false;
		}
		const UVornicActionGrabComponent* HeldGrab = Cast<UVornicActionGrabComponent>(Held);
		// Two parts of one disassembly cannot be held together: with one hand on a part of group
		// D, another part of D is refused and a part of group E is allowed.
		if (Group && HeldGrab && HeldGrab->DisassemblyActor == Group)
		{
			return false;
		}
	}
	return true;
}

AVornicTransformNode* UVornicInteractionHandler::GetGrabbed(int32 OverlapID) const
{
	const FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	return Record ? Record->HeldNode.Get() : nullptr;
}

bool UVornicInteractionHandler::IsGrabbing(int32 OverlapID) const
{
	const FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	return Record && Record->bIsGrabbing;
}

// Returns null when the world, the game state, the data or a valid GUID is lacking. The server
// calls take null as no node named and skip the comparison with the action's owner.
AVornicTransformNode* UVornicInteractionHandler::NodeOfGUID(const FVornicGUID& Guid) const
{
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	return Data && Guid.IsValid() ? Data->GetUObjectEntity<AVornicTransformNode>(Guid) : nullptr;
}

// Starts a grab with the record's current grip action. A client with network control first
// simulates the grab and marks the record held, then asks the server, which confirms or cancels;
// elsewhere the request is sent without a prediction.
bool UVornicInteractionHandler::BeginGrab(int32 OverlapID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record || Record->bIsGrabbing)
	{
		return false;
	}
	UVornicActionComponent* Grip = CurrentGripAction(OverlapID);
	Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return false;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this); Session && IsValid(Grip))
	{
		// Tested before the prediction, so a node held by a peer is neither simulated here nor
		// requested from the server.
		if (Session->IsNodeHeldByPeer(Grip->GetOwnerNode()))
		{
			return false;
		}
	}
	FTransform BeginTransform = FTransform::Identity;
	bool bPredicted = false;
	UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Grip);
	if (IsAutonomousProxy() && Grab && CanBeGrabbed(Grab))
	{
		AVornicTransformNode* Node = Grab->GetOwnerNode();
		FInteractionPropagationParamaters Params;
		Params.Character = CharacterInterface;
		Params.GrabComponent = CharacterInterface ? CharacterInterface->GetGrabComponent(OverlapID) : nullptr;
		Params.Node = Node;
		Params.InteractionID = OverlapID;
		if (IsLiveNode(Node))
		{
			// Comes before the simulated grab because a component that is not movable cannot be
			// moved at run time.
			Node->SetNodeMobility(EComponentMobility::Movable);
			Grab->SimulateBeginGrabOnClient(Params);
			Record = OverlapData.Find(OverlapID);
			// A node pinned here (the desktop's aimed node, a script's node) is held without a touch.
			const bool bPinnedHere = Record && Record->bHasPreferredGrabNode && Record->PreferredGrabNode.Get() == Node;
			// The simulation runs action code that may end the touch. If neither a touched node
			// nor the pin supports the hold any longer, the simulation is undone and the server is
			// not asked.
			if (!Record || (Record->GripNodes.Num() == 0 && !bPinnedHere))
			{
				Grab->SimulateEndGrabOnClient(Params);
				return false;
			}
			Record->SetHeld(Node, Node->GetInteractionComponent(TriggerChannel::Channel0));
			if (Node->GetRootComponent())
			{
				// Read after the simulated grab and relative to the parent the node has by then.
				// EndGrab, in contrast, sends a world transform.
				BeginTransform = Node->GetRootComponent()->GetRelativeTransform();
			}
			bPredicted = true;
		}
	}
	Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return false;
	}
	FVornicGUID Target;
	// The pinned node is named ahead of touched ones, so a node aimed at or chosen by script can
	// be grabbed with an empty touch list.
	if (Record->bHasPreferredGrabNode && IsLiveNode(Record->PreferredGrabNode.Get()))
	{
		Target = Record->PreferredGrabNode->GetEntityGuid();
	}
	else if (Record->GripNodes.Num() > 0 && IsLiveNode(Record->GripNodes[0].Get()))
	{
		Target = Record->GripNodes[0]->GetEntityGuid();
	}
	Server_BeginGrab(OverlapID, Grip, bPredicted, BeginTransform, Target);
	// Where this machine is the server, the call above runs at once and the result is final. On a
	// client the result reflects the prediction, which Client_CancelBeginGrab may still undo.
	return IsGrabbing(OverlapID);
}

// Looks for support in this machine's own record and accepts any one of three: the action is the
// current grip action, a touched node answers with it, or the pinned node does. The last two cover
// an action that is no longer in the slot. A missing action or one without a live owner node has
// no support.
bool UVornicInteractionHandler::HasServerTouchEvidence(const FVornicOverlapData& Record, UVornicActionComponent* Action) const
{
	AVornicTransformNode* Owner = IsValid(Action) ? Action->GetOwnerNode() : nullptr;
	if (!IsLiveNode(Owner))
	{
		return false;
	}
	// The action must be the one this record's touches or pin woke: a node the server saw touched
	// (or one of its children), or the node pinned on this machine.
	if (Record.GripAction.Get() == Action)
	{
		return true;
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Entry : Record.GripNodes)
	{
		AVornicTransformNode* Touched = Entry.Get();
		if (IsLiveNode(Touched) && Touched->GetPossibleResponder(Action->GetChannel()) == Action)
		{
			return true;
		}
	}
	AVornicTransformNode* Pinned = Record.PreferredGrabNode.Get();
	return Record.bHasPreferredGrabNode && IsLiveNode(Pinned) && Pinned->GetPossibleResponder(Action->GetChannel()) == Action;
}

bool UVornicInteractionHandler::Server_BeginGrab_Validate(int32 /*OverlapID*/, UVornicActionComponent* /*GrabAction*/, bool /*bUseBeginTransfrom*/,
	FTransform /*ClientBeginTrasform*/, const FVornicGUID& /*InGUID*/)
{
	return true;
}

// Sends the server's attach parent and world transform of the node, so that a client that
// predicted the grab can put it back. If the action has no live node, a null parent and the
// identity are sent.
void UVornicInteractionHandler::RefuseGrab(int32 OverlapID, UVornicActionComponent* Action)
{
	USceneComponent* Parent = nullptr;
	FTransform Transform = FTransform::Identity;
	AVornicTransformNode* Node = IsValid(Action) ? Action->GetOwnerNode() : nullptr;
	if (IsLiveNode(Node) && Node->GetRootComponent())
	{
		Parent = Node->GetRootComponent()->GetAttachParent();
		Transform = Node->GetRootComponent()->GetComponentTransform();
	}
	Client_CancelBeginGrab(OverlapID, IsValid(Action) ? Action : nullptr, Parent, Transform);
}

// Decides a grab: first the record, the action and the reach are checked, then the action runs,
// and the hold is recorded only after it reports the interaction as handled. A refusal at any of
// these points goes through RefuseGrab, so the client's predicted hold is freed.
void UVornicInteractionHandler::Server_BeginGrab_Implementation(int32 OverlapID, UVornicActionComponent* GrabAction, bool bUseBeginTransfrom,
	FTransform ClientBeginTrasform, const FVornicGUID& InGUID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	// A request that arrives without a valid action falls back on the one this machine has chosen
	// for the id.
	UVornicActionComponent* Action = IsValid(GrabAction) ? GrabAction : (Record ? Record->GripAction.Get() : nullptr);
	if (!Record || !IsValid(Action))
	{
		RefuseGrab(OverlapID, Action);
		return;
	}
	AVornicTransformNode* Owner = Action->GetOwnerNode();
	AVornicTransformNode* Named = NodeOfGUID(InGUID);
	USceneComponent* Hand = CharacterInterface ? CharacterInterface->GetGrabComponent(OverlapID) : nullptr;
	bool bAccepted = !Record->bIsGrabbing && HasServerTouchEvidence(*Record, Action) && CanBeGrabbed(Action);
	// A named node must be the action's own node (or a part of it).
	if (bAccepted && Named && Named != Owner && Named->GetPossibleResponder(Action->GetChannel()) != Action)
	{
		bAccepted = false;
	}
	// The pose is tested only if the client predicted; otherwise it is the identity that BeginGrab
	// started with, and it is not passed on to the action.
	if (bAccepted && bUseBeginTransfrom && !IsFiniteTransform(ClientBeginTrasform))
	{
		bAccepted = false;
	}
	if (bAccepted)
	{
		bAccepted = IsWithinReach(Hand, Owner);
	}
	if (!bAccepted)
	{
		UE_LOG(LogVornicGrab, Log, TEXT("A grab of id %d was refused."), OverlapID);
		RefuseGrab(OverlapID, Action);
		return;
	}
	FInteractionPropagationParamaters Params;
	Params.Character = CharacterInterface;
	Params.GrabComponent = Hand;
	Params.InteractionID = OverlapID;
	Params.Node = Named;
	if (bUseBeginTransfrom)
	{
		Params.SetParam(TEXT("ClientBeginTrasform"), FVariant(ClientBeginTrasform));
	}
	const FInteractionPropagationResponse Response = Action->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	if (!bIsLocallyControlled && IsValid(Action))
	{
		Action->UnHighlightNode();
	}
	// The action's begin code has run, so the record is found again; if it has gone, the grab
	// counts as refused.
	Record = OverlapData.Find(OverlapID);
	if (!Response.bHandled || !Record)
	{
		RefuseGrab(OverlapID, Action);
		return;
	}
	AVornicTransformNode* Held = Cast<AVornicTransformNode>(Response.Node);
	// The response may name no transform node. The record then keeps the action with a null node,
	// and GetHeldNodes leaves that hold out.
	Record->SetHeld(IsLiveNode(Held) ? Held : nullptr, Action);
	AVornicController* Controller = CharacterController();
	AVornicEventManager::BroadcastGrab(Held, Controller, true);
	// The session is told only about holds of the player on this machine; a remote player's grab
	// handled here is not announced through it.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this); Session && bIsLocallyControlled)
	{
		Session->NotifyGrab(Held, true);
	}
	Client_ConfirmGrab(OverlapID, Held);
}

// Adopts the server's node when it differs from the predicted one. A null or dead node leaves the
// record as it was, and where client and server share one record it is already right.
void UVornicInteractionHandler::Client_ConfirmGrab_Implementation(int32 OverlapID, AVornicTransformNode* GrabbedNode)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return;
	}
	if (IsLiveNode(GrabbedNode) && GrabbedNode != Record->HeldNode.Get())
	{
		Record->SetHeld(GrabbedNode, GrabbedNode->GetInteractionComponent(TriggerChannel::Channel0));
	}
	bForceGrabHighlight = true;
	UpdateHighlight();
}

void UVornicInteractionHandler::Client_CancelBeginGrab_Implementation(int32 OverlapID, UVornicActionComponent* InAction, USceneComponent* Parent,
	FTransform ServerTransform)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	// A transform that is not usable is replaced by the identity, so that the cancelled node does
	// not receive a NaN pose.
	const FTransform Pose = IsFiniteTransform(ServerTransform) ? ServerTransform : FTransform::Identity;
	UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(InAction);
	if (IsValid(Grab))
	{
		Grab->Client_CancelGrabbing(Parent, Pose);
	}
	// The action this machine predicted with may be its own copy of the server's.
	if (UVornicActionGrabComponent* Predicted = Record ? Cast<UVornicActionGrabComponent>(Record->HeldAction.Get()) : nullptr;
		IsValid(Predicted) && Predicted != Grab && Predicted->IsSimulatedOnClient())
	{
		Predicted->Client_CancelGrabbing(Parent, Pose);
	}
	if (Record)
	{
		// Freed last, because the predicted action above is read from the record's hold.
		Record->SetFree();
	}
}

void UVornicInteractionHandler::EndGrab(int32 OverlapID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return;
	}
	// The identity stands for no pose given: EndHoldOnServer replaces it with the server's own
	// transform of the node.
	FTransform EndTransform = FTransform::Identity;
	AVornicTransformNode* Held = Record->HeldNode.Get();
	if (IsAutonomousProxy() && Record->bIsGrabbing && IsLiveNode(Held))
	{
		if (Held->GetRootComponent())
		{
			// Taken before the simulated end, so it is the pose the node had in the hand, whatever
			// that end then does to it.
			EndTransform = Held->GetRootComponent()->GetComponentTransform();
		}
		if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Record->GripAction.Get()))
		{
			Grab->SimulateEndGrabOnClient(MakeParams(OverlapID));
		}
	}
	Server_EndGrab(OverlapID, EndTransform);
}

bool UVornicInteractionHandler::Server_EndGrab_Validate(int32 /*OverlapID*/, FTransform /*ClientEndTrasform*/)
{
	return true;
}

// Ends the interaction on the held node, for grabs and climbs alike, but leaves the record held;
// callers follow it with FreeHeldOnServer. Without a live held node it returns an empty response.
FInteractionPropagationResponse UVornicInteractionHandler::EndHoldOnServer(int32 OverlapID, const FTransform& ClientEndTrasform, bool bFallBackToAction)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	AVornicTransformNode* Held = Record ? Record->HeldNode.Get() : nullptr;
	if (!IsLiveNode(Held))
	{
		return FInteractionPropagationResponse();
	}
	// An unusable pose (not a number, or out of the hand's reach) is replaced by the server's own.
	FTransform EndTransform = ClientEndTrasform;
	USceneComponent* Hand = CharacterInterface ? CharacterInterface->GetGrabComponent(OverlapID) : nullptr;
	if (IsIdentityTransform(EndTransform) || !IsFiniteTransform(EndTransform) || !IsPoseWithinReach(Hand, Held, EndTransform))
	{
		EndTransform = Held->GetRootComponent() ? Held->GetRootComponent()->GetComponentTransform() : FTransform::Identity;
	}
	FInteractionPropagationParamaters Params = MakeParams(OverlapID);
	Params.SetParam(TEXT("ClientEndTrasform"), FVariant(EndTransform));
	// The node is asked first. If it does not handle the end and bFallBackToAction is set, the
	// held action is ended directly; a grab asks for this fallback and a climb does not.
	FInteractionPropagationResponse Response = Held->PropagateEndInteraction(Params, TriggerChannel::Channel0);
	Record = OverlapData.Find(OverlapID);
	if (!Response.bHandled && bFallBackToAction && Record)
	{
		if (UVornicActionComponent* HeldAction = Record->HeldAction.Get(); IsValid(HeldAction))
		{
			Response = HeldAction->PropagateEndInteraction(Params, TriggerChannel::Channel0);
		}
	}
	if (!bIsLocallyControlled)
	{
		if (UVornicActionComponent* Answered = Response.Action)
		{
			Answered->UnHighlightNode();
		}
	}
	return Response;
}

// Frees the hold and then chooses again. Nodes touched during the hold had their actions ended at
// once but stayed in the lists, so this is where they get their turn.
void UVornicInteractionHandler::FreeHeldOnServer(int32 OverlapID)
{
	if (FVornicOverlapData* Record = OverlapData.Find(OverlapID))
	{
		Record->SetFree();
	}
	RechooseOverlapActions(OverlapID);
}

void UVornicInteractionHandler::Server_EndGrab_Implementation(int32 OverlapID, FTransform ClientEndTrasform)
{
	const FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	// An id that holds nothing gets no reply, which makes a repeated or late end harmless to the
	// record.
	if (!Record || !Record->bIsGrabbing)
	{
		return;
	}
	// A held node that was deleted frees the record all the same.
	if (AVornicTransformNode* Held = Record->HeldNode.Get(); IsLiveNode(Held))
	{
		EndHoldOnServer(OverlapID, ClientEndTrasform, true);
		AVornicEventManager::BroadcastGrab(Held, CharacterController(), false);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this); Session && bIsLocallyControlled)
		{
			Session->NotifyGrab(Held, false);
		}
	}
	FreeHeldOnServer(OverlapID);
	Client_ConfirmEndGrab(OverlapID);
}

void UVornicInteractionHandler::Client_ConfirmEndGrab_Implementation(int32 OverlapID)
{
	// Where client and server share one record, Server_EndGrab has already freed it, and this test
	// avoids choosing a second time. On a remote client the record is still held and is freed
	// here.
	if (FVornicOverlapData* Record = OverlapData.Find(OverlapID); Record && (Record->HeldNode.IsValid() || Record->bIsGrabbing))
	{
		Record->SetFree();
		RechooseOverlapActions(OverlapID);
	}
	UpdateHighlight();
}

// Climb --------------------------------------------------------------------------------------------------

void UVornicInteractionHandler::BeginClimb(int32 OverlapID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return;
	}
	FTransform BeginTransform = FTransform::Identity;
	bool bPredicted = false;
	UVornicActionComponent* Grip = CurrentGripAction(OverlapID);
	Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return;
	}
	if (IsAutonomousProxy() && Cast<UVornicActionClimbComponent>(Grip))
	{
		AVornicTransformNode* Node = Grip->GetOwnerNode();
		if (IsLiveNode(Node))
		{
			// A climb is predicted by marking the record alone; no simulated grab is run on the
			// action, so there is no movement to undo.
			Record->SetHeld(Node, Node->GetInteractionComponent(TriggerChannel::Channel0));
			if (Node->GetRootComponent())
			{
				BeginTransform = Node->GetRootComponent()->GetRelativeTransform();
			}
			bPredicted = true;
		}
	}
	FVornicGUID Target;
	if (Record->GripNodes.Num() > 0 && IsLiveNode(Record->GripNodes[0].Get()))
	{
		Target = Record->GripNodes[0]->GetEntityGuid();
	}
	Server_BeginClimb(OverlapID, Grip, bPredicted, BeginTransform, Target);
}

bool UVornicInteractionHandler::Server_BeginClimb_Validate(int32 /*OverlapID*/, UVornicActionComponent* /*ClimbAction*/, bool /*bUseBeginTransfrom*/,
	FTransform /*ClientBeginTrasform*/, const FVornicGUID& /*InGUID*/)
{
	return true;
}

// Applies the touch, naming and reach checks of a grab, but reads neither the prediction flag nor
// the pose. A request that fails them gets no answer.
void UVornicInteractionHandler::Server_BeginClimb_Implementation(int32 OverlapID, UVornicActionComponent* ClimbAction, bool /*bUseBeginTransfrom*/,
	FTransform /*ClientBeginTrasform*/, const FVornicGUID& InGUID)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	UVornicActionComponent* Action = IsValid(ClimbAction) ? ClimbAction : (Record ? Record->GripAction.Get() : nullptr);
	if (!Record || !Cast<UVornicActionClimbComponent>(Action) || !HasServerTouchEvidence(*Record, Action))
	{
		return;
	}
	AVornicTransformNode* Named = NodeOfGUID(InGUID);
	if (Named && Named != Action->GetOwnerNode() && Named->GetPossibleResponder(Action->GetChannel()) != Action)
	{
		return;
	}
	USceneComponent* Hand = CharacterInterface ? CharacterInterface->GetGrabComponent(OverlapID) : nullptr;
	if (!IsWithinReach(Hand, Action->GetOwnerNode()))
	{
		UE_LOG(LogVornicGrab, Log, TEXT("A climb of id %d out of reach was refused."), OverlapID);
		return;
	}
	FInteractionPropagationParamaters Params;
	Params.Character = CharacterInterface;
	Params.GrabComponent = Hand;
	Params.InteractionID = OverlapID;
	Params.Node = Named;
	const FInteractionPropagationResponse Response = Action->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	if (!bIsLocallyControlled && IsValid(Action))
	{
		Action->UnHighlightNode();
	}
	Record = OverlapData.Find(OverlapID);
	if (!Response.bHandled || !Record)
	{
		return;
	}
	AVornicTransformNode* Held = Cast<AVornicTransformNode>(Response.Node);
	Record->SetHeld(IsLiveNode(Held) ? Held : nullptr, Action);
	AVornicEventManager::BroadcastGrab(Held, CharacterController(), true);
	Client_ConfirmClimb(OverlapID, Held);
}

void UVornicInteractionHandler::Client_ConfirmClimb_Implementation(int32 OverlapID, AVornicTransformNode* ClimbNode)
{
	// Calls the implementation directly, so the shared steps run here and no second network call
	// is made.
	Client_ConfirmGrab_Implementation(OverlapID, ClimbNode);
}

void UVornicInteractionHandler::EndClimb(int32 OverlapID)
{
	const FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return;
	}
	FTransform EndTransform = FTransform::Identity;
	const AVornicTransformNode* Held = Record->HeldNode.Get();
	if (IsAutonomousProxy() && Record->bIsGrabbing && IsLiveNode(Held) && Held->GetRootComponent())
	{
		EndTransform = Held->GetRootComponent()->GetComponentTransform();
	}
	Server_EndClimb(OverlapID, EndTransform);
}

bool UVornicInteractionHandler::Server_EndClimb_Validate(int32 /*OverlapID*/, FTransform /*ClientEndTrasform*/)
{
	return true;
}

void UVornicInteractionHandler::Server_EndClimb_Implementation(int32 OverlapID, FTransform ClientEndTrasform)
{
	if (!OverlapData.Contains(OverlapID))
	{
		return;
	}
	// No hold is required for this: with nothing held, the end returns at once and the client is
	// still told. That reply is what frees a hold the client predicted for a climb the server did
	// not accept.
	EndHoldOnServer(OverlapID, ClientEndTrasform, false);
	FreeHeldOnServer(OverlapID);
	Client_ConfirmEndClimb(OverlapID);
}

void UVornicInteractionHandler::Client_ConfirmEndClimb_Implementation(int32 OverlapID)
{
	Client_ConfirmEndGrab_Implementation(OverlapID);
}

// Scripted grab, tap and held nodes ------------------------------------------------------------------------

bool UVornicInteractionHandler::ScriptBeginGrab(int32 OverlapID, AVornicTransformNode* Node)
{
	FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!IsLiveNode(Node) || !Record || Record->bIsGrabbing)
	{
		return false;
	}
	// An earlier scripted grab on this id is undone first. Otherwise bWasPinned below would record
	// the pin that grab had set rather than the state before it.
	ReleaseScriptOverlap(OverlapID);
	Record = OverlapData.Find(OverlapID);
	FScriptGrab& Entry = ScriptGrabs.FindOrAdd(OverlapID);
	Entry.Node = Node;
	Entry.bWasPinned = Record->bHasPreferredGrabNode;
	// Pinning comes before the overlap, because BeginOverlap lets a pinned record's grip slot go
	// only to its pinned node. The call after it puts the node in the lists as a real touch would.
	SetPreferredGrabNode(OverlapID, Node);
	BeginOverlap(OverlapID, nullptr, Node, nullptr, 0, false, FHitResult());
	Record = OverlapData.Find(OverlapID);
	if (Record && Record->GripAction.IsValid() && CanBeGrabbed(Record->GripAction.Get()))
	{
		BeginGrab(OverlapID);
	}
	if (IsGrabbing(OverlapID))
	{
		return true;
	}
	// Nothing was grabbed, so the made-up touch and the pin are taken back.
	ReleaseScriptOverlap(OverlapID);
	return false;
}

// Undoes what ScriptBeginGrab set up. The entry is removed before anything else, so a second call
// finds none and does nothing.
void UVornicInteractionHandler::ReleaseScriptOverlap(int32 OverlapID)
{
	FScriptGrab Entry;
	if (!ScriptGrabs.RemoveAndCopyValue(OverlapID, Entry))
	{
		return;
	}
	if (AVornicTransformNode* Node = Entry.Node.Get(); IsValid(Node))
	{
		EndOverlap(OverlapID, nullptr, Node, nullptr, 0);
	}
	SetPreferredGrabNode(OverlapID, nullptr);
	if (FVornicOverlapData* Record = OverlapData.Find(OverlapID))
	{
		// Restored after SetPreferredGrabNode, which raises the flag itself. The flag alone comes
		// back; the pinned node stays cleared.
		Record->bHasPreferredGrabNode = Entry.bWasPinned;
	}
}

// Ends the hold before the scripted touch and pin are removed, since the end still needs the
// record as it was. The result tells whether something was held at the time of the call, not
// whether the server has released it; an unheld id still has its scripted touch cleared.
bool UVornicInteractionHandler::ScriptEndGrab(int32 OverlapID)
{
	const FVornicOverlapData* Record = OverlapData.Find(OverlapID);
	if (!Record)
	{
		return false;
	}
	const bool bWasHolding = Record->bIsGrabbing;
	if (bWasHolding)
	{
		EndGrab(OverlapID);
	}
	ReleaseScriptOverlap(OverlapID);
	return bWasHolding;
}

bool UVornicInteractionHandler::ScriptTap(int32 InteractionID, AVornicTransformNode* Node)
{
	FInteractionData* Record = InteractionData.Find(InteractionID);
	if (!IsLiveNode(Node) || !Record || Record->bIsInteracting)
	{
		return false;
	}
	Record->Channel = GetTriggerChannel();
	Record->OverlapID = -1;
	// The owner's location is a fallback; with a controller, the line starts from the player's
	// view point instead.
	FVector Start = GetOwner() && GetOwner()->GetRootComponent() ? GetOwner()->GetActorLocation() : FVector::ZeroVector;
	if (const APawn* Pawn = Cast<APawn>(GetOwner()); Pawn && Pawn->GetController())
	{
		FRotator Rotation;
		Pawn->GetController()->GetPlayerViewPoint(Start, Rotation);
	}
	const FVector NodeAt = Node->GetRootComponent() ? Node->GetActorLocation() : FVector::ZeroVector;
	// When start and node are less than 0.0001 units apart there is no usable direction, so zero
	// is used and the end point falls on the node itself.
	const FVector Direction = FVector::DistSquared(Start, NodeAt) < 1e-8 ? FVector::ZeroVector : (NodeAt - Start).GetSafeNormal();
	// The line runs 50 units past the node's origin instead of stopping on it. From (0, 0, 0) to a
	// node at (200, 0, 0) the direction is (1, 0, 0) and the end is (250, 0, 0).
	const FVector End = NodeAt + Direction * 50.0;
	Server_EndActionInteraction(InteractionID, Start, End, Node);
	// Where this machine is the server, the call above has already run the interaction, so the
	// record is found again before it is set idle.
	if (FInteractionData* After = InteractionData.Find(InteractionID))
	{
		After->ReturnToIdle();
	}
	UpdateHighlight();
	return true;
}

// Lists live held nodes one entry per holding record, so a node held under two ids appears twice.
TArray<AVornicTransformNode*> UVornicInteractionHandler::GetHeldNodes() const
{
	TArray<AVornicTransformNode*> Nodes;
	for (const TPair<int32, FVornicOverlapData>& Pair : OverlapData)
	{
		AVornicTransformNode* Node = Pair.Value.HeldNode.Get();
		if (Pair.Value.bIsGrabbing && IsLiveNode(Node))
		{
			Nodes.Add(Node);
		}
	}
	return Nodes;
}
