// Member names a hostile sender would aim at one hash of the fixed (unkeyed) FNV-1a hashes that
// keyed the JSON readers' tables before: found in a moment by a birthday search over blocks of five
// (or six) letters, a colliding pair of blocks a stage, so that any choice of one block of each
// stage gives the same hash. Shared by the reader tests and the hostile-input benchmark, beside
// names of the same length made of random letters.
#pragma once

#include "CoreMinimal.h"

#include <random>
#include <unordered_map>
#include <utility>

namespace JsonTest
{
	enum class EAimedHash : uint8
	{
		// FNV-1a over each lower-cased unit's two bytes, low first (the map keys' former hash).
		UnitBytes,
		// FNV-1a over each lower-cased unit as one number (the compact document's former name table).
		Units,
	};

	inline uint32 FormerHashStep(EAimedHash Hash, uint32 State, TCHAR Unit)
	{
		if (Hash == EAimedHash::UnitBytes)
		{
			State = (State ^ (uint32(Unit) & 0xFFu)) * 16777619u;
			return (State ^ (uint32(Unit) >> 8)) * 16777619u;
		}
		return (State ^ uint32(Unit)) * 16777619u;
	}

	// The letters of a block: five against the map keys' hash, six against the compact document's
	// (whose five-letter blocks seldom collide).
	inline int32 AimedBlockLen(EAimedHash Hash) { return Hash == EAimedHash::UnitBytes ? 5 : 6; }

	// The block of lower-case letters numbered Code.
	inline void BlockLetters(uint64 Code, int32 Len, TCHAR* Out)
	{
		for (int32 Index = 0; Index < Len; ++Index, Code /= 26)
		{
			Out[Index] = TCHAR(u'a' + Code % 26);
		}
	}

	// 2^Stages distinct names of AimedBlockLen x Stages letters that the former hash gives one value.
	inline TArray<FString> AimedNames(EAimedHash Hash, int32 Stages)
	{
		const int32 BlockLen = AimedBlockLen(Hash);
		uint64 Blocks = 1;
		for (int32 Index = 0; Index < BlockLen; ++Index)
		{
			Blocks *= 26;
		}
		std::mt19937_64 Random(0x5EEDu + uint32(Hash));
		std::uniform_int_distribution<uint64> AnyBlock(0, Blocks - 1);
		const auto Through = [Hash, BlockLen](uint32 State, uint64 Code) {
			TCHAR Letters[8];
			BlockLetters(Code, BlockLen, Letters);
			for (int32 Index = 0; Index < BlockLen; ++Index)
			{
				State = FormerHashStep(Hash, State, Letters[Index]);
			}
			return State;
		};
		// Each stage starts from the state the stage before ends in; a stage whose search runs long
		// (from a state that few blocks collide from) is given up and the stage before searched again.
		TArray<std::pair<uint64, uint64>> Pairs;
		TArray<uint32> States = {2166136261u};
		while (Pairs.Num() < Stages)
		{
			std::unordered_map<uint32, uint64> Seen;
			bool bFound = false;
			for (int32 Try = 0; Try < 2000000 && !bFound; ++Try)
			{
				const uint64 Code = AnyBlock(Random);
				const uint32 Next = Through(States.Last(), Code);
				const auto [It, bNew] = Seen.emplace(Next, Code);
				if (!bNew && It->second != Code)
				{
					Pairs.Add({It->second, Code});
					States.Add(Next);
					bFound = true;
				}
			}
			if (!bFound && !Pairs.IsEmpty())
			{
				Pairs.Pop();
				States.Pop();
			}
		}
		TArray<FString> Names;
		Names.Reserve(1 << Stages);
		for (uint32 Choice = 0; Choice < (1u << Stages); ++Choice)
		{
			FString Name = FString::ChrN(BlockLen * Stages, TCHAR('a'));
			for (int32 Stage = 0; Stage < Stages; ++Stage)
			{
				BlockLetters((Choice >> Stage) & 1u ? Pairs[Stage].second : Pairs[Stage].first, BlockLen, &Name[BlockLen * Stage]);
			}
			Names.Add(MoveTemp(Name));
		}
		return Names;
	}

	// Count names of Len random lower-case letters (distinct but for a chance far below one in a
	// million for the counts used).
	inline TArray<FString> RandomNames(int32 Count, int32 Len)
	{
		std::mt19937_64 Random(0xFACEu);
		std::uniform_int_distribution<int32> AnyLetter(0, 25);
		TArray<FString> Names;
		Names.Reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			FString Name = FString::ChrN(Len, TCHAR('a'));
			for (int32 Unit = 0; Unit < Len; ++Unit)
			{
				Name[Unit] = TCHAR(u'a' + AnyLetter(Random));
			}
			Names.Add(MoveTemp(Name));
		}
		return Names;
	}

	// One object of those names, each with its index as its value.
	inline FString ObjectOfNames(const TArray<FString>& Names)
	{
		FString Text = TEXT("{");
		Text.Reserve(Names.Num() * (Names.IsEmpty() ? 0 : Names[0].Len() + 12) + 2);
		for (int32 Index = 0; Index < Names.Num(); ++Index)
		{
			Text += Index ? TEXT(",\"") : TEXT("\"");
			Text += Names[Index];
			Text += TEXT("\":");
			Text += FString::FromInt(Index);
		}
		return Text + TEXT("}");
	}
}
