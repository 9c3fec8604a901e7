// Numbers that the viewer reads from settings and documents and prints into its texts come out the
// same under a user locale with a decimal comma.
#include "Characters/VornicVRCharacter.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "ScopedTestConditions.h"

#include <gtest/gtest.h>

TEST(NumberText, IsReadAndPrintedAlikeUnderADecimalCommaLocale)
{
	const VornicTest::ScopedLocale German;
	if (!German.IsSet())
	{
		GTEST_SKIP() << "no locale with a decimal comma installed";
	}
	EXPECT_FLOAT_EQ(AVornicVRCharacter::ReadThrowStrength("2.5"), 2.5f);
	EXPECT_STREQ(TCHAR_TO_UTF8(*VornicShortNumberText(2.5)), "2.5");
	EXPECT_STREQ(TCHAR_TO_UTF8(*VornicShortNumberText(-0.125)), "-0.125");
}
