// Grabs between machines of a room: a peer's grab blocks the node (and what hangs below it) for the
// others and takes it from a user who held it too; the release lands the node where the holder let
// go, unless scene logic moved it later in room time; a leaver's holds end; a hold of one part of a
// disassembly holds all of it; a hand hold is announced once and runs no grab rules.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	struct FGrabRoom
	{
		FGrabRoom() : Engine(ViewerInstance()), Host(Engine.GetGameInstance(), 1, true), Guest(Engine.GetGameInstance(), 2, false), Third(Engine.GetGameInstance(), 3, false)
		{
			Links = JoinByHand(Relay, {&Host, &Guest, &Third});
		}

		// The same node on every machine, movable.
		TArray<AVornicTransformNode*> Nodes(uint32 Seed)
		{
			TArray<AVornicTransformNode*> Out;
			for (FViewerMachine* M : {&Host, &Guest, &Third})
			{
				AVornicTransformNode* Node = M->Node(Seed);
				Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
				Out.Add(Node);
			}
			return Out;
		}

		FTestWorld Engine;
		FViewerMachine Host;
		FViewerMachine Guest;
		FViewerMachine Third;
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links;
	};
}

TEST(RoomGrabs, AGrabbedNodeIsBlockedForOthersAndItsReleaseLandsWhereTheHolderLetGo)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Cup = Room.Nodes(21);
	const TArray<AVornicTransformNode*> Handle = Room.Nodes(22);
	for (int32 M = 0; M < 3; ++M)
	{
		Handle[M]->SetParentNode(Cup[M], TEXT("KeepWorld"));
	}
	const FString Guid = Room.Guest.Session->NodeGuid(Cup[1]);
	Room.Guest.Session->NotifyGrab(Cup[1], true);
	Room.Relay.Deliver();
	for (FViewerMachine* M : {&Room.Host, &Room.Third})
	{
		EXPECT_TRUE(M->Session->IsNodeHeldByPeer(M == &Room.Host ? Cup[0] : Cup[2]));
		EXPECT_TRUE(M->Session->IsNodeHeldByPeer(M == &Room.Host ? Handle[0] : Handle[2])) << "what hangs below a held node is held too";
		ASSERT_TRUE(M->Session->RemoteHolds.Contains(Guid));
		EXPECT_EQ(M->Session->RemoteHolds.FindChecked(Guid).Peer, 2);
	}
	EXPECT_FALSE(Room.Guest.Session->IsNodeHeldByPeer(Cup[1])) << "the holder's own grab blocks nothing for it";

	// The release carries the pose of the moment the user let go.
	Cup[1]->SetActorLocation(FVector(120, -40, 75));
	Room.Guest.Session->NotifyGrab(Cup[1], false);
	const TSharedPtr<FJsonObject> Release = Room.Relay.Queue.empty() ? nullptr : FromText(Room.Relay.Queue.back().second);
	ASSERT_TRUE(Release.IsValid());
	EXPECT_EQ(Release->GetStringField(TEXT("k")), TEXT("grab"));
	EXPECT_TRUE(Release->HasField(TEXT("p")));
	EXPECT_FALSE(Release->HasField(TEXT("v"))) << "no velocities for a body that does not simulate";
	Room.Relay.Deliver();
	for (int32 M : {0, 2})
	{
		EXPECT_TRUE(Cup[M]->GetActorLocation().Equals(FVector(120, -40, 75), 1e-3)) << TCHAR_TO_UTF8(*Cup[M]->GetActorLocation().ToString());
		EXPECT_FALSE((M == 0 ? Room.Host : Room.Third).Session->IsNodeHeldByPeer(Cup[M]));
	}
}

TEST(RoomGrabs, APeersGrabOfANodeThisUserHoldsTakesItAndALeaversHoldsEnd)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Box = Room.Nodes(23);
	const FString Guid = Room.Host.Session->NodeGuid(Box[0]);
	// Both grab before either hears of the other.
	Room.Host.Session->NotifyGrab(Box[0], true);
	Room.Guest.Session->NotifyGrab(Box[1], true);
	Room.Relay.Deliver();
	EXPECT_FALSE(Room.Host.Session->LocalHolds.Contains(Guid));
	EXPECT_FALSE(Room.Guest.Session->LocalHolds.Contains(Guid));
	// The later grab wins on the third machine.
	ASSERT_TRUE(Room.Third.Session->RemoteHolds.Contains(Guid));
	EXPECT_EQ(Room.Third.Session->RemoteHolds.FindChecked(Guid).Peer, 2);

	// The holder leaves: its hold ends everywhere.
	Room.Relay.Leave(2);
	EXPECT_FALSE(Room.Third.Session->RemoteHolds.Contains(Guid));
	EXPECT_FALSE(Room.Third.Session->IsNodeHeldByPeer(Box[2]));
}

TEST(RoomGrabs, AHolderPoseOlderThanLogicsMoveDuringTheHoldIsNotApplied)
{
	FGrabRoom Room;
	UVornicCollabSceneSession* S = Room.Host.Session;
	const FString Guid = TEXT("000000c0-0000-0000-0000-000000000018");
	struct FCase
	{
		const TCHAR* Ev;
		bool bStale;
	};
	// Logic moved the node at frame 13, host tick 3.
	const FCase Cases[] = {
		{TEXT("{\"ck\":12}"), true},
		{TEXT("{\"ck\":13,\"kt\":2.5}"), true},
		{TEXT("{\"ck\":13,\"kt\":3.5}"), false},
		{TEXT("{\"ck\":13}"), false},
		{TEXT("{\"ck\":14}"), false},
		{TEXT("{}"), false},
		{TEXT("{\"ck\":null}"), false},
	};
	for (const FCase& Case : Cases)
	{
		UVornicRoomClock::FLogicPoint Moved;
		Moved.Clock = 13;
		Moved.Tick = 3.0;
		const_cast<TMap<FString, UVornicRoomClock::FLogicPoint>&>(S->GetLastRoomMoves()).Add(Guid, Moved);
		UVornicRoomClock::FLogicPoint Out;
		EXPECT_EQ(S->IsStaleHolderPose(Guid, FromText(Case.Ev), Out), Case.bStale) << TCHAR_TO_UTF8(Case.Ev);
	}
	S->ForgetHeldMove(Guid);
	UVornicRoomClock::FLogicPoint Out;
	EXPECT_FALSE(S->IsStaleHolderPose(Guid, FromText(TEXT("{\"ck\":1}")), Out)) << "no logic move, no stale pose";
}

TEST(RoomGrabs, AHandHoldIsAnnouncedOnceAndItsEndCarriesAPose)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Torch = Room.Nodes(25);
	const FString Guid = Room.Guest.Session->NodeGuid(Torch[1]);
	Room.Guest.Session->NotifyHandHold(Torch[1], true);
	Room.Guest.Session->NotifyHandHold(Torch[1], true);
	Room.Relay.Deliver();
	EXPECT_EQ(Room.Relay.Of(TEXT("grab")).Num(), 1);
	ASSERT_TRUE(Room.Host.Session->RemoteHolds.Contains(Guid));
	EXPECT_TRUE(Room.Host.Session->RemoteHolds.FindChecked(Guid).bHand);
	Torch[1]->SetActorLocation(FVector(5, 6, 7));
	Room.Guest.Session->NotifyHandHold(Torch[1], false);
	Room.Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Grabs = Room.Relay.Of(TEXT("grab"));
	ASSERT_EQ(Grabs.Num(), 2);
	EXPECT_TRUE(Grabs[1]->HasField(TEXT("p")));
	EXPECT_FALSE(Grabs[1]->HasField(TEXT("ck")));
	EXPECT_FALSE(Room.Host.Session->RemoteHolds.Contains(Guid));
	EXPECT_TRUE(Torch[0]->GetActorLocation().Equals(FVector(5, 6, 7), 1e-3));
}

TEST(RoomGrabs, APeerHoldingOnePartOfADisassemblyHoldsEveryPartOfIt)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Wheel = Room.Nodes(25);
	const TArray<AVornicTransformNode*> Axle = Room.Nodes(26);
	const TArray<AVornicTransformNode*> Loose = Room.Nodes(27);
	UWorld* HostWorld = Room.Host.Machine.World;
	AVornicActionDisassemblyComponent* Cart = HostWorld->SpawnActor<AVornicActionDisassemblyComponent>();
	AVornicActionDisassemblyComponent* Other = HostWorld->SpawnActor<AVornicActionDisassemblyComponent>();
	const auto GrabOf = [](AVornicTransformNode* Node, AVornicActionDisassemblyComponent* Owner) {
		UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Node);
		Grab->DisassemblyActor = Owner;
		Grab->RegisterComponent();
	};
	GrabOf(Wheel[0], Cart);
	GrabOf(Axle[0], Cart);
	GrabOf(Loose[0], Other);
	EXPECT_FALSE(Room.Host.Session->IsNodeHeldByPeer(Axle[0]));
	Room.Guest.Session->NotifyGrab(Wheel[1], true);
	Room.Relay.Deliver();
	EXPECT_TRUE(Room.Host.Session->IsNodeHeldByPeer(Wheel[0]));
	EXPECT_TRUE(Room.Host.Session->IsNodeHeldByPeer(Axle[0])) << "another part of the same disassembly";
	EXPECT_FALSE(Room.Host.Session->IsNodeHeldByPeer(Loose[0])) << "a part of another disassembly";
}
