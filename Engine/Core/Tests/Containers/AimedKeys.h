// Keys a hostile sender would aim at the fixed hashes that keyed the containers before: GUIDs that
// the former four-word mix gave one value, names numbered so that the former name hash (the table
// index times a constant plus the number) kept its low sixteen bits, whole numbers that are
// multiples of 65,536 (hashed as they are, so one bucket while a table has at most 65,536), and
// 64-bit numbers that the former fold of their halves gave one value; each beside as many random
// keys of its kind. Shared by the container tests and the hostile-input benchmark.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"

#include <random>

namespace AimedKeys
{
	// GUIDs of random first halves whose second halves make the former mix one value.
	inline TArray<FGuid> AimedGuids(int32 Count)
	{
		std::mt19937_64 Random(0x6A1D);
		TArray<FGuid> Guids;
		Guids.Reserve(Count);
		// The state after the former mix's second step that every GUID reaches.
		constexpr uint64 Meet = 0x0123456789ABCDEFull;
		while (Guids.Num() < Count)
		{
			const uint64 First = Random();
			const uint64 H = First * 0x9E3779B97F4A7C15ULL;
			const uint64 Second = (Meet ^ H) - 0x632BE59BD9B4E019ULL - (H << 6) - (H >> 2);
			Guids.Emplace(uint32(First >> 32), uint32(First), uint32(Second >> 32), uint32(Second));
		}
		return Guids;
	}

	inline TArray<FGuid> RandomGuids(int32 Count)
	{
		std::mt19937_64 Random(0x6A1E);
		TArray<FGuid> Guids;
		Guids.Reserve(Count);
		while (Guids.Num() < Count)
		{
			const uint64 First = Random();
			const uint64 Second = Random();
			Guids.Emplace(uint32(First >> 32), uint32(First), uint32(Second >> 32), uint32(Second));
		}
		return Guids;
	}

	// b_65535, b_131071, ...: one base, numbers 65,536 apart.
	inline TArray<FName> AimedNames(int32 Count)
	{
		TArray<FName> Names;
		Names.Reserve(Count);
		for (int32 Index = 1; Index <= Count; ++Index)
		{
			Names.Add(FName(*FString::Printf(TEXT("b_%d"), int32(int64(Index) * 65536 - 1))));
		}
		return Names;
	}

	inline TArray<FName> RandomNames(int32 Count)
	{
		std::mt19937 Random(0x6A1F);
		std::uniform_int_distribution<int32> Number(0, 0x7FFFFFFE);
		TArray<FName> Names;
		Names.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Names.Add(FName(*FString::Printf(TEXT("b_%d"), Number(Random))));
		}
		return Names;
	}

	inline TArray<uint32> AimedNumbers(int32 Count)
	{
		TArray<uint32> Numbers;
		Numbers.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Numbers.Add(uint32(Index) << 16);
		}
		return Numbers;
	}

	inline TArray<uint32> RandomNumbers(int32 Count)
	{
		std::mt19937 Random(0x6A20);
		TArray<uint32> Numbers;
		Numbers.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Numbers.Add(uint32(Random()));
		}
		return Numbers;
	}

	// 64-bit numbers whose halves the former fold (low + high * 23) gave one value.
	inline TArray<uint64> AimedWideNumbers(int32 Count)
	{
		TArray<uint64> Numbers;
		Numbers.Reserve(Count);
		for (uint32 High = 0; Numbers.Num() < Count; ++High)
		{
			Numbers.Add(uint64(High) << 32 | uint32(0x5EEDu - High * 23u));
		}
		return Numbers;
	}
}
