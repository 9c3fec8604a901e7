// Timer and scene lifecycle events in a solo scene: the ticker, the scene's start, an applied scene
// state and a sequence played to its end.
#include "EventNodesWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsLifecycle.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicSceneState.h"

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

	State->OnApplied.Broadcast(State);
	State->OnApplied.Broadcast(State);
	ASSERT_EQ(AppliedRuns.Num(), 2);
	const FSceneStateData* Key = DynamicDataAs<FSceneStateData>(Reported(AppliedRuns.Contexts[0], Applied, 1), EType::eSceneState);
	ASSERT_NE(Key, nullptr);
	EXPECT_EQ(Key->GetGUID(), State->GetEntityGuid());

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
