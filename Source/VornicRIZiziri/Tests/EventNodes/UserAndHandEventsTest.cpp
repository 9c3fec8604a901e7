// Users joining late, grips, keys and tracked hands as event runs.
#include "EventNodesWorld.h"
#include "RoomEventGraph.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHand.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsUser.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "Engine/Engine.h"
#include "Logging/LogCategory.h"
#include "Tests/LogLines.h"

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;

	FVornicDynamicDataPtr Option(const TCHAR* Value) { return MakeDynamicData<FStringOptionData>(FString(Value)); }
	FVornicDynamicDataPtr Hand(uint64 Mask) { return MakeDynamicData<FHandData>(static_cast<int64>(Mask)); }
}

TEST(UserEvents, GripsFollowTheChosenHandsNotification)
{
	FRoomGraph Room;
	UVornicDynamicEventGripPressed* Left = Room.Event<UVornicDynamicEventGripPressed>("left", {{EType::eStringOption, Option(TEXT("left"))}}, {EType::eUser});
	Room.Event<UVornicDynamicEventGripReleased>("both", {{EType::eStringOption, Option(TEXT("BOTH"))}}, {EType::eUser});
	Room.Event<UVornicDynamicEventGripPressed>("odd", {{EType::eStringOption, Option(TEXT("Middle"))}}, {EType::eUser});
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	AVornicController* User = Room.G.World.LocalController;
	State->LeftGripPressed.Broadcast(User);
	State->RightGripPressed.Broadcast(User);
	State->GripPressed.Broadcast(User);
	State->LeftGripReleased.Broadcast(User);
	State->GripReleased.Broadcast(User);
	EXPECT_EQ(Room.Log, FLog({"left type 13", "both type 13"}));

	// A press while disabled is not replayed; enabled again it listens anew, once.
	FRoomGraph::SetEnabled(Left, false);
	State->LeftGripPressed.Broadcast(User);
	FRoomGraph::SetEnabled(Left, true);
	State->LeftGripPressed.Broadcast(User);
	EXPECT_EQ(Room.Log.size(), 3u);
}

TEST(UserEvents, KeysMatchOneCharacterIgnoringCaseAndReportTheTextAsSent)
{
	FRoomGraph Room;
	UVornicDynamicEventOnKeyPressed* KeyA = Room.Event<UVornicDynamicEventOnKeyPressed>("a", {{EType::eString, Text(TEXT("a"))}}, {EType::eString, EType::eUser});
	Room.Event<UVornicDynamicEventOnKeyReleased>("a up", {{EType::eString, Text(TEXT("a"))}}, {EType::eString, EType::eUser});
	Room.Event<UVornicDynamicEventOnKeyPressed>("space", {{EType::eString, Text(TEXT(" "))}}, {EType::eString, EType::eUser});
	UVornicDynamicEventOnKeyPressed* Enter = Room.Event<UVornicDynamicEventOnKeyPressed>("enter", {{EType::eString, Text(TEXT("Enter"))}}, {EType::eString, EType::eUser});
	Room.Event<UVornicDynamicEventOnKeyPressed>("named space", {{EType::eString, Text(TEXT("Space"))}}, {EType::eString, EType::eUser});
	Room.Start();
	EXPECT_TRUE(Enter->KeyName.IsEmpty());
	AVornicController* User = Room.G.World.LocalController;
	for (const TCHAR* Key : {TEXT("A"), TEXT("AA"), TEXT("Enter"), TEXT("Space"), TEXT("b")})
	{
		AVornicController::OnKeyPressed.Broadcast(Key, User);
	}
	AVornicController::OnKeyReleased.Broadcast(TEXT("a"), User);
	EXPECT_EQ(Room.Log, FLog({"a 'A' type 13", "space 'Space' type 13", "a up 'a' type 13"}));
	// Disabled, a key event no longer listens.
	FRoomGraph::SetEnabled(KeyA, false);
	AVornicController::OnKeyPressed.Broadcast(TEXT("A"), User);
	EXPECT_EQ(Room.Log.size(), 3u);
}

TEST(UserEvents, AUserJoiningLateFiresWhereTheGameModeRuns)
{
	FRoomGraph Room;
	UVornicDynamicEventUserJoined* Joined = Room.Event<UVornicDynamicEventUserJoined>("joined", {}, {EType::eUser});
	Room.Start();
	AVornicViewerGameMode* Mode = Room.G.World.GameMode;
	Mode->OnUserJoinedScene.Broadcast(Room.G.World.LocalController);
	Mode->OnUserJoinedScene.Broadcast(nullptr);
	EXPECT_EQ(Room.Log, FLog({"joined type 13"}));
	FRoomGraph::SetEnabled(Joined, false);
	Mode->OnUserJoinedScene.Broadcast(Room.G.World.LocalController);
	EXPECT_EQ(Room.Log.size(), 1u);
}

TEST(HandEvents, HandPairsFireOnTheFirstMatchingBeginAndWhenNoneIsLeft)
{
	constexpr uint64 LeftIndexTip = 1ull << 6;
	constexpr uint64 LeftThumbTip = 1ull << 3;
	constexpr uint64 RightPalm = 1ull << 16;
	FRoomGraph Room;
	const TArray<FIn> Masks{{EType::eHand, Hand(LeftIndexTip | LeftThumbTip)}, {EType::eHand, Hand(RightPalm)}};
	UVornicDynamicEventHandEnterHand* Enter = Room.Event<UVornicDynamicEventHandEnterHand>("enter", Masks, {});
	Room.Event<UVornicDynamicEventHandExitHandWithUser>("exit", Masks, {EType::eHand, EType::eHand, EType::eUser});
	UVornicDynamicEventHandEnterHand* Unset = Room.Event<UVornicDynamicEventHandEnterHand>("unset", {{EType::eString, Text(TEXT("x"))}, {EType::eHand, Hand(RightPalm)}}, {});
	Room.Start();
	EXPECT_EQ(Unset->HandPartsA, 0u);
	AVornicViewerGameState* State = Room.G.World.GameState;
	AVornicController* User = Room.G.World.LocalController;
	State->OnHandEnterHand.Broadcast(LeftIndexTip, RightPalm, User);
	State->OnHandEnterHand.Broadcast(LeftThumbTip, RightPalm, User);
	// The pair is ordered: the other way round matches no mask.
	State->OnHandEnterHand.Broadcast(RightPalm, LeftIndexTip, User);
	EXPECT_EQ(Room.Log, FLog({"enter"}));
	State->OnHandLeaveHand.Broadcast(LeftIndexTip, RightPalm, User);
	EXPECT_EQ(Room.Log.size(), 1u);
	State->OnHandLeaveHand.Broadcast(LeftThumbTip, RightPalm, User);
	ASSERT_EQ(Room.Log.size(), 2u);
	EXPECT_EQ(Room.Log[1], "exit type 17 type 17 type 13");

	// A disable forgets the pairs that were touching: the next begin is a first one again.
	State->OnHandEnterHand.Broadcast(LeftIndexTip, RightPalm, User);
	FRoomGraph::SetEnabled(Enter, false);
	FRoomGraph::SetEnabled(Enter, true);
	State->OnHandEnterHand.Broadcast(LeftThumbTip, RightPalm, User);
	EXPECT_EQ(Room.Log, FLog({"enter", "exit type 17 type 17 type 13", "enter", "enter"}));
}

TEST(HandEvents, HandsOnNodesCountPerWatchedNodeAndADisableForgetsTheContacts)
{
	constexpr uint64 Palm = 1ull;
	constexpr uint64 Tip = 1ull << 6;
	FRoomGraph Room;
	AVornic3DObjectNode* Table = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Leg = Room.Box(2, FVector(0, 0, -200), Table);
	AVornic3DObjectNode* Chair = Room.Box(3, FVector(500, 0, 0));
	const TArray<FIn> Inputs{{EType::eHand, Hand(Palm | Tip)}, {EType::eSceneNode, FRoomGraph::Key(Table)}};
	UVornicDynamicEventHandEnterNode* Enter = Room.Event<UVornicDynamicEventHandEnterNode>("enter", Inputs, {EType::eSceneNode});
	Room.Event<UVornicDynamicEventHandExitNode>("exit", Inputs, {EType::eSceneNode});
	Room.Event<UVornicDynamicEventHandExitNodeWithUser>("exit+", Inputs, {EType::eHand, EType::eSceneNode, EType::eUser});
	// Without a hand mask nothing is watched, even with a node.
	UVornicDynamicEventHandEnterNode* NoMask = Room.Event<UVornicDynamicEventHandEnterNode>("nomask", {{EType::eString, Text(TEXT(""))}, {EType::eSceneNode, FRoomGraph::Key(Table)}}, {EType::eSceneNode});
	Room.Start();
	EXPECT_TRUE(NoMask->ComponentNodes.IsEmpty());
	AVornicViewerGameState* State = Room.G.World.GameState;
	AVornicController* User = Room.G.World.LocalController;

	// A touch of the child counts for the watched node; further touches do not fire again. Touches
	// of other nodes or by other parts put nothing on the screen.
	ASSERT_NE(GEngine, nullptr);
	GEngine->ClearOnScreenDebugMessages();
	State->OnHandEnterNode.Broadcast(Palm, Leg, User);
	State->OnHandEnterNode.Broadcast(Tip, Table, User);
	State->OnHandEnterNode.Broadcast(Palm, Chair, User);
	State->OnHandEnterNode.Broadcast(1ull << 40, Table, User);
	EXPECT_EQ(Room.Log, FLog({"enter n1"}));
	EXPECT_TRUE(GEngine->GetOnScreenDebugMessages().IsEmpty());
	{
		// The part is tested before the node: an unselected part is noted even with no node.
		ASSERT_TRUE(FLogCategoryBase::SetVerbosityByName(TEXT("LogVornicHandEvents"), ELogVerbosity::Verbose));
		const VornicTests::FLogLines Lines;
		State->OnHandEnterNode.Broadcast(1ull << 40, nullptr, User);
		FLogCategoryBase::SetVerbosityByName(TEXT("LogVornicHandEvents"), ELogVerbosity::Log);
		EXPECT_TRUE(Lines.Contains(TEXT("not our selected bones")));
	}
	State->OnHandLeaveNode.Broadcast(Tip, Table, User);
	EXPECT_EQ(Room.Log.size(), 1u);
	// The last contact ends: the plain exit reports the watched node, the one with user the touched
	// child.
	State->OnHandLeaveNode.Broadcast(Palm, Leg, User);
	EXPECT_EQ(Room.Log, FLog({"enter n1", "exit n1", "exit+ type 17 n2 type 13"}));

	// Disabled while touching: the contact is forgotten, so a later touch fires again.
	State->OnHandEnterNode.Broadcast(Palm, Table, User);
	EXPECT_EQ(Room.Log.back(), "enter n1");
	FRoomGraph::SetEnabled(Enter, false);
	FRoomGraph::SetEnabled(Enter, true);
	State->OnHandEnterNode.Broadcast(Palm, Table, User);
	EXPECT_EQ(Room.Log.size(), 5u);
	EXPECT_EQ(Room.Log.back(), "enter n1");
}

// A query's nodes are watched while they match; a touch of a child counts for the watched node.
// Contacts carry no user: the first of two users letting go of the same part ends the contact, and
// an end never recorded fires the exit kind again while nothing else touches.
TEST(HandEvents, AQuerysNodesAreWatchedWhileTheyMatchAndContactsCarryNoUser)
{
	constexpr uint64 Palm = 1ull;
	constexpr uint64 RightPalm = 1ull << 16;
	FRoomGraph Room;
	AVornic3DObjectNode* Lamp = Room.Box(1, FVector::ZeroVector);
	AVornic3DObjectNode* Bulb = Room.Box(2, FVector(0, 0, 30), Lamp);
	auto Lit = MakeShared<FVornicSceneNodeQuery>();
	Lit->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 1)));
	Lit->RootClause = Leaf(EQueryClauseQueryType::AttributeName, TEXT("is"), Str(TEXT("Lit")));
	Room.G.World.GameState->VornicQueryManagerInstance->AddQuery(Lit);
	const TArray<FIn> Inputs{{EType::eHand, Hand(Palm | RightPalm)}, {EType::eSceneNodeQuery, MakeDynamicData<FSceneNodeQueryData>(Lit->GetEntityGuid())}};
	Room.Event<UVornicDynamicEventHandEnterNodeWithUser>("enter+", Inputs, {EType::eHand, EType::eSceneNode, EType::eUser});
	Room.Event<UVornicDynamicEventHandExitNode>("exit", Inputs, {EType::eSceneNode});
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	AVornicController* First = Room.G.World.LocalController;
	AVornicController* Second = Room.G.World.GetWorld()->SpawnActor<AVornicController>();

	State->OnHandEnterNode.Broadcast(Palm, Bulb, First);
	EXPECT_TRUE(Room.Log.empty());
	Lamp->SetNodeAttribute(TEXT("Lit"), TEXT("1"));
	State->OnHandEnterNode.Broadcast(Palm, Bulb, First);
	State->OnHandEnterNode.Broadcast(Palm, Bulb, Second);
	State->OnHandLeaveNode.Broadcast(Palm, Bulb, First);
	State->OnHandLeaveNode.Broadcast(RightPalm, Bulb, Second);
	EXPECT_EQ(Room.Log, FLog({"enter+ type 17 n1 type 13", "exit n1", "exit n1"}));

	Lamp->RemoveNodeAttribute(TEXT("Lit"));
	State->OnHandEnterNode.Broadcast(Palm, Bulb, First);
	State->OnHandLeaveNode.Broadcast(Palm, Bulb, First);
	EXPECT_EQ(Room.Log.size(), 3u);
}
