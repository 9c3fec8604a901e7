// Hovers of watched nodes as event runs; a watched node answers hovers through a placeholder action
// while the event holds it.
#include "RoomEventGraph.h"

#include "Actions/VornicActionComponent.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHover.h"
#include "Characters/VornicController.h"
#include "Managers/VornicCollabSceneSession.h"

using namespace VornicEventNodeTests;

TEST(HoverEvents, WatchedNodesAnswerHoversWhileTheEventIsEnabled)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Lamp = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Chair = Room.Box(2, FVector(300, 0, 0));
	UVornicDynamicEventNodeHoverStart* Start =
		Room.Event<UVornicDynamicEventNodeHoverStart>("start", {{EType::eSceneNode, FRoomGraph::Key(Lamp)}}, {EType::eSceneNode, EType::eUser});
	Room.Event<UVornicDynamicEventNodeHoverEnd>("end", {{EType::eSceneNode, FRoomGraph::Key(Lamp)}}, {EType::eSceneNode, EType::eUser});
	Room.Start();
	EXPECT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	EXPECT_EQ(Chair->GetInteractionComponent(TriggerChannel::Channel1), nullptr);

	AVornicController* User = Room.G.World.LocalController;
	Lamp->OnNodeHoverBegin.Broadcast(Lamp, User);
	Lamp->OnNodeHoverEnd.Broadcast(Lamp, nullptr);
	Chair->OnNodeHoverBegin.Broadcast(Chair, User);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"start n1 type 13", "end n1 type 13"}));

	// Set up again without a change: still one binding. Disabled: no binding; the placeholder goes
	// once neither event holds it.
	Start->SetupNode(Lamp);
	Lamp->OnNodeHoverBegin.Broadcast(Lamp, User);
	EXPECT_EQ(Room.Log.size(), 3u);
	FRoomGraph::SetEnabled(Start, false);
	Lamp->OnNodeHoverBegin.Broadcast(Lamp, User);
	EXPECT_EQ(Room.Log.size(), 3u);
	EXPECT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr) << "the end event still holds it";
	FRoomGraph::SetEnabled(Cast<UVornicDynamicEvent>(Room.G.Nodes[1]), false);
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);

	// A node that joins the watched query while enabled answers at once; one that leaves is let go.
	FRoomGraph::SetEnabled(Start, true);
	Start->OnNodeAdded(Chair);
	Chair->OnNodeHoverBegin.Broadcast(Chair, User);
	EXPECT_EQ(Room.Log.size(), 4u);
	EXPECT_EQ(Room.Log.back(), "start n2 type 13");
	Start->OnNodeRemoved(Chair);
	Chair->OnNodeHoverBegin.Broadcast(Chair, User);
	EXPECT_EQ(Room.Log.size(), 4u);
	EXPECT_EQ(Chair->GetInteractionComponent(TriggerChannel::Channel1), nullptr);

	// A hover over a part without an action of its own is answered by the watched node.
	AVornic3DObjectNode* Shade = Room.Box(3, FVector(0, 0, 50), Lamp);
	Shade->PropagateBeginHover(FInteractionPropagationParamaters(), TriggerChannel::Channel1);
	EXPECT_EQ(Room.Log.size(), 5u);
	EXPECT_EQ(Room.Log.back(), "start n1 type 13");

	// An event that goes away lets go of its placeholders.
	ASSERT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Start->ConditionalBeginDestroy();
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
}

TEST(HoverEvents, APeersSharedHoverFiresWithThatPeerAndBadMessagesRaiseNothing)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Lamp = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Chair = Room.Box(2, FVector(300, 0, 0));
	const TArray<EType> Outs{EType::eSceneNode, EType::eUser};
	UVornicDynamicEventNodeHoverStart* Start = Room.Event<UVornicDynamicEventNodeHoverStart>("start", {{EType::eSceneNode, FRoomGraph::Key(Lamp)}}, Outs);
	Room.Event<UVornicDynamicEventNodeHoverEnd>("end", {{EType::eSceneNode, FRoomGraph::Key(Lamp)}}, Outs);
	TArray<TWeakObjectPtr<AVornicController>> Hoverers;
	Start->OutputPorts[0]->ExecuteDelegate.AddLambda([&Hoverers, Start](const FVornicExecutionContextPtr& Context) {
		const FPlayerControllerData* User = DynamicDataAs<FPlayerControllerData>(Context->NodeData.FindRef(Start->NodeGUID)[2], EType::eUser);
		Hoverers.Add(User ? Cast<AVornicController>(User->Controller.Get()) : nullptr);
	});
	Room.Start();
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(Room.G.World.GameState);
	Session->bActive = true;
	AVornicController* Peer = Room.G.World.GetWorld()->SpawnActor<AVornicController>();
	Peer->SetIsCollabProxy(true);
	Session->SetPeerUser(3, Peer);

	EXPECT_TRUE(VornicSharedHover::Apply(Lamp, *VornicSharedHover::MakeMessage(*Lamp, true), 3));
	EXPECT_TRUE(VornicSharedHover::Apply(Lamp, *VornicSharedHover::MakeMessage(*Lamp, false), 3));
	// A peer the room does not know hovers as no one; a node nobody watches fires nothing.
	EXPECT_TRUE(VornicSharedHover::Apply(Lamp, *VornicSharedHover::MakeMessage(*Lamp, true), 9));
	EXPECT_TRUE(VornicSharedHover::Apply(Lamp, *VornicSharedHover::MakeMessage(*Chair, true), 3));
	EXPECT_EQ(Room.Log, std::vector<std::string>({"start n1 type 13", "end n1 type 13", "start n1 type 13"}));
	ASSERT_EQ(Hoverers.Num(), 2);
	EXPECT_EQ(Hoverers[0].Get(), Peer);
	EXPECT_EQ(Hoverers[1].Get(), nullptr);

	const auto Edited = [&](TFunctionRef<void(FJsonObject&)> Edit) {
		const TSharedRef<FJsonObject> Message = VornicSharedHover::MakeMessage(*Lamp, true);
		Edit(*Message);
		return Message;
	};
	const TSharedRef<FJsonObject> Bad[] = {
		Edited([](FJsonObject& M) { M.SetStringField(TEXT("t"), TEXT("grab")); }),
		Edited([](FJsonObject& M) { M.RemoveField(TEXT("g")); }),
		Edited([](FJsonObject& M) { M.SetStringField(TEXT("g"), TEXT("not a key")); }),
		Edited([](FJsonObject& M) { M.SetStringField(TEXT("g"), UVornicRoomClock::Key(FVornicGUID::Generate(UVornicData::MainPackageID))); }),
		Edited([](FJsonObject& M) { M.RemoveField(TEXT("on")); }),
	};
	for (const TSharedRef<FJsonObject>& Message : Bad)
	{
		EXPECT_FALSE(VornicSharedHover::Apply(Lamp, *Message, 3));
	}
	EXPECT_EQ(Room.Log.size(), 3u);
}
