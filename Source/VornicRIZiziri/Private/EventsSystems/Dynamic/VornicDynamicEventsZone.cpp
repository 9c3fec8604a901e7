/*
 * Triggers an event when a user enters or leaves the collision of a scene node. The static pass
 * collects the target nodes, and enabling sets up each one: its components are recorded, their
 * overlap delegates bound and a callback registered with the event manager. Overlap handlers keep
 * a set of touching component pairs for each user and zone, and trip the zone when that set starts
 * or stops being empty. The event manager's callback then leads back to RunZone, which does the
 * actual trigger. One macro stamps out both event classes over these shared templates.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsZone.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Components/PrimitiveComponent.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "VornicEventTargets.h"

namespace VornicUserZones
{
	// Setup, UnSetup and OnOverlap must all build the key here, or a trip would not match the
	// registered callback. The event's node GUID is part of it, so two events that watch the same
	// node can be told apart.
	template <typename TEvent>
	FString KeyOf(const TEvent& Event, const FVornicGUID& Zone)
	{
		return AVornicEventManager::UserZoneKey(Event.NodeGUID, Zone);
	}

	template <typename TEvent>
	void StaticPass(TEvent& Event)
	{
		// The target sits on port 1, so fewer than two ports means there is none to resolve.
		if (Event.InputPorts.Num() < 2)
		{
			return;
		}
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, 1);
		if (Target.Node)
		{
			Event.Records.TargetNodes.Add(Target.Node);
		}
		if (Target.Query)
		{
			for (AVornicTransformNode* Member : Target.Query->GetMembers())
			{
				Event.Records.TargetNodes.Add(Member);
			}
			// The members above are a snapshot. Later changes to the query arrive through these
			// two delegates, which keep TargetNodes current; an added node is set up at once only
			// if the event was last enabled.
			Target.Query->NodeAdded.AddUObject(&Event, &TEvent::OnNodeAdded);
			Target.Query->NodeRemoved.AddUObject(&Event, &TEvent::OnNodeRemoved);
		}
	}

	template <typename TEvent>
	void Enable(TEvent& Event, bool bEnable)
	{
		// Array() makes a copy to loop over. Setting up a node refreshes overlaps, which can trip
		// a zone and run other logic, and that could change TargetNodes during the loop.
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Event.Records.TargetNodes.Array())
		{
			if (AVornicTransformNode* Node = Weak.Get())
			{
				bEnable ? Event.SetupNode(Node) : Event.UnSetupNode(Node);
			}
		}
	}

	template <typename TEvent>
	void Setup(TEvent& Event, AVornicTransformNode* Node)
	{
		if (!IsValid(Node))
		{
			return;
		}
		// Comes before the components are fetched, so that any it brings into being are in the
		// list.
		Node->SetupNodeCollision(true);
		TArray<UPrimitiveComponent*> Components = Node->GetCollisionComponents();
		// Null and invalid entries go here, so the two loops below can use each pointer without a
		// check.
		Components.RemoveAll([](const UPrimitiveComponent* Component) { return !IsValid(Component); });
		const FVornicGUID Zone = Node->GetEntityGuid();
		if (IsValid(Event.EventManager))
		{
			const TWeakObjectPtr<TEvent> Weak(&Event);
			// Registered before any overlap is bound, because the refresh at the end of this
			// function can trip the zone at once. The lambda holds the event weakly and its own
			// copy of the zone GUID, so it depends on neither the event nor the node staying
			// alive.
			Event.EventManager->RegisterUserZone(KeyOf(Event, Zone), FVornicUserZoneCallback::CreateLambda([Weak, Zone](AVornicController* Controller) {
				if (TEvent* Live = Weak.Get())
				{
					Live->RunZone(Zone, Controller);
				}
			}));
		}
		FVornicUserZoneRecords& R = Event.Records;
		for (UPrimitiveComponent* Component : Components)
		{
			const uint32 Id = Component->GetUniqueID();
			// The three maps serve two directions: an overlap goes from component id to zone,
			// while teardown goes from zone to ids to components. AddUnique keeps a repeated setup
			// from listing the same id twice under a zone.
			R.ComponentsById.Add(Id, Component);
			R.ZoneComponentIds.AddUnique(Zone, Id);
			R.ComponentZones.Add(Id, Zone);
		}
		// A separate loop, so that every component is on record before the first refresh.
		// UpdateOverlaps can call the begin handler straight away, and the handler ignores a
		// component that has no recorded zone.
		for (UPrimitiveComponent* Component : Components)
		{
			// Both delegates are bound for both event kinds, since either kind needs begins and
			// ends to keep its pair set right. The unique form means setting up a node again does
			// not double the calls.
			Component->OnComponentBeginOverlap.AddUniqueDynamic(&Event, &TEvent::OnStartOverlap);
			Component->OnComponentEndOverlap.AddUniqueDynamic(&Event, &TEvent::OnEndOverlap);
			// Follows the binding, so that overlaps newly found by this refresh reach the handler.
			Component->UpdateOverlaps();
		}
	}

	template <typename TEvent>
	void UnSetup(TEvent& Event, AVornicTransformNode* Node)
	{
		// Only null is turned away, so a node that is no longer valid but still in memory is
		// unhooked as well.
		if (!Node)
		{
			return;
		}
		FVornicUserZoneRecords& R = Event.Records;
		const FVornicGUID Zone = Node->GetEntityGuid();
		TArray<uint32> Ids;
		// Works from the ids recorded at setup and not from the node's present components, so what
		// was bound is what gets unbound, even if the node's components have changed since.
		R.ZoneComponentIds.MultiFind(Zone, Ids);
		for (const uint32 Id : Ids)
		{
			if (UPrimitiveComponent* Component = R.ComponentsById.FindRef(Id).Get())
			{
				Component->OnComponentBeginOverlap.RemoveDynamic(&Event, &TEvent::OnStartOverlap);
				Component->OnComponentEndOverlap.RemoveDynamic(&Event, &TEvent::OnEndOverlap);
				R.ComponentZones.Remove(Id);
			}
		}
		R.ZoneComponentIds.Remove(Zone);
		if (IsValid(Event.EventManager))
		{
			Event.EventManager->UnregisterUserZone(KeyOf(Event, Zone));
		}
		// Forgets the pairs of every user in this zone. If they stayed, the set would not be empty
		// after the next setup, and a user's first new overlap would not count as entering.
		for (auto It = R.UserZoneOverlaps.CreateIterator(); It; ++It)
		{
			// The key is player id, then zone, so element 1 is the zone. The template keyword is
			// needed because the iterator's type depends on TEvent.
			if (It->Key.template Get<1>() == Zone)
			{
				// Removing through the iterator keeps the walk valid; removing by key from the map
				// would not.
				It.RemoveCurrent();
			}
		}
	}

	// Records a user's overlap with a zone; trips the zone on the kind's transition when the user
	// may interact.
	template <typename TEvent>
	void OnOverlap(TEvent& Event, UPrimitiveComponent* Overlapped, AActor* OtherActor, UPrimitiveComponent* Other, bool bBegin, bool bTripsOnBegin)
	{
		FVornicUserZoneRecords& R = Event.Records;
		// Null for a component that was never set up or has been torn down, so a late overlap call
		// from it is ignored.
		const FVornicGUID* Zone = Overlapped ? R.ComponentZones.Find(Overlapped->GetUniqueID()) : nullptr;
		const IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(OtherActor);
		if (!Zone || !Other || !Character)
		{
			return;
		}
		AVornicController* Controller = Character->GetSimController();
		const AVornicPlayerState* PlayerState = Character->GetVornicPlayerState();
		if (!IsValid(Controller) || !IsValid(PlayerState))
		{
			return;
		}
		// Copied, because the pointer leads into ComponentZones and would dangle if that map
		// changed while the trip below runs.
		const FVornicGUID ZoneGuid = *Zone;
		// Keyed by player id and not by character, so the pairs belong to the user whichever actor
		// is doing the overlapping.
		TSet<TTuple<uint32, uint32>>& Pairs = R.UserZoneOverlaps.FindOrAdd(MakeTuple(PlayerState->GetPlayerId(), ZoneGuid));
		// Must be read before the pair is added; afterwards the set is never empty.
		const bool bWasEmpty = Pairs.Num() == 0;
		// One user can touch a zone with several components, and a zone can have several of its
		// own, so single overlaps are counted as pairs. A begin reported twice for the same pair
		// does not grow the set.
		const TTuple<uint32, uint32> Pair(Overlapped->GetUniqueID(), Other->GetUniqueID());
		if (bBegin)
		{
			Pairs.Add(Pair);
		}
		else
		{
			Pairs.Remove(Pair);
		}
		// Example with zone component A and user components B and C. A-B begins: the set was
		// empty, so Enter trips. A-C begins: the set already holds one pair, so nothing happens.
		// A-B ends: one pair is left, still nothing. A-C ends: the set is empty, so Leave trips.
		const bool bTrip = bTripsOnBegin ? (bBegin && bWasEmpty) : (!bBegin && Pairs.Num() == 0);
		// The pairs were updated above even if the user may not interact. A user who walks in
		// while interaction is off therefore trips nothing when it is turned on later; the set
		// must empty and fill again first.
		if (bTrip && Controller->IsInteractionEnabled() && IsValid(Event.EventManager))
		{
			Event.EventManager->TripUserZone(KeyOf(Event, ZoneGuid), Controller);
		}
	}

	// Reached through the callback registered in Setup. The order of the values is the order of
	// the outputs: the zone's node first, then the user.
	void RunZone(UVornicDynamicEvent& Event, const FVornicGUID& Zone, AVornicController* Controller)
	{
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Zone), MakeDynamicData<FPlayerControllerData>(Controller)});
	}
}

// Dynamic delegates bind to a named member function of the event's own class, so each class needs
// its own handlers, which only forward to the templates. The second argument picks the transition
// that trips. Keep line comments out of the body: the backslashes join its lines, so one would
// swallow all that follows it.
#define VORNIC_USER_ZONE_EVENT(Kind, bTripsOnBegin)                                                                                                \
	void UVornicDynamicEventUser##Kind::StaticPass()                                                                                                \
	{                                                                                                                                              \
		if (!BeginStaticPass())                                                                                                                       \
		{                                                                                                                                          \
			return;                                                                                                                                   \
		}                                                                                                                                          \
		VornicUserZones::StaticPass(*this);                                                                                                        \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::Enable(bool bEnable)                                                                                        \
	{                                                                                                                                              \
		VornicUserZones::Enable(*this, bEnable);                                                                                                   \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::OnNodeAdded(AVornicTransformNode* Node)                                                                     \
	{                                                                                                                                              \
		Records.TargetNodes.Add(Node);                                                                                                             \
		if (bLastEnabled)                                                                                                                          \
		{                                                                                                                                          \
			SetupNode(Node);                                                                                                                       \
		}                                                                                                                                          \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::OnNodeRemoved(AVornicTransformNode* Node)                                                                   \
	{                                                                                                                                              \
		Records.TargetNodes.Remove(Node);                                                                                                          \
		UnSetupNode(Node);                                                                                                                         \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::SetupNode(AVornicTransformNode* Node)                                                                       \
	{                                                                                                                                              \
		VornicUserZones::Setup(*this, Node);                                                                                                       \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::UnSetupNode(AVornicTransformNode* Node)                                                                     \
	{                                                                                                                                              \
		VornicUserZones::UnSetup(*this, Node);                                                                                                     \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32, bool, const FHitResult&) \
	{                                                                                                                                              \
		VornicUserZones::OnOverlap(*this, OverlappedComp, OtherActor, OtherComp, true, bTripsOnBegin);                                             \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32)  \
	{                                                                                                                                              \
		VornicUserZones::OnOverlap(*this, OverlappedComp, OtherActor, OtherComp, false, bTripsOnBegin);                                            \
	}                                                                                                                                              \
	void UVornicDynamicEventUser##Kind::RunZone(const FVornicGUID& ZoneGuid, AVornicController* Controller)                                          \
	{                                                                                                                                              \
		VornicUserZones::RunZone(*this, ZoneGuid, Controller);                                                                                     \
	}

// Enter trips when a user's first pair appears, Leave when the last one goes.
VORNIC_USER_ZONE_EVENT(Enter, true)
VORNIC_USER_ZONE_EVENT(Leave, false)

#undef VORNIC_USER_ZONE_EVENT
