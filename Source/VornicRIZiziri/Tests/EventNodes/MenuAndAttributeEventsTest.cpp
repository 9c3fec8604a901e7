// Dynamic menu choices and node attribute changes as event runs.
#include "RoomEventGraph.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsNodeMenu.h"

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;

	// A choice as the menu's GUI actor announces it: the owner node's notice, then the class-wide one.
	void Choose(AVornicTransformNode* Node, const TCHAR* ItemId, AVornicController* User)
	{
		Node->OnDynamicMenuItemClicked.Broadcast(Node, ItemId, User);
		AVornicTransformNode::StaticDynamicMenuItemClicked.Broadcast(Node, ItemId, User);
	}
}

TEST(MenuEvents, WatchedNodesFireFirstAndIdKindsMatchTheWholeIdIgnoringCase)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Door = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Lamp = Room.Box(2, FVector(300, 0, 0));
	const TArray<EType> Outs{EType::eSceneNode, EType::eString, EType::eUser};
	Room.Event<UVornicDynamicEventAnyDynamicMenuItemTriggered>("any", {}, Outs);
	Room.Event<UVornicDynamicEventAnyDynamicMenuItemIDTriggered>("any open", {{EType::eString, Text(TEXT("open"))}}, Outs);
	UVornicDynamicEventDynamicMenuItemNodeTriggered* OnDoor =
		Room.Event<UVornicDynamicEventDynamicMenuItemNodeTriggered>("door", {{EType::eSceneNode, FRoomGraph::Key(Door)}}, Outs);
	Room.Event<UVornicDynamicEventDynamicMenuItemNodeIDTriggered>("door open", {{EType::eSceneNode, FRoomGraph::Key(Door)}, {EType::eString, Text(TEXT("OPEN"))}}, Outs);
	Room.Start();
	AVornicController* User = Room.G.World.LocalController;

	Choose(Door, TEXT("Open"), User);
	EXPECT_EQ(Room.Log, FLog({"door n1 'Open' type 13", "door open n1 'Open' type 13", "any n1 'Open' type 13", "any open n1 'Open' type 13"}));
	Room.Log.clear();
	Choose(Door, TEXT("Open door"), nullptr);
	EXPECT_EQ(Room.Log, FLog({"door n1 'Open door' type 13", "any n1 'Open door' type 13"}));
	Room.Log.clear();
	// A node that is not watched reaches only the kinds of every node.
	Choose(Lamp, TEXT("open"), User);
	EXPECT_EQ(Room.Log, FLog({"any n2 'open' type 13", "any open n2 'open' type 13"}));
	Room.Log.clear();

	// Enabled twice, bound once; a node that leaves the watched set no longer fires.
	FRoomGraph::SetEnabled(OnDoor, false);
	FRoomGraph::SetEnabled(OnDoor, true);
	OnDoor->OnNodeAdded(Lamp);
	Choose(Lamp, TEXT("x"), User);
	OnDoor->OnNodeRemoved(Door);
	Choose(Door, TEXT("x"), User);
	EXPECT_EQ(Room.Log, FLog({"door n2 'x' type 13", "any n2 'x' type 13", "any n1 'x' type 13"}));
}

TEST(AttributeEvents, AddedChangedAndRemovedAttributesOfWatchedNodes)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Door = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Lamp = Room.Box(2, FVector(300, 0, 0));
	const TArray<EType> Outs{EType::eSceneNode, EType::eString, EType::eString};
	const TArray<FIn> OnDoor{{EType::eSceneNode, FRoomGraph::Key(Door)}};
	UVornicDynamicEventNodeAttributeAdded* Added = Room.Event<UVornicDynamicEventNodeAttributeAdded>("added", OnDoor, Outs);
	Room.Event<UVornicDynamicEventNodeAttributeChanged>("changed", OnDoor, Outs);
	Room.Event<UVornicDynamicEventNodeAttributeRemoved>("removed", OnDoor, Outs);
	Room.Start();

	Door->SetNodeAttribute(TEXT("Color"), TEXT("red"));
	Door->SetNodeAttribute(TEXT("Color"), TEXT("blue"));
	Door->SetNodeAttribute(TEXT("Color"), TEXT("blue"));
	Door->SetNodeAttributeInCategory(TEXT("Info"), TEXT("Maker"), TEXT("Ada"));
	Door->RemoveNodeAttribute(TEXT("Color"));
	Lamp->SetNodeAttribute(TEXT("Color"), TEXT("red"));
	EXPECT_EQ(Room.Log, FLog({"added n1 '' 'Color'", "changed n1 '' 'Color'", "added n1 'Info' 'Maker'", "removed n1 '' 'Color'"}));

	// Disabled: not reported, then or later.
	FRoomGraph::SetEnabled(Added, false);
	Door->SetNodeAttribute(TEXT("Size"), TEXT("2"));
	FRoomGraph::SetEnabled(Added, true);
	EXPECT_EQ(Room.Log.size(), 4u);

	// A node that joins the watched query later is bound when it joins, once, and unbound when it
	// leaves.
	Added->OnNodeAdded(Lamp);
	Added->OnNodeAdded(Lamp);
	Lamp->SetNodeAttribute(TEXT("Glow"), TEXT("on"));
	Added->OnNodeRemoved(Lamp);
	Lamp->SetNodeAttribute(TEXT("Hum"), TEXT("on"));
	EXPECT_EQ(Room.Log.size(), 5u);
	EXPECT_EQ(Room.Log.back(), "added n2 '' 'Glow'");
}
