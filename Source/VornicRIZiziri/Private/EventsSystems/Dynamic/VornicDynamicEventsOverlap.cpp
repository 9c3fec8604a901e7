/*
 * Fires when nodes of one side begin (Enter) or stop (Leave) overlapping nodes of another. The
 * static pass fills sides A and B from inputs 1 and 2, and Enable then records their collision
 * components and listens to overlaps on side A. A component overlap travels through OnOverlap and
 * StartBoxPair or EndBoxPair to BoxPair, which keeps the touching component pairs of a node pair
 * and hands a transition to Fire and the room clock. A firing replayed from a payload goes to
 * RunFromGuids instead; both routes lead to TriggerPair. Records is the shared state, and a node's
 * entries have to be removed when it leaves.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsOverlap.h"

#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "VornicEventTargets.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

// What both kinds do the same way, over their records; the kinds differ only where the flags say.
namespace VornicNodeOverlap
{
	using FRecords = FVornicNodeOverlapRecords;

	// Fills one side from an input: its node, or its query's members (alive or not) and the query's
	// later joins and departures.
	template <typename TEvent>
	void ReadSide(TEvent& Event, int32 Input, TSet<TWeakObjectPtr<AVornicTransformNode>>& Side, void (TEvent::*OnAdded)(AVornicTransformNode*),
		void (TEvent::*OnRemoved)(AVornicTransformNode*), void (TEvent::*OnDeleting)(AVornicTransformNode*))
	{
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, Input);
		if (Target.Node)
		{
			Side.Add(Target.Node);
		}
		const TSharedPtr<FVornicSceneNodeQuery>& Query = Target.Query;
		if (!Query)
		{
			return;
		}
		Side.Append(Query->MatchSet);
		Query->NodeAdded.AddUObject(&Event, OnAdded);
		Query->NodeRemoved.AddUObject(&Event, OnRemoved);
		// The Leave kind passes a handler here; the Enter kind passes null and gets no deletion
		// notice.
		if (OnDeleting)
		{
			Query->NodeDeleting.AddUObject(&Event, OnDeleting);
		}
	}

	template <typename TEvent>
	void StaticPass(TEvent& Event, void (TEvent::*OnDeleting)(AVornicTransformNode*))
	{
		// Both sides are needed: without data at input 2 neither side is read, and the event
		// watches nothing.
		if (Event.InputPorts.Num() < 3 || !Event.GetInputPortStaticData(2))
		{
			return;
		}
		ReadSide(Event, 2, Event.Records.NodesB, &TEvent::OnNodeBAdded, &TEvent::OnNodeBRemoved, OnDeleting);
		ReadSide(Event, 1, Event.Records.NodesA, &TEvent::OnNodeAAdded, &TEvent::OnNodeARemoved, OnDeleting);
	}

	// Records the node's collision components for a side; the components in order.
	inline TArray<UPrimitiveComponent*> Record(FRecords& R, AVornicTransformNode* Node, TMultiMap<FVornicGUID, uint32>& NodeComponentIds, TMultiMap<uint32, FVornicGUID>& ComponentNodes)
	{
		if (!IsValid(Node))
		{
			return {};
		}
		Node->SetupNodeCollision(false);
		TArray<UPrimitiveComponent*> Components = Node->GetCollisionComponents();
		Components.RemoveAll([](const UPrimitiveComponent* Component) { return !IsValid(Component); });
		const FVornicGUID Guid = Node->GetEntityGuid();
		for (UPrimitiveComponent* Component : Components)
		{
			// Two maps are kept, one for each direction: node to components for teardown,
			// component to nodes for the lookup when an overlap arrives. AddUnique lets a node be
			// set up again without doubling entries, and a component may belong to several nodes.
			const uint32 Id = Component->GetUniqueID();
			R.ComponentsById.Add(Id, Component);
			NodeComponentIds.AddUnique(Guid, Id);
			ComponentNodes.AddUnique(Id, Guid);
		}
		return Components;
	}

	// Overlaps are watched from the A side only: a B component is known as the other party.
	template <typename TEvent>
	void SetupNodeA(TEvent& Event, AVornicTransformNode* Node, bool bRecompute)
	{
		// AddUniqueDynamic makes a repeated setup harmless, also for a component shared by two
		// nodes of the side. The recompute comes after binding, so that what it raises reaches the
		// handlers.
		for (UPrimitiveComponent* Component : Record(Event.Records, Node, Event.Records.NodeComponentIdsA, Event.Records.ComponentNodesA))
		{
			Component->OnComponentBeginOverlap.AddUniqueDynamic(&Event, &TEvent::OnStartOverlap);
			Component->OnComponentEndOverlap.AddUniqueDynamic(&Event, &TEvent::OnEndOverlap);
			if (bRecompute)
			{
				Component->UpdateOverlaps();
			}
		}
	}

	inline void SetupNodeB(FRecords& R, AVornicTransformNode* Node)
	{
		Record(R, Node, R.NodeComponentIdsB, R.ComponentNodesB);
	}

	// Drops a node of a side: its component records (unbinding components that no other node of
	// side A holds) and its pairs, without firing.
	template <typename TEvent>
	void UnSetup(TEvent& Event, const FVornicGUID& Guid, bool bSideA)
	{
		FRecords& R = Event.Records;
		TMultiMap<FVornicGUID, uint32>& NodeComponentIds = bSideA ? R.NodeComponentIdsA : R.NodeComponentIdsB;
		TMultiMap<uint32, FVornicGUID>& ComponentNodes = bSideA ? R.ComponentNodesA : R.ComponentNodesB;
		TArray<uint32> Ids;
		NodeComponentIds.MultiFind(Guid, Ids);
		for (const uint32 Id : Ids)
		{
			// Example: component 7 is held by A nodes N1 and N2. Removing N1 leaves the entry for
			// N2, so the handlers stay; removing N2 as well unbinds them. Side B has no handlers
			// to unbind.
			ComponentNodes.RemoveSingle(Id, Guid);
			if (!bSideA || ComponentNodes.Contains(Id))
			{
				continue;
			}
			if (UPrimitiveComponent* Component = R.ComponentsById.FindRef(Id).Get())
			{
				Component->OnComponentBeginOverlap.RemoveDynamic(&Event, &TEvent::OnStartOverlap);
				Component->OnComponentEndOverlap.RemoveDynamic(&Event, &TEvent::OnEndOverlap);
			}
		}
		NodeComponentIds.Remove(Guid);
		// The side decides which half of the key is compared. Pairs that stayed behind would make
		// the set look occupied, and a later first begin would not fire.
		for (auto It = R.BoxPairs.CreateIterator(); It; ++It)
		{
			if ((bSideA ? It->Key.template Get<0>() : It->Key.template Get<1>()) == Guid)
			{
				It.RemoveCurrent();
			}
		}
	}

	template <typename TEvent>
	void Enable(TEvent& Event, bool bEnabled)
	{
		// A follower does not watch overlaps itself; its firings come through the replay source.
		if (Event.GetClockMode() == UVornicRoomClock::Follower)
		{
			return;
		}
		// Copies: a set-up can fire, and a run can change the sets.
		const TArray<TWeakObjectPtr<AVornicTransformNode>> A = Event.Records.NodesA.Array();
		const TArray<TWeakObjectPtr<AVornicTransformNode>> B = Event.Records.NodesB.Array();
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : A)
		{
			if (AVornicTransformNode* Node = Weak.Get())
			{
				// Setup goes through the event because the kinds differ in recomputing; teardown
				// is the same for both.
				bEnabled ? Event.SetupNodeA(Node) : UnSetup(Event, Node->GetEntityGuid(), true);
			}
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : B)
		{
			if (AVornicTransformNode* Node = Weak.Get())
			{
				bEnabled ? Event.SetupNodeB(Node) : UnSetup(Event, Node->GetEntityGuid(), false);
			}
		}
		if (!bEnabled)
		{
			return;
		}
		// Recomputed once both sides are recorded, since OnOverlap needs both components in the
		// maps to form a pair. The list is a copy because handlers raised by the update can change
		// ComponentsById.
		TArray<TWeakObjectPtr<UPrimitiveComponent>> Components;
		Event.Records.ComponentsById.GenerateValueArray(Components);
		for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Components)
		{
			if (UPrimitiveComponent* Component = Weak.Get())
			{
				Component->UpdateOverlaps();
			}
		}
	}

	template <typename TEvent>
	void OnOverlap(TEvent& Event, UPrimitiveComponent* Overlapped, UPrimitiveComponent* Other, bool bBegin)
	{
		if (!Overlapped || !Other)
		{
			return;
		}
		// Order matters: the component that raised the notice belongs to side A, the other party
		// to side B.
		const FRecords::FComponentPair Pair(Overlapped->GetUniqueID(), Other->GetUniqueID());
		TArray<FVornicGUID> As;
		TArray<FVornicGUID> Bs;
		Event.Records.ComponentNodesA.MultiFind(Pair.template Get<0>(), As);
		Event.Records.ComponentNodesB.MultiFind(Pair.template Get<1>(), Bs);
		// A shared component stands for several nodes: with two A nodes and one B node, one
		// overlap is recorded for two node pairs. An unknown component leaves its list empty and
		// nothing happens. The lists are copies, so a run that changes the maps does not disturb
		// the loops.
		for (const FVornicGUID& A : As)
		{
			for (const FVornicGUID& B : Bs)
			{
				bBegin ? Event.StartBoxPair(A, B, Pair) : Event.EndBoxPair(A, B, Pair);
			}
		}
	}

	// The firing of a node pair's transition: through the room clock under the event's key; a
	// transition made inside the event's own run is recorded everywhere as dropped.
	template <typename TEvent>
	void Fire(TEvent& Event, const FVornicGUID& A, const FVornicGUID& B)
	{
		// A depth above zero means that the event is already running, so a transition caused by
		// its own actions does not start it again. It still goes to the clock, marked "drop" and
		// with an empty action, and ReadPayload refuses it on replay.
		const bool bDrop = Event.TriggerDepth > 0;
		TArray<TSharedPtr<FJsonValue>> Payload{MakeShared<FJsonValueString>(UVornicRoomClock::Key(A)), MakeShared<FJsonValueString>(UVornicRoomClock::Key(B))};
		if (bDrop)
		{
			Payload.Add(MakeShared<FJsonValueString>(TEXT("drop")));
		}
		const TWeakObjectPtr<TEvent> Weak(&Event);
		TFunction<void()> Action = [] {};
		if (!bDrop)
		{
			Action = [Weak, A, B] {
				if (TEvent* Live = Weak.Get())
				{
					Live->TriggerPair(A, B);
				}
			};
		}
		Event.FireThroughClock(Payload, MoveTemp(Action), [Weak] {
			const TEvent* Live = Weak.Get();
			return Live && Live->bLastEnabled;
		});
	}

	// Records a component pair's begin or end; fires on the node pair's transition that the kind
	// watches (the first begin, or the last end).
	template <typename TEvent>
	void BoxPair(TEvent& Event, const FVornicGUID& A, const FVornicGUID& B, const FRecords::FComponentPair& Pair, bool bBegin, bool bFiresOnBegin)
	{
		// Example: A has components 1 and 2, B has 9. Begin (1,9) finds the set empty, so Enter
		// fires; begin (2,9) does not. End (1,9) leaves one pair, and end (2,9) leaves none, so
		// Leave fires.
		TSet<FRecords::FComponentPair>& Set = Event.Records.BoxPairs.FindOrAdd(FRecords::FNodePair(A, B));
		// Read before the add, which would hide the transition.
		const bool bWasEmpty = Set.Num() == 0;
		if (bBegin)
		{
			Set.Add(Pair);
		}
		else
		{
			Set.Remove(Pair);
		}
		const bool bFire = bFiresOnBegin ? (bBegin && bWasEmpty) : (!bBegin && Set.Num() == 0);
		if (bFire)
		{
			// Comes last, because a run can remove entries from BoxPairs, and Set refers into that
			// map.
			Fire(Event, A, B);
		}
	}

	inline void TriggerPair(UVornicDynamicEvent& Event, const FVornicGUID& A, const FVornicGUID& B)
	{
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(A), MakeDynamicData<FSceneNodeData>(B)});
	}

	// The two keys of a host's firing, rebuilt in the main package; false for a short, null or
	// dropped payload.
	inline bool ReadPayload(const TArray<TSharedPtr<FJsonValue>>& Args, FVornicGUID& OutA, FVornicGUID& OutB)
	{
		if (Args.Num() < 2 || !Args[0] || !Args[1])
		{
			return false;
		}
		FString Third;
		// Matches the marker that Fire appends for a transition made during the event's own run.
		if (Args.Num() > 2 && Args[2] && Args[2]->TryGetString(Third) && Third.Equals(TEXT("drop"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		for (int32 Index = 0; Index < 2; ++Index)
		{
			FString Text;
			Args[Index]->TryGetString(Text);
			FGuid Guid;
			// Text that does not parse gives a default guid and the result stays true;
			// RunFromGuids then decides by looking the key up.
			if (!FGuid::Parse(Text, Guid))
			{
				Guid = FGuid();
			}
			(Index == 0 ? OutA : OutB) = FVornicGUID(UVornicData::MainPackageID, Guid);
		}
		return true;
	}

	template <typename TEvent>
	void RegisterReplay(TEvent& Event)
	{
		// Weak, so that a replay arriving after the event is gone does nothing.
		const TWeakObjectPtr<TEvent> Weak(&Event);
		Event.RegisterReplaySource([Weak](const TArray<TSharedPtr<FJsonValue>>& Args) {
			if (TEvent* Live = Weak.Get())
			{
				Live->RunFromGuids(Args);
			}
		});
	}

	inline AVornicTransformNode* LiveNode(const UVornicData* Data, const FVornicGUID& Key)
	{
		AVornicTransformNode* Node = Data ? Data->GetUObjectEntity<AVornicTransformNode>(Key) : nullptr;
		return IsValid(Node) ? Node : nullptr;
	}
}

// Node entered node ---------------------------------------------------------------------------------

void UVornicDynamicEventEnter::FinalizeLoad()
{
	Super::FinalizeLoad();
	VornicNodeOverlap::RegisterReplay(*this);
}

void UVornicDynamicEventEnter::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	// The type is spelled out because it cannot be deduced from nullptr.
	VornicNodeOverlap::StaticPass<UVornicDynamicEventEnter>(*this, nullptr);
}

void UVornicDynamicEventEnter::Enable(bool bEnabled)
{
	VornicNodeOverlap::Enable(*this, bEnabled);
}

void UVornicDynamicEventEnter::OnNodeAAdded(AVornicTransformNode* Node)
{
	// Kept even while disabled; Enable sets it up later.
	Records.NodesA.Add(Node);
	if (bLastEnabled)
	{
		SetupNodeA(Node);
	}
}

void UVornicDynamicEventEnter::OnNodeARemoved(AVornicTransformNode* Node)
{
	Records.NodesA.Remove(Node);
	UnSetupNodeA(Node);
}

void UVornicDynamicEventEnter::OnNodeBAdded(AVornicTransformNode* Node)
{
	Records.NodesB.Add(Node);
	if (bLastEnabled)
	{
		SetupNodeB(Node);
	}
}

void UVornicDynamicEventEnter::OnNodeBRemoved(AVornicTransformNode* Node)
{
	Records.NodesB.Remove(Node);
	UnSetupNodeB(Node);
}

void UVornicDynamicEventEnter::SetupNodeA(AVornicTransformNode* Node)
{
	// No recompute on setup: Enable does it after both sides are recorded.
	VornicNodeOverlap::SetupNodeA(*this, Node, false);
}

void UVornicDynamicEventEnter::SetupNodeB(AVornicTransformNode* Node)
{
	VornicNodeOverlap::SetupNodeB(Records, Node);
}

void UVornicDynamicEventEnter::UnSetupNodeA(AVornicTransformNode* Node)
{
	if (Node)
	{
		VornicNodeOverlap::UnSetup(*this, Node->GetEntityGuid(), true);
	}
}

void UVornicDynamicEventEnter::UnSetupNodeB(AVornicTransformNode* Node)
{
	if (Node)
	{
		VornicNodeOverlap::UnSetup(*this, Node->GetEntityGuid(), false);
	}
}

void UVornicDynamicEventEnter::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor*, UPrimitiveComponent* OtherComp, int32, bool, const FHitResult&)
{
	VornicNodeOverlap::OnOverlap(*this, OverlappedComp, OtherComp, true);
}

void UVornicDynamicEventEnter::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor*, UPrimitiveComponent* OtherComp, int32)
{
	VornicNodeOverlap::OnOverlap(*this, OverlappedComp, OtherComp, false);
}

void UVornicDynamicEventEnter::StartBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair)
{
	VornicNodeOverlap::BoxPair(*this, A, B, ComponentPair, true, true);
}

void UVornicDynamicEventEnter::EndBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair)
{
	// An end does not fire here, but it has to be recorded: unless the set empties, the next entry
	// would not count as a first begin.
	VornicNodeOverlap::BoxPair(*this, A, B, ComponentPair, false, true);
}

void UVornicDynamicEventEnter::TriggerPair(const FVornicGUID& A, const FVornicGUID& B)
{
	VornicNodeOverlap::TriggerPair(*this, A, B);
}

void UVornicDynamicEventEnter::RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Args)
{
	FVornicGUID KeyA;
	FVornicGUID KeyB;
	if (!VornicNodeOverlap::ReadPayload(Args, KeyA, KeyB))
	{
		return;
	}
	// An entry is replayed only if both nodes are found alive in the event's data.
	const AVornicTransformNode* NodeA = VornicNodeOverlap::LiveNode(Data, KeyA);
	const AVornicTransformNode* NodeB = VornicNodeOverlap::LiveNode(Data, KeyB);
	if (NodeA && NodeB)
	{
		TriggerPair(NodeA->GetEntityGuid(), NodeB->GetEntityGuid());
	}
}

// Node exited node ----------------------------------------------------------------------------------

void UVornicDynamicEventLeave::FinalizeLoad()
{
	Super::FinalizeLoad();
	VornicNodeOverlap::RegisterReplay(*this);
}

void UVornicDynamicEventLeave::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	// Leave also asks for deletion notices, which RemoveFromSide uses to put off the teardown.
	VornicNodeOverlap::StaticPass<UVornicDynamicEventLeave>(*this, &UVornicDynamicEventLeave::OnNodeDeleting);
}

void UVornicDynamicEventLeave::Enable(bool bEnabled)
{
	VornicNodeOverlap::Enable(*this, bEnabled);
}

void UVornicDynamicEventLeave::OnNodeAAdded(AVornicTransformNode* Node)
{
	Records.NodesA.Add(Node);
	if (bLastEnabled)
	{
		SetupNodeA(Node);
	}
}

void UVornicDynamicEventLeave::OnNodeBAdded(AVornicTransformNode* Node)
{
	Records.NodesB.Add(Node);
	if (bLastEnabled)
	{
		SetupNodeB(Node);
	}
}

namespace
{
	// A node leaving a side: torn down at once, or on the next tick when it is being deleted, so that
	// the end notices its deletion raises still find its pairs.
	void RemoveFromSide(UVornicDynamicEventLeave& Event, AVornicTransformNode* Node, bool bSideA)
	{
		if (!Node)
		{
			return;
		}
		(bSideA ? Event.Records.NodesA : Event.Records.NodesB).Remove(Node);
		// The GUID is taken now, as the node may be gone when the timer runs.
		const FVornicGUID Guid = Node->GetEntityGuid();
		UWorld* World = Event.GetWorld();
		// Remove both tests and clears the mark set by OnNodeDeleting, so that notice has to come
		// before the removal. Without a world there is no timer, and the teardown runs at once.
		if (Event.DeletingNodes.Remove(Guid) > 0 && World)
		{
			const TWeakObjectPtr<UVornicDynamicEventLeave> Weak(&Event);
			World->GetTimerManager().SetTimerForNextTick([Weak, Guid, bSideA] {
				if (UVornicDynamicEventLeave* Live = Weak.Get())
				{
					bSideA ? Live->UnSetupNodeA(Guid) : Live->UnSetupNodeB(Guid);
				}
			});
			return;
		}
		bSideA ? Event.UnSetupNodeA(Guid) : Event.UnSetupNodeB(Guid);
	}
}

void UVornicDynamicEventLeave::OnNodeARemoved(AVornicTransformNode* Node)
{
	RemoveFromSide(*this, Node, true);
}

void UVornicDynamicEventLeave::OnNodeBRemoved(AVornicTransformNode* Node)
{
	RemoveFromSide(*this, Node, false);
}

// Just marks the node: its records stay intact, so ends raised by the deletion can still find
// their pair.
void UVornicDynamicEventLeave::OnNodeDeleting(AVornicTransformNode* Node)
{
	if (Node)
	{
		DeletingNodes.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventLeave::SetupNodeA(AVornicTransformNode* Node)
{
	// Recomputed at once, so that an overlap already in progress is recorded and its end fires.
	VornicNodeOverlap::SetupNodeA(*this, Node, true);
}

void UVornicDynamicEventLeave::SetupNodeB(AVornicTransformNode* Node)
{
	VornicNodeOverlap::SetupNodeB(Records, Node);
}

// Takes a GUID rather than a node, so that the deferred call works after the node is destroyed.
void UVornicDynamicEventLeave::UnSetupNodeA(const FVornicGUID& NodeGuid)
{
	VornicNodeOverlap::UnSetup(*this, NodeGuid, true);
}

void UVornicDynamicEventLeave::UnSetupNodeB(const FVornicGUID& NodeGuid)
{
	VornicNodeOverlap::UnSetup(*this, NodeGuid, false);
}

void UVornicDynamicEventLeave::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor*, UPrimitiveComponent* OtherComp, int32, bool, const FHitResult&)
{
	VornicNodeOverlap::OnOverlap(*this, OverlappedComp, OtherComp, true);
}

void UVornicDynamicEventLeave::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor*, UPrimitiveComponent* OtherComp, int32)
{
	VornicNodeOverlap::OnOverlap(*this, OverlappedComp, OtherComp, false);
}

void UVornicDynamicEventLeave::StartBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair)
{
	// Begins are recorded silently; without them an end could not tell whether other component
	// pairs still touch.
	VornicNodeOverlap::BoxPair(*this, A, B, ComponentPair, true, false);
}

void UVornicDynamicEventLeave::EndBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair)
{
	VornicNodeOverlap::BoxPair(*this, A, B, ComponentPair, false, false);
}

void UVornicDynamicEventLeave::TriggerPair(const FVornicGUID& A, const FVornicGUID& B)
{
	VornicNodeOverlap::TriggerPair(*this, A, B);
}

void UVornicDynamicEventLeave::RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Args)
{
	FVornicGUID KeyA;
	FVornicGUID KeyB;
	if (!VornicNodeOverlap::ReadPayload(Args, KeyA, KeyB))
	{
		return;
	}
	// A deleted node is accepted, since its deletion may be what ended the overlap; Enter asks for
	// two live nodes.
	const auto Accepted = [this](const FVornicGUID& Key) {
		return VornicNodeOverlap::LiveNode(Data, Key) != nullptr || (Data && Data->DeletedNodeGuids.Contains(Key));
	};
	if (Accepted(KeyA) && Accepted(KeyB))
	{
		// Passes the keys themselves, as there may be no node left to ask.
		TriggerPair(KeyA, KeyB);
	}
}
