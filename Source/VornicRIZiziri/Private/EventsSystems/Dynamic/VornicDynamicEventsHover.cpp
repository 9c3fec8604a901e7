/*
 * Runs dynamic events when watched nodes start or stop being hovered, and turns hovers into JSON
 * messages and back. Templates hold the behaviour, and a macro writes out the methods of the start
 * and end kinds around them. StaticPass reads the watched nodes, Enable sets them up or undoes
 * that, and SetUpNodes remembers which nodes hold a binding and a placeholder reference, so that
 * the two come and go together. An applied message broadcasts the node's own hover notice, so
 * listeners react as they would to a local hover.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsHover.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

#include <cmath>

namespace VornicHoverEvents
{
	template <typename TEvent>
	void StaticPass(TEvent& Event)
	{
		// The callbacks may be called after the event has gone, so they look it up through a weak
		// pointer each time.
		const TWeakObjectPtr<TEvent> Weak(&Event);
		Event.WatchedNodes.Read(
			Event,
			[Weak](AVornicTransformNode* Node) {
				if (TEvent* Live = Weak.Get())
				{
					Live->OnNodeAdded(Node);
				}
			},
			[Weak](AVornicTransformNode* Node) {
				if (TEvent* Live = Weak.Get())
				{
					Live->OnNodeRemoved(Node);
				}
			});
	}

	template <typename TEvent>
	void Enable(TEvent& Event, bool bEnable)
	{
		// Enabling or disabling twice changes nothing more, because Setup and UnSetup check
		// SetUpNodes first.
		Event.WatchedNodes.ForEachLive([&Event, bEnable](AVornicTransformNode* Node) { bEnable ? Event.SetupNode(Node) : Event.UnSetupNode(Node); });
	}

	// One binding and one placeholder reference per node, however often it is set up.
	template <typename TEvent>
	void Setup(TEvent& Event, AVornicTransformNode* Node, FVornicSceneNodeArgDelegate AVornicTransformNode::*Notification, void (TEvent::*Handler)(AVornicTransformNode*, AVornicController*))
	{
		// Liveness is tested before the key is recorded; otherwise a dead node would be marked as
		// set up without a binding.
		if (!VornicIsLive(Node))
		{
			return;
		}
		bool bAlready = false;
		// The set's Add reports through bAlready whether the key was there. A second binding would
		// run the event twice for one hover.
		Event.SetUpNodes.Add(Node->GetEntityGuid(), &bAlready);
		if (bAlready)
		{
			return;
		}
		(Node->*Notification).AddUObject(&Event, Handler);
		// The reference is held under the event's unique ID, and UnSetup must give back the same
		// ID to release it.
		Node->AddFakeActionComponentRef(Event.GetUniqueID());
	}

	template <typename TEvent>
	void UnSetup(TEvent& Event, AVornicTransformNode* Node, FVornicSceneNodeArgDelegate AVornicTransformNode::*Notification)
	{
		// Remove returns how many keys it took out. Zero means this event never set the node up,
		// or has undone it already, so there is no reference to give back.
		if (!Node || Event.SetUpNodes.Remove(Node->GetEntityGuid()) == 0)
		{
			return;
		}
		(Node->*Notification).RemoveAll(&Event);
		Node->RemoveFakeActionComponentRef(Event.GetUniqueID());
	}

	// Placeholder references still held are released with the event: a placeholder left behind would
	// keep the node answering hovers for an event that is gone, so hover propagation would stop there
	// for good and never reach the actions of the node's parents.
	template <typename TEvent>
	void Release(TEvent& Event)
	{
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Event.WatchedNodes.Nodes.Array())
		{
			// Nodes that are already destroyed come back null and are passed over; nodes that were
			// never set up stop at the check in UnSetup.
			if (AVornicTransformNode* Node = Weak.Get())
			{
				Event.UnSetupNode(Node);
			}
		}
	}

	void Fire(UVornicDynamicEvent& Event, AVornicTransformNode* Node, AVornicController* Controller)
	{
		// A null node is reported as a default GUID and the controller may be null, so the event
		// still fires with both values present.
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node ? Node->GetEntityGuid() : FVornicGUID()), MakeDynamicData<FPlayerControllerData>(Controller)});
	}
}

// Kind completes the class name, Member is the node's notice, and Handler names both the method
// defined last and the one that gets bound. BeginDestroy releases the nodes before calling the
// base, while the event's own sets can still be used. A node added to a disabled event is only
// recorded, and a later Enable(true) sets it up; a removed node is undone in either state, as
// UnSetup ignores nodes that were not set up.
#define VORNIC_HOVER_EVENT(Kind, Member, Handler)                                                                                      \
	void UVornicDynamicEventNodeHover##Kind::BeginDestroy()                                                                             \
	{                                                                                                                                  \
		VornicHoverEvents::Release(*this);                                                                                             \
		Super::BeginDestroy();                                                                                                         \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::StaticPass()                                                                               \
	{                                                                                                                                  \
		if (!BeginStaticPass())                                                                                                           \
		{                                                                                                                              \
			return;                                                                                                                       \
		}                                                                                                                              \
		VornicHoverEvents::StaticPass(*this);                                                                                          \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::Enable(bool bEnable)                                                                       \
	{                                                                                                                                  \
		VornicHoverEvents::Enable(*this, bEnable);                                                                                     \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::OnNodeAdded(AVornicTransformNode* Node)                                                    \
	{                                                                                                                                  \
		WatchedNodes.Nodes.Add(Node);                                                                                                  \
		if (bLastEnabled)                                                                                                              \
		{                                                                                                                              \
			SetupNode(Node);                                                                                                           \
		}                                                                                                                              \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::OnNodeRemoved(AVornicTransformNode* Node)                                                  \
	{                                                                                                                                  \
		WatchedNodes.Nodes.Remove(Node);                                                                                               \
		UnSetupNode(Node);                                                                                                             \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::SetupNode(AVornicTransformNode* Node)                                                      \
	{                                                                                                                                  \
		VornicHoverEvents::Setup(*this, Node, &AVornicTransformNode::Member, &UVornicDynamicEventNodeHover##Kind::Handler);            \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::UnSetupNode(AVornicTransformNode* Node)                                                    \
	{                                                                                                                                  \
		VornicHoverEvents::UnSetup(*this, Node, &AVornicTransformNode::Member);                                                        \
	}                                                                                                                                  \
	void UVornicDynamicEventNodeHover##Kind::Handler(AVornicTransformNode* Node, AVornicController* Controller)                         \
	{                                                                                                                                  \
		VornicHoverEvents::Fire(*this, Node, Controller);                                                                              \
	}

// The first line defines UVornicDynamicEventNodeHoverStart, binding its OnNodeHoverStart to the
// node's OnNodeHoverBegin. In the second, OnNodeHoverEnd stands for two things: the node's notice
// and the event's method.
VORNIC_HOVER_EVENT(Start, OnNodeHoverBegin, OnNodeHoverStart)
VORNIC_HOVER_EVENT(End, OnNodeHoverEnd, OnNodeHoverEnd)

#undef VORNIC_HOVER_EVENT

// Shared hovers -------------------------------------------------------------------------------------

TSharedRef<FJsonObject> VornicSharedHover::MakeMessage(const AVornicTransformNode& Node, bool bOn)
{
	// The field names are a contract with Apply: "t" marks the kind of message, "g" holds the
	// node's key and "on" is 1 for a begin and 0 for an end. The key must be text that
	// FGuid::Parse accepts, or Apply refuses the message.
	const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
	Message->SetStringField(TEXT("t"), TEXT("hover"));
	Message->SetStringField(TEXT("g"), UVornicRoomClock::Key(Node.GetEntityGuid()));
	Message->SetNumberField(TEXT("on"), bOn ? 1 : 0);
	return Message;
}

// Returns true only when a hover was broadcast. A message of another type, a malformed one or one
// whose node is not found returns false and changes nothing, so a caller can go on to try other
// handlers.
bool VornicSharedHover::Apply(const UObject* Context, const FJsonObject& Message, int32 SenderPeerId)
{
	FString Type;
	FString Key;
	double On = 0.0;
	FGuid Guid;
	// The tests run left to right and stop at the first failure. The finite check matters because
	// NaN compares unequal to 0 and would otherwise count as a hover begin.
	if (!Message.TryGetStringField(TEXT("t"), Type) || Type != TEXT("hover") || !Message.TryGetStringField(TEXT("g"), Key) ||
		!FGuid::Parse(Key, Guid) || !Message.TryGetNumberField(TEXT("on"), On) || !std::isfinite(On))
	{
		return false;
	}
	// In a room the node is the one the room names so: a user's copy or a catalog model under the
	// GUID it was registered with, else the scene's own node.
	const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Context);
	// Any link of this chain may be null; Data is then null too, and without a session the lookup
	// ends with no node.
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// An active session has the last word: if it does not find the key, the scene data is not
	// asked. The session takes the key as text, the scene data the parsed GUID.
	AVornicTransformNode* Node = Session ? Session->FindNode(Key)
		: Data ? Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(UVornicData::MainPackageID, Guid)) : nullptr;
	if (!VornicIsLive(Node))
	{
		return false;
	}
	// The user comes from the SenderPeerId argument, not from the message, and stays null without
	// a session. Below, any value but 0 means begin, so 1 and 0.5 both broadcast OnNodeHoverBegin.
	AVornicController* Participant = Session ? Session->GetUserByPeerId(SenderPeerId) : nullptr;
	(On != 0.0 ? Node->OnNodeHoverBegin : Node->OnNodeHoverEnd).Broadcast(Node, Participant);
	return true;
}
