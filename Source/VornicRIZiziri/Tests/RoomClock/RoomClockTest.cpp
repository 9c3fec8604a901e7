// The room clock: tick generations and their pacing, the logic context, waits under numbered keys,
// reads, firings, the follower's inbox and frame application, room variables, joining and catching
// up, and rooms of several machines on jittered links.
#include "RoomHarness.h"

#include "EventsSystems/VornicEvent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	class RoomClock : public ::testing::Test
	{
	protected:
		void SetUp() override { Engine = std::make_unique<FTestWorld>(); }
		void TearDown() override
		{
			Room.reset();
			Engine.reset();
		}

		// A room of machines with these frame intervals (machine 0 hosts), not yet welcomed.
		FRoom& MakeRoom(const TArray<double>& Intervals, const FLinkOptions& Links = FLinkOptions())
		{
			Room = std::make_unique<FRoom>(Intervals, Links);
			return *Room;
		}

		// One frame of a single machine after Seconds of real time.
		static void Step(FRoomMachine& M, double Seconds = 1.0 / 60.0)
		{
			FPlatformTime::AdvanceManualClock(Seconds);
			M.Frame(static_cast<float>(Seconds));
		}

		static TSharedRef<FJsonObject> Frame(const FString& Text)
		{
			const TSharedPtr<FJsonObject> Object = FromText(Text);
			check(Object.IsValid());
			return Object.ToSharedRef();
		}

		// A delegate that counts its runs and queues itself again for the next generation.
		static void Recurring(UVornicRoomClock* Clock, int32* Runs)
		{
			UVornicRoomClock::NextTick(Clock, TDelegate<void()>::CreateLambda([Clock, Runs] {
				++*Runs;
				Recurring(Clock, Runs);
			}));
		}

		std::unique_ptr<FTestWorld> Engine;
		std::unique_ptr<FRoom> Room;
	};
}

TEST_F(RoomClock, SoloRunsOneGenerationPerFlushAndWorkQueuedByItRunsOnTheNextTick)
{
	FRoomMachine& M = MakeRoom({1.0 / 60.0}).Host();
	M.Clock->Mode = UVornicRoomClock::Solo;
	TArray<FString> Order;
	for (const TCHAR* Name : {TEXT("a"), TEXT("b"), TEXT("c")})
	{
		UVornicRoomClock::NextTick(M.Clock, TDelegate<void()>::CreateLambda([&Order, Name, &M] {
			Order.Add(Name);
			if (FString(Name) == TEXT("a"))
			{
				UVornicRoomClock::NextTick(M.Clock, TDelegate<void()>::CreateLambda([&Order] { Order.Add(TEXT("later")); }));
			}
		}));
	}
	Step(M);
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("a,b,c"));
	EXPECT_EQ(M.Clock->TickGen, 1u);
	Step(M);
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("a,b,c,later"));
	EXPECT_EQ(M.Clock->TickGen, 2u);
	EXPECT_FALSE(M.Clock->GetLogicPoint().IsSet());
}

TEST_F(RoomClock, RoomGenerationsArePacedAndALongStallDropsTheLostTime)
{
	struct FCase
	{
		double Stall;
		int32 FirstFlush;
	};
	// A 2 s stall runs one generation; a 0.2 s stall keeps the due time and runs the cap of 6.
	for (const FCase& Case : {FCase{2.0, 1}, FCase{0.2, 6}})
	{
		FRoomMachine& M = MakeRoom({1.0 / 60.0}).Host();
		int32 Runs = 0;
		Recurring(M.Clock, &Runs);
		FPlatformTime::AdvanceManualClock(Case.Stall);
		M.Frame(static_cast<float>(Case.Stall));
		EXPECT_EQ(Runs, Case.FirstFlush) << Case.Stall;
		// Afterwards generations come at 60 per second: one per 1/60 s frame.
		const int32 Before = Runs;
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Step(M);
		}
		EXPECT_NEAR(Runs - Before, Case.FirstFlush == 1 ? 30 : 30 + 6, 6) << Case.Stall;
		Room.reset();
	}
}

TEST_F(RoomClock, PacingStartsAtATwentiethOfASecondAndOnlyInARoom)
{
	FRoomMachine& M = MakeRoom({1.0 / 60.0}).Host();
	EXPECT_FALSE(M.Clock->Paces(0.049));
	EXPECT_TRUE(M.Clock->Paces(0.05));
	M.Clock->Mode = UVornicRoomClock::Solo;
	EXPECT_FALSE(M.Clock->Paces(0.049));
	EXPECT_FALSE(M.Clock->Paces(0.05));
}

TEST_F(RoomClock, AFollowersFrameCarriesTheHostsWallClockRoundedToTheMillisecond)
{
	FRoomMachine& M = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	ASSERT_EQ(M.Clock->Mode, UVornicRoomClock::Follower);
	struct FCase
	{
		double Wall;
		double Expected;
	};
	for (const FCase Case : {FCase{1000.0006, 1000001.0}, FCase{1000.0004, 1000000.0}})
	{
		M.Clock->HostWall = Case.Wall;
		M.Clock->HostWallAt = FPlatformTime::Seconds();
		const TSharedRef<FJsonObject> Built = MakeShared<FJsonObject>();
		M.Clock->BuildFrame(Built, false);
		EXPECT_EQ(Built->GetNumberField(TEXT("hw")), Case.Expected) << Case.Wall;
	}
}

TEST_F(RoomClock, HostWaitsUnderOneKeyAreNumberedAndReleasedInOrderAtTheirDueTime)
{
	FRoom& R = MakeRoom({1.0 / 60.0});
	R.Welcome();
	FRoomMachine& M = R.Host();
	TArray<FString> Order;
	M.Clock->After(TEXT("K"), 2.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("A")); }));
	M.Clock->After(TEXT("k"), 2.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("B")); }));
	ASSERT_NE(M.Clock->OpenTimers.Find(TEXT("k")), nullptr);
	EXPECT_EQ(M.Clock->OpenTimers[TEXT("k")].Num(), 2);
	for (int32 Frame = 0; Frame < 118; ++Frame)
	{
		Step(M);
	}
	EXPECT_TRUE(Order.IsEmpty());
	for (int32 Frame = 0; Frame < 4; ++Frame)
	{
		Step(M);
	}
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("A,B"));
	EXPECT_EQ(M.Clock->OpenTimers[TEXT("k")].Num(), 0);
	ASSERT_EQ(R.HostFrames.Num(), 2);
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"w\":\"K#1\"")));
	EXPECT_TRUE(R.HostFrames[1].Contains(TEXT("\"w\":\"k#2\"")));
}

// The work of a room wait finds the scene's behaviours where they are at that moment, whether or not
// the world's frames have moved them yet (this room's worlds do not play: only the settling moves).
TEST_F(RoomClock, AWaitsWorkFindsTheScenesBehavioursAtItsMoment)
{
	FRoom& R = MakeRoom({0.25});
	R.Welcome();
	FRoomMachine& M = R.Host();
	AVornicTransformNode* Cart = M.World->SpawnActor<AVornicTransformNode>();
	Cart->SetNodeMobility(EComponentMobility::Movable);
	Cart->SetNodeGlobalLocation(FVector::ZeroVector);
	const double Start = M.World->GetTimeSeconds();
	// One unit a second, for four seconds.
	Cart->AnimatedSetNodeGlobalLocation(FVector(4, 0, 0), 4.0f);
	double SeenX = -1.0;
	double SeenAt = -1.0;
	M.Clock->After(TEXT("k"), 1.1, false, TDelegate<void()>::CreateLambda([&] {
		SeenX = Cart->GetNodeGlobalLocation().X;
		SeenAt = M.World->GetTimeSeconds();
	}));
	for (int32 Frame = 0; Frame < 8 && SeenAt < 0.0; ++Frame)
	{
		Step(M, 0.25);
	}
	ASSERT_GE(SeenAt, Start + 1.1);
	EXPECT_NEAR(SeenX, SeenAt - Start, 1e-4);
}

TEST_F(RoomClock, WaitsWithEqualDueTimesRunInStartOrder)
{
	FRoomMachine& M = MakeRoom({0.25}).Host();
	M.Clock->Mode = UVornicRoomClock::Solo;
	TArray<FString> Order;
	Step(M, 1.0);
	// Started at world time 1.0 for 2 s, then at 2.0 for 1 s, then a short one: buckets 3.0 and 2.5.
	M.Clock->After(TEXT("x"), 2.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("first")); }));
	Step(M, 1.0);
	M.Clock->After(TEXT("y"), 1.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("second")); }));
	M.Clock->After(TEXT("z"), 0.5, true, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("short")); }));
	EXPECT_EQ(M.Clock->TimerBuckets.Num(), 2);
	for (int32 Frame = 0; Frame < 8; ++Frame)
	{
		Step(M, 0.25);
	}
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("short,first,second"));
	EXPECT_EQ(M.Clock->TimerBuckets.Num(), 0);
	EXPECT_TRUE(M.Clock->Counters.IsEmpty());
}

TEST_F(RoomClock, FollowerParksWaitsUntilTheirReleaseAndRunsAnEarlyReleaseAtOnce)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	TArray<FString> Order;
	F.Clock->After(TEXT("k"), 2.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("A")); }));
	F.Clock->After(TEXT("k"), 2.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("B")); }));
	EXPECT_TRUE(F.Clock->Waiting.Contains(TEXT("k#1")));
	EXPECT_TRUE(F.Clock->Passed(TEXT("k#2")) == false);
	F.Clock->Receive(Frame(TEXT("{\"c\":1,\"tg\":0,\"hw\":0,\"w\":\"k#2\"}")));
	Step(F);
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("B"));
	EXPECT_TRUE(F.Clock->Passed(TEXT("k#2")));
	EXPECT_FALSE(F.Clock->Passed(TEXT("k#3")));
	EXPECT_FALSE(F.Clock->Passed(TEXT("k")));
	// A release that came before the wait was made: the wait runs at once when it is made.
	F.Clock->Receive(Frame(TEXT("{\"c\":2,\"tg\":0,\"w\":\"j#1\"}")));
	EXPECT_TRUE(F.Clock->Arrived.Contains(TEXT("j#1")));
	F.Clock->After(TEXT("j"), 5.0, false, TDelegate<void()>::CreateLambda([&] { Order.Add(TEXT("J")); }));
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("B,J"));
	EXPECT_FALSE(F.Clock->Arrived.Contains(TEXT("j#1")));
	// A release with no wait here is dropped two frames later and its number skipped.
	F.Clock->Receive(Frame(TEXT("{\"c\":3,\"w\":\"q#2\"}")));
	F.Clock->Receive(Frame(TEXT("{\"c\":4}")));
	EXPECT_TRUE(F.Clock->Arrived.Contains(TEXT("q#2")));
	F.Clock->Receive(Frame(TEXT("{\"c\":5}")));
	EXPECT_FALSE(F.Clock->Arrived.Contains(TEXT("q#2")));
	EXPECT_EQ(F.Clock->Counters.FindRef(TEXT("q")), 2);
	// A dropped release at the top of the number range: the counter stays there.
	F.Clock->Receive(Frame(TEXT("{\"c\":6,\"w\":\"q#2147483647\"}")));
	F.Clock->Receive(Frame(TEXT("{\"c\":7}")));
	F.Clock->Receive(Frame(TEXT("{\"c\":8}")));
	EXPECT_EQ(F.Clock->Counters.FindRef(TEXT("q")), MAX_int32);
	F.Clock->After(TEXT("q"), 1.0, false, TDelegate<void()>::CreateLambda([] {}));
	EXPECT_TRUE(F.Clock->Waiting.Contains(TEXT("q#2147483647")));
}

TEST_F(RoomClock, HostFiringsRunInOrderInTheirOwnStretchAndLineageAndFollowersRunTheHandler)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	R.Welcome();
	FRoomMachine& H = R.Host();
	TArray<FString> Order;
	bool bOpen = true;
	H.Clock->Fire(TEXT("gate"), {}, [&] { Order.Add(TEXT("gate")); }, [&] { return bOpen; });
	H.Clock->Fire(TEXT("one"), {MakeShared<FJsonValueNumber>(1)}, [&] { Order.Add(FString::Printf(TEXT("one@%d"), H.Clock->Lineage)); }, nullptr);
	H.Clock->Fire(TEXT("two"), {}, [&] { Order.Add(FString::Printf(TEXT("two@%d"), H.Clock->Lineage)); }, nullptr);
	// The condition is asked when the firing runs, not when it was made.
	bOpen = false;
	Step(H);
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("one@1,two@2"));
	ASSERT_EQ(R.HostFrames.Num(), 2);
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"s\":\"one\",\"a\":[1]")));

	FRoomMachine& F = R.Machine(1);
	TArray<FString> Seen;
	F.Clock->Source(TEXT("ONE"), [&](const TArray<TSharedPtr<FJsonValue>>&) { Seen.Add(TEXT("stale")); });
	F.Clock->Source(TEXT("one"), [&](const TArray<TSharedPtr<FJsonValue>>& Args) { Seen.Add(FString::Printf(TEXT("one%d"), static_cast<int32>(Args[0]->AsNumber()))); });
	H.Clock->Source(TEXT("one"), [&](const TArray<TSharedPtr<FJsonValue>>&) { Seen.Add(TEXT("host")); });
	F.Clock->Fire(TEXT("one"), {}, [&] { Seen.Add(TEXT("fired here")); }, nullptr);
	R.RunFor(0.2);
	EXPECT_EQ(FString::Join(Seen, TEXT(",")), TEXT("one1"));
}

TEST_F(RoomClock, LogicContextScopesAndWrappers)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	UVornicRoomClock* H = R.Host().Clock;
	UVornicRoomClock* F = R.Machine(1).Clock;
	H->LineageCounter = 7;
	H->Lineage = 4;
	H->ChainPeer = 2;
	{
		const UVornicRoomClock::FLineageScope Scope(H, false, true);
		EXPECT_EQ(H->Lineage, 8);
		EXPECT_EQ(H->ChainPeer, -1);
	}
	EXPECT_EQ(H->Lineage, 4);
	EXPECT_EQ(H->ChainPeer, 2);
	H->Lineage = -1;
	{
		const UVornicRoomClock::FLineageScope Scope(H, false, false);
		EXPECT_EQ(H->Lineage, 9);
	}
	H->Lineage = 3;
	{
		const UVornicRoomClock::FLineageScope Scope(H, false, false);
		EXPECT_EQ(H->Lineage, 3);
	}
	{
		const UVornicRoomClock::FLineageScope Scope(F, false, true);
		EXPECT_EQ(F->Lineage, -1);
		const UVornicRoomClock::FLineageScope Reset(F, true, false);
		EXPECT_EQ(F->Lineage, 0);
	}
	EXPECT_EQ(F->LineageCounter, 0);

	// A host delegate keeps the lineage it was bound in; a chain peer travels with its work.
	int32 SeenLineage = -2;
	int32 SeenPeer = -2;
	TDelegate<void()> Work = TDelegate<void()>::CreateLambda([&] {
		SeenLineage = H->Lineage;
		SeenPeer = H->ChainPeer;
	});
	TDelegate<void()> Wrapped;
	{
		const UVornicRoomClock::FChainPeerScope Peer(H, 5);
		Wrapped = UVornicRoomClock::Bind(H, UVornicRoomClock::KeepChainPeer(H, Work));
	}
	H->Lineage = 11;
	Wrapped.Execute();
	EXPECT_EQ(SeenLineage, 3);
	EXPECT_EQ(SeenPeer, 5);
	EXPECT_EQ(H->Lineage, 11);
	EXPECT_EQ(H->ChainPeer, 2);
	// Nothing to carry: the same delegate comes back (and runs nothing of the clock's).
	F->ChainPeer = -1;
	EXPECT_FALSE(UVornicRoomClock::Bind(F, Work).IsBound() != Work.IsBound());
	// A wrapper whose clock is gone does not run its work.
	SeenLineage = -2;
	R.Host().Events->RoomClock = nullptr;
	H->MarkAsGarbage();
	EXPECT_FALSE(Wrapped.IsBound());
	Wrapped.ExecuteIfBound();
	EXPECT_EQ(SeenLineage, -2);
}

TEST_F(RoomClock, FollowerInboxTakesOneStepAtATimeAndAtMostEightPerFrame)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	TArray<FString> Order;
	for (int32 Index = 1; Index <= 20; ++Index)
	{
		F.Clock->After(TEXT("k"), 1.0, false, TDelegate<void()>::CreateLambda([&Order, Index] { Order.Add(FString::FromInt(Index)); }));
	}
	for (int32 Index = 1; Index <= 20; ++Index)
	{
		F.Clock->Receive(Frame(FString::Printf(TEXT("{\"c\":%d,\"w\":\"k#%d\"}"), Index, Index)));
		if (Index == 10)
		{
			F.Clock->ReceiveInOrder([&Order] { Order.Add(TEXT("action")); });
		}
	}
	// The first frame is applied at once; its step waits for the clock's tick.
	EXPECT_TRUE(Order.IsEmpty());
	EXPECT_TRUE(F.Clock->IsTickable());
	Step(F);
	EXPECT_EQ(Order.Num(), 8);
	Step(F);
	Step(F);
	EXPECT_EQ(Order.Num(), 21);
	EXPECT_EQ(Order[10], TEXT("action"));
	EXPECT_EQ(Order[9], TEXT("10"));
	EXPECT_EQ(F.Clock->Clock, 20);
}

TEST_F(RoomClock, AFollowerBehindTheHostsGenerationsHoldsAFrameForAtMostASecond)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	// The last frame came at host generation 10; this follower has run none since and has work
	// queued for its next generation.
	F.Clock->HostTickGen = 10;
	F.Clock->TickGenAtFrame = F.Clock->TickGen;
	F.Clock->NextTickQueue.Add(TDelegate<void()>::CreateLambda([] {}));
	F.Clock->Receive(Frame(TEXT("{\"c\":1,\"tg\":13}")));
	EXPECT_EQ(F.Clock->Inbox.Num(), 1);
	FPlatformTime::AdvanceManualClock(0.9);
	F.Clock->Drain();
	EXPECT_EQ(F.Clock->Inbox.Num(), 1);
	FPlatformTime::AdvanceManualClock(0.2);
	F.Clock->Drain();
	EXPECT_EQ(F.Clock->Inbox.Num(), 0);

	// Without queued work the same lead does not hold the frame.
	FRoomMachine& Idle = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	Idle.Clock->HostTickGen = 10;
	Idle.Clock->TickGenAtFrame = Idle.Clock->TickGen;
	Idle.Clock->Receive(Frame(TEXT("{\"c\":1,\"tg\":13}")));
	EXPECT_EQ(Idle.Clock->Inbox.Num(), 0);
}

TEST_F(RoomClock, FrameWithoutCounterUnknownKeysAndMalformedRowsAreIgnored)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UEventsVariable* V = F.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("3"));
	F.Clock->BindVariables(F.Variables());
	const FString Guid = UVornicRoomClock::Key(V->VariableGUID);
	const TCHAR* Bad[] = {
		TEXT("{\"tg\":1,\"w\":\"k#1\"}"),
		TEXT("{\"c\":\"7\",\"w\":\"k#1\"}"),
		TEXT("{\"c\":-5}"),
		TEXT("{\"c\":1,\"zz\":[1,2],\"w\":5,\"s\":{},\"i\":3,\"rv\":[1,[\"x\"],[5,6]],\"g\":\"no\",\"tg\":\"x\",\"hw\":null}"),
		TEXT("{\"c\":2,\"v\":[5,[],[\"a\"],[7,8],[\"not-a-guid\",\"1\"],null],\"sv\":\"x\"}"),
		TEXT("{\"c\":3,\"s\":\"none\",\"a\":\"x\",\"i\":{\"f\":\"x\"}}"),
		// Counter jumps: refused, so that the frames after them still count.
		TEXT("{\"c\":9.5e18,\"tg\":-9.5e18}"),
		TEXT("{\"c\":9.6e18,\"tg\":9.5e18,\"v\":[]}"),
		TEXT("{\"c\":1e300}"),
		TEXT("{\"c\":4,\"tg\":1}"),
		TEXT("{\"c\":5,\"tg\":9e18}"),
	};
	for (const TCHAR* Text : Bad)
	{
		F.Clock->Receive(Frame(Text));
		Step(F);
	}
	EXPECT_EQ(V->GetIntegerValue(), 3);
	EXPECT_EQ(F.Clock->Clock, 4);
	F.Clock->Receive(Frame(TEXT("{\"c\":5,\"tg\":2}")));
	Step(F);
	EXPECT_EQ(F.Clock->Clock, 5);
	// The follower still applies a good row after all that.
	EXPECT_EQ(F.Clock->ApplyRows({MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Guid.ToUpper()), MakeShared<FJsonValueNumber>(5)})}, false, {}), 1);
	EXPECT_EQ(V->GetIntegerValue(), 5);
	EXPECT_TRUE(UVornicRoomClock::ParseReveals(*Frame(TEXT("{\"rv\":[[\"{ABC}\",\"x\"],[1,[]],[\"Z\",[\"N\",2]]]}"))).Num() == 2);
}

// A follower that has seen no frame yet (one that joins a long session) takes the host's counter
// where it stands, but not one past what a double counts exactly; from there the steps are bounded.
TEST_F(RoomClock, AFreshFollowerTakesAnyCounterInRangeAndStepsFromIt)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	for (const TCHAR* Text : {TEXT("{\"c\":1e300}"), TEXT("{\"c\":9.1e18,\"tg\":1}"), TEXT("{\"c\":7,\"tg\":1e17}")})
	{
		F.Clock->Receive(Frame(Text));
		Step(F);
		EXPECT_EQ(F.Clock->Clock, 0) << TCHAR_TO_UTF8(Text);
	}
	F.Clock->Receive(Frame(TEXT("{\"c\":5000000,\"tg\":9000000}")));
	Step(F);
	EXPECT_EQ(F.Clock->Clock, 5000000);
	F.Clock->Receive(Frame(TEXT("{\"c\":8000000,\"tg\":9000001}")));
	Step(F);
	EXPECT_EQ(F.Clock->Clock, 5000000);
	F.Clock->Receive(Frame(TEXT("{\"c\":5000001,\"tg\":9000001}")));
	Step(F);
	EXPECT_EQ(F.Clock->Clock, 5000001);
}

TEST_F(RoomClock, HostSettlesTwoQuickWritesInOneRowAfterTheLaterWrite)
{
	FRoom& R = MakeRoom({0.001});
	R.Welcome();
	FRoomMachine& H = R.Host();
	UEventsVariable* V = H.AddVariable(TEXT("v"), EVariableType::NUMBER, 1, TEXT("0"));
	H.Clock->BindVariables(H.Variables());
	V->ValueFromString(TEXT("1"));
	R.RunFor(0.2);
	V->ValueFromString(TEXT("2.5"));
	R.RunFor(0.45);
	EXPECT_TRUE(R.HostFrames.IsEmpty());
	R.RunFor(0.1);
	ASSERT_EQ(R.HostFrames.Num(), 1);
	// The changed value goes in "v"; the settled row of the same variable is left out of "sv".
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"v\":[[\"10000001-2000-0001-3000-000140000001\",\"2.5\"]]")));
	EXPECT_FALSE(R.HostFrames[0].Contains(TEXT("\"sv\"")));
	// A write that changes nothing (only the write notice goes out) still settles, as a row of its own.
	V->OnValueWritten.Broadcast();
	R.RunFor(0.6);
	ASSERT_EQ(R.HostFrames.Num(), 2);
	EXPECT_TRUE(R.HostFrames[1].Contains(TEXT("\"sv\":[[\"10000001-2000-0001-3000-000140000001\",\"2.5\"]]")));
	EXPECT_TRUE(H.Clock->WrittenAt.IsEmpty());
}

TEST_F(RoomClock, RemoteRowsCallListenersAfterTheWholeBatchAndReplayedRowsCallNone)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UEventsVariable* A = F.AddVariable(TEXT("a"), EVariableType::INTEGER, 1, TEXT("0"));
	UEventsVariable* B = F.AddVariable(TEXT("b"), EVariableType::STRING, 2, TEXT("x"));
	F.Clock->BindVariables(F.Variables());
	TArray<FString> Heard;
	for (UEventsVariable* V : {A, B})
	{
		V->Listeners.Add(FSimpleDelegate::CreateLambda([&, V] { Heard.Add(V->Name + TEXT("=") + A->ValueToString() + TEXT("/") + B->ValueToString()); }));
	}
	const FString Rows = FString::Printf(TEXT("[[\"%s\",\"7\"],[\"%s\",\"door\"]]"), *UVornicRoomClock::Key(A->VariableGUID), *UVornicRoomClock::Key(B->VariableGUID));
	F.Clock->Receive(Frame(FString::Printf(TEXT("{\"c\":1,\"tg\":1,\"v\":%s}"), *Rows)));
	EXPECT_EQ(FString::Join(Heard, TEXT(",")), TEXT("a=7/door,b=7/door"));
	EXPECT_TRUE(F.Clock->OwnWrites.IsEmpty());
	Heard.Reset();
	F.Clock->Receive(Frame(FString::Printf(TEXT("{\"c\":2,\"tg\":2,\"sv\":[[\"%s\",\"9\"],[\"%s\",\"DOOR\"]]}"), *UVornicRoomClock::Key(A->VariableGUID), *UVornicRoomClock::Key(B->VariableGUID))));
	EXPECT_TRUE(Heard.IsEmpty());
	EXPECT_EQ(A->GetIntegerValue(), 9);
	// "DOOR" is the value the text variable holds already: no change.
	EXPECT_EQ(B->ValueToString(), TEXT("door"));
}

TEST_F(RoomClock, SameRoomValueComparesByType)
{
	FRoomMachine& M = MakeRoom({1.0 / 60.0}).Host();
	struct FCase
	{
		EVariableType Type;
		const TCHAR* A;
		const TCHAR* B;
		bool bSame;
	};
	const FCase Cases[] = {
		{EVariableType::NUMBER, TEXT("1"), TEXT("1.0"), true},
		{EVariableType::TIME, TEXT(""), TEXT("0"), true},
		{EVariableType::NUMBER, TEXT("0.1"), TEXT("0.10000000000000002"), false},
		{EVariableType::STRING, TEXT("Door"), TEXT("door"), true},
		{EVariableType::STRING, TEXT(""), TEXT(""), true},
		{EVariableType::INTEGER, TEXT("7"), TEXT("7.9"), true},
		{EVariableType::INTEGER, TEXT("7"), TEXT("8"), false},
		{EVariableType::INTEGER, TEXT("99999999999"), TEXT("2147483647"), true},
	};
	for (const FCase& Case : Cases)
	{
		UEventsVariable* V = M.AddVariable(TEXT("t"), Case.Type, 1, TEXT(""));
		EXPECT_EQ(UVornicRoomClock::SameRoomValue(V, Case.A, Case.B), Case.bSame) << TCHAR_TO_UTF8(Case.A) << " " << TCHAR_TO_UTF8(Case.B);
	}
}

TEST_F(RoomClock, RowsOlderThanOwnWritesAreKeptBack)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UEventsVariable* V = F.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("1"));
	F.Clock->BindVariables(F.Variables());
	const FString Guid = UVornicRoomClock::Key(V->VariableGUID);
	auto Row = [&](const TCHAR* Text) { return TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Guid), MakeShared<FJsonValueString>(Text)})}; };

	// An own write after the host's tick: the row that still shows the old value is behind.
	F.Clock->TickGen = 10;
	V->ValueFromString(TEXT("2"));
	EXPECT_EQ(F.Clock->ApplyRows(Row(TEXT("1")), false, TOptional<uint64>(9)), 0);
	EXPECT_EQ(F.Clock->ApplyRows(Row(TEXT("1")), false, TOptional<uint64>(10)), 1);
	V->ValueFromString(TEXT("2"));
	EXPECT_EQ(F.Clock->ApplyRows(Row(TEXT("1")), false, {}), 1);

	// An own input at generation 100 that wrote the variable at 100 (and at 131, outside its window),
	// echoed at the host's tick 540: a row at host tick 543 still showing the old value is kept back,
	// one at 544 is applied.
	F.Clock->OwnWrites.Reset();
	F.Clock->MyPeerId = 4;
	F.Clock->TickGen = 100;
	F.Clock->OwnInput(TEXT("press"), 100);
	V->ValueFromString(TEXT("5"));
	F.Clock->TickGen = 131;
	V->ValueFromString(TEXT("6"));
	ASSERT_EQ(F.Clock->MyInputs.Num(), 1);
	EXPECT_EQ(F.Clock->MyInputs[0].Writes.FindRef(V).Num(), 1);
	F.Clock->TrackMyInputs(*Frame(TEXT("{\"i\":{\"f\":4,\"k\":\"PRESS\"}}")), 540);
	ASSERT_TRUE(F.Clock->MyInputs[0].EchoTick.IsSet());
	EXPECT_TRUE(F.Clock->RowBeforeMyInput(V, TEXT("1"), 543));
	EXPECT_FALSE(F.Clock->RowBeforeMyInput(V, TEXT("1"), 544));
	EXPECT_FALSE(F.Clock->RowBeforeMyInput(V, TEXT("1"), {}));
	// The echoed input stays until a frame past its tick + 33.
	F.Clock->TrackMyInputs(*Frame(TEXT("{}")), 573);
	EXPECT_EQ(F.Clock->MyInputs.Num(), 1);
	F.Clock->TrackMyInputs(*Frame(TEXT("{}")), 574);
	EXPECT_EQ(F.Clock->MyInputs.Num(), 0);
	// An input never echoed is dropped 5 s after it was noted.
	F.Clock->OwnInput(TEXT("press"), 200);
	FPlatformTime::AdvanceManualClock(4.9);
	F.Clock->TrackMyInputs(*Frame(TEXT("{}")), 600);
	EXPECT_EQ(F.Clock->MyInputs.Num(), 1);
	FPlatformTime::AdvanceManualClock(0.2);
	F.Clock->TrackMyInputs(*Frame(TEXT("{}")), 601);
	EXPECT_EQ(F.Clock->MyInputs.Num(), 0);
}

TEST_F(RoomClock, HostRevealsGoOutWithTheStretchAndFollowersReplayThemOnce)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	R.Welcome();
	FRoomMachine& H = R.Host();
	H.Clock->Fire(TEXT("show"), {}, [&] {
		H.Clock->BeginReveal(TEXT("zone"));
		H.Clock->NoteReveal(TEXT("enter1"));
		H.Clock->NoteReveal(TEXT("enter2"));
		H.Clock->Input(MakeShared<FJsonObject>());
	}, nullptr);
	Step(H);
	ASSERT_EQ(R.HostFrames.Num(), 4);
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"rv\":[[\"zone\",[\"enter1\",\"enter2\"]]]")));
	EXPECT_TRUE(R.HostFrames[1].Contains(TEXT("\"i\":{}")));
	EXPECT_TRUE(R.HostFrames[2].Contains(TEXT("\"s\":\"enter1\",\"a\":[],\"rn\":1")));
	EXPECT_TRUE(R.HostFrames[3].Contains(TEXT("\"c\":4")));

	// Followers: one that never shows the zone runs both names at the end of the stretch.
	for (const bool bShows : {false, true})
	{
		FRoomMachine& F = R.Machine(1);
		F.Clock->bHostReveals = true;
		F.Clock->Clock = 0;
		TArray<FString> Ran;
		for (const TCHAR* Name : {TEXT("enter1"), TEXT("enter2")})
		{
			F.Clock->RevealSources.Add(Name, [&Ran, Name](const TArray<TSharedPtr<FJsonValue>>&) { Ran.Add(Name); });
		}
		F.Clock->Source(TEXT("show"), [&](const TArray<TSharedPtr<FJsonValue>>&) {
			Ran.Add(TEXT("show"));
			if (bShows)
			{
				F.Clock->FollowReveal(TEXT("ZONE"));
				Ran.Add(TEXT("shown"));
			}
		});
		for (const FString& Text : R.HostFrames)
		{
			F.Clock->Receive(Frame(Text));
			Step(F);
		}
		EXPECT_EQ(FString::Join(Ran, TEXT(",")), bShows ? TEXT("show,enter1,enter2,shown") : TEXT("show,enter1,enter2"));
		EXPECT_EQ(F.Clock->RevealNotices, 2);
		F.Clock->RevealNotices = 0;
	}
}

TEST_F(RoomClock, JoiningAdoptsTheHostsRowAndCatchesUpOnThePriorState)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	FRoomMachine& H = R.Host();
	H.Clock->Counters.Add(TEXT("t"), 5);
	H.Clock->OpenTimers.Add(TEXT("t"), {3, 5});
	H.Clock->Counters.Add(TEXT("u"), 2);
	H.Clock->Clock = 40;
	const TArray<TSharedPtr<FJsonValue>> Row = H.Clock->SnapshotRow();
	const TSharedRef<FJsonObject> Holder = MakeShared<FJsonObject>();
	Holder->SetArrayField(TEXT("clk"), Row);
	EXPECT_TRUE(ToText(Holder).Contains(TEXT("[\"t\",2,5]")));
	EXPECT_TRUE(ToText(Holder).Contains(TEXT("[\"u\",2,2]")));

	FRoomMachine& F = R.Machine(1);
	UEventsVariable* V = F.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("5"));
	F.Clock->BindVariables(F.Variables());
	TArray<FString> Order;
	int32 Heard = 0;
	V->Listeners.Add(FSimpleDelegate::CreateLambda([&] { ++Heard; }));
	for (int32 Index = 1; Index <= 3; ++Index)
	{
		F.Clock->After(TEXT("t"), 1.0, false, TDelegate<void()>::CreateLambda([&, Index] {
			Order.Add(FString::Printf(TEXT("t%d:%lld:%d"), Index, static_cast<long long>(V->GetIntegerValue()), F.Clock->ReplayDepth));
			V->ValueFromString(TEXT("4"));
		}));
	}
	// A key this machine has numbered further than the host keeps its own count.
	F.Clock->Counters.Add(TEXT("u"), 7);
	// The snapshot set the variable from 3 to 5.
	EXPECT_TRUE(F.Clock->Adopt(Row, {FVornicPriorValue{V, TEXT("3"), TEXT("5")}}, {}));
	EXPECT_EQ(F.Clock->Clock, 40);
	EXPECT_EQ(F.Clock->Counters.FindRef(TEXT("t")), 5);
	EXPECT_EQ(F.Clock->Counters.FindRef(TEXT("u")), 7);
	EXPECT_TRUE(F.Clock->ReplayWaiting.Contains(TEXT("t#3")));
	for (const TCHAR* Key : {TEXT("t#3"), TEXT("t#4"), TEXT("t#5")})
	{
		EXPECT_TRUE(F.Clock->OpenAtJoin.Contains(Key)) << TCHAR_TO_UTF8(Key);
	}
	bool bCaughtUp = false;
	F.Clock->OnCaughtUp.BindLambda([&] { bCaughtUp = true; });
	Step(F);
	// The finished waits ran as replayed logic on the prior value; the snapshot's value is back.
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("t1:3:1,t2:4:1"));
	EXPECT_TRUE(bCaughtUp);
	EXPECT_FALSE(F.Clock->Window.IsSet());
	EXPECT_EQ(V->GetIntegerValue(), 5);
	EXPECT_EQ(Heard, 2);
	// The release of t#3 runs the parked wait as replayed logic.
	F.Clock->Receive(Frame(TEXT("{\"c\":41,\"w\":\"t#3\"}")));
	Step(F);
	EXPECT_EQ(Order.Last(), TEXT("t3:5:1"));
	// A row that is not a follower's, or too short, is refused.
	EXPECT_FALSE(H.Clock->Adopt(Row, {}, {}));
	EXPECT_FALSE(F.Clock->Adopt({MakeShared<FJsonValueNumber>(1)}, {}, {}));
}

// A joining row opens at most the setting's keys of one base key, from the first one not done.
TEST_F(RoomClock, AJoiningRowOpensAtMostTheSettingsKeysOfOneBaseKey)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	FRoomMachine& H = R.Host();
	H.Clock->Counters.Add(TEXT("t"), 5);
	H.Clock->OpenTimers.Add(TEXT("t"), {3, 5});
	H.Clock->Clock = 40;
	const TArray<TSharedPtr<FJsonValue>> Row = H.Clock->SnapshotRow();
	const VornicTests::FScopedSetting Cap(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxOpenKeysPerBase"), TEXT("2"));
	FRoomMachine& F = R.Machine(1);
	// Nothing waits here to run at once: the row is taken all the same.
	EXPECT_FALSE(F.Clock->Adopt(Row, {}, {}));
	EXPECT_TRUE(F.Clock->OpenAtJoin.Contains(TEXT("t#3")));
	EXPECT_TRUE(F.Clock->OpenAtJoin.Contains(TEXT("t#4")));
	EXPECT_FALSE(F.Clock->OpenAtJoin.Contains(TEXT("t#5")));
}

TEST_F(RoomClock, CatchUpWindowThatNeverSettlesIsForcedClosed)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	bool bCaughtUp = false;
	F.Clock->OnCaughtUp.BindLambda([&] { bCaughtUp = true; });
	F.Clock->OpenWindow();
	++F.Clock->ReplayDepth;
	// Carried work that never runs keeps the window open.
	const TDelegate<void()> Never = UVornicRoomClock::Carry(F.Clock, TDelegate<void()>::CreateLambda([] {}));
	--F.Clock->ReplayDepth;
	EXPECT_EQ(F.Clock->Window->Pending, 1);
	F.Clock->Receive(Frame(TEXT("{\"c\":1}")));
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Step(F);
	}
	EXPECT_TRUE(F.Clock->Window.IsSet());
	EXPECT_EQ(F.Clock->Clock, 0);
	Step(F);
	EXPECT_FALSE(F.Clock->Window.IsSet());
	EXPECT_TRUE(bCaughtUp);
	Step(F);
	EXPECT_EQ(F.Clock->Clock, 1);
	(void)Never;
}

TEST_F(RoomClock, KeyTextIsTheLowerCaseGuidWithoutItsPackage)
{
	const FGuid Guid(0xABCDEF01u, 0x23456789u, 0xA0B0C0D0u, 0x0000FFFFu);
	EXPECT_EQ(UVornicRoomClock::Key(FVornicGUID(3, Guid)), TEXT("abcdef01-2345-6789-a0b0-c0d00000ffff"));
	EXPECT_EQ(UVornicRoomClock::Key(FVornicGUID(3, Guid)), UVornicRoomClock::Key(FVornicGUID(9, Guid)));
}

namespace
{
	// The same scene logic on every machine of a room: a counting wait chain under one key, a named
	// firing, reads of a room variable and inputs from a follower; each machine logs what ran.
	void StartLogic(FRoomMachine& M)
	{
		UEventsVariable* Count = M.AddVariable(TEXT("count"), EVariableType::INTEGER, 1, TEXT("0"));
		UEventsVariable* Presses = M.AddVariable(TEXT("presses"), EVariableType::INTEGER, 2, TEXT("0"));
		UEventsVariable* Flag = M.AddVariable(TEXT("flag"), EVariableType::STRING, 3, TEXT("off"));
		M.Clock->BindVariables(M.Variables());
		UVornicRoomClock* Clock = M.Clock;
		TArray<FString>* Log = &M.Log;
		M.ApplyInput = [Presses, Log](const TSharedRef<FJsonObject>&) {
			Log->Add(TEXT("press"));
			Presses->ValueFromString(FString::FromInt(static_cast<int32>(Presses->GetIntegerValue()) + 1));
		};
		auto Flip = [Flag, Log] {
			Log->Add(TEXT("flag"));
			Flag->ValueFromString(TEXT("on"));
		};
		Clock->Source(TEXT("flip"), [Flip](const TArray<TSharedPtr<FJsonValue>>&) { Flip(); });
		struct FChain
		{
			static void Next(UVornicRoomClock* Clock, UEventsVariable* Count, TArray<FString>* Log, TFunction<void()> Flip)
			{
				Clock->After(TEXT("chain"), 0.3, false, TDelegate<void()>::CreateLambda([Clock, Count, Log, Flip] {
					const int32 Value = static_cast<int32>(Count->GetIntegerValue()) + 1;
					Log->Add(FString::Printf(TEXT("chain%d"), Value));
					Count->ValueFromString(FString::FromInt(Value));
					if (Value == 3)
					{
						Clock->Fire(TEXT("flip"), {}, Flip, nullptr);
					}
					if (Value < 6)
					{
						Next(Clock, Count, Log, Flip);
					}
					else
					{
						Clock->Read(TEXT("read"), false, [Count] { return TArray<UEventsVariable*>{Count}; },
							TDelegate<void()>::CreateLambda([Count, Log] { Log->Add(FString::Printf(TEXT("read%lld"), static_cast<long long>(Count->GetIntegerValue()))); }));
					}
				}));
			}
		};
		FChain::Next(Clock, Count, Log, Flip);
	}

	// Every machine's log and variable values, one text per machine.
	TArray<FString> RoomState(FRoom& R)
	{
		TArray<FString> States;
		for (int32 Index = 0; Index < R.Num(); ++Index)
		{
			FString State = FString::Join(R.Machine(Index).Log, TEXT(" ")) + TEXT(" |");
			for (const UEventsVariable* V : R.Machine(Index).Variables())
			{
				State += TEXT(" ") + V->Name + TEXT("=") + V->ValueToString();
			}
			States.Add(State);
		}
		return States;
	}

	TArray<FString> WithoutWallClock(const TArray<FString>& Frames)
	{
		TArray<FString> Out;
		for (const FString& Text : Frames)
		{
			const TSharedPtr<FJsonObject> Object = FromText(Text);
			Object->RemoveField(TEXT("hw"));
			Out.Add(ToText(Object.ToSharedRef()));
		}
		return Out;
	}
}

TEST_F(RoomClock, ThreeMachinesOnJitteredLinksEndInTheSameStateAndRepeatTheirFrames)
{
	TArray<TArray<FString>> Runs;
	for (int32 Run = 0; Run < 2; ++Run)
	{
		FLinkOptions Links;
		Links.Latency = 0.04;
		Links.Jitter = 0.05;
		Links.Seed = 7;
		FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 37.0, 1.0 / 90.0}, Links);
		R.Welcome();
		for (int32 Index = 1; Index < R.Num(); ++Index)
		{
			R.Machine(Index).Clock->bHostReads = true;
		}
		for (int32 Index = 0; Index < R.Num(); ++Index)
		{
			StartLogic(R.Machine(Index));
		}
		R.RunFor(0.5);
		R.SendInput(1, TEXT("press"));
		R.RunFor(0.25);
		R.SendInput(2, TEXT("press"));
		R.RunFor(3.0);
		EXPECT_FALSE(R.InFlight());
		const TArray<FString> States = RoomState(R);
		EXPECT_TRUE(States[0].Contains(TEXT("chain6")) && States[0].Contains(TEXT("read6")) && States[0].Contains(TEXT("flag=on"))) << TCHAR_TO_UTF8(*States[0]);
		EXPECT_TRUE(States[0].Contains(TEXT("presses=2"))) << TCHAR_TO_UTF8(*States[0]);
		// Followers ran the same logic in the host's order; their own presses ran first, at once.
		for (int32 Index = 1; Index < R.Num(); ++Index)
		{
			const FString& State = States[Index];
			EXPECT_EQ(State.Mid(State.Find(TEXT("|"))), States[0].Mid(States[0].Find(TEXT("|")))) << Index;
			FString Chain = State.Replace(TEXT("press "), TEXT(""));
			FString HostChain = States[0].Replace(TEXT("press "), TEXT(""));
			EXPECT_EQ(Chain, HostChain) << Index;
		}
		Runs.Add(WithoutWallClock(R.HostFrames));
		Room.reset();
	}
	ASSERT_EQ(Runs.Num(), 2);
	EXPECT_GT(Runs[0].Num(), 8);
	EXPECT_EQ(Runs[0], Runs[1]);
}

// A wrapper with nothing to carry hands the delegate back, so it runs in whatever context is in force
// when it runs; what a wrapper carries it sets around the work and puts back afterwards.
TEST_F(RoomClock, LogicContextWrappersCarryOnlyWhatIsSet)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	UVornicRoomClock* H = R.Host().Clock;
	UVornicRoomClock* F = R.Machine(1).Clock;
	using FWrap = TDelegate<void()> (*)(const UObject*, TDelegate<void()>);
	struct FCase
	{
		const char* Name;
		UVornicRoomClock* Clock;
		FWrap Wrap;
		int32 UVornicRoomClock::*Field;
		int32 AtWrap;
		int32 AtRun;
		int32 Seen;
	};
	const FCase Cases[] = {
		{"follower in the scene-start lineage", F, &UVornicRoomClock::Bind, &UVornicRoomClock::Lineage, 0, -1, -1},
		{"host without a lineage", H, &UVornicRoomClock::Bind, &UVornicRoomClock::Lineage, -1, 5, 5},
		{"host in lineage 4", H, &UVornicRoomClock::Bind, &UVornicRoomClock::Lineage, 4, 5, 4},
		{"follower with chain peer 5", F, &UVornicRoomClock::KeepChainPeer, &UVornicRoomClock::ChainPeer, 5, -1, 5},
		{"host without a chain peer", H, &UVornicRoomClock::KeepChainPeer, &UVornicRoomClock::ChainPeer, -1, 3, 3},
	};
	for (const FCase& Case : Cases)
	{
		int32 Seen = -2;
		UVornicRoomClock* Clock = Case.Clock;
		int32 UVornicRoomClock::*Field = Case.Field;
		Clock->*Field = Case.AtWrap;
		const TDelegate<void()> Wrapped = Case.Wrap(Clock, TDelegate<void()>::CreateLambda([&Seen, Clock, Field] { Seen = Clock->*Field; }));
		Clock->*Field = Case.AtRun;
		Wrapped.Execute();
		EXPECT_EQ(Seen, Case.Seen) << Case.Name;
		EXPECT_EQ(Clock->*Field, Case.AtRun) << Case.Name;
	}
	// A reset scope starts the scene-start lineage without a chain peer in every mode, and puts both back.
	for (UVornicRoomClock* Clock : {H, F})
	{
		Clock->Lineage = 3;
		Clock->ChainPeer = 6;
		{
			const UVornicRoomClock::FLineageScope Reset(Clock, true, false);
			EXPECT_EQ(Clock->Lineage, 0);
			EXPECT_EQ(Clock->ChainPeer, -1);
		}
		EXPECT_EQ(Clock->Lineage, 3);
		EXPECT_EQ(Clock->ChainPeer, 6);
	}
}

// Work carried out of the catch-up replay runs as replayed logic and holds the window open until it
// has run; outside a replay, or once the window has closed, work runs plainly.
TEST_F(RoomClock, CarriedReplayWorkHoldsTheCatchUpWindowUntilItRuns)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UVornicRoomClock* C = F.Clock;
	TArray<int32> Depths;
	const TDelegate<void()> Probe = TDelegate<void()>::CreateLambda([&Depths, C] { Depths.Add(C->ReplayDepth); });
	int32 CaughtUp = 0;
	C->OnCaughtUp.BindLambda([&CaughtUp] { ++CaughtUp; });
	C->OpenWindow();
	UVornicRoomClock::Carry(C, Probe).Execute();
	ASSERT_TRUE(C->Window.IsSet());
	EXPECT_EQ(C->Window->Pending, 0);
	++C->ReplayDepth;
	const TDelegate<void()> First = UVornicRoomClock::Carry(C, Probe);
	const TDelegate<void()> Second = UVornicRoomClock::Carry(C, Probe);
	// A local read made by replayed logic is carried too.
	C->Read(TEXT("r"), false, nullptr, Probe);
	--C->ReplayDepth;
	ASSERT_TRUE(C->Window.IsSet());
	EXPECT_EQ(C->Window->Pending, 3);
	First.Execute();
	Step(F);
	EXPECT_EQ(Depths.Num(), 3);
	ASSERT_TRUE(C->Window.IsSet());
	EXPECT_EQ(C->Window->Pending, 1);
	Second.Execute();
	EXPECT_FALSE(C->Window.IsSet());
	EXPECT_EQ(CaughtUp, 1);

	C->OpenWindow();
	++C->ReplayDepth;
	const TDelegate<void()> Late = UVornicRoomClock::Carry(C, Probe);
	--C->ReplayDepth;
	C->Window->Pending = 0;
	C->CloseWindowIfSettled();
	ASSERT_FALSE(C->Window.IsSet());
	Late.Execute();
	EXPECT_EQ(Depths, (TArray<int32>{0, 1, 1, 1, 0}));
	EXPECT_EQ(CaughtUp, 2);
}

// A local wait in a room numbers nothing and ends on each machine's own timer; a wait of no time, or
// of a negative time, on the host is numbered and released in the next tick generation.
TEST_F(RoomClock, LocalAndZeroLengthRoomWaits)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	R.Welcome();
	FRoomMachine& H = R.Host();
	TArray<FString> Order;
	auto Note = [&Order](const FString& Text) { return TDelegate<void()>::CreateLambda([&Order, Text] { Order.Add(Text); }); };
	for (int32 Index : {0, 1})
	{
		R.Machine(Index).Clock->After(TEXT("k"), 0.5, true, Note(FString::Printf(TEXT("local%d"), Index)));
	}
	H.Clock->After(TEXT("z"), 0.0, false, Note(TEXT("zero")));
	H.Clock->After(TEXT("z"), -1.0, false, Note(TEXT("negative")));
	EXPECT_FALSE(H.Clock->Counters.Contains(TEXT("k")));
	EXPECT_FALSE(R.Machine(1).Clock->Counters.Contains(TEXT("k")));
	EXPECT_TRUE(R.Machine(1).Clock->Waiting.IsEmpty());
	Step(H);
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("zero,negative"));
	ASSERT_EQ(R.HostFrames.Num(), 2);
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"w\":\"z#1\"")));
	EXPECT_TRUE(R.HostFrames[1].Contains(TEXT("\"w\":\"z#2\"")));
	R.RunFor(0.6);
	Order.Sort();
	EXPECT_EQ(FString::Join(Order, TEXT(",")), TEXT("local0,local1,negative,zero"));
	EXPECT_EQ(R.HostFrames.Num(), 2);
}

// During the catch-up replay waits are numbered against the replay counters: those the host had
// released before the join run at once, the next waits for its release, or runs at once (its reveal
// list left aside) when the release is already here. Live numbering continues above them.
TEST_F(RoomClock, ReplayedWaitsRunAtOnceUpToThePreJoinCountAndThenWaitForTheirRelease)
{
	for (const bool bArrived : {false, true})
	{
		UVornicRoomClock* C = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1).Clock;
		C->PreJoinCounts.Add(TEXT("k"), 2);
		C->ReplayCounters.Add(TEXT("K"), 0);
		if (bArrived)
		{
			C->Arrived.Add(TEXT("k#3"), 1);
			C->HeldStretches.FindOrAdd(TEXT("k#3")).Emplace(TEXT("zone"), TArray<FString>{TEXT("n")});
		}
		TArray<int32> Ran;
		++C->ReplayDepth;
		for (int32 Index = 1; Index <= 3; ++Index)
		{
			C->After(TEXT("k"), 1.0, false, TDelegate<void()>::CreateLambda([&Ran, Index] { Ran.Add(Index); }));
		}
		--C->ReplayDepth;
		EXPECT_EQ(Ran, bArrived ? (TArray<int32>{1, 2, 3}) : (TArray<int32>{1, 2})) << bArrived;
		EXPECT_EQ(C->Waiting.Contains(TEXT("k#3")), !bArrived);
		EXPECT_EQ(C->ReplayWaiting.Contains(TEXT("k#3")), !bArrived);
		EXPECT_TRUE(C->Arrived.IsEmpty());
		EXPECT_TRUE(C->HeldStretches.IsEmpty());
		EXPECT_EQ(C->ReplayCounters.FindRef(TEXT("k")), 3);
		EXPECT_EQ(C->Counters.FindRef(TEXT("k")), 3);
	}
}

// A released wait follows the reveal list of the host's stretch: at once when its work is parked, and
// kept with an early release for the work that comes later.
TEST_F(RoomClock, ReleasedWaitsFollowTheRevealsOfTheirStretch)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	F.Clock->bHostReveals = true;
	TArray<FString> Ran;
	F.Clock->RevealSources.Add(TEXT("shown"), [&Ran](const TArray<TSharedPtr<FJsonValue>>&) { Ran.Add(TEXT("shown")); });
	auto Work = [&Ran](const TCHAR* Name) { return TDelegate<void()>::CreateLambda([&Ran, Name] { Ran.Add(Name); }); };
	F.Clock->After(TEXT("p"), 1.0, false, Work(TEXT("parked")));
	F.Clock->Receive(Frame(TEXT("{\"c\":1,\"w\":\"p#1\",\"rv\":[[\"zone\",[\"shown\"]]]}")));
	Step(F);
	F.Clock->Receive(Frame(TEXT("{\"c\":2,\"w\":\"e#1\",\"rv\":[[\"zone\",[\"shown\"]]]}")));
	Step(F);
	F.Clock->After(TEXT("e"), 1.0, false, Work(TEXT("early")));
	EXPECT_EQ(FString::Join(Ran, TEXT(",")), TEXT("parked,shown,early,shown"));
}

// A follower reads locally until the host has announced that it drives reads; then a read waits for
// the host's release and applies its values first. The host's release carries only room variables.
TEST_F(RoomClock, RoomReadsTakeTheRoadTheHostAnnounced)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	R.Welcome();
	FRoomMachine& H = R.Host();
	FRoomMachine& F = R.Machine(1);
	UEventsVariable* Shared = H.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("7"));
	UEventsVariable* Own = H.AddVariable(TEXT("own"), EVariableType::INTEGER, 2, TEXT("1"));
	Own->VariableGUID.PackageID = UVornicData::MainPackageID + 1;
	UEventsVariable* Mirror = F.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("0"));
	H.Clock->BindVariables(H.Variables());
	F.Clock->BindVariables(F.Variables());
	H.Clock->Read(TEXT("k"), false, [Shared, Own] { return TArray<UEventsVariable*>{Shared, Own}; }, TDelegate<void()>());
	Step(H);
	const FString* Release = R.HostFrames.FindByPredicate([](const FString& Text) { return Text.Contains(TEXT("\"w\":\"k#1\"")); });
	ASSERT_NE(Release, nullptr);
	EXPECT_TRUE(Release->Contains(UVornicRoomClock::Key(Shared->VariableGUID))) << TCHAR_TO_UTF8(**Release);
	EXPECT_FALSE(Release->Contains(UVornicRoomClock::Key(Own->VariableGUID))) << TCHAR_TO_UTF8(**Release);

	int32 Asked = 0;
	TArray<FString> Seen;
	auto Read = [&] {
		F.Clock->Read(TEXT("k"), false, [&Asked, Mirror] { ++Asked; return TArray<UEventsVariable*>{Mirror}; },
			TDelegate<void()>::CreateLambda([&Seen, Mirror] { Seen.Add(Mirror->ValueToString()); }));
	};
	Read();
	Step(F);
	EXPECT_EQ(FString::Join(Seen, TEXT(",")), TEXT("0"));
	EXPECT_EQ(Asked, 1);
	EXPECT_FALSE(F.Clock->Counters.Contains(TEXT("k")));
	F.Clock->bHostReads = true;
	Read();
	EXPECT_TRUE(F.Clock->Waiting.Contains(TEXT("k#1")));
	F.Clock->Receive(Frame(*Release));
	Step(F);
	EXPECT_EQ(FString::Join(Seen, TEXT(",")), TEXT("0,7"));
	EXPECT_EQ(Asked, 1);
}

// Crossings and template ends run at once on a follower only until the host has announced that it
// drives them; the host fires a template end with its text as the argument, in a lineage of its own.
TEST_F(RoomClock, CrossingsAndTemplateEndsFallBackOnFollowersUntilTheHostDrivesThem)
{
	FRoom& R = MakeRoom({1.0 / 60.0, 1.0 / 60.0});
	R.Welcome();
	UVornicRoomClock* F = R.Machine(1).Clock;
	struct FCase
	{
		const char* Name;
		bool bHostCrossings;
		bool bHostTemplateEnds;
		bool bRunHereWithoutHost;
		const TCHAR* Ran;
	};
	const FCase Cases[] = {
		{"nothing announced", false, false, true, TEXT("cross,end")},
		{"crossing not asked to run here", false, false, false, TEXT("end")},
		{"host drives crossings", true, false, true, TEXT("end")},
		{"host drives template ends", false, true, true, TEXT("cross")},
	};
	for (const FCase& Case : Cases)
	{
		F->bHostCrossings = Case.bHostCrossings;
		F->bHostTemplateEnds = Case.bHostTemplateEnds;
		TArray<FString> Ran;
		F->Crossing(TEXT("x"), {}, [&Ran] { Ran.Add(TEXT("cross")); }, nullptr, Case.bRunHereWithoutHost);
		F->TemplateEnd(TEXT("y"), TEXT("done"), [&Ran] { Ran.Add(TEXT("end")); }, nullptr);
		EXPECT_EQ(FString::Join(Ran, TEXT(",")), Case.Ran) << Case.Name;
	}
	EXPECT_TRUE(F->NextTickQueue.IsEmpty());

	FRoomMachine& H = R.Host();
	H.Clock->LineageCounter = 4;
	int32 Lineage = -2;
	{
		const UVornicRoomClock::FLineageScope Caller(H.Clock, false, false);
		ASSERT_EQ(H.Clock->Lineage, 5);
		H.Clock->TemplateEnd(TEXT("seq"), TEXT("done"), [&] { Lineage = H.Clock->Lineage; }, nullptr);
	}
	Step(H);
	EXPECT_EQ(Lineage, 6);
	ASSERT_EQ(R.HostFrames.Num(), 1);
	EXPECT_TRUE(R.HostFrames[0].Contains(TEXT("\"s\":\"seq\",\"a\":[\"done\"]"))) << TCHAR_TO_UTF8(*R.HostFrames[0]);
}

// Opening the window puts the snapshot's changes back (a variable that has moved on since keeps its
// value) and undoes the other rewinds; closing it imposes the snapshot again and redoes them in order.
TEST_F(RoomClock, CatchUpWindowRewindsTheSnapshotAndImposesItAgain)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UEventsVariable* Changed = F.AddVariable(TEXT("changed"), EVariableType::INTEGER, 1, TEXT("5"));
	UEventsVariable* MovedOn = F.AddVariable(TEXT("moved"), EVariableType::INTEGER, 2, TEXT("9"));
	UEventsVariable* Left = F.AddVariable(TEXT("left"), EVariableType::INTEGER, 3, TEXT("5"));
	F.Clock->BindVariables(F.Variables());
	auto Values = [&] { return FString::Printf(TEXT("%lld,%lld,%lld"), static_cast<long long>(Changed->GetIntegerValue()), static_cast<long long>(MovedOn->GetIntegerValue()), static_cast<long long>(Left->GetIntegerValue())); };
	TArray<FString> Log;
	auto Note = [&Log](const TCHAR* Text) { return [&Log, Text] { Log.Add(Text); }; };
	F.Clock->PriorValues = {FVornicPriorValue{Changed, TEXT("3"), TEXT("5")}, FVornicPriorValue{MovedOn, TEXT("1"), TEXT("2")}, FVornicPriorValue{Left, TEXT("3"), TEXT("5")}};
	F.Clock->Rewinds = {FVornicRewind{Note(TEXT("undo1")), Note(TEXT("redo1"))}, FVornicRewind{Note(TEXT("undo2")), Note(TEXT("redo2"))}};
	// The variable watchers are brought up to the silently written values both times.
	UVornicEventVarConditionChanged* Watch = NewObject<UVornicEventVarConditionChanged>(F.Events);
	Watch->Condition = TEXT("changed == 3");
	F.Clock->OpenWindow();
	EXPECT_EQ(Values(), TEXT("3,9,3"));
	EXPECT_TRUE(Watch->bLastResult);
	EXPECT_TRUE(F.Clock->PriorValues.IsEmpty());
	EXPECT_TRUE(F.Clock->Rewinds.IsEmpty());
	// The replayed logic changes one variable and leaves another at its prior value.
	Changed->ValueFromString(TEXT("4"));
	int32 Heard = 0;
	for (UEventsVariable* V : {Changed, MovedOn, Left})
	{
		V->Listeners.Add(FSimpleDelegate::CreateLambda([&Heard] { ++Heard; }));
	}
	F.Clock->CloseWindowIfSettled();
	EXPECT_FALSE(F.Clock->Window.IsSet());
	EXPECT_EQ(Values(), TEXT("5,9,5"));
	EXPECT_FALSE(Watch->bLastResult);
	EXPECT_EQ(Heard, 0);
	EXPECT_EQ(FString::Join(Log, TEXT(",")), TEXT("undo1,undo2,redo1,redo2"));
}

// The key hold ends once the wait for its key is parked, the next-tick queue is empty, more than seven
// tick generations have run since it began, or its deadline has come.
TEST_F(RoomClock, KeyHoldEndsOnTheFirstOfItsFourConditions)
{
	UVornicRoomClock* C = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1).Clock;
	struct FCase
	{
		const char* Name;
		bool bParked;
		bool bQueued;
		uint64 Generations;
		double DeadlineIn;
		bool bDone;
	};
	const FCase Cases[] = {
		{"wait parked", true, true, 0, 0.5, true},
		{"nothing queued", false, false, 0, 0.5, true},
		{"seven generations", false, true, 7, 0.5, false},
		{"eight generations", false, true, 8, 0.5, true},
		{"deadline reached", false, true, 0, 0.0, true},
	};
	for (const FCase& Case : Cases)
	{
		C->Waiting.Reset();
		C->NextTickQueue.Reset();
		if (Case.bParked)
		{
			C->Waiting.Add(TEXT("k#1"), TDelegate<void()>());
		}
		if (Case.bQueued)
		{
			C->NextTickQueue.Add(TDelegate<void()>::CreateLambda([] {}));
		}
		C->TickGen = 100 + Case.Generations;
		C->KeyHold = UVornicRoomClock::FKeyHold{TEXT("K#1"), 100, FPlatformTime::Seconds() + Case.DeadlineIn};
		EXPECT_EQ(C->HoldDone(), Case.bDone) << Case.Name;
	}
	C->KeyHold.Reset();
	C->NextTickQueue.Reset();
}

// How a follower takes a host frame apart: repeated frames change nothing; the frame's host tick maps
// to a local one only going forward; early releases age by counted frames (reveal notices left out),
// except keys open at the join; a per-entity firing runs only that entity's handler; a firing
// nobody handles here delivers the frame's input; a reveal notice runs nothing.
TEST_F(RoomClock, FollowerAppliesHostFramesPartByPart)
{
	FRoomMachine& F = MakeRoom({1.0 / 60.0, 1.0 / 60.0}).Machine(1);
	UVornicRoomClock* C = F.Clock;
	UEventsVariable* V = F.AddVariable(TEXT("v"), EVariableType::INTEGER, 1, TEXT("1"));
	C->BindVariables(F.Variables());
	const FString Guid = UVornicRoomClock::Key(V->VariableGUID);
	int64 Counter = 0;
	auto Apply = [&](const FString& Fields) {
		const TFunction<void()> Step = C->ApplyState(Frame(FString::Printf(TEXT("{\"c\":%lld%s}"), static_cast<long long>(++Counter), *Fields)));
		if (Step)
		{
			Step();
		}
		return static_cast<bool>(Step);
	};

	Apply(TEXT(""));
	const int32 Frames = C->FrameCount;
	EXPECT_FALSE(C->ApplyState(Frame(FString::Printf(TEXT("{\"c\":%lld,\"w\":\"r#1\"}"), static_cast<long long>(Counter)))));
	EXPECT_EQ(C->FrameCount, Frames);
	EXPECT_TRUE(C->Arrived.IsEmpty());

	// An own write at local generation 10 keeps back a row the host sent before it.
	struct FTickCase
	{
		const char* Name;
		int64 HostTickGen;
		int64 FrameTick;
		const TCHAR* Value;
	};
	const FTickCase Ticks[] = {
		{"host tick 103 is local 9", 100, 103, TEXT("2")},
		{"host tick 104 is local 10", 100, 104, TEXT("1")},
		{"host tick going backwards", 100, 99, TEXT("1")},
	};
	for (const FTickCase& Case : Ticks)
	{
		C->TickGen = 10;
		V->ValueFromString(TEXT("2"));
		C->HostTickGen = Case.HostTickGen;
		C->TickGenAtFrame = 6;
		Apply(FString::Printf(TEXT(",\"tg\":%lld,\"v\":[[\"%s\",\"1\"]]"), static_cast<long long>(Case.FrameTick), *Guid));
		EXPECT_EQ(V->ValueToString(), Case.Value) << Case.Name;
		EXPECT_TRUE(C->OwnWrites.IsEmpty()) << Case.Name;
		EXPECT_EQ(C->HostTickGen.Get(-1), Case.FrameTick) << Case.Name;
		EXPECT_EQ(C->TickGenAtFrame, 10u) << Case.Name;
	}
	Apply(TEXT(""));
	EXPECT_FALSE(C->HostTickGen.IsSet());
	// Settled rows are written silently and re-prime the variable watchers.
	UVornicEventVarConditionChanged* Watch = NewObject<UVornicEventVarConditionChanged>(F.Events);
	Watch->Condition = TEXT("v == 8");
	Apply(FString::Printf(TEXT(",\"sv\":[[\"%s\",\"8\"]]"), *Guid));
	EXPECT_TRUE(Watch->bLastResult);

	C->bHostReveals = true;
	Apply(TEXT(",\"rn\":1"));
	Apply(TEXT(",\"w\":\"k#2\""));
	C->OpenAtJoin.Add(TEXT("j#1"));
	Apply(TEXT(",\"w\":\"j#1\""));
	Apply(TEXT(",\"rn\":1"));
	// One counted frame since the release: kept; the next counted frame is its second.
	EXPECT_TRUE(C->Arrived.Contains(TEXT("k#2")));
	Apply(TEXT(""));
	EXPECT_FALSE(C->Arrived.Contains(TEXT("k#2")));
	EXPECT_GE(C->Counters.FindRef(TEXT("k")), 2);
	Apply(TEXT(""));
	Apply(TEXT(""));
	EXPECT_TRUE(C->Arrived.Contains(TEXT("j#1")));

	TArray<FString> Ran;
	const FString Door = UVornicRoomClock::Key(FVornicGUID(UVornicData::MainPackageID, StableGuid(7)));
	C->EntitySources.FindOrAdd(TEXT("enter")).Add(Door, [&Ran](const TArray<TSharedPtr<FJsonValue>>&) { Ran.Add(TEXT("door")); });
	C->Sources.Add(TEXT("enter"), [&Ran](const TArray<TSharedPtr<FJsonValue>>&) { Ran.Add(TEXT("general")); });
	C->Sources.Add(TEXT("tick"), [&Ran](const TArray<TSharedPtr<FJsonValue>>&) { Ran.Add(TEXT("tick")); });
	C->OnInput = [&Ran](const TSharedRef<FJsonObject>& Input) { Ran.Add(Input->GetStringField(TEXT("k"))); };
	EXPECT_TRUE(Apply(FString::Printf(TEXT(",\"s\":\"enter\",\"a\":[\"{%s}\"]"), *Door.ToUpper())));
	EXPECT_FALSE(Apply(TEXT(",\"s\":\"enter\",\"a\":[\"00000000-0000-0000-0000-000000000009\"]")));
	EXPECT_TRUE(Apply(TEXT(",\"s\":\"nobody\",\"i\":{\"k\":\"press\"}")));
	EXPECT_FALSE(Apply(TEXT(",\"s\":\"tick\",\"a\":[],\"rn\":1")));
	EXPECT_TRUE(Apply(TEXT(",\"s\":\"tick\",\"a\":[]")));
	EXPECT_EQ(FString::Join(Ran, TEXT(",")), TEXT("door,press,tick"));
}
