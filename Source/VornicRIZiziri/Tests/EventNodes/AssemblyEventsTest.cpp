// Assembly state changes of target nodes as event runs.
#include "RoomEventGraph.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsAssembly.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "System/VornicViewerGameState.h"

using namespace VornicEventNodeTests;

// Room.Log collects one entry per event run, the event's tag followed by the node's number, so
// comparing it checks which events ran and in what order.
TEST(AssemblyEvents, TargetsFireWhenTheyStartMatchingTheirStateQuery)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Part = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Other = Room.Box(2, FVector(300, 0, 0));
	// The three events share this one input value and so watch Part alone; Other's change to
	// assembled below must leave no entry.
	const TArray<FIn> OnPart{{EType::eSceneNode, FRoomGraph::Key(Part)}};
	UVornicDynamicEventNodeAssembled* Assembled = Room.Event<UVornicDynamicEventNodeAssembled>("assembled", OnPart, {EType::eSceneNode});
	Room.Event<UVornicDynamicEventNodeCanAssemble>("can assemble", OnPart, {EType::eSceneNode});
	Room.Event<UVornicDynamicEventNodeCantDisassemble>("cannot disassemble", OnPart, {EType::eSceneNode});
	Room.Start();

	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("false"));
	// The state is recognised in upper case too: "TRUE" is enough for the "can assemble" run.
	Part->SetNodeAttribute(TEXT("CanAssemble"), TEXT("TRUE"));
	Other->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	EXPECT_EQ(Room.Log, std::vector<std::string>({"can assemble n1", "assembled n1"}));

	// Disabled: no run, however the state changes.
	FRoomGraph::SetEnabled(Assembled, false);
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("false"));
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	// The last entry was "assembled n1" before these two writes. The new one comes from the "can
	// assemble" event, which is still enabled: CanAssemble is still "TRUE", so the part matches
	// again once it is no longer assembled.
	EXPECT_EQ(Room.Log.back(), "can assemble n1");
	Part->SetNodeAttribute(TEXT("CanDisassemble"), TEXT("false"));
	Part->SetNodeAttribute(TEXT("Disassembled"), TEXT("false"));
	// Both attributes are written before this check, so it does not pin which of the two writes
	// completes the state.
	EXPECT_EQ(Room.Log.back(), "cannot disassemble n1");
}

TEST(AssemblyEvents, NodesAlreadyInTheStateAtStartAreMembersWithoutARun)
{
	FRoomGraph Room;
	AVornicTransformNode* Document = Room.Package->GetDocumentNode();
	ASSERT_NE(Document, nullptr);
	AVornic3DObjectNode* Part = Room.Box(1, FVector::ZeroVector, Document);
	// Loaded assembled, as the document says.
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	// Part already has the attribute when the event is made and the room starts, so its membership
	// comes from the start and not from a later change.
	Room.Event<UVornicDynamicEventNodeAssembled>("assembled", {{EType::eSceneNode, FRoomGraph::Key(Part)}}, {EType::eSceneNode});
	Room.Start();
	ASSERT_NE(Room.G.World.GameState->VornicAssemblySystemsManagerInstance, nullptr);
	// Membership is checked apart from the log: the node is in the match set here, while the log
	// is still empty further down.
	EXPECT_TRUE(Room.G.World.GameState->VornicAssemblySystemsManagerInstance->GetAssembledQuery()->MatchSet.Contains(TWeakObjectPtr<AVornicTransformNode>(Part)));

	// Another attribute changing is no new assembly; leaving the state and coming back is.
	Part->SetNodeAttribute(TEXT("Color"), TEXT("red"));
	EXPECT_TRUE(Room.Log.empty());
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("false"));
	Part->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	EXPECT_EQ(Room.Log, std::vector<std::string>({"assembled n1"}));
}
