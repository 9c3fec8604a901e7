// The one radix sort of the splat code: (key << 32 | value) pairs, stably by the key's low Bits, 8
// at a time, lowest first; a pass whose keys all share that byte is skipped. The view sort's
// 16-bit keys have their own two passes, counted while the pairs are made and ending in the
// far-to-near order of the values.
#pragma once

#include "CoreMinimal.h"

#include <cstring>

namespace VornicSplatRadix
{
	// Turns a byte's counts into the first place of each byte in ascending order.
	inline void StartsFromCounts(uint32 (&Counts)[256])
	{
		uint32 Sum = 0;
		for (uint32& Bucket : Counts)
		{
			const uint32 Here = Bucket;
			Bucket = Sum;
			Sum += Here;
		}
	}

	inline void SortPairsByKey(TArray<uint64>& Pairs, int32 Bits)
	{
		if (Pairs.IsEmpty())
		{
			return;
		}
		TArray<uint64> Next;
		Next.SetNumUninitialized(Pairs.Num());
		for (int32 Shift = 32; Shift < 32 + Bits; Shift += 8)
		{
			uint32 Counts[256] = {};
			for (const uint64 Pair : Pairs)
			{
				++Counts[(Pair >> Shift) & 0xFF];
			}
			if (Counts[(Pairs[0] >> Shift) & 0xFF] == uint32(Pairs.Num()))
			{
				continue;
			}
			StartsFromCounts(Counts);
			for (const uint64 Pair : Pairs)
			{
				Next[Counts[(Pair >> Shift) & 0xFF]++] = Pair;
			}
			Swap(Pairs, Next);
		}
	}

	// The counts of both bytes of 16-bit keys, made while the pairs are.
	struct FKey16Counts
	{
		uint32 Low[256] = {};
		uint32 High[256] = {};

		void Add(uint32 Key)
		{
			++Low[Key & 0xFF];
			++High[Key >> 8];
		}
	};

	// The values of Num pairs with 16-bit keys, largest key first, as SortPairsByKey(Pairs, 16)
	// followed by reading the pairs from the back gives them: the low byte's pass goes into Scratch
	// (room for Num pairs), the high byte's straight into OutValues from its end. Pairs is left as
	// it was; Counts must be the pairs' counts.
	inline void SortKey16FarToNear(const uint64* Pairs, int32 Num, const FKey16Counts& Counts, uint64* Scratch, uint32* OutValues)
	{
		if (Num <= 0)
		{
			return;
		}
		const uint64* Source = Pairs;
		const uint32 First = uint32(Pairs[0] >> 32);
		if (Counts.Low[First & 0xFF] != uint32(Num))
		{
			uint32 Starts[256];
			std::memcpy(Starts, Counts.Low, sizeof(Starts));
			StartsFromCounts(Starts);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const uint64 Pair = Pairs[Index];
				Scratch[Starts[(Pair >> 32) & 0xFF]++] = Pair;
			}
			Source = Scratch;
		}
		// Ascending place P is written at Num - 1 - P; a single high byte is the reversed copy.
		uint32 Ends[256];
		std::memcpy(Ends, Counts.High, sizeof(Ends));
		StartsFromCounts(Ends);
		for (uint32& End : Ends)
		{
			End = uint32(Num) - 1 - End;
		}
		for (int32 Index = 0; Index < Num; ++Index)
		{
			const uint64 Pair = Source[Index];
			OutValues[Ends[(Pair >> 40) & 0xFF]--] = uint32(Pair);
		}
	}
}
