// Regular expressions: matches and groups, refused patterns, bounded searches.
#include "CultureTestHelpers.h"

#include "Internationalization/Regex.h"
#include "Misc/OutputDeviceMemory.h"
#include "ScopedSetting.h"

using namespace CultureTest;

TEST(Regex, MatchesGroupsAndLimits)
{
	struct FCase
	{
		const TCHAR* Pattern;
		ERegexPatternFlags Flags;
		const TCHAR* Input;
		int32 Matches;
		const TCHAR* FirstMatch;
	};
	// Matches counts all that FindNext yields. "x*" finds no x in "ab" but matches empty text
	// before a, before b and at the end, so 3. In "a b--c" the space and the "--" make 2.
	const FCase Cases[] = {
		{TEXT("[^A-Za-z0-9]+"), ERegexPatternFlags::None, TEXT("a b--c"), 2, TEXT(" ")},
		{TEXT("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"), ERegexPatternFlags::None, TEXT("ann@example.org"), 1, TEXT("ann@example.org")},
		{TEXT("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"), ERegexPatternFlags::None, TEXT("ann@example"), 0, TEXT("")},
		// Case-insensitive matching folds case fully: ß matches SS.
		{TEXT("straße"), ERegexPatternFlags::CaseInsensitive, TEXT("STRASSE Straße"), 2, TEXT("STRASSE")},
		{TEXT("\\p{Script=Hebrew}+"), ERegexPatternFlags::None, TEXT("abc שלום def"), 1, TEXT("שלום")},
		{TEXT("x*"), ERegexPatternFlags::None, TEXT("ab"), 3, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		const FRegexPattern Pattern(FString(Case.Pattern), Case.Flags);
		ASSERT_TRUE(Pattern.IsValid()) << Narrow(Case.Pattern);
		FRegexMatcher Matcher(Pattern, FString(Case.Input));
		int32 Count = 0;
		FString First;
		// The cap ends the loop if an empty match should ever fail to move the search forward.
		while (Matcher.FindNext() && Count < 100)
		{
			if (Count++ == 0)
			{
				First = Matcher.GetCaptureGroup(0);
			}
		}
		EXPECT_EQ(Count, Case.Matches) << Narrow(Case.Pattern);
		EXPECT_FSTREQ(First, FString(Case.FirstMatch));
	}

	// Groups are numbered by their opening brackets: 1 is the year, 2 the month, 3 the optional
	// "-dd" and 4 the day inside it.
	const FRegexPattern Dated(TEXT("(\\d{4})-(\\d{2})(-(\\d{2}))?"));
	FRegexMatcher Matcher(Dated, TEXT("from 2024-12 to 2025-01-31"));
	ASSERT_TRUE(Matcher.FindNext());
	EXPECT_EQ(Matcher.GetMatchBeginning(), 5);
	// The end is the position after the last character: the match starts at 5 and "2024-12" is 7
	// long. The group count below leaves out group 0, the whole match.
	EXPECT_EQ(Matcher.GetMatchEnding(), 12);
	EXPECT_EQ(Matcher.GetCaptureGroupCount(), 4);
	EXPECT_FSTREQ(Matcher.GetCaptureGroup(1), FString(TEXT("2024")));
	EXPECT_EQ(Matcher.GetCaptureGroupBeginning(4), INDEX_NONE); // took no part
	// A number beyond the last group gives the same answer as a group that took no part.
	EXPECT_EQ(Matcher.GetCaptureGroupBeginning(9), INDEX_NONE);
	ASSERT_TRUE(Matcher.FindNext());
	EXPECT_FSTREQ(Matcher.GetCaptureGroup(4), FString(TEXT("31")));
	EXPECT_FALSE(Matcher.FindNext());
	EXPECT_EQ(Matcher.GetMatchBeginning(), INDEX_NONE);

	// Limits restrict the search and start it over; out-of-range limits are clamped.
	Matcher.SetLimits(16, 1000);
	EXPECT_EQ(Matcher.GetBeginLimit(), 16);
	// The text is 26 characters long, so 1000 is cut to 26. The second date starts exactly at 16.
	EXPECT_EQ(Matcher.GetEndLimit(), 26);
	ASSERT_TRUE(Matcher.FindNext());
	EXPECT_EQ(Matcher.GetMatchBeginning(), 16);
	// The first ten characters are "from 2024-", which ends before the month, so there is nothing
	// to match.
	Matcher.SetLimits(0, 10);
	EXPECT_FALSE(Matcher.FindNext());
}

TEST(Regex, BrokenPatternsAreRefusedAndLoggedOnce)
{
	FScopedLogCapture Log;
	for (int32 Round = 0; Round < 3; ++Round)
	{
		for (const TCHAR* Broken : {TEXT("(unclosed"), TEXT("[z-a]"), TEXT("*lead"), TEXT("a{2,1}"), TEXT("\\")})
		{
			// The braces matter: with round brackets this line would declare a function named
			// Pattern and build no pattern.
			const FRegexPattern Pattern{FString(Broken)};
			EXPECT_FALSE(Pattern.IsValid()) << Narrow(Broken);
			EXPECT_FALSE(Pattern.GetError().IsEmpty());
			// A refused pattern can still be handed to a matcher, which then finds nothing and
			// gives empty groups.
			FRegexMatcher Matcher(Pattern, TEXT("anything (unclosed"));
			EXPECT_FALSE(Matcher.FindNext());
			EXPECT_EQ(Matcher.GetMatchBeginning(), INDEX_NONE);
			EXPECT_FSTREQ(Matcher.GetCaptureGroup(0), FString());
		}
	}
	// Three rounds build fifteen broken patterns, but each of the five is reported in the first
	// round alone.
	EXPECT_EQ(Log.CountMatching(TEXT("refused")), 5);
	EXPECT_EQ(Log.CountMatching(TEXT("\"(unclosed\"")), 1);

	// Once as many patterns were said as the setting remembers, a new one is not said.
	{
		const VornicTest::ScopedSetting Remembered(TEXT("Internationalization"), TEXT("MaxReportedRegexPatterns"), TEXT("0"));
		EXPECT_FALSE(FRegexPattern(FString(TEXT("(quiet"))).IsValid());
	}
	EXPECT_EQ(Log.CountMatching(TEXT("\"(quiet\"")), 0);
	// The setting is back once the block ends, so a new broken pattern is reported again.
	EXPECT_FALSE(FRegexPattern(FString(TEXT("(spoken"))).IsValid());
	EXPECT_EQ(Log.CountMatching(TEXT("\"(spoken\"")), 1);
}

TEST(Regex, RunawaySearchesStopWithinTheirBudget)
{
	FScopedLogCapture Log;
	const FRegexPattern Runaway(TEXT("^(a+)+$"));
	ASSERT_TRUE(Runaway.IsValid());
	// The final b makes a match impossible, and backtracking would try each way to split 40
	// letters among the repeated groups, which is 2 to the power of 39.
	const FString Input = FString::ChrN(40, TCHAR('a')) + TEXT("b");
	for (int32 Round = 0; Round < 2; ++Round)
	{
		FRegexMatcher Matcher(Runaway, Input);
		EXPECT_FALSE(Matcher.FindNext());
		// This tells a search that was stopped from one that truly found nothing, as both return
		// false. Calling again does not resume it.
		EXPECT_TRUE(Matcher.HasHitLimit());
		EXPECT_FALSE(Matcher.FindNext());
	}
	EXPECT_EQ(Log.CountMatching(TEXT("gave up")), 1);
	// The same pattern still answers inputs it can decide.
	FRegexMatcher Short(Runaway, TEXT("aaaa"));
	EXPECT_TRUE(Short.FindNext());
	EXPECT_FALSE(Short.HasHitLimit());
}
