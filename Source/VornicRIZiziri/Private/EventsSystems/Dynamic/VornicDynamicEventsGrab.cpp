/*
 * Runs a dynamic event when a watched node is grabbed or released, giving it the node and the
 * user. Both kinds forward to one template that differs only in the node notice it binds and the
 * grab flag it accepts. In Host clock mode the notice comes from the event manager; in other modes
 * it is bound on the watched nodes themselves. Both routes meet in Hand, which passes a payload of
 * node key and peer id to FireThroughClock, and RunFromGuids turns such a payload back into the
 * same trigger.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsGrab.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <cmath>

namespace
{
	// The start and end kinds are one mechanism over the node's grab or release notice.
	template <typename EventType, bool bStart>
	struct TGrabEvent
	{
		using FHandler = void (EventType::*)(AVornicTransformNode*, AVornicController*);

		// Both operands are members of one type, so the conditional yields the node's own delegate
		// and not a copy; bindings made through it stay on the node.
		static FVornicSceneNodeArgDelegate& Notice(AVornicTransformNode& Node) { return bStart ? Node.OnNodeGrabbed : Node.OnNodeReleased; }

		static void FinalizeLoad(EventType& Event)
		{
			// The registered callback can outlive the event, so it holds a weak pointer and does
			// nothing once the event is gone.
			Event.RegisterReplaySource([Weak = TWeakObjectPtr<EventType>(&Event)](const TArray<TSharedPtr<FJsonValue>>& Payload) {
				if (EventType* Self = Weak.Get())
				{
					Self->RunFromGuids(Payload);
				}
			});
			AVornicEventManager* Events = Event.EventManager;
			// SetupNode tests the same mode the other way round, so one grab reaches the event by
			// one route. The bound check keeps a repeated load from running the event twice per
			// grab.
			if (Event.GetClockMode() == UVornicRoomClock::Host && IsValid(Events) && !Events->OnNodeGrab.IsBoundToObject(&Event))
			{
				Events->OnNodeGrab.AddUObject(&Event, &EventType::OnNodeGrabbed);
			}
		}

		static void StaticPass(EventType& Event)
		{
			// Added and removed nodes go through the event's own methods, so that their bindings
			// follow its enabled state.
			Event.WatchedNodes.Read(
				Event, [&Event](AVornicTransformNode* Node) { Event.OnNodeAdded(Node); }, [&Event](AVornicTransformNode* Node) { Event.OnNodeRemoved(Node); });
		}

		static void Enable(EventType& Event, bool bEnable)
		{
			// In Host mode this binds nothing, because SetupNode returns early; there
			// OnNodeGrabbed tests bLastEnabled instead.
			Event.WatchedNodes.ForEachLive([&Event, bEnable](AVornicTransformNode* Node) { bEnable ? Event.SetupNode(Node) : Event.UnSetupNode(Node); });
		}

		static void OnNodeAdded(EventType& Event, AVornicTransformNode* Node)
		{
			if (!Node)
			{
				return;
			}
			Event.WatchedNodes.Nodes.Add(Node);
			// A node that joins a disabled event is just recorded; the next Enable(true) walks the
			// whole set and binds it.
			if (Event.bLastEnabled)
			{
				Event.SetupNode(Node);
			}
		}

		static void OnNodeRemoved(EventType& Event, AVornicTransformNode* Node)
		{
			if (!Node)
			{
				return;
			}
			Event.WatchedNodes.Nodes.Remove(Node);
			Event.UnSetupNode(Node);
		}

		static void SetupNode(EventType& Event, AVornicTransformNode* Node, FHandler Handler)
		{
			// The host hears grabs through the event manager; a repeated set-up binds once.
			if (!VornicIsLive(Node) || Event.GetClockMode() == UVornicRoomClock::Host || Notice(*Node).IsBoundToObject(&Event))
			{
				return;
			}
			Notice(*Node).AddUObject(&Event, Handler);
		}

		static void UnSetupNode(EventType& Event, AVornicTransformNode* Node)
		{
			if (VornicIsLive(Node))
			{
				Notice(*Node).RemoveAll(&Event);
			}
		}

		static void OnNodeGrabbed(EventType& Event, AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed, FHandler Handler)
		{
			// The manager's notice serves grabs and releases alike: with bGrabbed false the start
			// kind returns here and the end kind goes on.
			if (bGrabbed != bStart || !VornicIsLive(Node) || !Event.bLastEnabled)
			{
				return;
			}
			// With bQueryInput set, a node outside the set still passes here; the condition given
			// to FireThroughClock in Hand tests membership again.
			if (Event.WatchedNodes.bQueryInput || Event.WatchedNodes.Contains(Node))
			{
				(Event.*Handler)(Node, Controller);
			}
		}

		static void Hand(EventType& Event, AVornicTransformNode* Node, AVornicController* Controller)
		{
			if (!Node)
			{
				return;
			}
			const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Event.EventManager);
			const FVornicGUID NodeGuid = Node->GetEntityGuid();
			// RunFromGuids reads these by position: entry 0 is the key text, entry 1 the peer id.
			// Without an active session the id is -1.
			const TArray<TSharedPtr<FJsonValue>> Payload{
				MakeShared<FJsonValueString>(UVornicRoomClock::Key(NodeGuid)), MakeShared<FJsonValueNumber>(Session ? Session->PeerIdOf(Controller) : -1)};
			// The callbacks may run after this call, so they hold weak pointers and a copied GUID.
			// If the controller is gone by then, the event still triggers, with a null user.
			const TWeakObjectPtr<EventType> Weak(&Event);
			const TWeakObjectPtr<AVornicController> User(Controller);
			const TWeakObjectPtr<AVornicTransformNode> Grabbed(Node);
			Event.FireThroughClock(
				Payload,
				[Weak, User, NodeGuid] {
					if (EventType* Self = Weak.Get())
					{
						Self->TriggerFor(NodeGuid, User.Get());
					}
				},
				[Weak, Grabbed] {
					// Answers whether the grab still counts: the event must be alive and enabled,
					// and the node alive and still watched.
					const EventType* Self = Weak.Get();
					return Self && Self->bLastEnabled && Grabbed.IsValid() && Self->WatchedNodes.Contains(Grabbed.Get());
				});
		}

		static void RunFromGuids(EventType& Event, const TArray<TSharedPtr<FJsonValue>>& Payload)
		{
			// A missing or null entry drops the replay, while a peer id that can't be read only
			// costs the user: the event then runs with a null controller.
			if (Payload.Num() < 2 || !Payload[0] || !Payload[1] || Payload[0]->Type == EJson::Null || Payload[1]->Type == EJson::Null)
			{
				return;
			}
			FString Text;
			FGuid Guid;
			if (!Payload[0]->TryGetString(Text) || !FGuid::Parse(Text, Guid))
			{
				// Text that does not parse goes on as an empty GUID, and the lookup below decides
				// whether a live node answers to it.
				Guid = FGuid();
			}
			const FVornicGUID Key(UVornicData::MainPackageID, Guid);
			// The "template" keyword is needed because Event's type depends on a template
			// parameter; without it the "<" would parse as less-than.
			AVornicTransformNode* Node = Event.Data ? Event.Data->template GetUObjectEntity<AVornicTransformNode>(Key) : nullptr;
			if (!VornicIsLive(Node))
			{
				return;
			}
			AVornicController* Controller = nullptr;
			double Peer = -1.0;
			// Finiteness and range are tested before the cast, since converting a double that
			// int32 can't hold is undefined. 3.0 gives peer 3, -1.0 passes as -1, and 2147483647.0
			// is refused.
			if (const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Event.EventManager);
				Session && Payload[1]->TryGetNumber(Peer) && std::isfinite(Peer) && FMath::Abs(Peer) < 2147483647.0)
			{
				Controller = Session->GetUserByPeerId(int32(Peer));
			}
			Event.TriggerFor(Node->GetEntityGuid(), Controller);
		}

		static void TriggerFor(EventType& Event, const FVornicGUID& NodeGuid, AVornicController* Controller)
		{
			// Live grabs and replays both end here, so they deliver the same values in the same
			// order: node, then user.
			Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(NodeGuid), MakeDynamicData<FPlayerControllerData>(Controller)});
		}
	};

	using FStart = TGrabEvent<UVornicDynamicEventNodeGrabStart, true>;
	using FEnd = TGrabEvent<UVornicDynamicEventNodeGrabEnd, false>;
}

// Grab started --------------------------------------------------------------------------------------

void UVornicDynamicEventNodeGrabStart::FinalizeLoad()
{
	Super::FinalizeLoad();
	FStart::FinalizeLoad(*this);
}

void UVornicDynamicEventNodeGrabStart::StaticPass()
{
	// When BeginStaticPass refuses, the inputs are not read and the watched set stays as it is.
	if (!BeginStaticPass())
	{
		return;
	}
	FStart::StaticPass(*this);
}

void UVornicDynamicEventNodeGrabStart::Enable(bool bEnable) { FStart::Enable(*this, bEnable); }
void UVornicDynamicEventNodeGrabStart::OnNodeAdded(AVornicTransformNode* Node) { FStart::OnNodeAdded(*this, Node); }
void UVornicDynamicEventNodeGrabStart::OnNodeRemoved(AVornicTransformNode* Node) { FStart::OnNodeRemoved(*this, Node); }
// Binds OnGrabStart directly, so a notice from the node skips the flag, enabled and membership
// tests of OnNodeGrabbed; being bound at all stands for them.
void UVornicDynamicEventNodeGrabStart::SetupNode(AVornicTransformNode* Node) { FStart::SetupNode(*this, Node, &UVornicDynamicEventNodeGrabStart::OnGrabStart); }
void UVornicDynamicEventNodeGrabStart::UnSetupNode(AVornicTransformNode* Node) { FStart::UnSetupNode(*this, Node); }
void UVornicDynamicEventNodeGrabStart::OnGrabStart(AVornicTransformNode* Node, AVornicController* Controller) { FStart::Hand(*this, Node, Controller); }
void UVornicDynamicEventNodeGrabStart::RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Payload) { FStart::RunFromGuids(*this, Payload); }

void UVornicDynamicEventNodeGrabStart::OnNodeGrabbed(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed)
{
	// Host route: the manager reports nodes whether watched or not, so the tests run before
	// OnGrabStart is called.
	FStart::OnNodeGrabbed(*this, Node, Controller, bGrabbed, &UVornicDynamicEventNodeGrabStart::OnGrabStart);
}

void UVornicDynamicEventNodeGrabStart::TriggerFor(const FVornicGUID& NodeGuid, AVornicController* Controller)
{
	FStart::TriggerFor(*this, NodeGuid, Controller);
}

// Grab ended ----------------------------------------------------------------------------------------

void UVornicDynamicEventNodeGrabEnd::FinalizeLoad()
{
	Super::FinalizeLoad();
	FEnd::FinalizeLoad(*this);
}

void UVornicDynamicEventNodeGrabEnd::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	FEnd::StaticPass(*this);
}

void UVornicDynamicEventNodeGrabEnd::Enable(bool bEnable) { FEnd::Enable(*this, bEnable); }
void UVornicDynamicEventNodeGrabEnd::OnNodeAdded(AVornicTransformNode* Node) { FEnd::OnNodeAdded(*this, Node); }
void UVornicDynamicEventNodeGrabEnd::OnNodeRemoved(AVornicTransformNode* Node) { FEnd::OnNodeRemoved(*this, Node); }
// FEnd has bStart false, so this binds to the node's release notice.
void UVornicDynamicEventNodeGrabEnd::SetupNode(AVornicTransformNode* Node) { FEnd::SetupNode(*this, Node, &UVornicDynamicEventNodeGrabEnd::OnGrabEnd); }
void UVornicDynamicEventNodeGrabEnd::UnSetupNode(AVornicTransformNode* Node) { FEnd::UnSetupNode(*this, Node); }
void UVornicDynamicEventNodeGrabEnd::OnGrabEnd(AVornicTransformNode* Node, AVornicController* Controller) { FEnd::Hand(*this, Node, Controller); }
void UVornicDynamicEventNodeGrabEnd::RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Payload) { FEnd::RunFromGuids(*this, Payload); }

void UVornicDynamicEventNodeGrabEnd::OnNodeGrabbed(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed)
{
	FEnd::OnNodeGrabbed(*this, Node, Controller, bGrabbed, &UVornicDynamicEventNodeGrabEnd::OnGrabEnd);
}

void UVornicDynamicEventNodeGrabEnd::TriggerFor(const FVornicGUID& NodeGuid, AVornicController* Controller)
{
	FEnd::TriggerFor(*this, NodeGuid, Controller);
}
