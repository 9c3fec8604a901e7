// Hovers of watched nodes as event runs; a watched node answers hovers through a placeholder action
// while the event holds it.
#include "RoomEventGraph.h"

#include "Actions/VornicActionComponent.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHover.h"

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
	Lamp->HoverStarted.Broadcast(Lamp, User);
	Lamp->HoverEnded.Broadcast(Lamp, nullptr);
	Chair->HoverStarted.Broadcast(Chair, User);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"start n1 type 13", "end n1 type 13"}));

	// Set up again without a change: still one binding. Disabled: no binding; the placeholder goes
	// once neither event holds it.
	Start->SetupNode(Lamp);
	Lamp->HoverStarted.Broadcast(Lamp, User);
	EXPECT_EQ(Room.Log.size(), 3u);
	FRoomGraph::SetEnabled(Start, false);
	Lamp->HoverStarted.Broadcast(Lamp, User);
	EXPECT_EQ(Room.Log.size(), 3u);
	EXPECT_NE(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr) << "the end event still holds it";
	FRoomGraph::SetEnabled(Cast<UVornicDynamicEvent>(Room.G.Nodes[1]), false);
	EXPECT_EQ(Lamp->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
}
