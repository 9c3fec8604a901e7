// A member joining a TCP game server (127.0.0.1, server and members in this process) whose room
// holds 50,000 dormant strokes of 10 segments each, beside a member who has them all, with the
// share of dormant actors a tick sends to newcomers (MaxCatchUpBytesPerTick) of arg KiB (0: off,
// every stroke goes in the tick the member joins; 512: the default). From the join until the newcomer has every stroke:
// "longest_tick_ms", the server's longest tick (its world's tick through its driver's flush, wall
// clock); "most_queued_mb", the most the server's link to the newcomer held unsent after a tick;
// "catch_up_ticks"; "member_lag_ticks", the most ticks the member who stays waited for a change of an
// awake actor. It fails unless the first member had every stroke before the join and the newcomer
// has every one with its segments in the end.
#include "CoreMinimal.h"
#include "Engine/World.h"
#include "FastArrayTestTypes.h"
#include "Engine/NetDriver.h"
#include "GameFramework/PlayerController.h"
#include "GameNetDriver.h"
#include "NetTestTypes.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
	constexpr int32 Strokes = 50000;
	constexpr int32 SegmentsPerStroke = 10;
	constexpr int32 MaxTicks = 20000;

	// The longest tick of one world, and the most its driver's links held unsent after one, but the
	// link of the connection it is told to leave out.
	struct FTickWatch
	{
		explicit FTickWatch(UWorld* InWorld) : World(InWorld)
		{
			Start = FWorldDelegates::OnWorldTickStart.AddLambda([this](UWorld* Ticked, ELevelTick, float) {
				if (Ticked == World)
				{
					Began = std::chrono::steady_clock::now();
				}
			});
			// After the driver's own handler: its flush is in the tick.
			End = FWorldDelegates::OnWorldPostActorTick.AddLambda([this](UWorld* Ticked, ELevelTick, float) {
				if (Ticked != World || !bCounting)
				{
					return;
				}
				Longest = FMath::Max(Longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count());
				const UNetDriver* Driver = World->GetNetDriver();
				for (UNetConnection* Base : Driver != nullptr ? Driver->ClientConnections : TArray<UNetConnection*>())
				{
					const UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
					if (Connection != nullptr && Connection != LeftOut.Get() && Connection->Link)
					{
						MostQueued = FMath::Max(MostQueued, Connection->Link->GetQueuedSendBytes());
					}
				}
			});
		}
		~FTickWatch()
		{
			FWorldDelegates::OnWorldTickStart.Remove(Start);
			FWorldDelegates::OnWorldPostActorTick.Remove(End);
		}
		FTickWatch(const FTickWatch&) = delete;
		FTickWatch& operator=(const FTickWatch&) = delete;

		UWorld* World;
		FDelegateHandle Start;
		FDelegateHandle End;
		std::chrono::steady_clock::time_point Began;
		bool bCounting = false;
		TWeakObjectPtr<UGameNetConnection> LeftOut;
		double Longest = 0.0;
		int64 MostQueued = 0;
	};

	bool HasWhole(FNetTestSession& Session, int32 Member, const ANetTestStroke* Stroke)
	{
		const ANetTestStroke* Copy = Session.FindClientCopy(Member, Stroke);
		return Copy != nullptr && Copy->Segments.Items.Num() == SegmentsPerStroke;
	}

	void BM_JoinARoomOfDormantStrokes(benchmark::State& State)
	{
		const VornicTests::FScopedSetting Share(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxCatchUpBytesPerTick"), *FString::Printf(TEXT("%lld"), int64(State.range(0)) * 1024));
		for (auto _ : State)
		{
			FNetTestSession Session(TcpServerOptions(2));
			UWorld* Server = Session.GetServerWorld();
			if (Server == nullptr || !Session.ConnectClient(0))
			{
				State.SkipWithError("the first member could not join");
				return;
			}
			TArray<ANetTestStroke*> Room;
			for (int32 Index = 0; Index < Strokes; ++Index)
			{
				ANetTestStroke* Stroke = Server->SpawnActor<ANetTestStroke>();
				Stroke->SetNetDormancy(DORM_DormantAll);
				for (int32 Segment = 0; Segment < SegmentsPerStroke; ++Segment)
				{
					Stroke->AddSegment(FVector(Index, Segment, 0), FVector(Index, Segment + 1, 0));
				}
				Room.Add(Stroke);
			}
			ANetTestActor* Awake = Server->SpawnActor<ANetTestActor>();
			if (!Session.TickUntil([&] { return HasWhole(Session, 0, Room.Last()); }, MaxTicks) || !HasWhole(Session, 0, Room[0]))
			{
				State.SkipWithError("the first member did not get the room");
				return;
			}
			Session.TickFrames(3);

			FTickWatch Watch(Server);
			Watch.LeftOut = Cast<UGameNetConnection>(Session.GetServerControllerOf(0)->GetNetConnection());
			Watch.bCounting = true;
			Session.StartConnect(1);
			int32 Ticks = 0;
			int32 Lag = 0;
			bool bJoined = false;
			while (Ticks < MaxTicks && !(bJoined && HasWhole(Session, 1, Room.Last())))
			{
				Awake->Counter = Ticks;
				Session.Tick();
				++Ticks;
				bJoined |= Session.GetClientController(1) != nullptr;
				const ANetTestActor* Copy = Session.FindClientCopy(0, Awake);
				Lag = FMath::Max(Lag, Copy != nullptr ? Ticks - 1 - Copy->Counter : Ticks);
			}
			int32 Whole = 0;
			for (const ANetTestStroke* Stroke : Room)
			{
				Whole += HasWhole(Session, 1, Stroke) ? 1 : 0;
			}
			if (Whole != Strokes)
			{
				State.SkipWithError("the newcomer did not get every stroke whole");
				return;
			}
			State.counters["longest_tick_ms"] = Watch.Longest * 1e3;
			State.counters["most_queued_mb"] = double(Watch.MostQueued) / (1024.0 * 1024.0);
			State.counters["catch_up_ticks"] = double(Ticks);
			State.counters["member_lag_ticks"] = double(Lag);
		}
	}
	BENCHMARK(BM_JoinARoomOfDormantStrokes)->Arg(0)->Arg(128)->Arg(256)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);
}
