// A machine entering a room: it steps aside from the shared spawn spot by the ring of its place among
// the machines already there (once per world), and a snapshot too long for the relay's frames is
// refused by the host instead of cutting the connection.
#include "RoomMachines.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySocket.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "System/VornicViewerGameMode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

TEST(RoomArrival, ANewcomerStepsAsideByItsPlaceOnTheSpawnRingOnce)
{
	FTestWorld Engine{ViewerInstance()};
	struct FCase
	{
		int32 Peers;
		FVector Offset;
	};
	// The spawn spot faces +Y (yaw 90): ahead is +Y, right is -X.
	const FCase Cases[] = {
		{0, FVector(0, 0, 0)},
		{1, FVector(-150, 0, 0)},
		{3, FVector(0, 150, 0)},
		{4, FVector(0, -150, 0)},
		{9, FVector(-300, 0, 0)},
		{16, FVector(300, -300, 0)},
	};
	for (const FCase& Case : Cases)
	{
		FViewerMachine M(Engine.GetGameInstance(), 5, false);
		AVornicDesktopCharacter* Body = M.Machine.World->SpawnActor<AVornicDesktopCharacter>(FVector(10, 20, 90), FRotator(0, 90, 0));
		ASSERT_NE(Body, nullptr);
		M.Local->Possess(Body);
		M.Session->SpawnApart(Case.Peers);
		const FVector Moved = Body->GetActorLocation() - FVector(10, 20, 90);
		EXPECT_TRUE(Moved.Equals(Case.Offset, 1e-6)) << Case.Peers << " peers: " << TCHAR_TO_UTF8(*Moved.ToString());
		M.Session->SpawnApart(3);
		EXPECT_TRUE((Body->GetActorLocation() - FVector(10, 20, 90)).Equals(Moved, 1e-6)) << "only the first welcome spreads";
	}
}

// The welcome's list of the machines already here: entries that are not objects, that have no id or
// a negative one, or that carry this machine's own id are nobody else. They get no stand-in and are not
// counted, so they neither spread the newcomer nor run its user-joined logic. The type is read in any
// case; missing fields read as their defaults.
TEST(RoomArrival, AWelcomeCountsOnlyTheOtherMachinesItLists)
{
	FTestWorld Engine{ViewerInstance()};
	struct FCase
	{
		const TCHAR* Welcome;
		TArray<int32> Peers;
		int32 Joined;
		FVector Offset;
		int32 Id;
		int32 Color;
	};
	// The spawn spot faces +Y (yaw 90): right is -X, left +X.
	const FCase Cases[] = {
		{TEXT(R"({"t":"welcome","id":5,"color":3,"peers":[{"id":5},{"id":-1},{"id":-4},{"name":"x"},"7",{"id":7}]})"), {7}, 1, FVector(-150, 0, 0), 5, 3},
		{TEXT(R"({"t":"WeLcOmE","id":5,"peers":[{"id":5},{"id":-4},{"id":6},{"id":-2}]})"), {6}, 1, FVector(-150, 0, 0), 5, 0},
		{TEXT(R"({"t":"Welcome","id":5,"peers":[{"id":5},{"id":-4},[8]]})"), {}, 0, FVector(0, 0, 0), 5, 0},
		{TEXT(R"({"t":"welcome","peers":{"id":7}})"), {}, 0, FVector(0, 0, 0), -1, 0},
	};
	for (const FCase& Case : Cases)
	{
		FViewerMachine M(Engine.GetGameInstance(), 5, false);
		AVornicDesktopCharacter* Body = M.Machine.World->SpawnActor<AVornicDesktopCharacter>(FVector(10, 20, 90), FRotator(0, 90, 0));
		ASSERT_NE(Body, nullptr);
		M.Local->Possess(Body);
		AVornicViewerGameMode* Mode = M.Machine.World->SpawnActor<AVornicViewerGameMode>();
		M.Machine.World->SetAuthGameMode(Mode);
		int32 Joined = 0;
		Mode->OnUserJoinedScene.AddLambda([&](AVornicController* User) { Joined += User == M.Local ? 1 : 100; });
		M.Session->HandleMessage(VornicCollab::FromJson(Case.Welcome).ToSharedRef());
		const FString What(Case.Welcome);
		TArray<int32> Listed;
		M.Session->Peers.GetKeys(Listed);
		Listed.Sort();
		EXPECT_EQ(Listed, Case.Peers) << TCHAR_TO_UTF8(*What);
		EXPECT_EQ(Joined, Case.Joined) << TCHAR_TO_UTF8(*What);
		const FVector Moved = Body->GetActorLocation() - FVector(10, 20, 90);
		EXPECT_TRUE(Moved.Equals(Case.Offset, 1e-6)) << TCHAR_TO_UTF8(*What) << ": " << TCHAR_TO_UTF8(*Moved.ToString());
		EXPECT_EQ(M.Session->MyPeerId, Case.Id) << TCHAR_TO_UTF8(*What);
		EXPECT_EQ(M.Session->MyColor, Case.Color) << TCHAR_TO_UTF8(*What);
		EXPECT_TRUE(M.Session->bWelcomed) << TCHAR_TO_UTF8(*What);
	}
}

// A result made before the relay knew this machine waits for a welcome that gives it a peer id: one
// that gives none leaves it waiting instead of losing it.
TEST(RoomArrival, AResultMadeOfflineWaitsForAWelcomeThatGivesAPeerId)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine M(Engine.GetGameInstance(), 5, false);
	FTestRelay Relay;
	Relay.Join(M.Session, 5);
	M.Session->SendResult(TEXT("made-offline"), [](FJsonObject& Result) { Result.SetStringField(TEXT("v"), TEXT("1")); });
	ASSERT_EQ(M.Session->GetUnsentResults().Num(), 1);
	M.Session->HandleMessage(VornicCollab::FromJson(TEXT(R"({"t":"welcome","peers":[]})")).ToSharedRef());
	EXPECT_EQ(M.Session->GetUnsentResults().Num(), 1) << "no peer id: nothing could leave";
	M.Session->HandleMessage(VornicCollab::FromJson(TEXT(R"({"t":"welcome","id":5,"peers":[]})")).ToSharedRef());
	EXPECT_TRUE(M.Session->GetUnsentResults().IsEmpty());
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("res")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("res"))[0]->GetStringField(TEXT("key")), TEXT("made-offline"));
}

TEST(RoomArrival, ASnapshotLongerThanARelayFrameIsRefused)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	Relay.Deliver();
	const auto Syncs = [&] {
		int32 N = 0;
		for (const std::pair<int32, FString>& Sent : Relay.Queue)
		{
			N += Sent.second.Contains(TEXT("\"t\":\"sync\"")) ? 1 : 0;
		}
		return N;
	};
	Host.Session->ProvideSnapshot(Guest.PeerId);
	EXPECT_EQ(Syncs(), 1);
	Relay.Queue.clear();
	// Applied scene states fill the snapshot past the relay's frame limit.
	const FString Long = FString::ChrN(4096, TEXT('s'));
	for (uint64 Total = 0; Total <= FVornicRelaySocket::MaxTextFrameBytes; Total += Long.Len())
	{
		Host.Session->AppliedStates.Add(Long);
	}
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	Relay.Join(Late.Session, 3);
	Relay.Welcome(Late.Session, 3);
	Relay.Queue.clear();
	Host.Session->ProvideSnapshot(3);
	EXPECT_EQ(Syncs(), 0) << "the host sends no frame the relay would refuse";
}

TEST(RoomArrival, TheSnapshotWritesEveryKeyAndMovedNodesOnly)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	// A scene nobody touched: every key is there, empty, and the chain glow list is complete.
	{
		const TSharedRef<FJsonObject> State = Host.Session->BuildSnapshot();
		const TCHAR* const Keys[] = {TEXT("vars"), TEXT("clk"), TEXT("seqs"), TEXT("xf"), TEXT("vis"), TEXT("gear"), TEXT("glow"), TEXT("cglow"),
			TEXT("cglowAll"), TEXT("grabon"), TEXT("nograb"), TEXT("web"), TEXT("ctr"), TEXT("rkeys"), TEXT("rres"), TEXT("users"), TEXT("strokes"),
			TEXT("rulers"), TEXT("claims"), TEXT("mrsync"), TEXT("mats"), TEXT("states"), TEXT("lights"), TEXT("env"), TEXT("made"), TEXT("del"),
			TEXT("gone"), TEXT("vids"), TEXT("multi"), TEXT("wr"), TEXT("nattrs"), TEXT("sys"), TEXT("ch1"), TEXT("phys"), TEXT("col"), TEXT("sock")};
		int32 Index = 0;
		TArray<FString> Order;
		State->Values.GetKeys(Order);
		for (const TCHAR* Key : Keys)
		{
			ASSERT_TRUE(State->HasField(Key)) << TCHAR_TO_UTF8(Key);
			EXPECT_EQ(Order.IndexOfByKey(FString(Key)), Index++) << TCHAR_TO_UTF8(Key);
			if (FCString::Strcmp(Key, TEXT("cglowAll")) == 0)
			{
				EXPECT_EQ(State->GetNumberField(Key), 1.0);
			}
			else if (FCString::Strcmp(Key, TEXT("clk")) != 0 && FCString::Strcmp(Key, TEXT("users")) != 0)
			{
				EXPECT_EQ(State->GetArrayField(Key).Num(), 0) << TCHAR_TO_UTF8(Key);
			}
		}
	}
	// Only the room's own variables are listed: not a variable of another package.
	{
		UEventsVariable* Score = Host.Machine.AddVariable(TEXT("Score"), EVariableType::INTEGER, 1, TEXT("3"));
		UEventsVariable* Other = Host.Machine.AddVariable(TEXT("Other"), EVariableType::INTEGER, 2, TEXT("4"));
		Other->VariableGUID.PackageID = UVornicData::MainPackageID + 1;
		const TArray<TSharedPtr<FJsonValue>> Vars = Host.Session->BuildSnapshot()->GetArrayField(TEXT("vars"));
		ASSERT_EQ(Vars.Num(), 1);
		EXPECT_EQ(Vars[0]->AsArray()[0]->AsString(), UVornicRoomClock::Key(Score->VariableGUID));
	}
	// A node placed by the scene: a move of 0.005 cm is no move, 0.02 cm is; a full turn (the
	// quaternion negated) is none either.
	struct FCase
	{
		FTransform Now;
		int32 Rows;
	};
	const FTransform Placed(FQuat(FVector(0, 0, 1), 0.3), FVector(100, 50, 20));
	const FCase Cases[] = {
		{Placed, 0},
		{FTransform(Placed.GetRotation(), Placed.GetLocation() + FVector(0.005, 0, 0)), 0},
		{FTransform(Placed.GetRotation(), Placed.GetLocation() + FVector(0, 0.02, 0)), 1},
		{FTransform(-Placed.GetRotation(), Placed.GetLocation()), 0},
		{FTransform(FQuat(FVector(0, 0, 1), 0.4), Placed.GetLocation()), 1},
		{FTransform(Placed.GetRotation(), Placed.GetLocation(), FVector(1.02, 1, 1)), 1},
	};
	AVornicTransformNode* Node = Host.Node(7);
	Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Node->SetInitialGlobalTransform_Internal(Placed);
	for (const FCase& Case : Cases)
	{
		Node->GetRootComponent()->SetWorldTransform(Case.Now);
		const TSharedRef<FJsonObject> State = Host.Session->BuildSnapshot();
		EXPECT_EQ(State->GetArrayField(TEXT("xf")).Num(), Case.Rows) << TCHAR_TO_UTF8(*Case.Now.ToString());
	}
}

// A copy's parent is compared with the one it was born under, not the one the scene read; a node a
// stopped sequence moved is reported even where it stands as placed.
TEST(RoomArrival, TheSnapshotReportsCopiesOffTheirBornParentAndNodesAStoppedSequenceMoved)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	AVornicTransformNode* Shelf = Host.Node(11);
	AVornicTransformNode* Cart = Host.Node(12);
	const auto Placed = [&Host](uint32 Seed, AVornicTransformNode* Parent, AVornicTransformNode* InitialParent) {
		AVornicTransformNode* Made = Host.Node(Seed);
		Made->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		if (Parent)
		{
			Made->SetParent_Internal(Parent, FAttachmentTransformRules::KeepWorldTransform);
		}
		Made->SetInitialParent(InitialParent);
		Made->SetInitialGlobalTransform_Internal(Made->GetRootComponent()->GetComponentTransform());
		return Made;
	};
	// Born without a room parent, now on the shelf the scene also names: moved.
	AVornicTransformNode* Rehung = Placed(13, Shelf, Shelf);
	// Born on the shelf and still there, though the scene read it under the cart: not moved.
	AVornicTransformNode* AtBirth = Placed(14, Shelf, Cart);
	// No copy: the scene's parent decides.
	AVornicTransformNode* Read = Placed(15, Shelf, Cart);
	UVornicCollabSceneSession::FMadeNode Made;
	Made.Guid = Host.Session->NodeGuid(Rehung);
	Made.bLogic = true;
	Made.BornParents.Add(Host.Session->NodeGuid(Rehung), FString());
	Made.BornParents.Add(Host.Session->NodeGuid(AtBirth).ToUpper(), Host.Session->NodeGuid(Shelf).ToUpper());
	Host.Session->MadeNodes.Add(Made);

	// Animated by a sequence: reported once the sequence stopped after applying a frame.
	AVornicTransformNode* Animated = Placed(16, nullptr, nullptr);
	const TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Record->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xA1, 0, 0, 16)));
	Animated->SetVornicTransform(Record);
	Animated->SetInitialGlobalTransform_Internal(Animated->GetRootComponent()->GetComponentTransform());
	AVornicAnimationSequence* Sequence = Host.Machine.World->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x5A, 0, 0, 1)));
	Sequence->TransformGuids.Add(Record->GetEntityGuid());
	Host.Package->Sequences.Add(Sequence);

	const auto Rows = [&Host] {
		TSet<FString> Ids;
		const TSharedRef<FJsonObject> State = Host.Session->BuildSnapshot();
		for (const TSharedPtr<FJsonValue>& Row : State->GetArrayField(TEXT("xf")))
		{
			Ids.Add(Row->AsArray()[0]->AsString());
		}
		return Ids;
	};
	struct FCase
	{
		const TCHAR* What;
		bool bApplied;
		bool bPlaying;
		bool bAnimatedRow;
	};
	const FCase Cases[] = {
		{TEXT("never applied"), false, false, false},
		{TEXT("playing"), true, true, false},
		{TEXT("stopped"), true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		Sequence->bApplied = Case.bApplied;
		Sequence->bPlaying = Case.bPlaying;
		const TSet<FString> Ids = Rows();
		EXPECT_TRUE(Ids.Contains(Host.Session->NodeGuid(Rehung))) << TCHAR_TO_UTF8(Case.What);
		EXPECT_FALSE(Ids.Contains(Host.Session->NodeGuid(AtBirth))) << TCHAR_TO_UTF8(Case.What);
		EXPECT_TRUE(Ids.Contains(Host.Session->NodeGuid(Read))) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Ids.Contains(Host.Session->NodeGuid(Animated)), Case.bAnimatedRow) << TCHAR_TO_UTF8(Case.What);
		EXPECT_FALSE(Ids.Contains(Host.Session->NodeGuid(Shelf))) << TCHAR_TO_UTF8(Case.What);
	}
}

// A glow that logic lit travels with the time it has left, in hundredths and never less than a
// twentieth of a second; a glow without an end travels with 0; the room's own glows go elsewhere.
TEST(RoomArrival, TheSnapshotTellsEachChainGlowItsTimeLeft)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	struct FCase
	{
		float Timer;
		double Sent;
	};
	const FCase Cases[] = {{0.004f, 0.05}, {2.346f, 2.35}, {2.344f, 2.34}, {0.0f, 0.0}};
	TMap<FString, double> Expected;
	uint32 Seed = 30;
	for (const FCase& Case : Cases)
	{
		AVornicTransformNode* Node = Host.Node(Seed++);
		Node->SetGlowing_Internal(true);
		if (Case.Timer > 0.0f)
		{
			Host.Machine.World->GetTimerManager().SetTimer(Node->GetGlowTimerHandle(), [] {}, Case.Timer, false);
		}
		Expected.Add(Host.Session->NodeGuid(Node), Case.Sent);
	}
	AVornicTransformNode* RoomLit = Host.Node(Seed);
	RoomLit->SetGlowing_Internal(true);
	Host.Session->RoomGlows.Add(Host.Session->NodeGuid(RoomLit));

	const TSharedRef<FJsonObject> State = Host.Session->BuildSnapshot();
	const TArray<TSharedPtr<FJsonValue>>& Rows = State->GetArrayField(TEXT("cglow"));
	ASSERT_EQ(Rows.Num(), Expected.Num());
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>& Cells = Row->AsArray();
		ASSERT_EQ(Cells.Num(), 4);
		const double* Sent = Expected.Find(Cells[0]->AsString());
		ASSERT_NE(Sent, nullptr) << TCHAR_TO_UTF8(*Cells[0]->AsString());
		EXPECT_EQ(Cells[1]->AsNumber(), 1.0);
		EXPECT_DOUBLE_EQ(Cells[2]->AsNumber(), *Sent) << TCHAR_TO_UTF8(*Cells[0]->AsString());
		EXPECT_EQ(Cells[3]->AsNumber(), 0.0);
	}
	ASSERT_EQ(State->GetArrayField(TEXT("glow")).Num(), 1);
	EXPECT_EQ(State->GetArrayField(TEXT("glow"))[0]->AsString(), Host.Session->NodeGuid(RoomLit));
}

TEST(RoomArrival, EventsBeforeTheSnapshotWaitForItAndThenApplyInOrder)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host});
	FViewerMachine Late(Engine.GetGameInstance(), 2, false);
	Host.Node(5);
	AVornicTransformNode* LampOnLate = Late.Node(5);
	const FString Guid = Late.Session->NodeGuid(LampOnLate);
	JoinLate(Relay, Late, Host.PeerId);
	// The relay lists the host under its account.
	Late.Session->AddPeer(Late.Session->RelayAccounts.ReadPeer(FTestRelay::PeerObject(Host.PeerId, *Host.Session)));
	Host.Session->AddPeer(Late.PeerId);
	ASSERT_TRUE(Late.Session->bHoldInbound);
	const auto FromHost = [&](const FString& Text) {
		const TSharedPtr<FJsonObject> Ev = VornicCollab::FromJson(Text);
		Ev->SetNumberField(TEXT("from"), Host.PeerId);
		Late.Session->HandleMessage(Ev.ToSharedRef());
	};
	FromHost(FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"%s\",\"on\":0}"), *Guid));
	FromHost(FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"glow\",\"guid\":\"%s\",\"on\":1}"), *Guid));
	// The host's claim and permissions act at once.
	FromHost(TEXT("{\"t\":\"ev\",\"k\":\"host\",\"on\":1}"));
	FromHost(TEXT("{\"t\":\"ev\",\"k\":\"perm\",\"interact\":false,\"mic\":true}"));
	EXPECT_TRUE(LampOnLate->IsViewerVisible()) << "held until the snapshot";
	EXPECT_FALSE(LampOnLate->IsNodeGlowing());
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 2);
	EXPECT_FALSE(Late.Session->bPermInteract);
	// The snapshot (which shows the lamp) comes first, then what waited.
	Relay.Deliver();
	EXPECT_TRUE(Late.Session->bCaughtUp);
	EXPECT_FALSE(Late.Session->bHoldInbound);
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 0);
	EXPECT_FALSE(LampOnLate->IsViewerVisible());
	EXPECT_TRUE(LampOnLate->IsNodeGlowing());
}

namespace
{
	// A host with three lamps, and a newcomer that waits for its snapshot with the room's events held;
	// the relay has listed the host, and the guests under accounts of their own (1000 + the id).
	struct FNewcomerWaiting
	{
		FNewcomerWaiting(UGameInstance* Instance, const TArray<int32>& Guests)
			: Host(Instance, 1, true), Links(JoinByHand(Relay, {&Host})), Late(Instance, 2, false)
		{
			for (uint32 Seed : {5u, 6u, 7u})
			{
				Host.Node(Seed);
				Lamps.Add(Late.Node(Seed));
			}
			JoinLate(Relay, Late, Host.PeerId);
			Late.Session->AddPeer(Late.Session->RelayAccounts.ReadPeer(FTestRelay::PeerObject(Host.PeerId, *Host.Session)));
			for (const int32 Guest : Guests)
			{
				Late.Session->AddPeer(Late.Session->RelayAccounts.ReadPeer(
					VornicCollab::FromJson(FString::Printf(TEXT("{\"id\":%d,\"uid\":%d,\"verified\":true}"), Guest, 1000 + Guest))));
			}
			Host.Session->AddPeer(Late.PeerId);
		}

		// A message of the sender's reaches the newcomer, as the relay hands it over.
		void From(int32 Sender, const FString& Text)
		{
			const TSharedPtr<FJsonObject> Ev = VornicCollab::FromJson(Text);
			Ev->SetNumberField(TEXT("from"), Sender);
			Late.Session->HandleMessage(Ev.ToSharedRef());
		}

		FViewerMachine Host;
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links;
		FViewerMachine Late;
		TArray<AVornicTransformNode*> Lamps;
	};
}

// While a newcomer waits for the room's state, what it holds is bounded by the length of the events'
// texts and shared by sender: a loud guest's many events give way, a quiet guest's fewer and longer
// ones stay, and the loss is said once. When the state comes, what stayed is applied in order.
TEST(RoomArrival, WhatWaitsForTheSnapshotIsBoundedByItsTextAndShedFromTheLoudestSender)
{
	const VornicTests::FScopedSetting Cap(TEXT("VornicRelayLimits"), TEXT("MaxHeldForSnapshotChars"), TEXT("65536"));
	FTestWorld Engine{ViewerInstance()};
	FNewcomerWaiting Room(Engine.GetGameInstance(), {7, 8});
	FViewerMachine& Late = Room.Late;
	ASSERT_TRUE(Late.Session->bHoldInbound);
	FScopedLogCapture Log;
	const FString Short = FString::ChrN(4000, TEXT('x'));
	const FString Long = FString::ChrN(10000, TEXT('x'));
	for (int32 Round = 0; Round < 4; ++Round)
	{
		for (int32 I = 0; I < 10; ++I)
		{
			Room.From(7, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"glow\",\"guid\":\"nobody-%d\",\"on\":1,\"pad\":\"%s\"}"), Round * 10 + I, *Short));
		}
		if (Round < Room.Lamps.Num())
		{
			Room.From(8, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"%s\",\"on\":0,\"pad\":\"%s\"}"), *Late.Session->NodeGuid(Room.Lamps[Round]), *Long));
		}
	}
	EXPECT_LT(Late.Session->HeldInbound.Num(), 20) << "at most 64 Ki characters of the 190 Ki that came";
	EXPECT_EQ(Log.CountMatching(TEXT("came while waiting for the room's state")), 1);
	for (const AVornicTransformNode* Lamp : Room.Lamps)
	{
		EXPECT_TRUE(Lamp->IsViewerVisible()) << "held until the snapshot";
	}
	Room.Relay.Deliver();
	EXPECT_TRUE(Late.Session->bCaughtUp);
	EXPECT_FALSE(Late.Session->bHoldInbound);
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 0);
	for (const AVornicTransformNode* Lamp : Room.Lamps)
	{
		EXPECT_FALSE(Lamp->IsViewerVisible()) << "the quiet guest's events were kept and applied";
	}
}

// The host's events are never shed for another's while a newcomer waits for the room's state: the
// host sends ten (more than any guest), thirty guests one each, together past the bound. The guests'
// give way, and all of the host's are applied once the state comes.
TEST(RoomArrival, WhatWaitsForTheSnapshotKeepsTheHostsEventsOverTheGuests)
{
	const VornicTests::FScopedSetting Cap(TEXT("VornicRelayLimits"), TEXT("MaxHeldForSnapshotChars"), TEXT("65536"));
	FTestWorld Engine{ViewerInstance()};
	TArray<int32> Guests;
	for (int32 Guest = 10; Guest < 40; ++Guest)
	{
		Guests.Add(Guest);
	}
	FNewcomerWaiting Room(Engine.GetGameInstance(), Guests);
	FViewerMachine& Late = Room.Late;
	ASSERT_TRUE(Late.Session->bHoldInbound);
	// The host claims the room (which acts at once).
	Room.From(Room.Host.PeerId, TEXT("{\"t\":\"ev\",\"k\":\"host\",\"on\":1}"));
	ASSERT_EQ(Late.Session->HostPeerId, Room.Host.PeerId);
	const FString Pad = FString::ChrN(4000, TEXT('x'));
	for (int32 I = 0; I < 10; ++I)
	{
		const FString Guid = I < Room.Lamps.Num() ? Late.Session->NodeGuid(Room.Lamps[I]) : FString::Printf(TEXT("nobody-%d"), I);
		Room.From(Room.Host.PeerId, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"%s\",\"on\":0,\"pad\":\"%s\"}"), *Guid, *Pad));
	}
	for (const int32 Guest : Guests)
	{
		Room.From(Guest, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"glow\",\"guid\":\"nobody-%d\",\"on\":1,\"pad\":\"%s\"}"), Guest, *Pad));
	}
	EXPECT_GT(Late.Session->HeldInbound.NumShed(), 0);
	EXPECT_GE(Late.Session->HeldInbound.Num(), 10);
	Room.Relay.Deliver();
	EXPECT_TRUE(Late.Session->bCaughtUp);
	for (const AVornicTransformNode* Lamp : Room.Lamps)
	{
		EXPECT_FALSE(Lamp->IsViewerVisible()) << "the host's events were kept and applied";
	}
}

// A newcomer's events held in the relay's compact form (as its socket hands over what it keeps
// unread) are made whole on a worker before they apply, one at a time, so the game thread makes
// none of them: the snapshot's drain leaves them held until they are made, an event that comes
// meanwhile is held behind them, and all apply in the order they came.
TEST(RoomArrival, EventsHeldCompactAreMadeWholeOffTheGameThreadAndThenApplyInOrder)
{
	FTestWorld Engine{ViewerInstance()};
	FNewcomerWaiting Room(Engine.GetGameInstance(), {7});
	FViewerMachine& Late = Room.Late;
	ASSERT_TRUE(Late.Session->bHoldInbound);
	const FString First = Late.Session->NodeGuid(Room.Lamps[0]);
	const FString Second = Late.Session->NodeGuid(Room.Lamps[1]);
	TArray<TSharedRef<FJsonObject>> Compact;
	for (const FString& Guid : {First, Second})
	{
		const FString Text = FString::Printf(TEXT("{\"from\":7,\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"%s\",\"on\":0,\"pad\":[[1,2],{\"a\":[3]}]}"), *Guid);
		const TSharedPtr<FJsonObject> Read = VornicCollab::FromRelayText(Text);
		ASSERT_TRUE(Read.IsValid() && !VornicCollab::IsWhole(*Read));
		Compact.Add(Read.ToSharedRef());
		ASSERT_TRUE(Late.Session->HeldInbound.Hold(7, Compact.Last(), Text.Len(), false));
	}
	Room.Relay.Deliver();
	EXPECT_TRUE(Late.Session->bCaughtUp);
	EXPECT_TRUE(Late.Session->bHoldInbound) << "the held events are not made on the game thread";
	EXPECT_TRUE(Room.Lamps[0]->IsViewerVisible());
	// The first made on a worker while the game thread runs nothing; the second lamp shown again
	// meanwhile.
	EXPECT_TRUE(VornicTests::WaitWithoutRunning([&] { return VornicCollab::IsWhole(*Compact[0]); }));
	Room.From(7, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"%s\",\"on\":1}"), *Second));
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 3);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Late.Session->bHoldInbound; }));
	EXPECT_EQ(Late.Session->HeldInbound.Num(), 0);
	EXPECT_FALSE(Room.Lamps[0]->IsViewerVisible());
	EXPECT_TRUE(Room.Lamps[1]->IsViewerVisible());
}

// A page that a peer's rows name is opened only at a web address: a file of this machine, a script
// address or a bare path is not.
TEST(RoomArrival, APeersPageOpensOnlyAtAWebAddress)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	AVornicWebBrowserNode* Browser = Guest.Machine.World->SpawnActor<AVornicWebBrowserNode>();
	Browser->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 9)));
	Guest.Package->AddEntity(FVornicEntityRef(Browser));
	const FString Id = Guest.Session->NodeGuid(Browser);
	ASSERT_FALSE(Id.IsEmpty());
	const struct
	{
		const TCHAR* Address;
		bool bOpened;
	} Cases[] = {
		{TEXT("https://example.com/page"), true},
		{TEXT("file:///home/ada/private/notes.html"), false},
		{TEXT("javascript:alert(1)"), false},
		{TEXT("/home/ada/private/notes.html"), false},
		{TEXT("HTTP://example.com/other"), true},
	};
	for (const auto& Case : Cases)
	{
		const FString Before = Browser->URL;
		TArray<TSharedPtr<FJsonValue>> Row = {MakeShared<FJsonValueString>(Id), MakeShared<FJsonValueString>(Case.Address)};
		Guest.Session->ApplyWebRows({MakeShared<FJsonValueArray>(Row)});
		EXPECT_EQ(Browser->URL, Case.bOpened ? FString(Case.Address) : Before) << TCHAR_TO_UTF8(Case.Address);
	}
}
