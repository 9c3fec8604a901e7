// The names a Lua expression reads, from the generated Lua parser.
#include <gtest/gtest.h>

#include "AimedKeys.h"
#include "Tests/LogLines.h"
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
		{"A == 1 B == 2", "A"},                                   // text after the expression is not read
		{"X > [[ Y ]] -- Z", "X"},                                // strings and comments
		{"X and (", "X"},                                         // a faulty text: what was read
		{"", ""},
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

TEST(AntlrLuaParser, ReadsNoFurtherThanLuaNests)
{
	// A text nested as deep as Lua allows is read whole; a deeper one only up to that depth, at once.
	EXPECT_EQ(Names(Repeat("(", 199) + "A" + Repeat(")", 199)), "A");
	EXPECT_EQ(Names("Early and " + Repeat("(", 100000) + "Deep" + Repeat(")", 100000)), "Early");
	EXPECT_EQ(Names("Early and " + Repeat("- ", 100000) + "Deep"), "Early");
	EXPECT_EQ(Names("Early and Deep" + Repeat(" .. Deep", 100000)), "Deep Early");
	EXPECT_EQ(Names("Early and " + Repeat("f{", 100000)), "Early f");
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

TEST(AntlrLuaParser, AConditionIsReadNoFurtherThanItsCap)
{
	VornicTests::FScopedSetting Cap(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), TEXT("18"));
	VornicTests::FLogLines Log;
	EXPECT_EQ(Names("Alpha + Beta + Gam"), "Alpha Beta Gam"); // 18 characters: whole
	EXPECT_FALSE(Log.Contains(TEXT("MaxLuaConditionChars")));
	// Past the cap: up to the first token that passes it, found in the whole text.
	EXPECT_EQ(Names("Alpha + Beta + Gamma"), "Alpha Beta");
	EXPECT_EQ(Names("Alpha + 'x Gamma y' .. Beta"), "Alpha");
	EXPECT_EQ(Names("Alpha --[[ Beta\nGamma ]] + Delta"), "Alpha");
	EXPECT_EQ(Names("                   Alpha"), "");
	EXPECT_TRUE(Log.Contains(TEXT("MaxLuaConditionChars")));
}
