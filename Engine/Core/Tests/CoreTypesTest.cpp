#include "CoreMinimal.h"

#include <gtest/gtest.h>

TEST(CoreTypes, CharacterTypeIsUtf16)
{
	static_assert(sizeof(TCHAR) == 2);
	const TCHAR* Text = TEXT("\u00e9");
	EXPECT_EQ(Text[0], 0x00E9);
}

TEST(CoreTypes, EnsureReturnsConditionValue)
{
	EXPECT_TRUE(ensure(1 + 1 == 2));
	EXPECT_FALSE(ensure(1 + 1 == 3));
}

TEST(CoreTypes, CommonHeadersWorkTogether)
{
	TMap<FString, FVector> Points;
	Points.Add(TEXT("Origin"), FVector::ZeroVector);
	EXPECT_TRUE(Points.Contains(TEXT("ORIGIN")));
	EXPECT_EQ(FString::Printf(TEXT("%d-%s"), 7, *FName(TEXT("Seven")).ToString()), TEXT("7-Seven"));
}
