// Destroying actors in a world that holds many: a world of N plain actors loses a batch of them
// at random places, each destroy timed alone, and the batch is spawned again untimed, so that the
// world keeps N. Row destroy_actor_us: the mean destroy, at 1,000, 10,000 and 100,000 actors. It
// fails unless every destroy took its actor out of the world and the world held N again after.

#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "Math/RandomStream.h"
#include "Tests/EngineTestFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
	constexpr int32 Batch = 256;

	double Now()
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	void BM_DestroyActor(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		FTestWorld Test(Options);
		UWorld* World = Test.GetWorld();
		const int32 Before = World->GetActorCount();
		TArray<AActor*> Live;
		Live.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Live.Add(World->SpawnActor<AActor>());
		}
		FRandomStream Random(11);
		double Seconds = 0.0;
		int64 Destroyed = 0;
		for (auto _ : State)
		{
			const double Start = Now();
			for (int32 Index = 0; Index < Batch; ++Index)
			{
				const int32 At = Random.RandRange(0, Live.Num() - 1);
				World->DestroyActor(Live[At]);
				Live.RemoveAtSwap(At, 1, EAllowShrinking::No);
			}
			const double Took = Now() - Start;
			State.SetIterationTime(Took);
			Seconds += Took;
			Destroyed += Batch;
			if (World->GetActorCount() != Before + Count - Batch)
			{
				State.SkipWithError("a destroyed actor stayed in the world");
				return;
			}
			for (int32 Index = 0; Index < Batch; ++Index)
			{
				Live.Add(World->SpawnActor<AActor>());
			}
			// What the destroys left is collected as a frame would.
			Test.Tick();
		}
		if (World->GetActorCount() != Before + Count)
		{
			State.SkipWithError("the world does not hold its actors");
			return;
		}
		State.counters["destroy_actor_us"] = Destroyed > 0 ? Seconds / double(Destroyed) * 1e6 : 0.0;
	}
	BENCHMARK(BM_DestroyActor)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
}
