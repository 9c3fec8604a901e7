// TArray and TMap against the standard containers for the common operations.
#include "Containers/Array.h"
#include "Containers/Map.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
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
		}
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
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_StdVectorPushBack)->Arg(1000)->Arg(100000);

	void BM_TArrayAddString(benchmark::State& State)
	{
		const int32 Count = (int32)State.range(0);
		const std::string Text(40, 'x');
		for (auto _ : State)
		{
			TArray<std::string> Array;
			for (int32 I = 0; I < Count; ++I)
			{
				Array.Add(Text);
			}
			benchmark::DoNotOptimize(Array.GetData());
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
			Map.Add(I * 2, I);
		}
		int32 Key = 0;
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Map.Find(Key));
			Key = (Key + 1) % (Count * 2);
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
		for (auto _ : State)
		{
			auto It = Map.find(Key);
			benchmark::DoNotOptimize(It == Map.end() ? nullptr : &It->second);
			Key = (Key + 1) % (Count * 2);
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
				Map[I] = I;
			}
			benchmark::DoNotOptimize(Map.size());
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_StdUnorderedMapInsert)->Arg(10000);
}
