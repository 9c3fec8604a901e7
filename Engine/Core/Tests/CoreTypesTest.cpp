#include "CoreTypes.h"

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
