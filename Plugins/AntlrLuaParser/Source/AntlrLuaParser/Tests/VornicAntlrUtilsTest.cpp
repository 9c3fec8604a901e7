// The names a Lua expression reads, from the generated Lua parser.
#include <gtest/gtest.h>

#include "AimedKeys.h"
#include "Tests/ScopedSetting.h"
#include "VornicAntlrUtils.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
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
		{"T == [===[ ]==] ]====] ]=]] ]===] .. D", "D T"},        // closing brackets of other levels are text
		{"T == [" + std::string(5000, '=') + "[ ]] ]" + std::string(5000, '=') + "] .. E", "E T"},
		{"Sign == \"--\" and D", "D Sign"},                       // a comment marker in a string
		// Comments end where their own rules say.
		{"X > 1 --[[ Y ]] and Z", "X Z"},                         // a long comment ends at its bracket
		{"X > 1 --[==[ Y ]] W ]==] and Z", "X Z"},
		{"X > 1 --[ Y\nand Z", "X Z"},                            // "--[" without a long bracket runs to the line's end
		{"X > 1 -- and Y\nand Z", "X Z"},
		// Calls nest; every callee and argument is read.
		{"f(g(h(A), B.c), k:m(D))[E] == 1", "A B D E f g h k"},
		{"t.u(v)(w).x", "t v w"},
		{"(function() a = b (c)(d) end)", "a b c d"},             // a call suffix is taken where a statement could start, as Lua takes it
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
		{"Early - " + Repeat("~ ", 300) + "Deep", EResult::TooDeep},            // prefix operators after a binary one
		{"Early and " + Repeat("f{", 300), EResult::TooDeep},
		{"A == 1 B == 2", EResult::NotOneExpression},                        // Lua compiles neither
		{"X > [[ Y ]] -- Z", EResult::NotOneExpression},                     // the comment takes Lua's closing bracket
		{"X and (", EResult::NotOneExpression},
		{"X and $", EResult::NotOneExpression},
		{"", EResult::NotOneExpression},
		// Statements are calls or assignments to variables; "(c)" after "b" is b's call, as in Lua.
		{"function() a = 1 (f)() end", EResult::Read},
		{"function() a = b (c).x = 1 end", EResult::NotOneExpression},
		{"function() (f) end", EResult::NotOneExpression},
		{"function() f() = 1 end", EResult::NotOneExpression},
		{"function() a, f() = 1, 2 end", EResult::NotOneExpression},
		{"function() (a).b, c[1] = 1, 2 end", EResult::Read},
		// Strings, long brackets and long comments that never close.
		{"A .. [=[ B", EResult::NotOneExpression},
		{"A --[[ B", EResult::NotOneExpression},
		{"A .. 'B", EResult::NotOneExpression},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		const FVornicLuaReading Reading = FVornicAntlrUtils::ReadCondition(FString(UTF8_TO_TCHAR(Text.c_str())));
		EXPECT_EQ(Reading.Result, Expected) << Text.substr(0, 40);
		EXPECT_EQ(Reading.IsRead(), !Reading.Names.IsEmpty()) << Text.substr(0, 40);
	}
	EXPECT_EQ(Names("Early and Deep" + Repeat(" .. Deep", 199)), "Deep Early");
	// Binary '-' and '~' nest nothing, however many: Lua compiles a thousand of them.
	EXPECT_EQ(Names("Early" + Repeat(" - Far ~ Far", 500)), "Early Far");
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

// Every token the parser's prediction looks at ahead is a step too, and the parse stops once those
// pass what the condition may cost; a call suffix is decided on the token at hand, so a chain of
// calls costs its tokens, in a function body as well.
TEST(AntlrLuaParser, WhatThePredictionLooksAtAheadIsCountedAndStoppedAtTheAllowance)
{
	// "k =" is a field's name only once the "=" is seen: one token ahead. "1 +" is decided at once.
	const int64 Field = FVornicAntlrUtils::ReadCondition(TEXT("{k = 1}")).Steps;
	const int64 Sum = FVornicAntlrUtils::ReadCondition(TEXT("{1 + 1}")).Steps;
	EXPECT_EQ(Field, Sum + 1);
	EXPECT_TRUE(FVornicAntlrUtils::ReadCondition(TEXT("{1 + 1}"), Sum).IsRead());
	const FVornicLuaReading Stopped = FVornicAntlrUtils::ReadCondition(TEXT("{k = 1}"), Sum);
	EXPECT_EQ(Stopped.Result, FVornicLuaReading::EResult::OverBudget);
	EXPECT_EQ(Stopped.Steps, Sum);

	for (const char* Shape : {"b%s", "function() a = b%s end", "function() b%s end", "function() a = b%s.x end"})
	{
		int64 Steps[3] = {};
		for (int Index = 0; Index < 3; ++Index)
		{
			const std::string Calls = Repeat("(c)", 200 << Index);
			const std::string Text = std::string(Shape).replace(std::string(Shape).find("%s"), 2, Calls);
			const FVornicLuaReading Reading = FVornicAntlrUtils::ReadCondition(FString(UTF8_TO_TCHAR(Text.c_str())));
			ASSERT_TRUE(Reading.IsRead()) << Shape;
			Steps[Index] = Reading.Steps;
		}
		// 400 calls more cost twice what 200 did, less than five steps a call.
		EXPECT_LE(Steps[2] - Steps[1], 2 * (Steps[1] - Steps[0]) + 1) << Shape;
		EXPECT_LT(Steps[2], 5 * 800) << Shape;
	}
}

namespace
{
	// Random Lua texts along the language's edges: expressions, with function bodies, built after
	// Lua's grammar (assignments to any expression, statements anywhere), then a few tokens
	// inserted, dropped or replaced.
	class FLuaTexts
	{
	public:
		explicit FLuaTexts(uint64_t Seed) : Random(Seed) {}

		std::string Next()
		{
			Tokens.clear();
			Exp(0);
			for (int Edits = Pick(4) == 0 ? 1 + Pick(2) : 0; Edits > 0 && !Tokens.empty(); --Edits)
			{
				static const char* const Odd[] = {"(", ")", "[", "]", "{", "}", ",", ";", ":", "::", ".", "..", "...", "=", "==", "~=", "-", "~", "#",
					"not", "and", "end", "do", "then", "local", "return", "function", "a", "f", "'s'", "1", "[=[", "--[[", "\"open", "$", "]]", "<", ">"};
				const size_t At = size_t(Pick(int(Tokens.size())));
				switch (Pick(3))
				{
				case 0: Tokens.insert(Tokens.begin() + long(At), Odd[Pick(int(std::size(Odd)))]); break;
				case 1: Tokens.erase(Tokens.begin() + long(At)); break;
				default: Tokens[At] = Odd[Pick(int(std::size(Odd)))]; break;
				}
			}
			std::string Text;
			for (const char* Token : Tokens)
			{
				Text += std::string(Text.empty() ? "" : Pick(8) == 0 ? "\n" : " ") + Token;
			}
			return Text;
		}

	private:
		int Pick(int Count) { return int(Random() % uint64_t(Count)); }
		void Put(std::initializer_list<const char*> Parts) { Tokens.insert(Tokens.end(), Parts.begin(), Parts.end()); }
		void Name() { Put({std::array{"a", "b", "f", "t", "x"}[size_t(Pick(5))]}); }

		void Exp(int Depth)
		{
			static const char* const Atoms[] = {"nil", "true", "false", "1", "0x1F", "1.5e3", ".5", "3.", "0x.8p1", "'s'", "\"q\\\"x\"", "[[l]]", "[==[ ]] ]==]", "..."};
			static const char* const Binary[] = {"+", "-", "*", "/", "//", "%", "^", "..", "==", "~=", "<", "<=", ">", ">=", "and", "or", "&", "|", "~", "<<", ">>"};
			switch (Depth > 4 ? Pick(2) : Pick(9))
			{
			case 0: Put({Atoms[Pick(int(std::size(Atoms)))]}); break;
			case 1: Suffixed(Depth); break;
			case 2: Put({"function", "("}); if (Pick(2)) Put({"p", ",", "..."}); Put({")"}); Block(Depth + 1); Put({"end"}); break;
			case 3: Put({"{"}); for (int Field = Pick(3); Field > 0; --Field) { if (Pick(2)) Put({"k", "="}); Exp(Depth + 1); Put({Pick(2) ? "," : ";"}); } Put({"}"}); break;
			case 4: Put({std::array{"-", "not", "#", "~"}[size_t(Pick(4))]}); Exp(Depth + 1); break;
			default: Exp(Depth + 1); Put({Binary[Pick(int(std::size(Binary)))]}); Exp(Depth + 1); break;
			}
		}

		void Suffixed(int Depth)
		{
			if (Pick(4) == 0)
			{
				Put({"("}); Exp(Depth + 1); Put({")"});
			}
			else
			{
				Name();
			}
			for (int Suffix = Pick(4); Suffix > 0; --Suffix)
			{
				switch (Pick(6))
				{
				case 0: Put({".", "x"}); break;
				case 1: Put({"["}); Exp(Depth + 1); Put({"]"}); break;
				case 2: Put({":", "m", "("}); if (Pick(2)) Exp(Depth + 1); Put({")"}); break;
				case 3: Put({"'s'"}); break;
				case 4: Put({"{", "}"}); break;
				default: Put({"("}); if (Pick(2)) { Exp(Depth + 1); Put({","}); Exp(Depth + 1); } Put({")"}); break;
				}
			}
		}

		void Block(int Depth)
		{
			for (int Statement = Pick(4); Statement > 0; --Statement)
			{
				switch (Depth > 3 ? 0 : Pick(10))
				{
				case 0: Suffixed(Depth); if (Pick(2)) { if (Pick(3) == 0) { Put({","}); Suffixed(Depth); } Put({"="}); Exp(Depth + 1); } break;
				case 1: Put({"local", "x"}); if (Pick(2)) Put({"<", "const", ">"}); if (Pick(2)) { Put({"="}); Exp(Depth + 1); } break;
				case 2: Put({"do"}); Block(Depth + 1); Put({"end"}); break;
				case 3: Put({"while"}); Exp(Depth + 1); Put({"do"}); Block(Depth + 1); Put({"end"}); break;
				case 4: Put({"if"}); Exp(Depth + 1); Put({"then"}); Block(Depth + 1); if (Pick(2)) { Put({"else"}); Block(Depth + 1); } Put({"end"}); break;
				case 5: Put({"for", "i", "="}); Exp(Depth + 1); Put({","}); Exp(Depth + 1); Put({"do"}); Block(Depth + 1); Put({"end"}); break;
				case 6: Put({"for", "k", ",", "v", "in"}); Exp(Depth + 1); Put({"do"}); Block(Depth + 1); Put({"end"}); break;
				case 7: Put({"local", "function", "g", "(", ")"}); Block(Depth + 1); Put({"end"}); break;
				case 8: Put({"repeat"}); Block(Depth + 1); Put({"until"}); Exp(Depth + 1); break;
				default: Put({";"}); break;
				}
			}
			if (Pick(3) == 0)
			{
				Put({"return"}); Exp(Depth + 1);
			}
		}

		std::mt19937_64 Random;
		std::vector<const char*> Tokens;
	};

	// Whether Lua's compiler refuses the text for a rule past its syntax (a goto, a constant, a
	// limit), which the reader does not check.
	bool IsPastSyntax(const std::string& Error)
	{
		for (const char* Rule : {"outside a loop", "visible label", "already defined", "jumps into the scope", "outside a vararg function", "const variable",
				 "unknown attribute", "to-be-closed", "too many", "overflow", "too long", "syntax levels"})
		{
			if (Error.find(Rule) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}
}

// What the reader reads whole is what Lua compiles (`return (` text `)`), and what it refuses as not
// one expression Lua refuses too: 20,000 random texts, valid and broken.
TEST(AntlrLuaParser, ReadsWhatLuaCompilesAndRefusesWhatItRefuses)
{
	lua_State* L = luaL_newstate();
	FLuaTexts Texts(20270104);
	int32 Compared = 0;
	int32 Read = 0;
	int32 Mismatches = 0;
	for (int32 Case = 0; Case < 20000; ++Case)
	{
		const std::string Text = Texts.Next();
		const std::string Chunk = "return (" + Text + ")";
		const bool bLua = luaL_loadbufferx(L, Chunk.data(), Chunk.size(), "=condition", "t") == LUA_OK;
		const std::string Error = bLua ? std::string() : lua_tostring(L, -1);
		lua_settop(L, 0);
		if (!bLua && IsPastSyntax(Error))
		{
			continue;
		}
		const FVornicLuaReading Reading = FVornicAntlrUtils::ReadCondition(FString(UTF8_TO_TCHAR(Text.c_str())));
		++Compared;
		Read += Reading.IsRead() ? 1 : 0;
		if (Reading.IsRead() != bLua && ++Mismatches <= 10)
		{
			ADD_FAILURE() << (bLua ? "Lua compiles, the reader refuses: " : "Lua refuses (" + Error + "), the reader reads: ") << Text;
		}
	}
	lua_close(L);
	EXPECT_EQ(Mismatches, 0);
	EXPECT_GT(Compared, 15000);
	EXPECT_GT(Read, Compared / 4); // both sides of the edge are tried
	EXPECT_LT(Read, Compared * 3 / 4);
}
