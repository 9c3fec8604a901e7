// Timer and scene lifecycle events in a solo scene: the ticker, the scene's start, an applied scene
// state and a sequence played to its end.
#include "EventNodesWorld.h"
#include "RoomEventGraph.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsLifecycle.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"

using namespace VornicEventNodeTests;

TEST_F(FEventNodesTest, TheTickerTicksAtItsIntervalWhileEnabled)
{
	UVornicDynamicEventTicker* Default = Event<UVornicDynamicEventTicker>(true, {}, {EType::eNumber});
	UVornicDynamicEventTicker* Quarter = Event<UVornicDynamicEventTicker>(true, {{EType::eNumber, Num(0.25)}}, {EType::eNumber});
	UVornicDynamicEventTicker* Never = Event<UVornicDynamicEventTicker>(true, {{EType::eNumber, Num(0.0)}}, {EType::eNumber});
	FFirings DefaultRuns(Default, 0);
	FFirings QuarterRuns(Quarter, 0);
	FFirings NeverRuns(Never, 0);
	Boot();
	Graph->World.TickFor(2.1f);
	EXPECT_EQ(DefaultRuns.Num(), 2);
	EXPECT_EQ(QuarterRuns.Num(), 8);
	EXPECT_EQ(NeverRuns.Num(), 0);
	ASSERT_GT(DefaultRuns.Num(), 0);
	const FDoubleData* Interval = DynamicDataAs<FDoubleData>(Reported(DefaultRuns.Contexts[0], Default, 1), EType::eNumber);
	ASSERT_NE(Interval, nullptr);
	EXPECT_EQ(Interval->Value, 1.0);

	// Disabled: no ticks; enabled again: a full period before the next one.
	Set(Quarter, 0, Bool(false));
	Graph->World.TickFor(1.0f);
	EXPECT_EQ(QuarterRuns.Num(), 8);
	Set(Quarter, 0, Bool(true));
	Graph->World.TickFor(0.2f);
	EXPECT_EQ(QuarterRuns.Num(), 8);
	Graph->World.TickFor(0.1f);
	EXPECT_EQ(QuarterRuns.Num(), 9);
}

TEST_F(FEventNodesTest, SceneStartFiresOnceWhateverItsEnabledInput)
{
	// The test world starts its scene when play begins; this scene starts again after the graph's load.
	Graph->World.GameState->bIsSceneStarted = false;
	UVornicDynamicEventSceneStart* Start = Event<UVornicDynamicEventSceneStart>(false);
	FFirings Runs(Start, 0);
	Boot();
	Graph->World.GameState->StartScene();
	Graph->World.GameState->StartScene();
	EXPECT_EQ(Runs.Num(), 1);
}

TEST_F(FEventNodesTest, AppliedStatesAndEndedSequencesFireWithTheirKey)
{
	AVornicSceneState* State = Graph->World.GetWorld()->SpawnActor<AVornicSceneState>();
	State->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddSceneState(State);
	AVornicAnimationSequence* Sequence = Graph->World.GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddSequence(Sequence);
	UVornicDynamicEventSceneStateApplied* Applied =
		Event<UVornicDynamicEventSceneStateApplied>(true, {{EType::eSceneState, MakeDynamicData<FSceneStateData>(State->GetEntityGuid())}}, {EType::eSceneState});
	UVornicDynamicEventSequenceEnded* Ended =
		Event<UVornicDynamicEventSequenceEnded>(false, {{EType::eSequence, MakeDynamicData<FSequenceData>(Sequence->GetEntityGuid())}}, {EType::eSequence});
	// A scene state named where a sequence is expected is no sequence.
	UVornicDynamicEventSequenceEnded* Mistyped =
		Event<UVornicDynamicEventSequenceEnded>(true, {{EType::eSequence, MakeDynamicData<FSceneStateData>(Sequence->GetEntityGuid())}}, {EType::eSequence});
	FFirings AppliedRuns(Applied, 0);
	FFirings EndedRuns(Ended, 0);
	FFirings MistypedRuns(Mistyped, 0);
	Boot();

	State->OnSceneStateApplied.Broadcast();
	State->OnSceneStateApplied.Broadcast();
	ASSERT_EQ(AppliedRuns.Num(), 2);
	const FSceneStateData* Key = DynamicDataAs<FSceneStateData>(Reported(AppliedRuns.Contexts[0], Applied, 1), EType::eSceneState);
	ASSERT_NE(Key, nullptr);
	EXPECT_EQ(Key->GetGUID(), State->GetEntityGuid());
	// Disabled: unbound; enabled again: bound once.
	Set(Applied, 0, Bool(false));
	State->OnSceneStateApplied.Broadcast();
	Set(Applied, 0, Bool(true));
	State->OnSceneStateApplied.Broadcast();
	EXPECT_EQ(AppliedRuns.Num(), 3);

	Sequence->OnSequenceEnded.Broadcast();
	EXPECT_EQ(EndedRuns.Num(), 0);
	Set(Ended, 0, Bool(true));
	Sequence->OnSequenceEnded.Broadcast();
	ASSERT_EQ(EndedRuns.Num(), 1);
	const FSequenceData* Played = DynamicDataAs<FSequenceData>(Reported(EndedRuns.Contexts[0], Ended, 1), EType::eSequence);
	ASSERT_NE(Played, nullptr);
	EXPECT_EQ(Played->GetGUID(), Sequence->GetEntityGuid());
	EXPECT_EQ(MistypedRuns.Num(), 0);
}

namespace
{
	// A sequence under the same key on every machine of the room.
	AVornicAnimationSequence* SharedSequence(FRoomGraph& Room)
	{
		AVornicAnimationSequence* Sequence = Room.G.World.GetWorld()->SpawnActor<AVornicAnimationSequence>();
		Sequence->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 1)));
		Room.Package->AddSequence(Sequence);
		return Sequence;
	}

	TArray<FIn> On(const AVornicAnimationSequence* Sequence) { return {{EType::eSequence, MakeDynamicData<FSequenceData>(Sequence->GetEntityGuid())}}; }
}

TEST(LifecycleRoomEvents, TheHostsEndedSequencesAreReplayedByFollowers)
{
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		FRoomGraph Host(UVornicRoomClock::Host);
		AVornicAnimationSequence* Sequence = SharedSequence(Host);
		UVornicDynamicEventSequenceEnded* Ended = Host.Event<UVornicDynamicEventSequenceEnded>("ended", On(Sequence), {EType::eSequence});
		Host.Start();
		Sequence->OnSequenceEnded.Broadcast();
		EXPECT_TRUE(Host.Log.empty()) << "a host fires on its next tick";
		Host.G.World.Tick();
		EXPECT_EQ(Host.Log.size(), 1u);
		// Ended again, then disabled before the host's clock runs it: it runs nowhere.
		Sequence->OnSequenceEnded.Broadcast();
		FRoomGraph::SetEnabled(Ended, false);
		Host.G.World.Tick();
		EXPECT_EQ(Host.Log.size(), 1u);
		Frames = Host.TakeRecorded();
	}
	ASSERT_EQ(Frames.Num(), 1);
	for (int32 Follower = 0; Follower < 2; ++Follower)
	{
		FRoomGraph Room(UVornicRoomClock::Follower);
		AVornicAnimationSequence* Sequence = SharedSequence(Room);
		Room.Event<UVornicDynamicEventSequenceEnded>("ended", On(Sequence), {EType::eSequence});
		Room.Start();
		// The follower's own playback ending fires nothing there.
		Sequence->OnSequenceEnded.Broadcast();
		Room.G.World.Tick();
		EXPECT_TRUE(Room.Log.empty());
		Room.Receive(Frames);
		EXPECT_EQ(Room.Log.size(), 1u) << "follower " << Follower;
	}
}

TEST(LifecycleRoomEvents, AHostTicksAtLeastTwentiethsOfASecondApartAndOncePerFrame)
{
	const TArray<FIn> Hundredth{{EType::eNumber, Num(0.01)}};
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		FRoomGraph Host(UVornicRoomClock::Host);
		Host.Event<UVornicDynamicEventTicker>("tick", Hundredth, {EType::eNumber});
		Host.Start();
		size_t Before = 0;
		for (int32 Frame = 0; Frame < 60; ++Frame)
		{
			Host.G.World.Tick(1.0f / 60.0f);
			EXPECT_LE(Host.Log.size() - Before, 1u) << "frame " << Frame;
			Before = Host.Log.size();
		}
		// One second of frames: every 0.05 seconds, one frame late at most; the runs carry the
		// interval the node was given.
		EXPECT_GE(Host.Log.size(), 19u);
		EXPECT_LE(Host.Log.size(), 20u);
		EXPECT_EQ(Host.Log.front(), "tick 0.01");
		Frames = Host.TakeRecorded();
		EXPECT_EQ(size_t(Frames.Num()), Host.Log.size());
	}
	{
		// Solo, the same interval ticks a hundred times a second, several times in one frame.
		FRoomGraph Solo(UVornicRoomClock::Solo);
		Solo.Event<UVornicDynamicEventTicker>("tick", Hundredth, {EType::eNumber});
		Solo.Start();
		Solo.G.World.TickFor(1.0f);
		EXPECT_GE(Solo.Log.size(), 98u);
	}
	// A follower runs no timer of its own; the host's ticks arrive with the host's interval.
	FRoomGraph Follower(UVornicRoomClock::Follower);
	Follower.Event<UVornicDynamicEventTicker>("tick", {{EType::eNumber, Num(0.5)}}, {EType::eNumber});
	Follower.Start();
	Follower.G.World.TickFor(1.0f);
	EXPECT_TRUE(Follower.Log.empty());
	// The frames are replayed at the pace of the host's ticks.
	Follower.Receive(Frames);
	Follower.G.World.TickFor(2.0f);
	EXPECT_EQ(size_t(Frames.Num()), Follower.Log.size());
	EXPECT_EQ(Follower.Log.back(), "tick 0.01");
}
