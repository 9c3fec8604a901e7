/*
 * Turns what happens in a scene, such as overlaps, hand contacts, grabs, sequence ends, variable
 * changes, voice and quiz steps, into firings of the events that wait for it. Setup resolves
 * stored GUIDs to live objects, SetEnabled then adds or removes a subscription on them, and the
 * bound handler filters each notification before it calls Fire; Setup therefore has to run first.
 * Scene start, response and question events subscribe in Setup itself. Moving-node areas and
 * sequence ends go through the room clock, when there is one, under SystemKey and InstanceKey,
 * while player crossings are told to the collaboration session. Clone carries over configuration
 * with its references replaced, so a copy needs a Setup of its own.
 */
#include "EventsSystems/VornicEvent.h"

#include "Actions/VornicActionSceneStateComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicPackage.h"
#include "Engine/Engine.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	// The package of the key's package id, or null.
	UVornicPackage* PackageOf(const UObject* Object, const FVornicGUID& Key)
	{
		const AVornicViewerGameState* GameState = VornicLogic::GameStateOf(Object);
		const UVornicData* Data = GameState ? GameState->VornicDataInstance : nullptr;
		// IsValid also rejects null, so a missing game state and a missing data instance both end
		// in null here.
		return IsValid(Data) ? Data->GetPackage(Key.PackageID) : nullptr;
	}

	// The walk starts at the node itself, so a node is in its own subtree. A null node or a null
	// root gives false, because the loop stops before it could compare two nulls.
	bool IsInSubtree(const AVornicTransformNode* Node, const AVornicTransformNode* Root)
	{
		for (const AVornicTransformNode* Current = Node; Current; Current = Current->GetParentNode())
		{
			if (Current == Root)
			{
				return true;
			}
		}
		return false;
	}

	// Hand parts inside: an enter fires when the first counted part comes in, a leave on the change
	// back to none (never for parts that were not counted).
	bool CountBegin(uint64& OverlapMask, uint64 InFlags, bool bLeave)
	{
		// Decided before the flags go in. With an empty mask, flags 4 fire and leave 4; flags 2
		// then make it 6 without firing. The mask holds one bit per part and no count, so a
		// repeated begin changes nothing.
		const bool bFire = OverlapMask == 0 && !bLeave;
		OverlapMask |= InFlags;
		return bFire;
	}

	bool CountEnd(uint64& OverlapMask, uint64 InFlags, bool bLeave)
	{
		// The old mask tells a real change to empty from an end that had nothing to take back.
		// From mask 6, an end of 4 leaves 2 and stays silent; an end of 2 then leaves 0 and fires
		// for a leave event. An end at mask 0 never fires.
		const uint64 Before = OverlapMask;
		OverlapMask &= ~InFlags;
		return Before != 0 && OverlapMask == 0 && bLeave;
	}

	// Subscribes a hand event to the game state's begin and end notifications while it is enabled
	// (when bCanFollow), or removes its subscriptions.
	template <typename EventType, typename NotificationType, typename BeginType, typename EndType>
	void FollowHands(EventType* Event, NotificationType AVornicViewerGameState::* Begin, NotificationType AVornicViewerGameState::* End, bool bCanFollow,
		BeginType OnBegin, EndType OnEnd)
	{
		AVornicViewerGameState* GameState = VornicLogic::GameStateOf(Event);
		if (!GameState || GameState->IsActorBeingDestroyed())
		{
			return;
		}
		// The callers store the new bEnabled before they call, so the flag read here is the state
		// to be reached, not the old one.
		if (Event->bEnabled)
		{
			if (bCanFollow)
			{
				Event->BeginHandle = (GameState->*Begin).AddUObject(Event, OnBegin);
				Event->EndHandle = (GameState->*End).AddUObject(Event, OnEnd);
			}
			return;
		}
		// A handle is valid only after an enable that really subscribed. One that was refused by
		// bCanFollow left nothing to remove.
		if (Event->BeginHandle.IsValid())
		{
			(GameState->*Begin).Remove(Event->BeginHandle);
		}
		if (Event->EndHandle.IsValid())
		{
			(GameState->*End).Remove(Event->EndHandle);
		}
	}
}

// Base ----------------------------------------------------------------------------------------------

template <typename T>
T* UVornicEvent::NewClone() const
{
	// The new object starts from its class defaults. Each Clone copies its fields by hand, so a
	// new configuration field has to be added there or the copies lose it.
	return NewObject<T>(VornicLogic::CloneOuter(this));
}

AVornicEventManager* UVornicEvent::GetEventManager() const
{
	return VornicLogic::EventManagerOf(this);
}

TFunction<void()> UVornicEvent::FireLater() const
{
	// The returned function may be kept longer than the event lives. The weak pointer makes a late
	// call do nothing, and the const_cast is needed because Fire changes the event while this
	// method is const.
	TWeakObjectPtr<UVornicEvent> Weak(const_cast<UVornicEvent*>(this));
	return [Weak] {
		if (UVornicEvent* Live = Weak.Get())
		{
			Live->Fire();
		}
	};
}

TFunction<bool()> UVornicEvent::EnabledLater() const
{
	TWeakObjectPtr<UVornicEvent> Weak(const_cast<UVornicEvent*>(this));
	// bEnabled is read when the function is called, not when it is made, and a destroyed event
	// counts as disabled.
	return [Weak] { return Weak.IsValid() && Weak->bEnabled; };
}

void UVornicEvent::RegisterClockSource()
{
	UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	if (!Clock)
	{
		return;
	}
	// Wrapped once more because the clock's handlers take an argument list, which a plain firing
	// has no use for.
	TFunction<void()> Action = FireLater();
	FVornicClockHandler Handler = [Action](const TArray<TSharedPtr<FJsonValue>>&) { Action(); };
	// An event without an instance key is the only one under its system key and registers
	// directly. Instances of a template share the system key, so they are told apart by a second
	// key, and only a clock in Follower mode gets them; in another mode nothing is registered for
	// an instance. Callers check that SystemKey is not empty.
	if (InstanceKey.IsEmpty())
	{
		Clock->Source(SystemKey, MoveTemp(Handler));
	}
	else if (Clock->Mode == UVornicRoomClock::Follower)
	{
		// The template form: a firing of the template's key for this instance.
		Clock->EntitySources.FindOrAdd(SystemKey).Add(InstanceKey, MoveTemp(Handler));
	}
}

// Enter and leave -----------------------------------------------------------------------------------

AVornicTransformNode* UVornicEventAreaBase::GetNodeFromGuid(const FVornicGUID& Key) const
{
	// The player GUID stands for the user and not for a scene node, so it is not looked up.
	return Key == FVornicGUID::PlayerGUID ? nullptr : VornicLogic::ResolveEntity<AVornicTransformNode>(this, Key);
}

void UVornicEventAreaBase::SetupArea(bool bAuthority)
{
	// An area cannot be crossed by itself. Nothing is resolved, AreaComponents stays empty, and a
	// later enable finds no component to bind to.
	if (AreaNodeGUID == MovingNodeGUID)
	{
		return;
	}
	// Puts the player on the moving side, so that the rest of the class has one case to handle:
	// area = player and moving = door becomes area = door and moving = player.
	if (AreaNodeGUID == FVornicGUID::PlayerGUID)
	{
		AreaNodeGUID = MovingNodeGUID;
		MovingNodeGUID = FVornicGUID::PlayerGUID;
	}
	TArray<UPrimitiveComponent*> Components;
	AreaNode = GetNodeFromGuid(AreaNodeGUID);
	if (MovingNodeGUID == FVornicGUID::PlayerGUID)
	{
		bPlayerArea = true;
		AVornicEventManager::SetupNodeCollisionForEvents(AreaNode.Get(), Components, true);
	}
	else
	{
		MovingNode = GetNodeFromGuid(MovingNodeGUID);
		AVornicEventManager::SetupNodeCollisionForEvents(AreaNode.Get(), Components, false);
		// The moving node needs its collision prepared too, but its components are not kept: the
		// handlers are bound on the area's side alone.
		TArray<UPrimitiveComponent*> Discarded;
		AVornicEventManager::SetupNodeCollisionForEvents(MovingNode.Get(), Discarded, false);
	}
	// Without authority the nodes are resolved and their collision is prepared, but AreaComponents
	// stays empty and no clock source is registered, so SetEnabled binds no overlap handlers.
	if (!bAuthority)
	{
		return;
	}
	for (UPrimitiveComponent* Component : Components)
	{
		AreaComponents.Add(Component);
	}
	// Player areas stop here because their crossings reach the room through TellRoomOfPlayer
	// instead of the clock.
	if (bPlayerArea || SystemKey.IsEmpty())
	{
		return;
	}
	RegisterClockSource();
	// An enter event of its own system follows reveals of its area: nodes that overlap because the
	// area appears fire on every machine at the host's pace.
	UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	if (!IsLeave() && InstanceKey.IsEmpty() && AreaNode.IsValid() && Clock)
	{
		Clock->RevealZones.Add(VornicLogic::KeyText(AreaNode->GetEntityGuid()));
		// The clock keeps this function, so it holds the event weakly. It enters through
		// RunRevealing, so that overlaps caused by the responses do not start a crossing of their
		// own.
		TWeakObjectPtr<UVornicEventAreaBase> Weak(this);
		Clock->RevealSources.Add(SystemKey, [Weak](const TArray<TSharedPtr<FJsonValue>>&) {
			if (UVornicEventAreaBase* Live = Weak.Get())
			{
				Live->RunRevealing();
			}
		});
	}
}

void UVornicEventAreaBase::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	// Set before the components are touched: UpdateOverlaps below can call the handlers at once,
	// and CrossArea passes on a check that reads this flag.
	bEnabled = bEnable;
	// The leave kind counts a moving node that is inside already when it is enabled.
	TArray<AVornicTransformNode*> MovingSet;
	if (IsLeave() && MovingNode.IsValid() && !MovingNode->IsActorBeingDestroyed())
	{
		// Descendants are included because CountsAsMovingNode accepts an overlap by any node below
		// the moving one.
		MovingSet.Add(MovingNode.Get());
		MovingSet.Append(MovingNode->GetDescendantNodes());
	}
	for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : AreaComponents)
	{
		UPrimitiveComponent* Component = Weak.Get();
		if (!Component)
		{
			continue;
		}
		if (bEnable)
		{
			if (!Component->OnComponentBeginOverlap.IsAlreadyBound(this, &UVornicEventAreaBase::OnStartOverlap))
			{
				Component->OnComponentBeginOverlap.AddDynamic(this, &UVornicEventAreaBase::OnStartOverlap);
			}
			if (!Component->OnComponentEndOverlap.IsAlreadyBound(this, &UVornicEventAreaBase::OnEndOverlap))
			{
				Component->OnComponentEndOverlap.AddDynamic(this, &UVornicEventAreaBase::OnEndOverlap);
			}
		}
		else
		{
			Component->OnComponentBeginOverlap.RemoveDynamic(this, &UVornicEventAreaBase::OnStartOverlap);
			Component->OnComponentEndOverlap.RemoveDynamic(this, &UVornicEventAreaBase::OnEndOverlap);
		}
		// When enabling, this comes after the binding, so an overlap found now still reaches the
		// handlers. When disabling, the handlers are already gone and this event hears nothing of
		// it.
		Component->UpdateOverlaps();
		if (!IsLeave())
		{
			continue;
		}
		if (!bEnable)
		{
			// A disabled leave event forgets its pairs. The next enable builds them again from the
			// overlaps that exist then.
			OverlapPairs.Empty();
			continue;
		}
		AVornic3DObjectNode* Owner = Cast<AVornic3DObjectNode>(Component->GetOwner());
		for (AVornicTransformNode* Node : MovingSet)
		{
			AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node);
			UPrimitiveComponent* Collision = Object ? Object->GetCollisionComponent() : nullptr;
			// An overlap older than the binding sent no begin to this event. Without the pair
			// added here, its later end would find nothing to remove and the leave would not fire.
			if (Owner && Collision && Component->IsOverlappingComponent(Collision))
			{
				OverlapPairs.Add(Owner, Object);
			}
		}
	}
}

bool UVornicEventAreaBase::CountsAsPlayer(AActor* OtherActor, AVornicController*& OutController) const
{
	const IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(OtherActor);
	if (!Character)
	{
		return false;
	}
	// Set before the result is known, since the callers need it to tell the room. A character
	// without a controller still counts; one with a controller counts only while its interaction
	// is enabled.
	OutController = Character->GetSimController();
	return !OutController || OutController->IsInteractionEnabled();
}

bool UVornicEventAreaBase::CountsAsMovingNode(UPrimitiveComponent* OverlappedComp, AActor* OtherActor) const
{
	const AVornicTransformNode* Moving = MovingNode.Get();
	const AVornic3DObjectNode* Other = Cast<AVornic3DObjectNode>(OtherActor);
	// The casts of both owners are part of the test, so the handlers can cast the same two actors
	// again and store them as a pair without checking for null.
	return Moving && Other && OverlappedComp && Cast<AVornic3DObjectNode>(OverlappedComp->GetOwner()) && IsInSubtree(Other, Moving);
}

void UVornicEventAreaBase::TellRoomOfPlayer(const AVornicController* Controller)
{
	// The local user's crossing: the room's peers fire the same area system.
	if (IsValid(Controller) && Controller->IsLocalController())
	{
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyPlayerArea(this);
		}
	}
}

void UVornicEventAreaBase::RunRevealing()
{
	// The old value is put back instead of false, so that a run nested in another one leaves the
	// flag set until the outer run ends. While it is set, overlaps are still counted but start no
	// crossing.
	const bool bSaved = bRevealing;
	bRevealing = true;
	Fire();
	bRevealing = bSaved;
}

void UVornicEventAreaBase::CrossArea(bool bTemplate)
{
	UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	TWeakObjectPtr<UVornicEventAreaBase> Weak(this);
	auto Action = [Weak] {
		if (UVornicEventAreaBase* Live = Weak.Get())
		{
			Live->RunRevealing();
		}
	};
	// Without a room clock there is nobody to agree with, so the event fires on the spot.
	if (!Clock)
	{
		Action();
		return;
	}
	// An instance names itself as the single argument; an event without an instance key sends an
	// empty list.
	TArray<TSharedPtr<FJsonValue>> Arguments;
	if (!InstanceKey.IsEmpty())
	{
		Arguments.Add(MakeShared<FJsonValueString>(InstanceKey));
	}
	// The enabled check goes along as a function, so the clock gets the state at the moment it
	// asks and not the state at the crossing.
	Clock->Crossing(SystemKey, Arguments, Action, EnabledLater(), bTemplate);
}

void UVornicEventAreaBase::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* /*OtherComp*/, int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	if (bPlayerArea)
	{
		AVornicController* Controller = nullptr;
		if (!CountsAsPlayer(OtherActor, Controller))
		{
			return;
		}
		// The increment stands first in the condition, so it also runs for leave events, which
		// need the count when the overlap ends. Two parts of a player coming in take the count
		// from 0 to 1, which fires an enter event, and then from 1 to 2, which does not.
		if (PlayerOverlapCount++ == 0 && !IsLeave())
		{
			Fire();
			TellRoomOfPlayer(Controller);
		}
		return;
	}
	if (!CountsAsMovingNode(OverlappedComp, OtherActor))
	{
		return;
	}
	// Stored before any of the returns below: leave events and suppressed crossings need the pair
	// as well, or the matching end would not be recognised.
	OverlapPairs.Add(Cast<AVornic3DObjectNode>(OverlappedComp->GetOwner()), Cast<AVornic3DObjectNode>(OtherActor));
	// Only the pair that makes the count 1 is an entry. A second child of the moving node that
	// comes in makes it 2 and stays silent.
	if (IsLeave() || OverlapPairs.Num() != 1 || !bServerSetUp)
	{
		return;
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor(0, 255, 0, 255),
			FString::Printf(TEXT(" begin Overlap : %s -> %s"), *Cast<AVornicTransformNode>(OtherActor)->GetNodeName(), *MovingNode->GetNodeName()));
	}
	// This overlap was caused by a response of the event's own run. It is counted, but firing
	// again from here could repeat without end.
	if (bRevealing)
	{
		return;
	}
	// The area itself is just being shown, so the overlap is a result of the reveal and no real
	// crossing. Instances of a template skip this branch and cross in the usual way.
	if (InstanceKey.IsEmpty() && AreaNode.IsValid() && AreaNode.Get() == UVornicResponseShowHide::RevealingNode)
	{
		if (UVornicResponseShowHide::RevealingRole == 1)
		{
			if (UVornicRoomClock* Clock = UVornicRoomClock::Get(this))
			{
				// The clock is told before the event runs, so the reveal is on record by the time
				// the responses start.
				Clock->NoteReveal(SystemKey);
			}
			RunRevealing();
			return;
		}
		if (UVornicResponseShowHide::RevealingRole == 2)
		{
			// The pair is counted but nothing fires from here. The function that SetupArea put
			// into RevealSources remains as the way in for this reveal.
			return;
		}
	}
	CrossArea(!InstanceKey.IsEmpty());
}

void UVornicEventAreaBase::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* /*OtherComp*/, int32 /*OtherBodyIndex*/)
{
	if (bPlayerArea)
	{
		AVornicController* Controller = nullptr;
		if (!CountsAsPlayer(OtherActor, Controller))
		{
			return;
		}
		// The decrement runs for enter events too, which keeps the count right for their next
		// entry. Going from 2 to 1 is silent; going from 1 to 0 is the leave.
		if (--PlayerOverlapCount == 0 && IsLeave() && bServerSetUp)
		{
			Fire();
			TellRoomOfPlayer(Controller);
		}
		return;
	}
	if (!CountsAsMovingNode(OverlappedComp, OtherActor))
	{
		return;
	}
	if (!IsLeave() && GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor(255, 0, 0, 255),
			FString::Printf(TEXT(" End__ Overlap : %s -> %s"), *Cast<AVornicTransformNode>(OtherActor)->GetNodeName(), *MovingNode->GetNodeName()));
	}
	// One end of overlap takes back one begin: the pair of this owner and node, once.
	AVornic3DObjectNode* Owner = Cast<AVornic3DObjectNode>(OverlappedComp->GetOwner());
	AVornic3DObjectNode* Other = Cast<AVornic3DObjectNode>(OtherActor);
	// An end whose begin was not counted removes nothing and stops here. Without this return, a
	// leave event with no pairs would see a count of 0 below and fire although nothing had been
	// inside.
	if (!OverlapPairs.RemoveSingle(Owner, Other))
	{
		return;
	}
	// Only the removal of the last pair is a leave: with two children inside, the first one out
	// leaves one pair and stays silent.
	if (IsLeave() && OverlapPairs.Num() == 0 && !bRevealing)
	{
		CrossArea(true);
	}
}

template <typename T>
T* UVornicEventAreaBase::CloneArea(FVornicTemplateDublicationContext& Context) const
{
	// Only the two GUIDs are carried over. Resolved nodes, components and overlap counts belong to
	// the original and are built up again by the copy's own setup.
	T* Copy = NewClone<T>();
	Copy->MovingNodeGUID = Context.ReplaceGUID(MovingNodeGUID);
	Copy->AreaNodeGUID = Context.ReplaceGUID(AreaNodeGUID);
	return Copy;
}

UVornicEvent* UVornicEventEnter::Clone(FVornicTemplateDublicationContext& Context) const { return CloneArea<UVornicEventEnter>(Context); }
UVornicEvent* UVornicEventLeave::Clone(FVornicTemplateDublicationContext& Context) const { return CloneArea<UVornicEventLeave>(Context); }

// Hands ---------------------------------------------------------------------------------------------

void UVornicEventHandEnteredObject::ResolveArea()
{
	AreaNode = VornicLogic::GameStateOf(this) ? VornicLogic::ResolveEntity<AVornicTransformNode>(this, AreaNodeGUID) : nullptr;
	if (AVornicTransformNode* Area = AreaNode.Get())
	{
		TArray<UPrimitiveComponent*> Discarded;
		// The components are not needed, because hand contacts arrive through the game state's
		// notifications. The call is made for its effect on the area's collision.
		AVornicEventManager::SetupNodeCollisionForEvents(Area, Discarded, true);
	}
}

void UVornicEventHandEnteredObject::Setup()
{
	// A new setup starts with no hand part inside; ClientSetup resolves the same area but leaves
	// the mask as it is.
	OverlapMask = 0;
	ResolveArea();
}

void UVornicEventHandEnteredObject::ClientSetup()
{
	ResolveArea();
}

void UVornicEventHandEnteredObject::SetEnabled(bool bEnable)
{
	if (bEnable != bEnabled)
	{
		bEnabled = bEnable;
		// With no valid area no contact could pass InArea, so enabling subscribes to nothing.
		// Disabling ignores that argument and still removes what was added earlier, even if the
		// area has gone since.
		FollowHands(this, &AVornicViewerGameState::OnHandEnterNode, &AVornicViewerGameState::OnHandLeaveNode, AreaNode.IsValid(),
			&UVornicEventHandEnteredObject::OnHandOverlapBegin, &UVornicEventHandEnteredObject::OnHandOverlapEnd);
	}
}

bool UVornicEventHandEnteredObject::InArea(AVornicTransformNode* Node) const
{
	return IsValid(Node) && !Node->IsActorBeingDestroyed() && AreaNode.IsValid() && IsInSubtree(Node, AreaNode.Get());
}

void UVornicEventHandEnteredObject::OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* /*User*/)
{
	// One shared bit is enough: a HandMask of 6 lets flags 2 through and stops flags 1. Contacts
	// with nodes outside the area's subtree are dropped before they can change the mask.
	if (!InArea(OtherComp) || (HandMask & InFlags) == 0)
	{
		return;
	}
	if (CountBegin(OverlapMask, InFlags, bIsLeave))
	{
		Fire();
	}
}

void UVornicEventHandEnteredObject::OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* /*User*/)
{
	// The same filter as for the begin, so that a contact which was not counted cannot clear bits
	// of one that was.
	if (!InArea(OtherComp) || (HandMask & InFlags) == 0)
	{
		return;
	}
	if (CountEnd(OverlapMask, InFlags, bIsLeave))
	{
		Fire();
	}
}

UVornicEvent* UVornicEventHandEnteredObject::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventHandEnteredObject* Copy = NewClone<UVornicEventHandEnteredObject>();
	// The mask and the leave flag describe hands and mean the same in every copy; only the area
	// refers to a node that the copy may have to replace.
	Copy->HandMask = HandMask;
	Copy->bIsLeave = bIsLeave;
	Copy->AreaNodeGUID = Context.ReplaceGUID(AreaNodeGUID);
	return Copy;
}

void UVornicEventHandEnteredHand::SetEnabled(bool bEnable)
{
	if (bEnable != bEnabled)
	{
		bEnabled = bEnable;
		// If either mask is 0, no contact can pass the filter in the handlers, so subscribing
		// would be pointless.
		FollowHands(this, &AVornicViewerGameState::OnHandEnterHand, &AVornicViewerGameState::OnHandLeaveHand,
			MovingHandMask != 0 && AreaHandMask != 0, &UVornicEventHandEnteredHand::OnHandOverlapBegin, &UVornicEventHandEnteredHand::OnHandOverlapEnd);
	}
}

void UVornicEventHandEnteredHand::OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* /*User*/)
{
	if ((MovingHandMask & InFlags) == 0 || (AreaHandMask & InOtherFlags) == 0)
	{
		return;
	}
	// The mask follows the parts of the moving hand. The other hand's flags only decide whether
	// the contact counts and are not stored.
	if (CountBegin(OverlapMask, InFlags, bIsLeave))
	{
		Fire();
	}
}

void UVornicEventHandEnteredHand::OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* /*User*/)
{
	if ((MovingHandMask & InFlags) == 0 || (AreaHandMask & InOtherFlags) == 0)
	{
		return;
	}
	if (CountEnd(OverlapMask, InFlags, bIsLeave))
	{
		Fire();
	}
}

UVornicEvent* UVornicEventHandEnteredHand::Clone(FVornicTemplateDublicationContext& /*Context*/) const
{
	// There are no GUIDs in this event, so the context has nothing to replace.
	UVornicEventHandEnteredHand* Copy = NewClone<UVornicEventHandEnteredHand>();
	Copy->MovingHandMask = MovingHandMask;
	Copy->AreaHandMask = AreaHandMask;
	Copy->bIsLeave = bIsLeave;
	return Copy;
}

// Grab, grip and trigger ------------------------------------------------------------------------------

void UVornicEventGrabBase::Setup()
{
	Node = VornicLogic::ResolveEntity<AVornicTransformNode>(this, NodeGUID);
}

void UVornicEventGrabBase::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicTransformNode* Watched = Node.Get();
	if (!Watched)
	{
		return;
	}
	// The handle belongs to the notification it came from, so IsGrabEnd has to answer the same for
	// the enable and for the disable that follows it.
	FVornicSceneNodeArgDelegate& Notification = IsGrabEnd() ? Watched->OnNodeReleased : Watched->OnNodeGrabbed;
	if (bEnable)
	{
		GrabHandle = Notification.AddUObject(this, &UVornicEventGrabBase::OnGrab);
	}
	else
	{
		Notification.Remove(GrabHandle);
		GrabHandle.Reset();
	}
}

void UVornicEventGrabBase::OnGrab(AVornicTransformNode* GrabbedNode, AVornicController* /*InController*/)
{
	// The node passed in is compared again, so a notification that names another node than the
	// watched one does not fire. A watched node that has been destroyed fails the test as well.
	if (GrabbedNode && Node.IsValid() && GrabbedNode == Node.Get())
	{
		Fire();
	}
}

UVornicEvent* UVornicEventGrabStart::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventGrabStart* Copy = NewClone<UVornicEventGrabStart>();
	Copy->NodeGUID = Context.ReplaceGUID(NodeGUID);
	return Copy;
}

UVornicEvent* UVornicEventGrabEnd::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventGrabEnd* Copy = NewClone<UVornicEventGrabEnd>();
	Copy->NodeGUID = Context.ReplaceGUID(NodeGUID);
	return Copy;
}

void UVornicEventGripPressed::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	if (!GameState)
	{
		return;
	}
	// The notification, handler and handle of each hand and grip state.
	struct FChoice
	{
		const TCHAR* Hand;
		FVornicControllerEvent AVornicViewerGameState::* Pressed;
		FDelegateHandle UVornicEventGripPressed::* PressedHandle;
		FVornicControllerEvent AVornicViewerGameState::* Released;
		FDelegateHandle UVornicEventGripPressed::* ReleasedHandle;
	};
	// The rows hold pointers to members and not addresses inside an object, so this one table
	// serves all events and all game states.
	static const FChoice Choices[] = {
		{TEXT("Left"), &AVornicViewerGameState::LeftGripPressed, &UVornicEventGripPressed::LeftPressedHandle,
			&AVornicViewerGameState::LeftGripReleased, &UVornicEventGripPressed::LeftReleasedHandle},
		{TEXT("Right"), &AVornicViewerGameState::RightGripPressed, &UVornicEventGripPressed::RightPressedHandle,
			&AVornicViewerGameState::RightGripReleased, &UVornicEventGripPressed::RightReleasedHandle},
		{TEXT("Both"), &AVornicViewerGameState::GripPressed, &UVornicEventGripPressed::BothPressedHandle,
			&AVornicViewerGameState::GripReleased, &UVornicEventGripPressed::BothReleasedHandle},
	};
	for (const FChoice& Choice : Choices)
	{
		// Case is ignored, so "left" finds the Left row. A hand name that matches no row
		// subscribes to nothing.
		if (!ControllerHand.Equals(Choice.Hand, ESearchCase::IgnoreCase))
		{
			continue;
		}
		// "Left" with a state other than ePressed picks LeftGripReleased and LeftReleasedHandle.
		// The choice is made anew when disabling, so the hand and the grip state must not change
		// while the event is enabled, or the wrong notification would be searched for the handle.
		const bool bPressed = GripState == EVornicGripState::ePressed;
		FVornicControllerEvent& Notification = GameState->*(bPressed ? Choice.Pressed : Choice.Released);
		FDelegateHandle& Handle = this->*(bPressed ? Choice.PressedHandle : Choice.ReleasedHandle);
		if (bEnable)
		{
			Handle = bPressed ? Notification.AddUObject(this, &UVornicEventGripPressed::OnGripPressed)
							  : Notification.AddUObject(this, &UVornicEventGripPressed::OnGripReleased);
		}
		else if (Handle.IsValid())
		{
			Notification.Remove(Handle);
		}
		return;
	}
}

UVornicEvent* UVornicEventGripPressed::Clone(FVornicTemplateDublicationContext& /*Context*/) const
{
	UVornicEventGripPressed* Copy = NewClone<UVornicEventGripPressed>();
	Copy->ControllerHand = ControllerHand;
	Copy->GripState = GripState;
	return Copy;
}

void UVornicEventNodeTriggered::Setup()
{
	Node = VornicLogic::GameStateOf(this) ? VornicLogic::ResolveEntity<AVornicTransformNode>(this, NodeGUID) : nullptr;
}

void UVornicEventNodeTriggered::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicTransformNode* Watched = Node.Get();
	if (!Watched)
	{
		return;
	}
	if (bEnable)
	{
		// Made at the first enable and kept through later disables, so switching the event on and
		// off does not pile up components on the node.
		if (!IsValid(TriggerActionComponent))
		{
			TriggerActionComponent = NewObject<UVornicActionSceneStateComponent>(Watched);
			TriggerActionComponent->SetChannel(TriggerChannel::Channel1);
			TriggerActionComponent->SetIsReplicated(true);
		}
		TriggerHandle = Watched->OnNodeInteractionEnded.AddUObject(this, &UVornicEventNodeTriggered::OnNodeTriggered);
		// The event's own id marks this reference, so the removal in the other branch takes back
		// this event's entry. The two calls have to stay paired.
		Watched->AddFakeActionComponentRef(uint32(GetUniqueID()));
	}
	else
	{
		Watched->OnNodeInteractionEnded.Remove(TriggerHandle);
		TriggerHandle.Reset();
		Watched->RemoveFakeActionComponentRef(uint32(GetUniqueID()));
	}
}

UVornicEvent* UVornicEventNodeTriggered::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventNodeTriggered* Copy = NewClone<UVornicEventNodeTriggered>();
	Copy->NodeGUID = Context.ReplaceGUID(NodeGUID);
	return Copy;
}

// Scene and flow ------------------------------------------------------------------------------------

void UVornicEventSceneStart::Setup()
{
	if (AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this))
	{
		// The handle is not kept, so each call of Setup adds one more subscription. It is bound
		// weakly and does not keep the event alive.
		GameState->SceneStartDelegate.AddUObject(this, &UVornicEventSceneStart::OnSceneStarted);
	}
}

UVornicEvent* UVornicEventSceneStart::Clone(FVornicTemplateDublicationContext& /*Context*/) const
{
	return NewClone<UVornicEventSceneStart>();
}

void UVornicEventSceneStateApplied::Setup()
{
	const UVornicPackage* Package = PackageOf(this, SceneStateGUID);
	SceneState = Package ? Package->FindSceneState(SceneStateGUID) : nullptr;
}

void UVornicEventSceneStateApplied::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicSceneState* State = SceneState.Get();
	if (!State)
	{
		return;
	}
	if (bEnable)
	{
		State->OnSceneStateApplied.AddDynamic(this, &UVornicEventSceneStateApplied::OnSceneStateApplied);
	}
	else
	{
		State->OnSceneStateApplied.RemoveDynamic(this, &UVornicEventSceneStateApplied::OnSceneStateApplied);
	}
}

UVornicEvent* UVornicEventSceneStateApplied::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventSceneStateApplied* Copy = NewClone<UVornicEventSceneStateApplied>();
	Copy->SceneStateGUID = Context.ReplaceGUID(SceneStateGUID);
	return Copy;
}

void UVornicEventSequenceEnded::Setup()
{
	const UVornicPackage* Package = PackageOf(this, SequenceGUID);
	Sequence = Package ? Package->FindSequences(SequenceGUID) : nullptr;
	// RegisterClockSource does not test the system key itself. An event without one is left out
	// here and fires locally in TimerEnded.
	if (!SystemKey.IsEmpty())
	{
		RegisterClockSource();
	}
}

void UVornicEventSequenceEnded::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicAnimationSequence* Watched = Sequence.Get();
	if (!Watched)
	{
		return;
	}
	if (bEnable)
	{
		Watched->OnSequenceEnded.AddDynamic(this, &UVornicEventSequenceEnded::OnAnimationEnded);
	}
	else
	{
		Watched->OnSequenceEnded.RemoveDynamic(this, &UVornicEventSequenceEnded::OnAnimationEnded);
	}
}

void UVornicEventSequenceEnded::OnAnimationEnded()
{
	// Waits for the next tick, so that the responses do not run inside the sequence's own end
	// notification. The delegate is bound weakly, so an event destroyed in the meantime is not
	// called.
	UVornicRoomClock::NextTick(this, TDelegate<void()>::CreateUObject(this, &UVornicEventSequenceEnded::TimerEnded));
}

void UVornicEventSequenceEnded::TimerEnded()
{
	UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	// Without a key or a clock the end concerns this machine alone and fires directly.
	if (SystemKey.IsEmpty() || !Clock)
	{
		Fire();
		return;
	}
	// An instance has to name itself beside the shared system key; otherwise the end could not be
	// assigned to one of the template's copies.
	if (InstanceKey.IsEmpty())
	{
		Clock->Fire(SystemKey, {}, FireLater(), EnabledLater());
	}
	else
	{
		Clock->TemplateEnd(SystemKey, InstanceKey, FireLater(), EnabledLater());
	}
}

UVornicEvent* UVornicEventSequenceEnded::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventSequenceEnded* Copy = NewClone<UVornicEventSequenceEnded>();
	Copy->SequenceGUID = Context.ReplaceGUID(SequenceGUID);
	return Copy;
}

void UVornicEventResponseExecuted::Setup()
{
	const AVornicEventManager* Events = GetEventManager();
	// The response has to be known to the manager by now. If it is not found, nothing is bound and
	// this event does not hear of its end.
	Response = Events && ResponseGUID.IsValid() ? Events->GetResponse(ResponseGUID) : nullptr;
	if (UVornicResponse* Watched = Response.Get())
	{
		Watched->OnResponseFinished.AddUObject(this, &UVornicEventResponseExecuted::OnResponseExecuted);
	}
}

UVornicEvent* UVornicEventResponseExecuted::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventResponseExecuted* Copy = NewClone<UVornicEventResponseExecuted>();
	Copy->ResponseGUID = Context.ReplaceGUID(ResponseGUID);
	return Copy;
}

void UVornicEventResponseExecuted::PostClone(FVornicTemplateDublicationContext& Context)
{
	// A second pass over the GUID that Clone has already replaced, so that a mapping the context
	// gained in between is applied too.
	ResponseGUID = Context.ReplaceGUID(ResponseGUID);
}

void UVornicEventVarConditionChanged::Setup()
{
	bLastResult = false;
	EventManager = GetEventManager();
	if (AVornicEventManager* Events = EventManager.Get())
	{
		// From here on the manager can report changes of the variables to this event. The first
		// evaluation waits for PostSetup.
		Events->RegisterVarCondEventToVariable(this);
	}
}

void UVornicEventVarConditionChanged::PostSetup()
{
	AVornicEventManager* Events = EventManager.Get();
	// A condition that holds from the start fires once here. The result is stored before the
	// firing, so a variable changed by a response does not look like a fresh change to true.
	// Without a manager the condition counts as false.
	bLastResult = Events && Events->EvaluateCondition_Exprtk(Condition);
	if (bLastResult)
	{
		Fire();
	}
}

void UVornicEventVarConditionChanged::OnVariableChanged()
{
	// The scope lives until the function returns, so both the evaluation and the firing happen
	// inside it.
	UVornicRoomClock::FLineageScope Scope(this, false, true);
	AVornicEventManager* Events = EventManager.Get();
	if (!Events)
	{
		return;
	}
	const bool bResult = Events->EvaluateCondition_Exprtk(Condition);
	const bool bWasTrue = bLastResult;
	// Noted before the firing: a response that changes a variable of the condition while it runs
	// evaluates it again, and that later result must be the one that stands.
	bLastResult = bResult;
	// Fires on the change to true only. Results of false, true, true, false, true fire at the
	// second and at the fifth.
	if (bResult && !bWasTrue)
	{
		Fire();
	}
}

UVornicEvent* UVornicEventVarConditionChanged::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventVarConditionChanged* Copy = NewClone<UVornicEventVarConditionChanged>();
	// The condition is text that refers to variables by name, so the names are replaced where
	// other events replace GUIDs.
	Copy->Condition = AVornicEventManager::ReplaceNames(Condition, Context.NameMap);
	return Copy;
}

// Voice -----------------------------------------------------------------------------------------------

void UVornicEventOnAnyVoice::Setup()
{
	const AVornicEventManager* Events = GetEventManager();
	// The variable is optional: with none set or found, the event still fires but the recognised
	// text is not stored.
	Variable = Events && VariableGUID.IsValid() ? Events->GetVariableByGUID(VariableGUID) : nullptr;
}

void UVornicEventOnAnyVoice::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	if (!GameState)
	{
		return;
	}
	if (bEnable)
	{
		GameState->OnAnyVoiceRecognized.AddDynamic(this, &UVornicEventOnAnyVoice::OnVoiceRecognized);
	}
	else
	{
		GameState->OnAnyVoiceRecognized.RemoveDynamic(this, &UVornicEventOnAnyVoice::OnVoiceRecognized);
	}
}

void UVornicEventOnAnyVoice::OnVoiceRecognized(FString Recognized, AVornicController* /*InUser*/)
{
	// Stored before the firing, so that responses which read the variable see the text that set
	// them off.
	if (UEventsVariable* Target = Variable.Get())
	{
		Target->SetStringValue(Recognized);
	}
	Fire();
}

UVornicEvent* UVornicEventOnAnyVoice::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventOnAnyVoice* Copy = NewClone<UVornicEventOnAnyVoice>();
	Copy->VariableGUID = Context.ReplaceGUID(VariableGUID);
	return Copy;
}

// Quiz ------------------------------------------------------------------------------------------------

namespace
{
	AVornicQuizNode* QuizNodeOf(const UObject* Object, const FVornicGUID& Key)
	{
		AVornicQuizNode* Quiz = VornicLogic::GameStateOf(Object) ? VornicLogic::ResolveEntity<AVornicQuizNode>(Object, Key) : nullptr;
		// A quiz node on its way out is treated as missing, so callers neither bind to it nor
		// unbind from it.
		return Quiz && !Quiz->IsActorBeingDestroyed() ? Quiz : nullptr;
	}
}

void UVornicEventQuestionBase::Setup()
{
	const AVornicQuizNode* Quiz = QuizNodeOf(this, QuizNodeGUID);
	Question = Quiz ? Quiz->GetQuestion(QuestionID) : nullptr;
	UVornicQuestion* Watched = Question.Get();
	if (!Watched)
	{
		return;
	}
	// A dynamic delegate binds a function of the concrete class, hence the downcast. IsPost must
	// agree with the real class of the object, because static_cast does not check it.
	if (IsPost())
	{
		Watched->OnPostQuestion.AddDynamic(static_cast<UVornicEventPostQuestion*>(this), &UVornicEventPostQuestion::OnPostQuestion);
	}
	else
	{
		Watched->OnPreQuestion.AddDynamic(static_cast<UVornicEventPreQuestion*>(this), &UVornicEventPreQuestion::OnPreQuestion);
	}
}

template <typename T>
T* UVornicEventQuestionBase::CloneQuestion(FVornicTemplateDublicationContext& Context) const
{
	T* Copy = NewClone<T>();
	Copy->QuizNodeGUID = Context.ReplaceGUID(QuizNodeGUID);
	// The question id is copied unchanged because it is looked up inside the quiz node, and that
	// reference has just been replaced.
	Copy->QuestionID = QuestionID;
	return Copy;
}

UVornicEvent* UVornicEventPreQuestion::Clone(FVornicTemplateDublicationContext& Context) const { return CloneQuestion<UVornicEventPreQuestion>(Context); }
UVornicEvent* UVornicEventPostQuestion::Clone(FVornicTemplateDublicationContext& Context) const { return CloneQuestion<UVornicEventPostQuestion>(Context); }

void UVornicEventQuizSubmitted::SetEnabled(bool bEnable)
{
	if (bEnable == bEnabled)
	{
		return;
	}
	bEnabled = bEnable;
	// The quiz node is looked up at every switch and not kept from a setup. If it has gone by the
	// time of a disable, there is nothing left to unbind.
	AVornicQuizNode* Quiz = QuizNodeOf(this, QuizNodeGUID);
	if (!Quiz)
	{
		return;
	}
	if (bEnable)
	{
		Quiz->OnQuizSubmitted.AddDynamic(this, &UVornicEventQuizSubmitted::OnQuizSubmitted);
	}
	else
	{
		Quiz->OnQuizSubmitted.RemoveDynamic(this, &UVornicEventQuizSubmitted::OnQuizSubmitted);
	}
}

UVornicEvent* UVornicEventQuizSubmitted::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventQuizSubmitted* Copy = NewClone<UVornicEventQuizSubmitted>();
	Copy->QuizNodeGUID = Context.ReplaceGUID(QuizNodeGUID);
	return Copy;
}
