// The names a Lua expression reads, from the generated Lua parser.
#include <gtest/gtest.h>

#include "AimedKeys.h"
#include "Tests/ScopedSetting.h"
#include "VornicAntlrUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
	std::string Joined(const FVornicLuaNames& Names)
	{
		std::vector<std::string> Sorted;
		for (const FString& Name : Names)
		{
			Sorted.push_back(TCHAR_TO_UTF8(*Name));
		}
		std::sort(Sorted.begin(), Sorted.end());
		std::string Out;
		for (const std::string& Name : Sorted)
		{
			Out += (Out.empty() ? "" : " ") + Name;
		}
		return Out;
	}

	std::string Names(const std::string& Text) { return Joined(FVornicAntlrUtils::ExtractVariablesNames(FString(UTF8_TO_TCHAR(Text.c_str())))); }

	std::string Repeat(const std::string& Part, int Count)
	{
		std::string Out;
		for (int I = 0; I < Count; ++I)
		{
			Out += Part;
		}
		return Out;
	}
}

TEST(AntlrLuaParser, ExtractsTheNamesALuaConditionReads)
{
	// Expected: the names, sorted, separated by blanks.
	const std::vector<std::pair<std::string, std::string>> Cases = {
		{"Door.State.open == 1", "Door"},                         // a field chain: its root only
		{"math.abs(Speed) > 2", "Speed math"},                    // the library and the variable
		{"Speed > 1 and Speed < 5", "Speed"},                     // once
		{"speed > 1 or Speed > 2", "Speed speed"},                // letter case kept
		{"Items[Index + 1] ~= nil", "Index Items"},
		{"(Left or Right).x", "Left Right"},                      // a parenthesised head adds nothing itself
		{"f{a = B, [C] = 1}", "B C f"},                           // field names are no variables
		{"obj:method(Arg) == 'x'", "Arg obj"},                    // nor method names
		{"(function(p, ...) local q = p + Outer; for i = 1, N do q = q + i end return q end)(1) > Limit",
			"Limit N Outer i p q"},                               // body reads; parameters and local declarations not
		{"X > [[ Y ]] --[[ Z ]]", "X"},                           // strings and comments
		{"A) or (B", "A B"},                                      // read as Lua compiles it, in brackets
		// Names inside strings are text, not reads: quotes, escapes and long brackets of any level.
		{"Name == \"Other\" and Tag ~= 'B'", "Name Tag"},
		{"Quote == 'it\\'s Y' .. \"\\\"Z\\\"\"", "Quote"},
		{"Text == [==[ A ]] B ]==] .. C", "C Text"},
		{"Sign == \"--\" and D", "D Sign"},                       // a comment marker in a string
		// Comments end where their own rules say.
		{"X > 1 --[[ Y ]] and Z", "X Z"},                         // a long comment ends at its bracket
		{"X > 1 --[==[ Y ]] W ]==] and Z", "X Z"},
		{"X > 1 --[ Y\nand Z", "X Z"},                            // "--[" without a long bracket runs to the line's end
		{"X > 1 -- and Y\nand Z", "X Z"},
		// Calls nest; every callee and argument is read.
		{"f(g(h(A), B.c), k:m(D))[E] == 1", "A B D E f g h k"},
		{"t.u(v)(w).x", "t v w"},
		{"Show\"text\" and Go{Far}", "Far Go Show"},              // string and table arguments
		// Operators of Lua 5.4, numerals and local attributes in a function body.
		{"-X ^ 2 .. #T // 3 % 0x1Fp2 < 1e-3 and ~Mask & Bits | Flags >> 1.5e2 ~= not Done",
			"Bits Done Flags Mask T X"},
		{"(function() local Lim <const> = Max; return Lim end)() >= 1", "Lim Max"},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		EXPECT_EQ(Names(Text), Expected) << Text;
	}
}

// A condition is read whole or refused whole, never read in part: a name it reads past a cut would
// not be watched.
TEST(AntlrLuaParser, AConditionThatCannotBeReadWholeIsRefusedWhole)
{
	using EResult = FVornicLuaReading::EResult;
	const std::vector<std::pair<std::string, EResult>> Cases = {
		{Repeat("(", 198) + "A" + Repeat(")", 198), EResult::Read},          // as deep as Lua allows, in its brackets
		{"Early and " + Repeat("(", 300) + "Deep" + Repeat(")", 300), EResult::TooDeep},
		{"Early and " + Repeat("- ", 300) + "Deep", EResult::TooDeep},
		{"Early and " + Repeat("f{", 300), EResult::TooDeep},
		{"A == 1 B == 2", EResult::NotOneExpression},                        // Lua compiles neither
		{"X > [[ Y ]] -- Z", EResult::NotOneExpression},                     // the comment takes Lua's closing bracket
		{"X and (", EResult::NotOneExpression},
		{"X and $", EResult::NotOneExpression},
		{"", EResult::NotOneExpression},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		const FVornicLuaReading Reading = FVornicAntlrUtils::ReadCondition(FString(UTF8_TO_TCHAR(Text.c_str())));
		EXPECT_EQ(Reading.Result, Expected) << Text.substr(0, 40);
		EXPECT_EQ(Reading.IsRead(), !Reading.Names.IsEmpty()) << Text.substr(0, 40);
	}
	EXPECT_EQ(Names("Early and Deep" + Repeat(" .. Deep", 199)), "Deep Early");
}

TEST(AntlrLuaParser, NamesThatDifferOnlyInLetterCaseAreKeptApartAndSpreadOverTheSet)
{
	// 4,096 writings of one name, as a scene may give them to aim at one hash of a case-blind set.
	const TArray<FString> Variants = AimedKeys::CaseVariants(TEXT("speedometers"), 4096);
	const FVornicLuaNames Names = FVornicAntlrUtils::ExtractVariablesNames(TEXT("f(") + FString::Join(Variants, TEXT(",")) + TEXT(")"));
	EXPECT_EQ(Names.Num(), Variants.Num() + 1);
	EXPECT_TRUE(Names.Contains(TEXT("SpeedoMeters")));
	EXPECT_FALSE(Names.Contains(TEXT("SPEEDOMETERSX")));
	// As many buckets as names: random names leave about ten in the fullest.
	EXPECT_LE(Names.GetLongestBucketChain(), 32);
}

TEST(AntlrLuaParser, AConditionPastItsCapIsRefusedUnreadAndItsStepsFollowItsTokensAndDepth)
{
	VornicTests::FScopedSetting Cap(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), TEXT("18"));
	EXPECT_EQ(Names("Alpha + Beta + Gam"), "Alpha Beta Gam"); // 18 characters: whole
	const FVornicLuaReading Past = FVornicAntlrUtils::ReadCondition(TEXT("Alpha + Beta + Gamma"));
	EXPECT_EQ(Past.Result, FVornicLuaReading::EResult::TooLong);
	EXPECT_TRUE(Past.Names.IsEmpty());
	EXPECT_EQ(Past.Steps, 0);
	EXPECT_NE(Past.Describe().Find(TEXT("MaxLuaConditionChars")), INDEX_NONE);

	// Its steps: a quarter a character lexed, then a step a token and a sixteenth a level.
	EXPECT_EQ(FVornicAntlrUtils::ReadCondition(TEXT("A + B")).Steps, 2 + 6);    // "(A + B)": 7 characters, 5 tokens at depth 1
	const int64 Shallow = FVornicAntlrUtils::ReadCondition(TEXT("A + B + C")).Steps;
	const int64 Deep = FVornicAntlrUtils::ReadCondition(TEXT("((((A + B + C))))")).Steps;
	EXPECT_GT(Deep, Shallow);
	// Within what it may cost, or refused: after its lexing, for what it would cost.
	EXPECT_TRUE(FVornicAntlrUtils::ReadCondition(TEXT("A + B"), 8).IsRead());
	const FVornicLuaReading Over = FVornicAntlrUtils::ReadCondition(TEXT("A + B"), 7);
	EXPECT_EQ(Over.Result, FVornicLuaReading::EResult::OverBudget);
	EXPECT_EQ(Over.Steps, 2);
	EXPECT_EQ(FVornicAntlrUtils::ReadCondition(TEXT("A + B"), 1).Steps, 0) << "not lexed";
}
