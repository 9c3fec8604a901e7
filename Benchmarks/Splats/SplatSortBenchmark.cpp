// The worker sort of a million-splat cloud (cull, order entries, depth keys, radix sort, reversal)
// beside a plain two-pass radix sort of the same depths.

#include "VornicSplatSorting.h"

#include "Math/RandomStream.h"

#include <benchmark/benchmark.h>

namespace
{
	constexpr int32 NumSplats = 1000000;

	// 15,625 chunks of 64 splats scattered through a 20 m cube, each chunk a small cluster.
	const FVornicSplatSortState& Cloud()
	{
		static const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe> State = [] {
			const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe> Made = MakeShared<FVornicSplatSortState, ESPMode::ThreadSafe>();
			FRandomStream Random(5);
			for (int32 Chunk = 0; Chunk < NumSplats / 64; ++Chunk)
			{
				FVornicSplatChunk Info;
				Info.Center = FVector3f(Random.FRandRange(-1000.f, 1000.f), Random.FRandRange(-1000.f, 1000.f), Random.FRandRange(-1000.f, 1000.f));
				Info.Radius = 20.0f;
				Info.Count = 64;
				Made->Chunks.Add(Info);
				for (int32 Splat = 0; Splat < 64; ++Splat)
				{
					Made->CpuPositions.Add(Info.Center + FVector3f(Random.FRandRange(-10.f, 10.f), Random.FRandRange(-10.f, 10.f), Random.FRandRange(-10.f, 10.f)));
				}
			}
			Made->NumSplats = NumSplats;
			return Made;
		}();
		return *State;
	}

	const FVector Origin(-3000, 0, 0);
	const FVector Direction(1, 0, 0);

	void BM_SortMillionSplats(benchmark::State& State)
	{
		const FVornicSplatSortState& Data = Cloud();
		const FVornicSplatFrustum Everything;
		const FVornicSplatSortSettings Settings;
		TArray<uint32> Order;
		for (auto _ : State)
		{
			VornicSplatSort::SortSplats(Data, FMatrix::Identity, Origin, Direction, Everything, Settings, Order);
			benchmark::DoNotOptimize(Order.GetData());
		}
		if (Order.Num() != NumSplats)
		{
			State.SkipWithError("the sort did not order every splat");
		}
		State.counters["splats_per_second"] = benchmark::Counter(double(NumSplats), benchmark::Counter::kIsIterationInvariantRate);
	}
	BENCHMARK(BM_SortMillionSplats)->Unit(benchmark::kMillisecond);

	// The baseline: the same depths as 16-bit keys, two stable 8-bit counting passes, reversed.
	void BM_PlainRadixSortOfDepths(benchmark::State& State)
	{
		const FVornicSplatSortState& Data = Cloud();
		TArray<uint64> Pairs;
		TArray<uint64> Next;
		Pairs.SetNumUninitialized(NumSplats);
		Next.SetNumUninitialized(NumSplats);
		TArray<uint32> Order;
		Order.SetNumUninitialized(NumSplats);
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumSplats; ++Index)
			{
				const float Depth = float(FVector::DotProduct(Direction, FVector(Data.CpuPositions[Index]) - Origin));
				Pairs[Index] = uint64(VornicSplatSort::DepthKey32(Depth) >> 16) << 32 | uint32(Index);
			}
			for (int32 Shift = 32; Shift < 48; Shift += 8)
			{
				uint32 Counts[256] = {};
				for (const uint64 Pair : Pairs)
				{
					++Counts[(Pair >> Shift) & 0xFF];
				}
				uint32 Sum = 0;
				for (uint32& Bucket : Counts)
				{
					const uint32 Here = Bucket;
					Bucket = Sum;
					Sum += Here;
				}
				for (const uint64 Pair : Pairs)
				{
					Next[Counts[(Pair >> Shift) & 0xFF]++] = Pair;
				}
				Swap(Pairs, Next);
			}
			for (int32 Index = 0; Index < NumSplats; ++Index)
			{
				Order[Index] = uint32(Pairs[NumSplats - 1 - Index]);
			}
			benchmark::DoNotOptimize(Order.GetData());
		}
		if ((Pairs[0] >> 32) > (Pairs.Last() >> 32))
		{
			State.SkipWithError("the baseline did not sort");
		}
		State.counters["splats_per_second"] = benchmark::Counter(double(NumSplats), benchmark::Counter::kIsIterationInvariantRate);
	}
	BENCHMARK(BM_PlainRadixSortOfDepths)->Unit(benchmark::kMillisecond);
}
