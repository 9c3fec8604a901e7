// The scorers against rapidfuzz's documented results, its rules for empty strings and cutoffs, and
// the cached forms against the plain ones.
#include "rapidfuzz/fuzz.hpp"

#include <functional>
#include <gtest/gtest.h>

using namespace rapidfuzz;

namespace
{
	using FScorer = std::function<double(std::u16string_view, std::u16string_view, double)>;

	struct FCase
	{
		const char* Name;
		FScorer Scorer;
		std::u16string A;
		std::u16string B;
		double Expected;
	};
}

TEST(RapidFuzz, ScoresMatchTheLibrarysDocumentedValues)
{
	const FCase Cases[] = {
		{"ratio", fuzz::ratio, u"this is a test", u"this is a test!", 96.55172413793103},
		{"partial", fuzz::partial_ratio, u"this is a test", u"this is a test!", 100.0},
		{"token sort", fuzz::token_sort_ratio, u"fuzzy wuzzy was a bear", u"wuzzy fuzzy was a bear", 100.0},
		{"token sort, repeated word", fuzz::token_sort_ratio, u"fuzzy was a bear", u"fuzzy fuzzy was a bear", 84.21052631578947},
		{"token set", fuzz::token_set_ratio, u"fuzzy was a bear", u"fuzzy fuzzy was a bear", 100.0},
		{"partial token sort", fuzz::partial_token_sort_ratio, u"fuzzy wuzzy was a bear", u"wuzzy fuzzy was a bear", 100.0},
		{"WRatio", fuzz::WRatio, u"this is a test", u"this is a test!", 96.55172413793103},
		{"QRatio", fuzz::QRatio, u"this is a test", u"this is a test!", 96.55172413793103},
		// The best window may be a prefix shorter than the needle.
		{"partial, prefix window", fuzz::partial_ratio, u"abcd", u"cdef", 66.66666666666667},
		{"ratio is case-sensitive", fuzz::ratio, u"Open", u"open", 75.0},
		{"partial token set, no common word", fuzz::partial_token_set_ratio, u"ab cd", u"xcd yz", 50.0},
		{"token ratio is the better of sort and set", fuzz::token_ratio, u"fuzzy was a bear", u"fuzzy fuzzy was a bear", 100.0},
		{"partial token ratio with a common word", fuzz::partial_token_ratio, u"a b", u"b c", 100.0},
		// Strings of very different length are scored through their best partial alignment.
		{"WRatio, long and short", fuzz::WRatio, u"open", u"please open the front door now", 90.0},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(Case.Scorer(Case.A, Case.B, 0.0), Case.Expected, 1e-9) << Case.Name;
	}
}

TEST(RapidFuzz, EmptyStringsFollowEachScorersRule)
{
	// Indel-based scorers call two empty strings equal; the fuzzy-wuzzy compatible ones score 0.
	EXPECT_EQ(fuzz::ratio(u"", u""), 100.0);
	EXPECT_EQ(fuzz::partial_ratio(u"", u""), 100.0);
	EXPECT_EQ(fuzz::token_sort_ratio(u"", u""), 100.0);
	EXPECT_EQ(fuzz::token_ratio(u"", u""), 100.0);
	EXPECT_EQ(fuzz::QRatio(u"", u""), 0.0);
	EXPECT_EQ(fuzz::WRatio(u"", u""), 0.0);
	EXPECT_EQ(fuzz::token_set_ratio(u"", u""), 0.0);
	EXPECT_EQ(fuzz::partial_token_set_ratio(u"", u""), 0.0);
	EXPECT_EQ(fuzz::ratio(u"abc", u""), 0.0);
	EXPECT_EQ(fuzz::partial_ratio(u"", u"abc"), 0.0);
	EXPECT_EQ(fuzz::QRatio(u"abc", u""), 0.0);
}

TEST(RapidFuzz, ScoresBelowTheCutoffAreZero)
{
	EXPECT_NEAR(fuzz::ratio(u"this is a test", u"this is a test!", 96.0), 96.55172413793103, 1e-9);
	EXPECT_EQ(fuzz::ratio(u"this is a test", u"this is a test!", 97.0), 0.0);
	EXPECT_EQ(fuzz::ratio(u"ab", u"ac", 50.0), 50.0);
	EXPECT_EQ(fuzz::token_sort_ratio(u"fuzzy was a bear", u"fuzzy fuzzy was a bear", 85.0), 0.0);
	EXPECT_EQ(fuzz::partial_ratio(u"abcd", u"cdef", 70.0), 0.0);
	EXPECT_EQ(fuzz::WRatio(u"abc", u"abc", 101.0), 0.0);
}

TEST(RapidFuzz, LongStringsSpanSeveralWordsOfTheBitParallelSearch)
{
	std::u16string A;
	std::u16string B;
	for (int I = 0; I < 300; ++I)
	{
		A.push_back(static_cast<char16_t>(u'a' + I % 26));
		B.push_back(static_cast<char16_t>(u'a' + (I * 7) % 26));
	}
	// A reference LCS by dynamic programming.
	std::vector<std::vector<int>> Table(A.size() + 1, std::vector<int>(B.size() + 1, 0));
	for (size_t I = 1; I <= A.size(); ++I)
	{
		for (size_t J = 1; J <= B.size(); ++J)
		{
			Table[I][J] = A[I - 1] == B[J - 1] ? Table[I - 1][J - 1] + 1 : std::max(Table[I - 1][J], Table[I][J - 1]);
		}
	}
	const double Expected = 100.0 * 2.0 * Table[A.size()][B.size()] / (A.size() + B.size());
	EXPECT_NEAR(fuzz::ratio(A, B), Expected, 1e-9);
	// Characters outside Latin-1 are matched too.
	EXPECT_NEAR(fuzz::ratio(u"\u0434\u0432\u0435\u0440\u044c", u"\u0434\u0432\u0435\u0440\u0438"), 80.0, 1e-9);
}

TEST(RapidFuzz, CachedFormsGiveThePlainResults)
{
	const std::u16string Fixed = u"turn on the lights";
	const std::u16string Others[] = {u"turn the lights on", u"lights", u"switch off", u"", u"turn on the lights please now", u"on"};
	const fuzz::CachedRatio Ratio(Fixed);
	const fuzz::CachedPartialRatio Partial(Fixed);
	const fuzz::CachedTokenSortRatio TokenSort(Fixed);
	const fuzz::CachedPartialTokenSortRatio PartialTokenSort(Fixed);
	const fuzz::CachedTokenSetRatio TokenSet(Fixed);
	const fuzz::CachedPartialTokenSetRatio PartialTokenSet(Fixed);
	const fuzz::CachedTokenRatio Token(Fixed);
	const fuzz::CachedPartialTokenRatio PartialToken(Fixed);
	const fuzz::CachedWRatio W(Fixed);
	const fuzz::CachedQRatio Q(Fixed);
	for (const std::u16string& Other : Others)
	{
		EXPECT_EQ(Ratio.similarity(Other), fuzz::ratio(Fixed, Other));
		EXPECT_EQ(Partial.similarity(Other), fuzz::partial_ratio(Fixed, Other));
		EXPECT_EQ(TokenSort.similarity(Other), fuzz::token_sort_ratio(Fixed, Other));
		EXPECT_EQ(PartialTokenSort.similarity(Other), fuzz::partial_token_sort_ratio(Fixed, Other));
		EXPECT_EQ(TokenSet.similarity(Other), fuzz::token_set_ratio(Fixed, Other));
		EXPECT_EQ(PartialTokenSet.similarity(Other), fuzz::partial_token_set_ratio(Fixed, Other));
		EXPECT_EQ(Token.similarity(Other), fuzz::token_ratio(Fixed, Other));
		EXPECT_EQ(PartialToken.similarity(Other), fuzz::partial_token_ratio(Fixed, Other));
		EXPECT_EQ(W.similarity(Other), fuzz::WRatio(Fixed, Other));
		EXPECT_EQ(Q.similarity(Other), fuzz::QRatio(Fixed, Other));
	}
	// partial_ratio is symmetric in which string is the shorter.
	EXPECT_EQ(fuzz::partial_ratio(u"lights", Fixed), fuzz::partial_ratio(Fixed, u"lights"));
}
