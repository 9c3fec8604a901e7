// The tables keyed by network identities spread identities a peer aims at one bucket.
#include "CoreMinimal.h"
#include "NetGuidMap.h"

#include <gtest/gtest.h>

using namespace UE::Net::Private;

TEST(NetGuidMap, IdentitiesAimedAtOneBucketOfAnUnkeyedHashSpreadOverTheTable)
{
	// 4,096 identities that share their low 20 bits, as a peer would pick them for a table that
	// takes the identity as its hash: over 4,096 buckets they fill about as many as random ones.
	constexpr int32 Num = 4096;
	TSet<uint32> Buckets;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Buckets.Add(HashNetGuid(uint32(Index) << 20) & (Num - 1));
	}
	EXPECT_GT(Buckets.Num(), Num / 2);

	// And a table of them finds each.
	TNetGuidMap<int32> Map;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Map.Add(uint32(Index) << 20, Index);
	}
	for (int32 Index = 0; Index < Num; ++Index)
	{
		ASSERT_NE(Map.Find(uint32(Index) << 20), nullptr);
		EXPECT_EQ(*Map.Find(uint32(Index) << 20), Index);
	}
}
