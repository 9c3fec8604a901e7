// Keys a hostile sender would aim at the fixed hashes that keyed the containers before: GUIDs that
// the former four-word mix gave one value, names numbered so that the former name hash (the table
// index times a constant plus the number) kept its low sixteen bits, whole numbers that are
// multiples of 65,536 (hashed as they are, so one bucket while a table has at most 65,536), and
// 64-bit numbers that the former fold of their halves gave one value, pairs and arrays that the
// former unkeyed combination gave one value, digests of one first word (the former digest hash),
// dates and spans whose tick halves fold to one value, texts that differ only in letter case (one
// value of a hash that ignores case) and texts of one value of the former byte hash of ids (FNV-1a); each
// beside as many random keys of its kind. Shared by the container tests and the hostile-input
// benchmark.
#pragma once

#include "CoreMinimal.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Misc/SecureHash.h"

#include <random>
#include <unordered_map>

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

	// Pairs whose second halves make the former combination (x ^ (y + 0x9e3779b9 + (x << 6) + (x >> 2)),
	// from 0) one value.
	inline TArray<TPair<uint32, uint32>> AimedPairs(int32 Count)
	{
		TArray<TPair<uint32, uint32>> Pairs;
		Pairs.Reserve(Count);
		constexpr uint32 Meet = 0x5EED5EEDu;
		for (uint32 First = 0; Pairs.Num() < Count; ++First)
		{
			const uint32 H = First + 0x9e3779b9u;
			Pairs.Emplace(First, (Meet ^ H) - 0x9e3779b9u - (H << 6) - (H >> 2));
		}
		return Pairs;
	}

	inline TArray<TPair<uint32, uint32>> RandomPairs(int32 Count)
	{
		std::mt19937 Random(0x6A21);
		TArray<TPair<uint32, uint32>> Pairs;
		Pairs.Reserve(Count);
		while (Pairs.Num() < Count)
		{
			const uint32 First = uint32(Random());
			Pairs.Emplace(First, uint32(Random()));
		}
		return Pairs;
	}

	// Arrays of two whole numbers that the former unkeyed combination of their elements' hashes
	// (the pairs' combination above) gave one value, and as many random ones.
	inline TArray<TArray<int32>> ArraysOfPairs(const TArray<TPair<uint32, uint32>>& Pairs)
	{
		TArray<TArray<int32>> Arrays;
		Arrays.Reserve(Pairs.Num());
		for (const TPair<uint32, uint32>& Pair : Pairs)
		{
			Arrays.Add({int32(Pair.Key), int32(Pair.Value)});
		}
		return Arrays;
	}
	inline TArray<TArray<int32>> AimedArrays(int32 Count) { return ArraysOfPairs(AimedPairs(Count)); }
	inline TArray<TArray<int32>> RandomArrays(int32 Count) { return ArraysOfPairs(RandomPairs(Count)); }

	// Digests of one first word and random other bytes (or random bytes throughout).
	inline TArray<FSHAHash> Digests(int32 Count, bool bAimed)
	{
		std::mt19937 Random(bAimed ? 0x6A22 : 0x6A23);
		TArray<FSHAHash> Digests;
		Digests.Reserve(Count);
		while (Digests.Num() < Count)
		{
			FSHAHash Digest;
			for (int32 Index = 0; Index < 20; ++Index)
			{
				Digest.Hash[Index] = bAimed && Index < 4 ? uint8(0xA5) : uint8(Random());
			}
			Digests.Add(Digest);
		}
		return Digests;
	}

	// Tick counts whose 32-bit halves fold (low ^ high) to one value, as a date or span takes them.
	template <typename TickType>
	TArray<TickType> AimedTicks(int32 Count)
	{
		TArray<TickType> Ticks;
		Ticks.Reserve(Count);
		for (uint32 High = 1; Ticks.Num() < Count; ++High)
		{
			Ticks.Emplace(int64(uint64(High) << 32 | (High ^ 0x5EEDu)));
		}
		return Ticks;
	}

	template <typename TickType>
	TArray<TickType> RandomTicks(int32 Count)
	{
		std::mt19937_64 Random(0x6A24);
		TArray<TickType> Ticks;
		Ticks.Reserve(Count);
		while (Ticks.Num() < Count)
		{
			Ticks.Emplace(int64(Random() >> 2));
		}
		return Ticks;
	}

	// Count writings of one name of letters in upper and lower case (Count at most 2 to the
	// name's letters), as a hash that ignores case gives one value.
	inline TArray<FString> CaseVariants(const FString& Name, int32 Count)
	{
		TArray<FString> Variants;
		Variants.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			FString Variant = Name;
			for (int32 Letter = 0; Letter < Variant.Len() && Letter < 31; ++Letter)
			{
				if (Index & (1 << Letter))
				{
					Variant[Letter] = FChar::ToUpper(Variant[Letter]);
				}
			}
			Variants.Add(MoveTemp(Variant));
		}
		return Variants;
	}

	// Count texts of Letters random letters in either case.
	inline TArray<FString> RandomLetters(int32 Count, int32 Letters)
	{
		std::mt19937 Random(0x6A25);
		TArray<FString> Texts;
		Texts.Reserve(Count);
		while (Texts.Num() < Count)
		{
			FString Text;
			for (int32 Index = 0; Index < Letters; ++Index)
			{
				const uint32 Pick = Random() % 52;
				Text.AppendChar(TCHAR(Pick < 26 ? 'a' + Pick : 'A' + Pick - 26));
			}
			Texts.Add(MoveTemp(Text));
		}
		return Texts;
	}

	namespace Private
	{
		inline uint32 FnvOfUnits(uint32 Hash, const TCHAR* Units, int32 Count)
		{
			const uint8* Bytes = reinterpret_cast<const uint8*>(Units);
			for (int32 Index = 0; Index < Count * int32(sizeof(TCHAR)); ++Index)
			{
				Hash = (Hash ^ Bytes[Index]) * 16777619u;
			}
			return Hash;
		}
	}

	// Texts that the former byte hash of ids (FNV-1a of the UTF-16 bytes) gave one value: Count (a
	// power of two) of them, each a row of blocks of four units, where each block is one of two that
	// lead the hash from the same state to the same state (found by the birthday bound), so that the
	// rows' choices make Count texts of one value (and of one value with any ending after them).
	inline TArray<FString> AimedByteTexts(int32 Count)
	{
		constexpr int32 BlockUnits = 4;
		std::mt19937 Random(0x6A26);
		const auto RandomBlock = [&Random] {
			FString Block;
			for (int32 Index = 0; Index < BlockUnits; ++Index)
			{
				Block.AppendChar(TCHAR('!' + Random() % 0x5E));
			}
			return Block;
		};
		TArray<TPair<FString, FString>> Blocks;
		uint32 State = 2166136261u;
		for (int32 Rows = 1; Rows < Count; Rows *= 2)
		{
			std::unordered_map<uint32, FString> Seen;
			for (;;)
			{
				FString Block = RandomBlock();
				const uint32 Next = Private::FnvOfUnits(State, *Block, BlockUnits);
				const auto [Found, bNew] = Seen.emplace(Next, Block);
				if (!bNew && !Found->second.Equals(Block))
				{
					Blocks.Emplace(Found->second, MoveTemp(Block));
					State = Next;
					break;
				}
			}
		}
		TArray<FString> Texts;
		Texts.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			FString Text;
			for (int32 Row = 0; Row < Blocks.Num(); ++Row)
			{
				Text += Index & (1 << Row) ? Blocks[Row].Value : Blocks[Row].Key;
			}
			Texts.Add(MoveTemp(Text));
		}
		return Texts;
	}

	// Count random texts as long as AimedByteTexts(Count) makes.
	inline TArray<FString> RandomByteTexts(int32 Count)
	{
		int32 Rows = 0;
		while ((1 << Rows) < Count)
		{
			++Rows;
		}
		std::mt19937 Random(0x6A27);
		TArray<FString> Texts;
		Texts.Reserve(Count);
		while (Texts.Num() < Count)
		{
			FString Text;
			for (int32 Index = 0; Index < Rows * 4; ++Index)
			{
				Text.AppendChar(TCHAR('!' + Random() % 0x5E));
			}
			Texts.Add(MoveTemp(Text));
		}
		return Texts;
	}
}
