// TArray and TMap against the standard containers for the common operations. Each benchmark checks
// what its containers hold at the end (sizes, the last element, the keys found) and fails when they
// do not hold what the loop put in.
#include "Containers/Array.h"
#include "Containers/Map.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
	// The array is made and destroyed inside the timed loop with no room reserved, so the figure
	// covers growing from empty and freeing as well as the adds. BM_StdVectorPushBack has the same
	// shape; a change to one loop has to be made in the other or the two no longer compare.
	void BM_TArrayAdd(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		for (auto _ : State)
		{
			TArray<int32> Array;
			for (int32 I = 0; I < Count; ++I)
			{
				Array.Add(I);
			}
			benchmark::DoNotOptimize(Array.GetData());
			// The size is compared first, so Last() is reached only when the array holds Count
			// elements. Count therefore has to be at least 1.
			if (Array.Num() != Count || Array.Last() != Count - 1)
			{
				// SkipWithError does not leave the loop by itself, so the return has to follow it.
				State.SkipWithError("the array does not hold what was added");
				return;
			}
		}
		// Counts single adds rather than passes of the loop: 50 iterations at Arg(1000) give
		// 50,000 items.
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_TArrayAdd)->Arg(1000)->Arg(100000);

	void BM_StdVectorPushBack(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		for (auto _ : State)
		{
			std::vector<int32> Vector;
			for (int32 I = 0; I < Count; ++I)
			{
				Vector.push_back(I);
			}
			benchmark::DoNotOptimize(Vector.data());
			if (int32(Vector.size()) != Count || Vector.back() != Count - 1)
			{
				State.SkipWithError("the vector does not hold what was added");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_StdVectorPushBack)->Arg(1000)->Arg(100000);

	void BM_TArrayAddString(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		// Forty characters do not fit the inline buffer of the common std::string implementations,
		// so each copy put into the container also allocates.
		const std::string Text(40, 'x');
		for (auto _ : State)
		{
			TArray<std::string> Array;
			for (int32 I = 0; I < Count; ++I)
			{
				Array.Add(Text);
			}
			benchmark::DoNotOptimize(Array.GetData());
			if (Array.Num() != Count || Array.Last() != Text)
			{
				State.SkipWithError("the array does not hold what was added");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_TArrayAddString)->Arg(10000);

	void BM_StdVectorPushBackString(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		const std::string Text(40, 'x');
		for (auto _ : State)
		{
			std::vector<std::string> Vector;
			for (int32 I = 0; I < Count; ++I)
			{
				Vector.push_back(Text);
			}
			benchmark::DoNotOptimize(Vector.data());
			if (int32(Vector.size()) != Count || Vector.back() != Text)
			{
				State.SkipWithError("the vector does not hold what was added");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_StdVectorPushBackString)->Arg(10000);

	// Lookups of present and missing keys, half each.
	void BM_TMapFind(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		TMap<int32, int32> Map;
		for (int32 I = 0; I < Count; ++I)
		{
			// With a Count of 1000 the keys are 0, 2, ... 1998 and the values 0 to 999, so half of
			// any present key is its value.
			Map.Add(I * 2, I);
		}
		int32 Key = 0;
		int64 Found = 0;
		for (auto _ : State)
		{
			const int32* Value = Map.Find(Key);
			benchmark::DoNotOptimize(Value);
			// A hit counts only with the right value: key 6 has to give 3.
			Found += Value != nullptr && *Value == Key / 2;
			// Walks 0 to 2 * Count - 1 and wraps. That length is even, so hits and misses go on
			// alternating across the wrap (1999, a miss, is followed by 0, a hit).
			Key = (Key + 1) % (Count * 2);
		}
		// Even keys are present, odd ones missing.
		if (Found != (State.iterations() + 1) / 2)
		{
			State.SkipWithError("the look-ups did not find the even keys only");
			return;
		}
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK(BM_TMapFind)->Arg(1000)->Arg(100000);

	void BM_StdUnorderedMapFind(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		std::unordered_map<int32, int32> Map;
		for (int32 I = 0; I < Count; ++I)
		{
			Map.emplace(I * 2, I);
		}
		int32 Key = 0;
		int64 Found = 0;
		for (auto _ : State)
		{
			auto It = Map.find(Key);
			// Turns the iterator into a pointer or null, so that the rest of the loop is the same
			// as in BM_TMapFind.
			const int32* Value = It == Map.end() ? nullptr : &It->second;
			benchmark::DoNotOptimize(Value);
			Found += Value != nullptr && *Value == Key / 2;
			Key = (Key + 1) % (Count * 2);
		}
		// The walk starts with a hit, so an odd number of look-ups has one hit more than misses:
		// five of them try 0, 1, 2, 3 and 4 and find three, which is (5 + 1) / 2.
		if (Found != (State.iterations() + 1) / 2)
		{
			State.SkipWithError("the look-ups did not find the even keys only");
			return;
		}
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK(BM_StdUnorderedMapFind)->Arg(1000)->Arg(100000);

	void BM_TMapAdd(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		for (auto _ : State)
		{
			TMap<int32, int32> Map;
			for (int32 I = 0; I < Count; ++I)
			{
				Map.Add(I, I);
			}
			benchmark::DoNotOptimize(Map.Num());
			// This one look-up is timed too, beside the Count adds of the iteration.
			const int32* Last = Map.Find(Count - 1);
			if (Map.Num() != Count || Last == nullptr || *Last != Count - 1)
			{
				State.SkipWithError("the map does not hold what was added");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_TMapAdd)->Arg(10000);

	void BM_StdUnorderedMapInsert(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		for (auto _ : State)
		{
			std::unordered_map<int32, int32> Map;
			for (int32 I = 0; I < Count; ++I)
			{
				// Makes a zero value for the new key and then assigns it. The keys are distinct,
				// so the size must end at Count.
				Map[I] = I;
			}
			benchmark::DoNotOptimize(Map.size());
			const auto Last = Map.find(Count - 1);
			if (int32(Map.size()) != Count || Last == Map.end() || Last->second != Count - 1)
			{
				State.SkipWithError("the map does not hold what was added");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_StdUnorderedMapInsert)->Arg(10000);
}
