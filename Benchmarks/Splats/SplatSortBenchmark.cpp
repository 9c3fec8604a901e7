// The worker sort of a million-splat cloud (cull, order entries, depth keys, radix sort, reversal)
// paired in every iteration with a plain two-pass radix sort of the same depths.

#include "VornicSplatSorting.h"
#include "../Common/PairedTimes.h"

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

	// The 16-bit key of a splat's depth along the view, as both sorts key it.
	uint32 KeyOf(const FVornicSplatSortState& Data, uint32 Index)
	{
		return VornicSplatSort::DepthKey32(float(FVector::DotProduct(Direction, FVector(Data.CpuPositions[int32(Index)]) - Origin))) >> 16;
	}

	// Every splat once, far to near (no key after a smaller one).
	bool FarToNear(const FVornicSplatSortState& Data, const TArray<uint32>& Order)
	{
		if (Order.Num() != NumSplats)
		{
			return false;
		}
		TArray<bool> Seen;
		Seen.Init(false, NumSplats);
		uint32 Previous = MAX_uint32;
		for (const uint32 Index : Order)
		{
			if (Index >= uint32(NumSplats) || Seen[int32(Index)])
			{
				return false;
			}
			Seen[int32(Index)] = true;
			const uint32 Key = KeyOf(Data, Index);
			if (Key > Previous)
			{
				return false;
			}
			Previous = Key;
		}
		return true;
	}

	// The baseline: the same depths as 16-bit keys, two stable 8-bit counting passes, reversed.
	struct FPlainRadixSort
	{
		TArray<uint64> Pairs;
		TArray<uint64> Next;

		void Sort(const FVornicSplatSortState& Data, TArray<uint32>& Order)
		{
			Pairs.SetNumUninitialized(NumSplats);
			Next.SetNumUninitialized(NumSplats);
			Order.SetNumUninitialized(NumSplats);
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
		}
	};

	// Both sorts in every iteration (wall-clock: the worker sort may spread over threads);
	// "sort_over_radix" is the ratio of their summed times. Fails unless both orders hold every
	// splat once, far to near.
	void BM_SplatSortOverPlainRadix(benchmark::State& State)
	{
		const FVornicSplatSortState& Data = Cloud();
		const FVornicSplatFrustum Everything;
		const FVornicSplatSortSettings Settings;
		TArray<uint32> Order;
		TArray<uint32> PlainOrder;
		FPlainRadixSort Plain;
		BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Wall);
		for (auto _ : State)
		{
			Times.Time(
				[&] {
					VornicSplatSort::SortSplats(Data, FMatrix::Identity, Origin, Direction, Everything, Settings, Order);
					benchmark::DoNotOptimize(Order.GetData());
					return true;
				},
				[&] {
					Plain.Sort(Data, PlainOrder);
					benchmark::DoNotOptimize(PlainOrder.GetData());
					return true;
				});
		}
		if (!FarToNear(Data, Order) || !FarToNear(Data, PlainOrder))
		{
			State.SkipWithError("a sort did not order every splat once, far to near");
			return;
		}
		Times.Report(State, "sort", "radix", "sort_over_radix");
		State.counters["splats_per_second"] = benchmark::Counter(double(NumSplats), benchmark::Counter::kIsIterationInvariantRate);
	}
	BENCHMARK(BM_SplatSortOverPlainRadix)->Unit(benchmark::kMillisecond);
}
