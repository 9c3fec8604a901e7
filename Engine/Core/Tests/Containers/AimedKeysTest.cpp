#include "AimedKeys.h"
#include "Containers/Map.h"
#include "Containers/Set.h"

#include <gtest/gtest.h>

namespace
{
	constexpr int32 Count = 65536;

	template <typename KeyType>
	struct FSpread
	{
		int32 LongestChain = 0;
		int32 DistinctHashes = 0;
	};

	template <typename KeyType>
	FSpread<KeyType> SpreadOf(const TArray<KeyType>& Keys)
	{
		TSet<KeyType> Set;
		TSet<uint32> Hashes;
		for (const KeyType& Key : Keys)
		{
			Set.Add(Key);
			Hashes.Add(GetTypeHash(Key));
		}
		EXPECT_EQ(Set.Num(), Keys.Num());
		return {Set.GetLongestBucketChain(), Hashes.Num()};
	}

	template <typename KeyType>
	void ExpectAimedSpreadAsRandom(const char* Kind, const TArray<KeyType>& Aimed, const TArray<KeyType>& Random)
	{
		SCOPED_TRACE(Kind);
		const FSpread<KeyType> AimedSpread = SpreadOf(Aimed);
		const FSpread<KeyType> RandomSpread = SpreadOf(Random);
		// Random keys in as many buckets as keys: a bucket holds about ten at most.
		EXPECT_LE(RandomSpread.LongestChain, 16);
		EXPECT_LE(AimedSpread.LongestChain, 2 * 16);
		// Of 65,536 random 32-bit hashes about one pair is shared.
		EXPECT_GE(AimedSpread.DistinctHashes, Aimed.Num() - 8);
	}
}

TEST(MapSetAimedKeys, KeysAimedAtTheFormerHashesSpreadOverTheBucketsAsRandomOnesDo)
{
	ExpectAimedSpreadAsRandom("GUIDs", AimedKeys::AimedGuids(Count), AimedKeys::RandomGuids(Count));
	ExpectAimedSpreadAsRandom("numbered names", AimedKeys::AimedNames(Count / 2), AimedKeys::RandomNames(Count / 2));
	ExpectAimedSpreadAsRandom("multiples of 65,536", AimedKeys::AimedNumbers(Count), AimedKeys::RandomNumbers(Count));
	ExpectAimedSpreadAsRandom("64-bit numbers", AimedKeys::AimedWideNumbers(Count), [] {
		TArray<uint64> Wide;
		for (uint32 Number : AimedKeys::RandomNumbers(Count))
		{
			Wide.Add(uint64(Number) * 0x9E3779B97F4A7C15ull);
		}
		return Wide;
	}());
}

TEST(MapSetAimedKeys, ASetWhoseBucketsWereKeyedKeepsFindingRemovingAndCopyingItsKeys)
{
	const TArray<uint32> Aimed = AimedKeys::AimedNumbers(4096);
	TMap<uint32, int32> Map;
	for (int32 Index = 0; Index < Aimed.Num(); ++Index)
	{
		Map.Add(Aimed[Index], Index);
	}
	ASSERT_LE(Map.GetLongestBucketChain(), 32);
	for (int32 Index = 0; Index < Aimed.Num(); Index += 2)
	{
		Map.Remove(Aimed[Index]);
	}
	const TMap<uint32, int32> Copy = Map;
	TMap<uint32, int32> Moved = MoveTemp(Map);
	for (const TMap<uint32, int32>* Each : {&Copy, static_cast<const TMap<uint32, int32>*>(&Moved)})
	{
		ASSERT_EQ(Each->Num(), Aimed.Num() / 2);
		for (int32 Index = 0; Index < Aimed.Num(); ++Index)
		{
			const int32* Found = Each->Find(Aimed[Index]);
			if (Index % 2 == 0)
			{
				EXPECT_EQ(Found, nullptr);
			}
			else
			{
				ASSERT_NE(Found, nullptr);
				EXPECT_EQ(*Found, Index);
			}
		}
	}
	// Iteration keeps the order the keys came in.
	int32 Expected = 1;
	for (const TPair<uint32, int32>& Pair : Copy)
	{
		EXPECT_EQ(Pair.Value, Expected);
		Expected += 2;
	}
}
