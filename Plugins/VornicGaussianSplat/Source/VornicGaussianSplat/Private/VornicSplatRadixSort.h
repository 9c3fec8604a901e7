// The one radix sort of the splat code: (key << 32 | value) pairs, stably by the key's low Bits, 8
// at a time, lowest first; a pass whose keys all share that byte is skipped.
#pragma once

#include "CoreMinimal.h"

namespace VornicSplatRadix
{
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
	}
}
