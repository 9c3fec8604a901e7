// Delays and loops on the driven engine clock: when their continuations run, what they record,
// rounding of the round count, refused inputs, pacing by the room clock in a room, and a node
// destroyed while it waits.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"

#include <cmath>
#include <limits>

using namespace VornicGraphTests;

namespace
{
	constexpr float Step = 0.25f;

	// A graph: event -> node, where the event's outputs 1 and 2 feed the node's inputs 1 and 2, and
	// the times (seconds since the trigger) and contexts of the node's firings of each output.
	template <typename T>
	struct FTimedGraph
	{
		explicit FTimedGraph(bool bLoop, uint8 ClockMode = 255)
		{
			if (ClockMode != 255)
			{
				Clock = NewObject<UVornicRoomClock>(Graph.Events);
				Clock->Mode = ClockMode;
				Graph.Events->RoomClock = Clock;
			}
			Start = Graph.Event({EType::eNumber, EType::eNumber});
			TArray<FIn> Inputs{{EType::eExecution}, {EType::eNumber}};
			TArray<FOut> Outputs{{EType::eExecution}, {EType::eNumber, EPortDataSource::Input, 1}};
			if (bLoop)
			{
				Inputs.Add({EType::eNumber});
				Outputs.Append({{EType::eNumber, EPortDataSource::Input, 2}, {EType::eNumber}, {EType::eExecution}});
			}
			Node = Graph.Node<T>(EDynamicNodeKind::Response, Inputs, Outputs);
			Graph.Connect(Start, 0, Node, 0);
			Graph.Connect(Start, 1, Node, 1);
			if (bLoop)
			{
				Graph.Connect(Start, 2, Node, 2);
			}
			Graph.SetUp();
			for (int32 Slot = 0; Slot < (bLoop ? 2 : 1); ++Slot)
			{
				Node->OutputPorts[Slot == 0 ? 0 : 4]->ExecuteDelegate.AddLambda([this, Slot](const FVornicExecutionContextPtr& Context) {
					Times[Slot].push_back(FPlatformTime::Seconds() - StartTime);
					Contexts[Slot].Add(Context);
				});
			}
		}

		FVornicExecutionContextPtr Trigger(FVornicDynamicDataPtr First, FVornicDynamicDataPtr Second = nullptr)
		{
			StartTime = FPlatformTime::Seconds();
			return Start->TriggerWithValues({First, Second});
		}

		void Run(float Seconds) { Graph.World.TickFor(Seconds, Step); }

		FGraphWorld Graph;
		UVornicRoomClock* Clock = nullptr;
		UVornicDynamicEvent* Start = nullptr;
		T* Node = nullptr;
		double StartTime = 0.0;
		// Output 0's firings, then the loop's output 4.
		std::vector<double> Times[2] = {{}, {}};
		TArray<FVornicExecutionContextPtr> Contexts[2];
	};

	std::string Seconds(const std::vector<double>& Times)
	{
		std::string Out;
		for (double Each : Times)
		{
			Out += (Out.empty() ? "" : " ") + std::string(TCHAR_TO_UTF8(*VornicShortNumberText(std::round(Each * 100.0) / 100.0)));
		}
		return Out;
	}
}

TEST(EventGraphTimed, DelayContinuesOnceAfterItsSecondsWithTheRunsValues)
{
	for (const uint8 Mode : {uint8(255), uint8(UVornicRoomClock::Solo)})
	{
		FTimedGraph<UVornicDynamicResponseDelay> Timed(false, Mode);
		const FVornicExecutionContextPtr Run = Timed.Trigger(Num(2));
		EXPECT_EQ(Timed.Node->PendingTimers.Num(), 1);
		Timed.Run(1.0f);
		// A second run of the same node a second later waits on its own.
		Timed.Start->TriggerWithValues({Num(2)});
		Timed.Run(3.0f);
		EXPECT_EQ(Seconds(Timed.Times[0]), "2 3") << int(Mode);
		ASSERT_EQ(Timed.Contexts[0].Num(), 2);
		EXPECT_NE(Timed.Contexts[0][0]->ExecutionContextID, Timed.Contexts[0][1]->ExecutionContextID);
		EXPECT_EQ(Describe(Timed.Contexts[0][0]->NodeData.FindRef(Timed.Node->NodeGUID)), "[exec, 2]");
		EXPECT_EQ(Describe(Timed.Contexts[0][0]->NodeData.FindRef(Timed.Start->NodeGUID)), Describe(Run->NodeData.FindRef(Timed.Start->NodeGUID)));
		EXPECT_TRUE(Timed.Node->PendingTimers.IsEmpty());
	}
}

TEST(EventGraphTimed, DelayOfZeroOrLessRunsOnTheNextTickAndNoNumberRunsNothing)
{
	struct FCase
	{
		FVornicDynamicDataPtr Seconds;
		int32 Fired;
	} Cases[] = {{Num(0), 1}, {Num(-5), 1}, {Int(0), 1}, {nullptr, 0}, {Text(TEXT("2")), 0}, {Num(std::numeric_limits<double>::quiet_NaN()), 0}};
	for (const FCase& Case : Cases)
	{
		FTimedGraph<UVornicDynamicResponseDelay> Timed(false, UVornicRoomClock::Solo);
		Timed.Trigger(Case.Seconds);
		EXPECT_TRUE(Timed.Times[0].empty()) << "never inside the trigger";
		Timed.Run(Step);
		EXPECT_EQ(int32(Timed.Times[0].size()), Case.Fired) << Describe(Case.Seconds);
	}
}

TEST(EventGraphTimed, WaitsBeyondTheLongestPauseEndAfterTheLongestPause)
{
	// About eleven and a half days is the longest wait, however long (or endless) the one asked for.
	constexpr double Longest = 1.0e6;
	const FVornicDynamicDataPtr Endless = Num(std::numeric_limits<double>::infinity());
	auto Check = [&](auto& Timed, const std::string& Name) {
		Timed.Graph.World.TickFor(float(Longest - 10000.0), 5000.0f);
		EXPECT_TRUE(Timed.Times[0].empty()) << Name;
		Timed.Graph.World.TickFor(20000.0f, 5000.0f);
		EXPECT_EQ(Timed.Times[0].size(), 1u) << Name;
	};
	for (const uint8 Mode : {uint8(255), uint8(UVornicRoomClock::Solo)})
	{
		{
			FTimedGraph<UVornicDynamicResponseDelay> Delay(false, Mode);
			Delay.Trigger(Endless);
			Check(Delay, "delay in mode " + std::to_string(Mode));
		}
		FTimedGraph<UVornicDynamicResponseLoop> Loop(true, Mode);
		Loop.Trigger(Num(1), Endless);
		Check(Loop, "loop in mode " + std::to_string(Mode));
	}
}

TEST(EventGraphTimed, LoopOfThreeRoundsOfOneSecondRunsItsBodyAtOneTwoAndThreeThenItsOutput)
{
	// Solo scenes run the rounds on a repeating engine timer, rooms pace them on the room clock.
	for (const uint8 Mode : {uint8(255), uint8(UVornicRoomClock::Solo), uint8(UVornicRoomClock::Host)})
	{
		FTimedGraph<UVornicDynamicResponseLoop> Timed(true, Mode);
		Timed.Trigger(Num(3), Num(1));
		ASSERT_EQ(Timed.Node->ActiveLoops.Num(), 1);
		EXPECT_EQ(Timed.Node->ActiveLoops.begin()->Value.bPacedByRoomClock, Mode == UVornicRoomClock::Host);
		Timed.Run(5.0f);
		EXPECT_EQ(Seconds(Timed.Times[0]), "1 2 3") << int(Mode);
		EXPECT_EQ(Seconds(Timed.Times[1]), "3") << int(Mode);
		ASSERT_EQ(Timed.Contexts[0].Num(), 3);
		for (int32 Round = 0; Round < 3; ++Round)
		{
			EXPECT_EQ(Describe(Timed.Contexts[0][Round]->NodeData.FindRef(Timed.Node->NodeGUID)), "[exec, 3, 1, " + std::to_string(Round + 1) + ", exec]");
			EXPECT_TRUE(Timed.Contexts[0][Round]->NodeData.Contains(Timed.Start->NodeGUID));
		}
		ASSERT_EQ(Timed.Contexts[1].Num(), 1);
		EXPECT_EQ(Timed.Contexts[1][0], Timed.Contexts[0][2]) << "the output fires in the last round's context";
		EXPECT_TRUE(Timed.Node->ActiveLoops.IsEmpty());
	}
}

TEST(EventGraphTimed, LoopRoundsAreRoundedAndBadInputsRefused)
{
	struct FCase
	{
		FVornicDynamicDataPtr Rounds;
		FVornicDynamicDataPtr Pause;
		int32 Bodies;
		int32 Ends;
	} Cases[] = {
		{Num(2.5), Num(0.5), 3, 1},
		{Num(2.4), Num(0.5), 2, 1},
		{Num(0.4), Num(0.5), 0, 1},
		{Num(-3), Num(0.5), 0, 1},
		{Int(2), Num(0.5), 2, 1},
		{Num(2), Num(0), 0, 0},
		{Num(2), Num(-1), 0, 0},
		{nullptr, Num(1), 0, 0},
		{Num(2), nullptr, 0, 0},
		{Num(std::numeric_limits<double>::infinity()), Num(1), 0, 0},
		{Num(1e12), Num(1), 0, 0},
		{Num(std::numeric_limits<double>::quiet_NaN()), Num(1), 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		FTimedGraph<UVornicDynamicResponseLoop> Timed(true, UVornicRoomClock::Solo);
		Timed.Trigger(Case.Rounds, Case.Pause);
		Timed.Run(3.0f);
		const std::string Name = Describe(Case.Rounds) + " x " + Describe(Case.Pause);
		EXPECT_EQ(int32(Timed.Times[0].size()), Case.Bodies) << Name;
		EXPECT_EQ(int32(Timed.Times[1].size()), Case.Ends) << Name;
		if (Case.Ends == 1 && Case.Bodies == 0)
		{
			// Fewer than one round: the output fires at once with round number 0.
			EXPECT_EQ(Timed.Times[1].front(), 0.0);
			EXPECT_EQ(Describe(Timed.Contexts[1][0]->NodeData.FindRef(Timed.Node->NodeGUID)),
				"[exec, " + std::to_string(int(std::floor(static_cast<const FDoubleData&>(*Case.Rounds).Value + 0.5))) + ", 0.5, 0]");
		}
		EXPECT_TRUE(Timed.Node->ActiveLoops.IsEmpty()) << Name;
	}
}

TEST(EventGraphTimed, RoomClocksPaceOnlyPausesOfAtLeastFiftyMilliseconds)
{
	for (const double Pause : {0.04, 0.05})
	{
		FTimedGraph<UVornicDynamicResponseLoop> Timed(true, UVornicRoomClock::Follower);
		Timed.Trigger(Num(2), Num(Pause));
		ASSERT_EQ(Timed.Node->ActiveLoops.Num(), 1);
		EXPECT_EQ(Timed.Node->ActiveLoops.begin()->Value.bPacedByRoomClock, Pause >= 0.05) << Pause;
	}
	// A paced loop whose body ran longer than a pause schedules the next round at once.
	FTimedGraph<UVornicDynamicResponseLoop> Slow(true, UVornicRoomClock::Host);
	Slow.Node->OutputPorts[0]->ExecuteDelegate.AddLambda([](const FVornicExecutionContextPtr&) { FPlatformTime::AdvanceManualClock(1.5); });
	Slow.Trigger(Num(3), Num(1));
	Slow.Graph.World.Tick(1.0f);
	Slow.Graph.World.Tick(Step);
	// The room clock's paced generations may run a further round that came due in the same flush.
	EXPECT_GE(Slow.Times[0].size(), 2u) << "the second round runs on the next tick";
}

TEST(EventGraphTimed, ANodeDestroyedWhileItWaitsContinuesNothing)
{
	for (const uint8 Mode : {uint8(UVornicRoomClock::Solo), uint8(UVornicRoomClock::Host)})
	{
		FTimedGraph<UVornicDynamicResponseLoop> Loop(true, Mode);
		Loop.Trigger(Num(3), Num(1));
		Loop.Run(1.0f);
		Loop.Node->MarkAsGarbage();
		Loop.Run(3.0f);
		EXPECT_EQ(Loop.Times[0].size(), 1u) << int(Mode);
		EXPECT_TRUE(Loop.Times[1].empty());
	}
	FTimedGraph<UVornicDynamicResponseDelay> Delay(false);
	Delay.Trigger(Num(1));
	Delay.Node->MarkAsGarbage();
	Delay.Run(2.0f);
	EXPECT_TRUE(Delay.Times[0].empty());
}
