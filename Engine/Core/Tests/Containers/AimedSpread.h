// For tests: how keys aimed at a former hash spread over a set's buckets, beside random keys of their
// kind. Shared by the container tests and the tests of other modules' keys.
#pragma once

#include "Containers/Set.h"

#include <gtest/gtest.h>

namespace AimedKeys
{
	struct FSpread
	{
		int32 LongestChain = 0;
		int32 DistinctHashes = 0;
	};

	template <typename KeyType, typename KeyFuncs>
	FSpread SpreadOf(const TArray<KeyType>& Keys)
	{
		TSet<KeyType, KeyFuncs> Set;
		TSet<uint32> Hashes;
		for (const KeyType& Key : Keys)
		{
			Set.Add(Key);
			Hashes.Add(KeyFuncs::GetKeyHash(Key));
		}
		EXPECT_EQ(Set.Num(), Keys.Num());
		return {Set.GetLongestBucketChain(), Hashes.Num()};
	}

	// Aimed and Random are as many keys as a set has buckets (a power of two up to 65,536), in a set
	// of the key functions given (those of its type unless told).
	template <typename KeyType, typename KeyFuncs = DefaultKeyFuncs<KeyType>>
	void ExpectAimedSpreadAsRandom(const char* Kind, const TArray<KeyType>& Aimed, const TArray<KeyType>& Random)
	{
		SCOPED_TRACE(Kind);
		const FSpread AimedSpread = SpreadOf<KeyType, KeyFuncs>(Aimed);
		const FSpread RandomSpread = SpreadOf<KeyType, KeyFuncs>(Random);
		// Random keys in as many buckets as keys: a bucket holds about ten at most.
		EXPECT_LE(RandomSpread.LongestChain, 16);
		EXPECT_LE(AimedSpread.LongestChain, 2 * 16);
		// Of 65,536 random 32-bit hashes about one pair is shared.
		EXPECT_GE(AimedSpread.DistinctHashes, Aimed.Num() - 8);
	}
}
