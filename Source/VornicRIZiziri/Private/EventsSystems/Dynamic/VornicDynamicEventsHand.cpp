/*
 * Fires dynamic events when selected hand parts start or stop touching other hand parts or watched
 * scene nodes. StaticPass reads the masks and nodes, Enable subscribes to the game state's begin
 * and end notices, and each matching notice updates a record of current touches. An entering kind
 * fires when the record goes from empty to its first touch, an exiting kind when an end leaves it
 * empty, so both need both notices. Hand kinds keep one record per event, node kinds one per
 * watched node. The "With User" kinds replace only the handler that fires.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsHand.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "VornicEventTargets.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicHandEvents, Log, All);

// What the eight kinds share: the masks, the pair and contact records, and the subscriptions.
namespace VornicHandEvents
{
	// bOutFound tells a missing hand input from one whose mask is 0, as both return 0.
	uint64 ReadMask(const UVornicDynamicEvent& Event, int32 Input, bool& bOutFound)
	{
		const FHandData* Hand = DynamicDataAs<FHandData>(Event.GetInputPortStaticData(Input), EDynamicPortDataType::eHand);
		bOutFound = Hand != nullptr;
		return Hand ? static_cast<uint64>(Hand->HandParts) : 0;
	}

	template <typename TEvent>
	void ReadHandMasks(TEvent& Event)
	{
		bool bFound = false;
		// A missing first input leaves HandPartsA at 0, which no flags can match, so the second
		// input is not read.
		Event.HandPartsA = ReadMask(Event, 1, bFound);
		if (bFound)
		{
			Event.HandPartsB = ReadMask(Event, 2, bFound);
		}
	}

	// Subscribes both handlers (the begin one through the virtual handler, so that a "With User"
	// kind's own runs) or drops the subscriptions; a disable also forgets what was touching.
	template <typename TEvent, typename TNotification, typename TClear>
	void Subscribe(TEvent& Event, bool bEnable, TNotification AVornicViewerGameState::*Begin, TNotification AVornicViewerGameState::*End, TClear Clear)
	{
		AVornicViewerGameState* State = Event.GameState;
		if (!IsValid(State))
		{
			return;
		}
		// Old subscriptions are dropped on enable too, so Enable(true) called twice still leaves
		// one handler per notice.
		if (Event.BeginOverlapHandle.IsValid())
		{
			(State->*Begin).Remove(Event.BeginOverlapHandle);
			Event.BeginOverlapHandle.Reset();
		}
		if (Event.EndOverlapHandle.IsValid())
		{
			(State->*End).Remove(Event.EndOverlapHandle);
			Event.EndOverlapHandle.Reset();
		}
		if (!bEnable)
		{
			// Ends that arrive while disabled go unheard. Touches kept over that gap would never
			// leave the record, and an entering kind would not see it empty again.
			Clear();
			return;
		}
		// The weak lambda is tied to the event, so the captured reference is not used after the
		// event is gone. The auto parameters let one lambda serve hand-hand notices (two masks)
		// and hand-node notices (mask and node).
		Event.BeginOverlapHandle = (State->*Begin).AddWeakLambda(&Event, [&Event](auto First, auto Second, AVornicController* User) { Event.OnHandOverlapBegin(First, Second, User); });
		Event.EndOverlapHandle = (State->*End).AddWeakLambda(&Event, [&Event](auto First, auto Second, AVornicController* User) { Event.OnHandOverlapEnd(First, Second, User); });
	}

	// A hand-hand notice: records the begin or the end of a matching pair; true when the kind fires
	// (the first pair began, or no pair is left after an end).
	template <typename TEvent>
	bool HandPair(TEvent& Event, uint64 First, uint64 Second, bool bBegin, bool bFiresOnBegin)
	{
		// One shared bit is enough, but the order counts. With A = 3 and B = 4, the notice (1, 4)
		// matches, while (4, 1) does not, as 4 & 3 is 0.
		if ((First & Event.HandPartsA) == 0 || (Second & Event.HandPartsB) == 0)
		{
			return false;
		}
		// Taken before the add: with one pair touching already, a second pair is recorded but does
		// not fire.
		const bool bWasEmpty = Event.OverlappingHandPairs.Num() == 0;
		if (bBegin)
		{
			Event.OverlappingHandPairs.Add(MakeTuple(First, Second));
			return bFiresOnBegin && bWasEmpty;
		}
		Event.OverlappingHandPairs.Remove(MakeTuple(First, Second));
		// Only the count is tested, so an end whose begin was not recorded, such as a touch begun
		// before enabling, also fires an exiting kind when no pair is left.
		return !bFiresOnBegin && Event.OverlappingHandPairs.Num() == 0;
	}

	void FireHands(UVornicDynamicEvent& Event, uint64 First, uint64 Second, AVornicController* User, bool bWithUser)
	{
		if (!bWithUser)
		{
			Event.TriggerWithValues({});
			return;
		}
		// The values carry the flags of this notice, not the selected masks; the casts keep the
		// bit pattern.
		Event.TriggerWithValues({MakeDynamicData<FHandData>(static_cast<int64>(First)), MakeDynamicData<FHandData>(static_cast<int64>(Second)), MakeDynamicData<FPlayerControllerData>(User)});
	}

	// Registers the collision components of the node and its 3D descendants under the node's key;
	// the entering kinds note each one in the verbose log.
	template <typename TEvent>
	void SetupNode(TEvent& Event, AVornicTransformNode* Node, bool bDiagnose)
	{
		TArray<UPrimitiveComponent*> Components;
		AVornicEventManager::SetupNodeCollisionForEvents(Node, Components, true);
		for (const UPrimitiveComponent* Component : Components)
		{
			if (Component)
			{
				// The components of descendants are stored under the watched node's key, so
				// touching a child part counts as touching the watched node.
				Event.ComponentNodes.Add(Component->GetUniqueID(), Node->GetEntityGuid());
				UE_CLOG(bDiagnose, LogVornicHandEvents, Verbose, TEXT("%s: SetupNode"), *Event.GetName());
			}
		}
	}

	template <typename TEvent>
	void UnSetupNode(TEvent& Event, AVornicTransformNode* Node)
	{
		if (!Node)
		{
			return;
		}
		const FVornicGUID Guid = Node->GetEntityGuid();
		// The map is keyed by component, so finding a node's entries takes a full walk;
		// RemoveCurrent keeps the iterator valid while entries go.
		for (auto It = Event.ComponentNodes.CreateIterator(); It; ++It)
		{
			if (It->Value == Guid)
			{
				It.RemoveCurrent();
			}
		}
		// Contacts are forgotten without firing, so a node that is removed while touched gives no
		// exit event and starts empty if set up again.
		Event.NodeHandContacts.Remove(Guid);
	}

	// Input 1 the hand mask, input 2 the node or the query whose members are watched (set up at
	// once, enabled or not).
	template <typename TEvent>
	void ReadNodeInputs(TEvent& Event)
	{
		bool bFound = false;
		// Without a hand input nothing is watched and the query is not subscribed to.
		Event.SelectedHandParts = ReadMask(Event, 1, bFound);
		if (!bFound)
		{
			return;
		}
		// The target may hold a node, a query or neither, and each is handled on its own.
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, 2);
		if (Target.Node)
		{
			Event.SetupNode(Target.Node);
			Event.WatchedNodes.Add(Target.Node);
		}
		const TSharedPtr<FVornicSceneNodeQuery>& Query = Target.Query;
		if (!Query)
		{
			return;
		}
		for (AVornicTransformNode* Member : Query->GetMembers())
		{
			Event.SetupNode(Member);
			Event.WatchedNodes.Add(Member);
		}
		// Members present now were set up above; these subscriptions bring in later changes.
		Query->NodeAdded.AddUObject(&Event, &TEvent::OnNodeAdded);
		Query->NodeRemoved.AddUObject(&Event, &TEvent::OnNodeRemoved);
	}

	// The watched node's key and the component of a touched node, when the node is watched (itself
	// or through an ancestor) and the part is selected. The part is tested before the node, so that
	// the entering kinds note an unselected part whatever was touched.
	template <typename TEvent>
	bool FindContact(const TEvent& Event, uint64 Part, AVornicTransformNode* Touched, FVornicGUID& OutWatched, uint32& OutComponent, bool bDiagnose)
	{
		if ((Part & Event.SelectedHandParts) == 0)
		{
			UE_CLOG(bDiagnose, LogVornicHandEvents, Verbose, TEXT("%s: not our selected bones"), *Event.GetName());
			return false;
		}
		if (!Touched)
		{
			return false;
		}
		// Contact is matched by collision component, so a touched node that is no 3D object, or
		// has no such component, counts as unwatched.
		const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Touched);
		const UPrimitiveComponent* Component = Object ? Object->GetCollisionComponent() : nullptr;
		const FVornicGUID* Watched = Component ? Event.ComponentNodes.Find(Component->GetUniqueID()) : nullptr;
		if (!Watched)
		{
			UE_CLOG(bDiagnose && Component, LogVornicHandEvents, Verbose, TEXT("%s: not our node"), *Event.GetName());
			return false;
		}
		// The outputs are written only on success, so callers must not read them after a false
		// result.
		OutWatched = *Watched;
		OutComponent = Component->GetUniqueID();
		return true;
	}

	// A hand-node notice; true when the kind fires (the first contact of the watched node began, or
	// none is left after an end).
	template <typename TEvent>
	bool HandContact(TEvent& Event, uint64 Part, AVornicTransformNode* Touched, bool bBegin, bool bFiresOnBegin, FVornicGUID& OutWatched)
	{
		uint32 Component = 0;
		// Only the begin of an entering kind asks for the diagnostic log lines.
		if (!FindContact(Event, Part, Touched, OutWatched, Component, bFiresOnBegin && bBegin))
		{
			return false;
		}
		// The entry is made after the match, so nodes that are not watched get no record.
		TSet<TTuple<uint64, uint32>>& Contacts = Event.NodeHandContacts.FindOrAdd(OutWatched);
		const bool bWasEmpty = Contacts.Num() == 0;
		if (bBegin)
		{
			UE_CLOG(bFiresOnBegin && !bWasEmpty, LogVornicHandEvents, Verbose, TEXT("%s: already overlapped"), *Event.GetName());
			// A contact is a part together with a component. If part 1 touches components 7 and 9
			// of one node, the entering kind fires at (1, 7) and not at (1, 9); the exiting kind
			// stays quiet when (1, 7) ends and fires when (1, 9) does.
			Contacts.Add(MakeTuple(Part, Component));
			return bFiresOnBegin && bWasEmpty;
		}
		Contacts.Remove(MakeTuple(Part, Component));
		return !bFiresOnBegin && Contacts.Num() == 0;
	}

	// The caller chooses which node is reported, the watched one or the touched one. The plain
	// form gives that node alone; the other puts the part before it and the user after.
	void FireNode(UVornicDynamicEvent& Event, uint64 Part, const FVornicGUID& Node, AVornicController* User, bool bWithUser)
	{
		if (!bWithUser)
		{
			Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node)});
			return;
		}
		Event.TriggerWithValues({MakeDynamicData<FHandData>(static_cast<int64>(Part)), MakeDynamicData<FSceneNodeData>(Node), MakeDynamicData<FPlayerControllerData>(User)});
	}
}

using namespace VornicHandEvents;

// Hand entered / exited hand ------------------------------------------------------------------------

void UVornicDynamicEventHandEnterHand::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadHandMasks(*this);
}

void UVornicDynamicEventHandEnterHand::Enable(bool bEnable)
{
	// The entering kind needs the leave notice as well, since only ends empty the record and let
	// it fire again.
	Subscribe(*this, bEnable, &AVornicViewerGameState::OnHandEnterHand, &AVornicViewerGameState::OnHandLeaveHand, [this] { OverlappingHandPairs.Empty(); });
}

void UVornicDynamicEventHandEnterHand::OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User)
{
	if (HandPair(*this, InFlags, InOtherFlags, true, true))
	{
		FireHands(*this, InFlags, InOtherFlags, User, false);
	}
}

void UVornicDynamicEventHandEnterHand::OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController*)
{
	// The result is ignored because an entering kind never fires on an end; the call is made for
	// its removal of the pair.
	HandPair(*this, InFlags, InOtherFlags, false, true);
}

// Only the begin handler differs from the base kind: it must record the pair in the same way, then
// passes both flags and the user on.
void UVornicDynamicEventHandEnterHandWithUser::OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User)
{
	if (HandPair(*this, InFlags, InOtherFlags, true, true))
	{
		FireHands(*this, InFlags, InOtherFlags, User, true);
	}
}

void UVornicDynamicEventHandExitHand::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadHandMasks(*this);
}

void UVornicDynamicEventHandExitHand::Enable(bool bEnable)
{
	Subscribe(*this, bEnable, &AVornicViewerGameState::OnHandEnterHand, &AVornicViewerGameState::OnHandLeaveHand, [this] { OverlappingHandPairs.Empty(); });
}

void UVornicDynamicEventHandExitHand::OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController*)
{
	// Begins are recorded without firing, so that an end can tell whether other pairs still touch.
	HandPair(*this, InFlags, InOtherFlags, true, false);
}

void UVornicDynamicEventHandExitHand::OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User)
{
	if (HandPair(*this, InFlags, InOtherFlags, false, false))
	{
		FireHands(*this, InFlags, InOtherFlags, User, false);
	}
}

void UVornicDynamicEventHandExitHandWithUser::OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User)
{
	// Runs in place of the base handler, so it has to remove the pair itself before firing with
	// the user.
	if (HandPair(*this, InFlags, InOtherFlags, false, false))
	{
		FireHands(*this, InFlags, InOtherFlags, User, true);
	}
}

// Hand entered / exited node ------------------------------------------------------------------------

void UVornicDynamicEventHandEnterNode::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadNodeInputs(*this);
}

void UVornicDynamicEventHandEnterNode::Enable(bool bEnable)
{
	Subscribe(*this, bEnable, &AVornicViewerGameState::OnHandEnterNode, &AVornicViewerGameState::OnHandLeaveNode, [this] { NodeHandContacts.Empty(); });
}

void UVornicDynamicEventHandEnterNode::OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User)
{
	FVornicGUID Watched;
	// Watched receives the key of the watched node, which may be an ancestor of the node touched;
	// that key is what the event reports.
	if (HandContact(*this, InFlags, OtherComp, true, true, Watched))
	{
		FireNode(*this, InFlags, Watched, User, false);
	}
}

void UVornicDynamicEventHandEnterNode::OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController*)
{
	FVornicGUID Watched;
	// Only the removal matters here: once the node's last contact is gone, the next begin fires
	// again.
	HandContact(*this, InFlags, OtherComp, false, true, Watched);
}

void UVornicDynamicEventHandEnterNode::SetupNode(AVornicTransformNode* Node)
{
	// The qualification is needed: inside the class the plain name finds this method, which hides
	// the namespace function.
	VornicHandEvents::SetupNode(*this, Node, true);
}

void UVornicDynamicEventHandEnterNode::UnSetupNode(AVornicTransformNode* Node)
{
	VornicHandEvents::UnSetupNode(*this, Node);
}

void UVornicDynamicEventHandEnterNode::OnNodeAdded(AVornicTransformNode* Node)
{
	// The components are registered even while the event is disabled; Enable only controls whether
	// notices are heard.
	WatchedNodes.Add(Node);
	SetupNode(Node);
}

void UVornicDynamicEventHandEnterNode::OnNodeRemoved(AVornicTransformNode* Node)
{
	WatchedNodes.Remove(Node);
	UnSetupNode(Node);
}

void UVornicDynamicEventHandEnterNodeWithUser::OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User)
{
	FVornicGUID Watched;
	if (HandContact(*this, InFlags, OtherComp, true, true, Watched))
	{
		FireNode(*this, InFlags, Watched, User, true);
	}
}

void UVornicDynamicEventHandExitNode::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadNodeInputs(*this);
}

void UVornicDynamicEventHandExitNode::Enable(bool bEnable)
{
	Subscribe(*this, bEnable, &AVornicViewerGameState::OnHandEnterNode, &AVornicViewerGameState::OnHandLeaveNode, [this] { NodeHandContacts.Empty(); });
}

void UVornicDynamicEventHandExitNode::OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController*)
{
	FVornicGUID Watched;
	// Records the contact without firing. With two components touched, the end of the first must
	// not count as leaving the node.
	HandContact(*this, InFlags, OtherComp, true, false, Watched);
}

void UVornicDynamicEventHandExitNode::OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User)
{
	FVornicGUID Watched;
	if (HandContact(*this, InFlags, OtherComp, false, false, Watched))
	{
		FireNode(*this, InFlags, Watched, User, false);
	}
}

void UVornicDynamicEventHandExitNode::SetupNode(AVornicTransformNode* Node)
{
	// False leaves out the verbose set-up line, which only the entering kinds write.
	VornicHandEvents::SetupNode(*this, Node, false);
}

void UVornicDynamicEventHandExitNode::UnSetupNode(AVornicTransformNode* Node)
{
	VornicHandEvents::UnSetupNode(*this, Node);
}

void UVornicDynamicEventHandExitNode::OnNodeAdded(AVornicTransformNode* Node)
{
	WatchedNodes.Add(Node);
	SetupNode(Node);
}

void UVornicDynamicEventHandExitNode::OnNodeRemoved(AVornicTransformNode* Node)
{
	WatchedNodes.Remove(Node);
	UnSetupNode(Node);
}

void UVornicDynamicEventHandExitNodeWithUser::OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User)
{
	FVornicGUID Watched;
	// A true result implies that OtherComp is not null, as FindContact refuses null, so it can be
	// dereferenced below. For a child of a watched node, the child's key is reported here, where
	// the base kind gives the watched node's.
	if (HandContact(*this, InFlags, OtherComp, false, false, Watched))
	{
		// This kind reports the touched node itself.
		FireNode(*this, InFlags, OtherComp->GetEntityGuid(), User, true);
	}
}
