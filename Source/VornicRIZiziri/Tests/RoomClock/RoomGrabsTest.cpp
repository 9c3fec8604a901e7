// Grabs between machines of a room: a peer's grab blocks the node (and what hangs below it) for the
// others and takes it from a user who held it too; the release lands the node where the holder let
// go, unless scene logic moved it later in room time, and a thrown body flies on with the thrower's
// velocities; a leaver's holds end; a hold of one part of a disassembly holds all of it; a guest's
// grab rules run on the other guests once, in the host's order; a hand hold is announced once and
// runs no grab rules; a carried node leaving its rail and a hand letting go of a sequence leave the
// peers' sequences at their last frames.
#include "RoomMachines.h"
#include "../Play/GeometryFixture.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Collab/VornicCollab.h"
#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tests/GameThreadPump.h"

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

// The same check on the path of a holder's streamed transforms: a pose the holder took before the
// room's logic moved the node does not undo that move; a later one applies.
TEST(RoomGrabs, AHoldersTransformOlderThanLogicsMoveDuringTheHoldIsDropped)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Crate = Room.Nodes(19);
	UVornicCollabSceneSession* S = Room.Host.Session;
	const FString Guid = S->NodeGuid(Crate[0]);
	Room.Guest.Session->NotifyGrab(Crate[1], true);
	Room.Relay.Deliver();
	ASSERT_TRUE(S->IsNodeHeldByPeer(Crate[0]));
	// The host's logic moved the node at frame 13, tick 3, while the guest held it.
	const FVector ByLogic(0, 0, 250);
	Crate[0]->SetActorLocation(ByLogic);
	UVornicRoomClock::FLogicPoint Moved;
	Moved.Clock = 13;
	Moved.Tick = 3.0;
	const_cast<TMap<FString, UVornicRoomClock::FLogicPoint>&>(S->GetLastRoomMoves()).Add(Guid, Moved);
	const auto Xf = [&](const TCHAR* Stamp, double X) {
		const FString Text = FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"guid\":\"%s\",\"fin\":1,\"par\":\"\",\"p\":[%g,0,40]%s,\"from\":2}"), *Guid, -X, Stamp);
		S->HandleMessage(VornicCollab::FromJson(Text).ToSharedRef());
	};
	Xf(TEXT(",\"ck\":12"), 100.0);
	EXPECT_TRUE(Crate[0]->GetActorLocation().Equals(ByLogic, 1e-6)) << "an older frame";
	Xf(TEXT(",\"ck\":13,\"kt\":2.5"), 110.0);
	EXPECT_TRUE(Crate[0]->GetActorLocation().Equals(ByLogic, 1e-6)) << "an earlier tick of the same frame";
	Xf(TEXT(",\"ck\":14"), 120.0);
	EXPECT_TRUE(Crate[0]->GetActorLocation().Equals(FVector(120, 0, 40), 1e-6)) << TCHAR_TO_UTF8(*Crate[0]->GetActorLocation().ToString());
	Xf(TEXT(""), 130.0);
	EXPECT_TRUE(Crate[0]->GetActorLocation().Equals(FVector(130, 0, 40), 1e-6)) << "a pose without a stamp is never stale";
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

TEST(RoomGrabs, AGuestsGrabRulesRunOnTheHostAtOnceAndOnAnotherGuestOnceInTheHostsOrder)
{
	FGrabRoom Room;
	ASSERT_TRUE(Room.Third.Session->bPeerGrabRules) << "the host announces that it orders grab rules";
	const TArray<AVornicTransformNode*> Lever = Room.Nodes(24);
	int32 Runs[3] = {0, 0, 0};
	for (int32 M = 0; M < 3; ++M)
	{
		Lever[M]->OnNodeGrabbed.AddLambda([&Runs, M](AVornicTransformNode*, AVornicController*) { ++Runs[M]; });
	}
	// The host frames the grab for the room before its own rules run (what they set off follows it).
	bool bFramedFirst = false;
	Lever[0]->OnNodeGrabbed.AddLambda([&Room, &bFramedFirst](AVornicTransformNode*, AVornicController*) {
		for (const std::pair<int32, FString>& Sent : Room.Relay.Queue)
		{
			bFramedFirst |= Sent.first == Room.Host.PeerId && Sent.second.Contains(TEXT("grabev"));
		}
	});
	Room.Guest.Session->NotifyGrab(Lever[1], true);
	Room.Relay.Deliver();
	EXPECT_TRUE(bFramedFirst);
	EXPECT_EQ(Runs[0], 1) << "the host runs them on arrival";
	EXPECT_EQ(Runs[2], 0) << "the other guest waits for the host's frame";
	EXPECT_TRUE(Room.Third.Session->IsNodeHeldByPeer(Lever[2])) << "the hold itself is taken at once";
	for (int32 Step = 0; Step < 10; ++Step)
	{
		Room.Host.Frame();
		Room.Relay.Deliver();
		Room.Third.Frame();
		Room.Guest.Frame();
	}
	EXPECT_EQ(Runs[2], 1) << "run once, in the host's order";
	EXPECT_EQ(Runs[0], 1);
	EXPECT_EQ(Runs[1], 0) << "the grabbing machine's own handler runs them, not the room";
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

namespace
{
	// A 40 cm physics cube of the main package on one machine, its mesh built.
	AVornic3DPhysicsNode* RoomBody(FViewerMachine& M, uint32 Seed, const TFunctionRef<void()>& Step)
	{
		AVornic3DPhysicsNode* Body = M.Machine.World->SpawnActor<AVornic3DPhysicsNode>();
		Body->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, Seed)));
		M.Package->AddEntity(FVornicEntityRef(Body));
		Body->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-20.0), FVector(20.0)));
		Body->StaticMeshComponent->SetCollisionProfileName(TEXT("PhysicsActor"), false);
		Body->SetActorLocation(FVector(0, 0, 300));
		bool bBuilt = false;
		Body->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		EXPECT_TRUE(VornicTests::PumpUntil([&] {
			Step();
			return bBuilt;
		}, 120.0));
		Body->Setup3DNodeCollision();
		// The scene marks the bodies the room's physics moves.
		Body->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("true"));
		return Body;
	}
}

TEST(RoomGrabs, AThrownBodyIsStillWhileHeldAndFliesOnWithTheThrowersVelocities)
{
	FGrabRoom Room;
	const auto Step = [&Room] {
		Room.Host.Frame();
		Room.Guest.Frame();
	};
	AVornic3DPhysicsNode* Ball = RoomBody(Room.Host, 28, Step);
	AVornic3DPhysicsNode* BallThere = RoomBody(Room.Guest, 28, Step);
	for (AVornic3DPhysicsNode* Body : {Ball, BallThere})
	{
		Body->SetNodeSimulatePhysics(true);
		ASSERT_TRUE(Body->StaticMeshComponent->IsSimulatingPhysics());
	}
	const FString Guid = Room.Host.Session->NodeGuid(Ball);
	Room.Guest.Session->NotifyGrab(BallThere, true);
	Room.Relay.Deliver();
	EXPECT_FALSE(Ball->IsNodeSimulatingPhysics()) << "the holder moves it, not this machine's physics";
	EXPECT_TRUE(Room.Host.Session->RemoteSuspended.Contains(Guid));

	// Let go while moving: the release carries the body's velocities.
	const FVector Linear(150, -40, 220);
	const FVector AngularDeg(0, 90, 45);
	BallThere->StaticMeshComponent->SetPhysicsLinearVelocity(Linear);
	BallThere->StaticMeshComponent->SetPhysicsAngularVelocityInDegrees(AngularDeg);
	Room.Guest.Session->NotifyGrab(BallThere, false);
	Room.Relay.Deliver();
	EXPECT_TRUE(Ball->IsNodeSimulatingPhysics());
	EXPECT_FALSE(Room.Host.Session->RemoteSuspended.Contains(Guid));
	EXPECT_TRUE(Ball->StaticMeshComponent->GetPhysicsLinearVelocity().Equals(Linear, 0.01)) << TCHAR_TO_UTF8(*Ball->StaticMeshComponent->GetPhysicsLinearVelocity().ToString());
	EXPECT_TRUE(Ball->StaticMeshComponent->GetPhysicsAngularVelocityInDegrees().Equals(AngularDeg, 0.01))
		<< TCHAR_TO_UTF8(*Ball->StaticMeshComponent->GetPhysicsAngularVelocityInDegrees().ToString());
	EXPECT_GT(Room.Host.Session->KnockClaimsBlockedUntil, FPlatformTime::Seconds() + 10.0) << "what it knocks is not claimed here for a while";
}

// Physics a peer's hold switched off comes back when the room empties, also for a holder this
// machine no longer (or never) had in its peer table, and when the holder leaves.
TEST(RoomGrabs, BodiesFrozenForPeersHoldsSimulateAgainWhenTheRoomEmptiesWhoeverHeldThem)
{
	FGrabRoom Room;
	const auto Step = [&Room] {
		Room.Host.Frame();
		Room.Guest.Frame();
		Room.Third.Frame();
	};
	struct FHeld
	{
		const char* Holder;
		AVornic3DPhysicsNode* Body;
	};
	FHeld Held[] = {{"a peer in the table", RoomBody(Room.Host, 29, Step)}, {"a holder the table never had", RoomBody(Room.Host, 30, Step)},
		{"a peer that leaves first", RoomBody(Room.Host, 31, Step)}};
	UVornicCollabSceneSession* S = Room.Host.Session;
	const int32 Holders[] = {2, 9, 3};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Held[Index].Body->SetNodeSimulatePhysics(true);
		const FString Text = FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"grab\",\"guid\":\"%s\",\"on\":true,\"from\":%d}"), *S->NodeGuid(Held[Index].Body), Holders[Index]);
		S->HandleMessage(VornicCollab::FromJson(Text).ToSharedRef());
		EXPECT_FALSE(Held[Index].Body->IsNodeSimulatingPhysics()) << Held[Index].Holder;
	}
	ASSERT_EQ(S->RemoteSuspended.Num(), 3);

	Room.Relay.Leave(3);
	EXPECT_TRUE(Held[2].Body->IsNodeSimulatingPhysics()) << Held[2].Holder;
	EXPECT_FALSE(Held[0].Body->IsNodeSimulatingPhysics()) << "another holder's body stays frozen";

	// The relay goes away for good: no peer is left to hold anything.
	Room.Links[0]->bOpen = false;
	S->HandleClosed(false, TEXT("gone"));
	for (const FHeld& Each : Held)
	{
		EXPECT_TRUE(Each.Body->IsNodeSimulatingPhysics()) << Each.Holder;
		EXPECT_FALSE(S->IsNodeHeldByPeer(Each.Body)) << Each.Holder;
	}
	EXPECT_TRUE(S->RemoteSuspended.IsEmpty());
	EXPECT_TRUE(S->RemoteHolds.IsEmpty());
}

// A final transform of a node that rides a simulating body moves the body, keeps its scale and the
// node's place on it, and leaves it simulating from rest there.
TEST(RoomGrabs, AFinalTransformOfASimulatingBodyPutsTheBodyThereAtRest)
{
	FGrabRoom Room;
	const auto Step = [&Room] {
		Room.Host.Frame();
		Room.Guest.Frame();
	};
	AVornic3DPhysicsNode* Ball = RoomBody(Room.Host, 32, Step);
	AVornic3DPhysicsNode* BallThere = RoomBody(Room.Guest, 32, Step);
	Ball->SetNodeSimulatePhysics(true);
	UPrimitiveComponent* Body = Ball->StaticMeshComponent;
	ASSERT_EQ(Ball->GetBaseComponent()->GetAttachParent(), Body) << "a simulating body carries its node";
	Body->SetPhysicsLinearVelocity(FVector(100, 0, 300));
	Body->SetPhysicsAngularVelocityInDegrees(FVector(0, 0, 90));
	const FVector BodyScale = Body->GetComponentScale();
	const FTransform OnBody = Ball->GetBaseComponent()->GetRelativeTransform();

	// Where the guest's copy came to rest.
	const FTransform Rest(FRotator(0, 30, 0), FVector(250, -80, 120));
	BallThere->SetActorTransform(Rest);
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Room.Guest.Session->NodeGuid(BallThere));
	Ev->SetNumberField(TEXT("fin"), 1);
	Room.Guest.Session->CaptureXf(BallThere, *Ev);
	Room.Guest.Session->SendEv(TEXT("xf"), Ev);
	Room.Relay.Deliver();

	const FTransform Landed = Ball->GetBaseComponent()->GetComponentTransform();
	EXPECT_TRUE(Landed.GetLocation().Equals(Rest.GetLocation(), 1e-3)) << TCHAR_TO_UTF8(*Landed.GetLocation().ToString());
	EXPECT_TRUE(Landed.GetRotation().Equals(Rest.GetRotation(), 1e-6));
	EXPECT_TRUE(Ball->GetBaseComponent()->GetRelativeTransform().Equals(OnBody, 1e-6)) << "the node stays where it sits on its body";
	EXPECT_TRUE(Body->GetComponentScale().Equals(BodyScale, 1e-9));
	EXPECT_TRUE(Body->GetPhysicsLinearVelocity().IsNearlyZero(1e-6)) << TCHAR_TO_UTF8(*Body->GetPhysicsLinearVelocity().ToString());
	EXPECT_TRUE(Body->GetPhysicsAngularVelocityInDegrees().IsNearlyZero(1e-6));
	EXPECT_TRUE(Ball->IsNodeSimulatingPhysics()) << "it goes on simulating from there";
}

namespace
{
	using RoomLogicReleases = FHostAndGuestRoom;

	int32 ReleasesOf(const FTestRelay& Relay, const FString& Guid)
	{
		return Relay.Of(TEXT("grab")).FilterByPredicate([&Guid](const TSharedPtr<FJsonObject>& Ev) {
			return !Ev->GetBoolField(TEXT("on")) && Ev->GetStringField(TEXT("guid")) == Guid;
		}).Num();
	}
}

TEST_F(RoomLogicReleases, OnlyTheNodeLogicReleasesWaitsForTheChainAnotherReleaseGoesAtOnce)
{
	AVornicTransformNode* Lever = Guest.Node(1);
	AVornicTransformNode* Cup = Guest.Node(2);
	const FString LeverKey = Guest.Session->NodeGuid(Lever);
	const FString CupKey = Guest.Session->NodeGuid(Cup);
	Guest.Session->NotifyGrab(Lever, true);
	Guest.Session->NotifyGrab(Cup, true);
	Guest.Session->ReleaseByLogic(Lever, [&] {
		Guest.Session->NotifyGrab(Lever, false);
		Guest.Session->NotifyGrab(Cup, false);
	});
	Relay.Deliver();
	EXPECT_EQ(ReleasesOf(Relay, CupKey), 1) << "the user's own release of another node";
	EXPECT_EQ(ReleasesOf(Relay, LeverKey), 0) << "the logic's release waits for its chain";
	EXPECT_TRUE(Guest.Session->LogicReleases.IsEmpty());
	Guest.Frame();
	Relay.Deliver();
	EXPECT_EQ(ReleasesOf(Relay, LeverKey), 1);
}

// A logic release waits while its chain goes on queuing steps for the clock's next tick and leaves on
// the first tick the chain is over; a chain that never ends holds it back for eight tick generations
// at most. A node gone before the release leaves is still let go, without a pose.
TEST_F(RoomLogicReleases, ALogicReleaseLeavesOnceTheChainIsOverOrAfterEightTickGenerations)
{
	UVornicRoomClock* Clock = Guest.Machine.Clock;
	ASSERT_NE(Clock, nullptr);
	AVornicTransformNode* Lever = Guest.Node(1);
	const FString LeverKey = Guest.Session->NodeGuid(Lever);
	for (const int32 ChainSteps : {3, 1000})
	{
		Guest.Session->NotifyGrab(Lever, true);
		Relay.Deliver();
		Relay.Seen.Reset();
		int32 Left = ChainSteps;
		TFunction<void()> Step;
		const auto Queue = [this, &Step] { UVornicRoomClock::NextTick(Guest.Session, TDelegate<void()>::CreateLambda([&Step] { Step(); })); };
		// The chain's last step still moves the lever: the release carries where it left it.
		Step = [&Left, &Queue, Lever] {
			if (--Left > 0)
			{
				Queue();
				return;
			}
			Lever->SetNodeGlobalLocation(FVector(1.5, 2.0, 3.0));
		};
		Queue();
		const uint64 Begun = Clock->TickGen;
		Guest.Session->ReleaseByLogic(Lever, [&] { Guest.Session->NotifyGrab(Lever, false); });
		for (int32 Frame = 0; Frame < 600 && ReleasesOf(Relay, LeverKey) == 0; ++Frame)
		{
			FPlatformTime::AdvanceManualClock(1.0 / 60.0);
			Host.Frame();
			Guest.Frame();
			Relay.Deliver();
		}
		ASSERT_EQ(ReleasesOf(Relay, LeverKey), 1) << ChainSteps;
		const uint64 Waited = Clock->TickGen - Begun;
		if (ChainSteps == 3)
		{
			EXPECT_EQ(Left, 0);
			EXPECT_EQ(Waited, 3u) << "sent on the first tick after the chain";
			FJsonObject Moved;
			Guest.Session->CaptureXf(Lever, Moved);
			const TArray<TSharedPtr<FJsonObject>> Grabs = Relay.Of(TEXT("grab"));
			ASSERT_EQ(Grabs.Num(), 1);
			const auto Position = [](const FJsonObject& Of) {
				TArray<double> P;
				const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
				if (Of.TryGetArrayField(TEXT("p"), Values))
				{
					for (const TSharedPtr<FJsonValue>& Value : *Values)
					{
						P.Add(Value->AsNumber());
					}
				}
				return P;
			};
			EXPECT_EQ(Position(*Grabs[0]), Position(Moved));
			EXPECT_EQ(Position(Moved).Num(), 3);
		}
		else
		{
			EXPECT_GT(Left, 0) << "the chain still goes on";
			EXPECT_GE(Waited, 8u);
			EXPECT_LE(Waited, 16u);
		}
		// The endless chain ends; its last step runs before the closure goes.
		Left = 0;
		for (int32 Frame = 0; Frame < 60 && !Clock->NextTickQueue.IsEmpty(); ++Frame)
		{
			FPlatformTime::AdvanceManualClock(1.0 / 60.0);
			Host.Frame();
			Guest.Frame();
			Relay.Deliver();
		}
	}

	AVornicTransformNode* Cup = Guest.Node(2);
	const FString CupKey = Guest.Session->NodeGuid(Cup);
	Guest.Session->NotifyGrab(Cup, true);
	Relay.Deliver();
	Relay.Seen.Reset();
	Guest.Session->ReleaseByLogic(Cup, [&] { Guest.Session->NotifyGrab(Cup, false); });
	Cup->Destroy();
	for (int32 Frame = 0; Frame < 10 && ReleasesOf(Relay, CupKey) == 0; ++Frame)
	{
		FPlatformTime::AdvanceManualClock(1.0 / 60.0);
		Host.Frame();
		Guest.Frame();
		Relay.Deliver();
	}
	const TArray<TSharedPtr<FJsonObject>> Grabs = Relay.Of(TEXT("grab"));
	ASSERT_EQ(Grabs.Num(), 1);
	EXPECT_EQ(Grabs[0]->GetStringField(TEXT("guid")), CupKey);
	EXPECT_FALSE(Grabs[0]->GetBoolField(TEXT("on")));
	EXPECT_FALSE(Grabs[0]->HasField(TEXT("p"))) << "no pose of a node that is gone";
}

// A scene state that takes the room model the local user moves with the scene-building tool sends the
// model's last move and clears the tool's target, also from inside a room apply; a state that does
// not take the model leaves the tool on it.
TEST_F(RoomLogicReleases, ASceneStateTakingTheModelTheGizmoMovesSendsItsLastMoveAndClearsTheGizmo)
{
	AVornicTransformNode* Model = Guest.Node(4);
	const FString ModelKey = Guest.Session->NodeGuid(Model);
	UVornicCollabSceneSession::FMadeNode Made;
	Made.Guid = ModelKey;
	Made.bCatalog = true;
	Guest.Session->MadeNodes.Add(Made);
	AVornicDesktopCharacter* Walker = Guest.SpawnWalker();
	ASSERT_NE(Walker, nullptr);
	FVornicSetTargetInfo Info;
	Info.bEnableSceneBuild = true;
	Info.InteractionID = 0;
	Walker->SetSceneBuildTarget(Model, Info);
	Relay.Deliver();
	Relay.Seen.Reset();
	const auto LastMoves = [this, &ModelKey] {
		return Relay.Of(TEXT("xf")).FilterByPredicate([&ModelKey](const TSharedPtr<FJsonObject>& Ev) {
			return Ev->GetStringField(TEXT("guid")) == ModelKey && VornicCollab::JsonNumber(Ev, TEXT("fin"), 0) == 1;
		}).Num();
	};

	Guest.Session->ReleaseRoomModels([](AVornicTransformNode*) { return false; });
	Relay.Deliver();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Model);
	EXPECT_EQ(LastMoves(), 0);
	{
		TGuardValue<int32> Applying(Guest.Session->RemoteApplyDepth, 1);
		Guest.Session->ReleaseRoomModels([Model](AVornicTransformNode* Taken) { return Taken == Model; });
	}
	Relay.Deliver();
	// The last move goes out (the gizmo ending its move sends the same place again).
	EXPECT_GE(LastMoves(), 1);
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
}

// Scene logic gives a node another grab rail: when this user carries the node, the peers leave the
// old rail at the frame where this user took the node off it, once; a node nobody carries here (not
// held, or held by a peer) and a change to the same rail send nothing.
TEST(RoomGrabs, ACarriedNodeLeavingItsRailLeavesThePeersRailAtItsFrame)
{
	FGrabRoom Room;
	const TArray<AVornicTransformNode*> Slider = Room.Nodes(26);
	TArray<AVornicAnimationSequence*> Rail;
	TArray<AVornicAnimationSequence*> Other;
	for (FViewerMachine* M : {&Room.Host, &Room.Guest, &Room.Third})
	{
		Rail.Add(M->Sequence(1));
		Other.Add(M->Sequence(2));
		Slider[Rail.Num() - 1]->SetGrabbableSequence(Rail.Last());
	}
	const auto Frames = [&Room] { return Room.Relay.Of(TEXT("seq")).Num(); };
	Slider[1]->SetGrabbableSequence(Other[1]);
	Slider[1]->SetGrabbableSequence(Rail[1]);
	Room.Relay.Deliver();
	EXPECT_EQ(Frames(), 0) << "a node nobody carries";

	Room.Guest.Session->NotifyGrab(Slider[1], true);
	Room.Relay.Deliver();
	Slider[1]->SetGrabbableSequence(Rail[1]);
	Rail[1]->Seek(40.0f);
	Slider[1]->SetGrabbableSequence(nullptr);
	Room.Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Room.Relay.Of(TEXT("seq"));
	ASSERT_EQ(Sent.Num(), 1) << "the same rail sends nothing, the new one the old rail's frame";
	EXPECT_EQ(VornicCollab::JsonString(Sent[0], TEXT("guid"), FString()), Room.Guest.Session->SequenceGuid(Rail[1]));
	EXPECT_EQ(VornicCollab::JsonNumber(Sent[0], TEXT("f"), -1.0), 40.0);
	EXPECT_EQ(Rail[0]->GetCurrentFrame(), 40.0f);
	EXPECT_EQ(Rail[2]->GetCurrentFrame(), 40.0f);

	// The host's logic moves the rail of the node the guest holds: the holder's machine speaks for it.
	Slider[0]->SetGrabbableSequence(Other[0]);
	Room.Relay.Deliver();
	EXPECT_EQ(Frames(), 1);
}

// A sequence a hand drives goes to the room under its room GUID, a catalog model's under the GUID
// the model's parts are known by on every machine (its entity GUID names nothing there), and the
// hand's letting go leaves the peers' sequence at the frame where the hand left it.
TEST(RoomGrabs, AHandDrivenSequenceOfACatalogModelTravelsUnderItsRoomGuidAndStaysWhereTheHandLeftIt)
{
	FGrabRoom Room;
	const FString ModelGuid = TEXT("0000000a-0000-0000-0000-00000000000d");
	TArray<AVornicAnimationSequence*> Lever;
	for (FViewerMachine* M : {&Room.Host, &Room.Guest, &Room.Third})
	{
		AVornicDocumentNode* Model = AVornicDocumentNode::SpawnNewDocumentNode(M->Machine.World, TEXT("/nonexistent-room-models/lever.vrsim"), false);
		ASSERT_NE(Model, nullptr);
		AVornicAnimationSequence* Sequence = M->Machine.World->SpawnActor<AVornicAnimationSequence>();
		Sequence->SetEntityGuid(FVornicGUID(Model->GetPackage()->GetPackageID(), FGuid(0x1E, 0, 0, 1)));
		Sequence->SetPlayRange(0.0f, 100.0f);
		Model->GetPackage()->AddSequence(Sequence);
		M->Session->RegisterCatalogModel(Model, ModelGuid);
		Lever.Add(Sequence);
	}
	const FString Guid = Room.Guest.Session->SequenceGuid(Lever[1]);
	ASSERT_EQ(Guid, UVornicCollabSceneSession::PartGuid(ModelGuid, Lever[1]->GetEntityGuid()));

	Room.Guest.Session->NotifyHandSequence(Lever[1], true);
	Lever[1]->Seek(25.0f);
	Room.Guest.Frame();
	Room.Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Streamed = Room.Relay.Of(TEXT("seq"));
	ASSERT_FALSE(Streamed.IsEmpty());
	EXPECT_EQ(VornicCollab::JsonString(Streamed.Last(), TEXT("guid"), FString()), Guid);
	EXPECT_EQ(Lever[0]->GetCurrentFrame(), 25.0f);

	// Let go at 60 before the stream sent it: the peers stay at 60.
	Lever[1]->Seek(60.0f);
	Room.Guest.Session->NotifyHandSequence(Lever[1], false);
	Room.Relay.Deliver();
	EXPECT_EQ(Room.Relay.Of(TEXT("seq")).Num(), Streamed.Num() + 1);
	EXPECT_EQ(Lever[0]->GetCurrentFrame(), 60.0f);
	EXPECT_EQ(Lever[2]->GetCurrentFrame(), 60.0f);
	// Ending it again sends nothing.
	Room.Guest.Session->NotifyHandSequence(Lever[1], false);
	Room.Relay.Deliver();
	EXPECT_EQ(Room.Relay.Of(TEXT("seq")).Num(), Streamed.Num() + 1);
}
