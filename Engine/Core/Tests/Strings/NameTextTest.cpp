// FName interning and numbers, FText formatting and number text, string tables.
#include "Internationalization/StringTable.h"
#include "Internationalization/Text.h"
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	// Gives UTF-8 for the failure messages; the comparisons themselves work on FString, where case
	// counts unless a test says otherwise.
	std::string Narrow(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }
}

// Spellings that differ only in case share one entry, and its text is the one registered first.
// The test therefore needs a string that nothing else in the program has registered in another
// casing.
TEST(Name, CaseInsensitiveAndKeepsFirstCasing)
{
	const FName First(TEXT("StringsTestMixedCase"));
	const FName Second(TEXT("STRINGSTESTMIXEDCASE"));
	EXPECT_EQ(First, Second);
	// Equal names must hash alike, or a map would miss a key written in another case.
	EXPECT_EQ(GetTypeHash(First), GetTypeHash(Second));
	EXPECT_TRUE(Second.ToString().Equals(TEXT("StringsTestMixedCase")));
	EXPECT_TRUE(First == TEXT("stringstestmixedcase"));
	EXPECT_NE(First, FName(TEXT("StringsTestOther")));
	EXPECT_TRUE(FName("StringsTestMixedCase") == First);
}

TEST(Name, NoneAndFind)
{
	EXPECT_TRUE(FName().IsNone());
	EXPECT_TRUE(FName(NAME_None).IsNone());
	EXPECT_TRUE(FName(TEXT("")).IsNone());
	EXPECT_TRUE(FName(TEXT("none")) == NAME_None);
	EXPECT_TRUE(FName().ToString().Equals(TEXT("None")));
	EXPECT_TRUE(FName() == TEXT("None"));
	EXPECT_FALSE(FName() == TEXT("Something"));
	// FNAME_Find looks a name up without adding it, so an unknown one comes back as None. The
	// string must stay unregistered everywhere else for this to hold.
	EXPECT_TRUE(FName(TEXT("StringsTestNeverRegistered"), FNAME_Find).IsNone());
	const FName Registered(TEXT("StringsTestRegistered"));
	EXPECT_EQ(FName(TEXT("stringstestregistered"), FNAME_Find), Registered);
	// Comparing with text that no name has yet simply gives false.
	EXPECT_FALSE(FName(TEXT("StringsTestAlsoNeverRegistered")) == TEXT("StringsTestNotThisOne"));
}

// The stored number is one higher than the written one, so that 0 can mean no suffix: Actor_3
// holds 4 and Actor_0 holds 1. The largest suffix is thus 2147483646, stored as 2147483647; one
// more would overflow int32 and stays part of the text.
TEST(Name, NumberSuffixTable)
{
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Plain;
		int32 Number; // internal
	};
	// Only the last underscore can start a number, so A_B_12 splits into A_B and 13. In _5 nothing
	// would be left before the underscore, so it stays whole.
	const FCase Cases[] = {
		{TEXT("Actor_3"), TEXT("Actor"), 4},
		{TEXT("Actor_0"), TEXT("Actor"), 1},
		{TEXT("Actor"), TEXT("Actor"), 0},
		{TEXT("Actor_03"), TEXT("Actor_03"), 0},  // leading zero: part of the name
		{TEXT("Actor_"), TEXT("Actor_"), 0},
		{TEXT("Actor3"), TEXT("Actor3"), 0},
		{TEXT("Actor_2147483647"), TEXT("Actor_2147483647"), 0}, // does not fit
		{TEXT("Actor_2147483646"), TEXT("Actor"), 2147483647},
		{TEXT("_5"), TEXT("_5"), 0},
		{TEXT("A_B_12"), TEXT("A_B"), 13},
	};
	for (const FCase& C : Cases)
	{
		const FName Name(C.Text);
		EXPECT_TRUE(Name.GetPlainNameString().Equals(C.Plain)) << Narrow(C.Text) << " -> " << Narrow(Name.GetPlainNameString());
		EXPECT_EQ(Name.GetNumber(), C.Number) << Narrow(C.Text);
		// However the text was split, writing the name out must give the input back.
		EXPECT_TRUE(Name.ToString().Equals(C.Text)) << Narrow(C.Text);
	}
	EXPECT_EQ(FName(TEXT("Actor_3")), FName(TEXT("Actor"), 4));
	// Numbered names share the entry of their plain text and differ only in the number, so many of
	// them add no further strings.
	EXPECT_EQ(FName(TEXT("Actor_3")).GetComparisonIndex(), FName(TEXT("Actor")).GetComparisonIndex());
	EXPECT_NE(FName(TEXT("Actor_3")), FName(TEXT("Actor_4")));
	// A number passed directly is the stored one, so 8 is written as _7.
	EXPECT_TRUE(FName(FName(TEXT("Actor")), 8).ToString().Equals(TEXT("Actor_7")));
}

TEST(Name, Ordering)
{
	// B has to be created before A: FastLess follows the order of registration and not the
	// alphabet, and the two orders are meant to disagree here.
	const FName B(TEXT("StringsTestB"));
	const FName A(TEXT("stringsTestA"));
	EXPECT_TRUE(A.LexicalLess(B));
	EXPECT_FALSE(B.LexicalLess(A));
	EXPECT_TRUE(FName(TEXT("Item_1")).LexicalLess(FName(TEXT("Item_2"))));
	EXPECT_TRUE(B.FastLess(A)); // B was registered first
	EXPECT_FALSE(A.FastLess(A));
	EXPECT_EQ(A.Compare(FName(TEXT("STRINGSTESTA"))), 0);
}

// Eight threads register the same 500 names at once, odd ones in upper case. Whichever comes first
// sets the casing, so the text can be compared only without case, while the names themselves must
// be equal.
TEST(Name, ThreadSafeRegistration)
{
	std::vector<std::thread> Threads;
	// The threads only count, and the single check runs after all have joined.
	std::atomic<int32> Mismatches{0};
	for (int32 t = 0; t < 8; ++t)
	{
		Threads.emplace_back([t, &Mismatches]() {
			for (int32 i = 0; i < 500; ++i)
			{
				const FString Text = FString::Printf(TEXT("StringsThreadName%d"), i);
				// The upper-case copy is a temporary that lives until the end of this statement,
				// so its characters are still there while the name is built.
				const FName Name(t % 2 ? *Text.ToUpper() : *Text);
				if (!Name.ToString().Equals(Text, ESearchCase::IgnoreCase) || Name != FName(*Text))
				{
					++Mismatches;
				}
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Mismatches.load(), 0);
}

TEST(Text, BasicsAndComparison)
{
	EXPECT_TRUE(FText().IsEmpty());
	EXPECT_TRUE(FText::GetEmpty().IsEmpty());
	const FText Hello = FText::FromString(TEXT("Hello"));
	EXPECT_TRUE(Hello.ToString().Equals(TEXT("Hello")));
	EXPECT_TRUE(Hello.EqualTo(FText::FromString(TEXT("Hello"))));
	EXPECT_FALSE(Hello.EqualTo(FText::FromString(TEXT("hello"))));
	EXPECT_TRUE(Hello.EqualToCaseIgnored(FText::FromString(TEXT("hello"))));
	EXPECT_TRUE(Hello.IdenticalTo(Hello));
	// Identical means sharing the same text, not reading the same: two texts made separately from
	// "Hello" are equal but not identical.
	EXPECT_FALSE(Hello.IdenticalTo(FText::FromString(TEXT("Hello"))));
	EXPECT_TRUE(FText::FromName(FName(TEXT("Thing_2"))).ToString().Equals(TEXT("Thing_2")));
	EXPECT_TRUE(FText::AsCultureInvariant(FString(TEXT("x"))).IsCultureInvariant());
	EXPECT_FALSE(Hello.IsCultureInvariant());
	EXPECT_TRUE(NSLOCTEXT("Ns", "Key", "Source text").ToString().Equals(TEXT("Source text")));
	EXPECT_TRUE(LOCTEXT("Key", "Other text").ToString().Equals(TEXT("Other text")));
	EXPECT_TRUE(INVTEXT("inv").IsCultureInvariant());
	EXPECT_TRUE(FText::FromString(TEXT("  ")).IsEmptyOrWhitespace());
}

TEST(Text, FormatOrderedAndNamed)
{
	const FText Ordered = FText::Format(FText::FromString(TEXT("{0} has {1} items, {0}!")), FText::FromString(TEXT("Ann")), 3);
	EXPECT_TRUE(Ordered.ToString().Equals(TEXT("Ann has 3 items, Ann!"))) << Narrow(Ordered.ToString());

	FFormatOrderedArguments Args;
	Args.Add(FText::FromString(TEXT("x")));
	// A placeholder without an argument is left as written, so a missing value shows in the output
	// instead of vanishing.
	EXPECT_TRUE(FText::Format(FText::FromString(TEXT("[{0}] [{1}] [{Name}]")), Args).ToString().Equals(TEXT("[x] [{1}] [{Name}]")));

	FFormatNamedArguments Named;
	Named.Add(TEXT("Player"), FText::FromString(TEXT("Bo")));
	// A number given as an argument is formatted like AsNumber does it, hence the comma in 12,345.
	Named.Add(TEXT("Score"), 12345);
	Named.Add(TEXT("Ratio"), 0.5);
	const FText Result = FText::Format(FText::FromString(TEXT("{Player}: {Score} ({Ratio}) {Missing}")), Named);
	EXPECT_TRUE(Result.ToString().Equals(TEXT("Bo: 12,345 (0.5) {Missing}"))) << Narrow(Result.ToString());
	// Names in patterns ignore case, as FString keys do.
	EXPECT_TRUE(FText::Format(FText::FromString(TEXT("{player}")), Named).ToString().Equals(TEXT("Bo")));

	// A backtick makes the next brace or backtick plain text, so `{0`} is written as {0} and a
	// double backtick as one.
	const FText Escaped = FText::Format(FText::FromString(TEXT("`{0`} {0} ``")), FText::FromString(TEXT("v")));
	EXPECT_TRUE(Escaped.ToString().Equals(TEXT("{0} v `"))) << Narrow(Escaped.ToString());
	// A brace that opens no valid placeholder is ordinary text and must not swallow what follows
	// it.
	EXPECT_TRUE(FText::Format(FText::FromString(TEXT("open {0 and } {")), 1).ToString().Equals(TEXT("open {0 and } {")));
	EXPECT_TRUE(FText::FormatNamed(FText::FromString(TEXT("{A}-{B}")), TEXT("A"), 1, TEXT("B"), FText::FromString(TEXT("two"))).ToString().Equals(TEXT("1-two")));
	// Without a list in parentheses, |plural is no modifier and stays in the text.
	EXPECT_TRUE(FText::Format(FText::FromString(TEXT("{0}|plural")), 2).ToString().Equals(TEXT("2|plural")));
}

TEST(Text, PluralAndOrdinalModifiers)
{
	const FText Items = FText::FromString(TEXT("{0} {0}|plural(one=item,other=items)"));
	struct FCase
	{
		FText Actual;
		const TCHAR* Expected;
	};
	// The sign does not matter for one, so -1 gives item, while 1.5 gives items. A form that is
	// not listed gives empty text, as with 2 and only one=a. A quoted form may hold a comma and a
	// placeholder of its own: 5 gives "{0} of them" and then "5 of them". For ordinals 22 takes
	// two and 103 takes few, but 13 takes other although it ends in 3.
	const FCase Cases[] = {
		{FText::Format(Items, 1), TEXT("1 item")},
		{FText::Format(Items, 3), TEXT("3 items")},
		{FText::Format(Items, 0), TEXT("0 items")},
		{FText::Format(Items, -1), TEXT("-1 item")},
		{FText::Format(Items, 1.0), TEXT("1 item")},
		{FText::Format(Items, 1.5), TEXT("1.5 items")},
		{FText::Format(Items, 1000), TEXT("1,000 items")},
		{FText::Format(FText::FromString(TEXT("{0}|plural(one=\"one, exactly\",other=\"{0} of them\")")), 5), TEXT("5 of them")},
		{FText::Format(FText::FromString(TEXT("{0}|plural(one=\"one, exactly\",other=\"{0} of them\")")), 1), TEXT("one, exactly")},
		{FText::Format(FText::FromString(TEXT("{0}|plural(one=a)")), 2), TEXT("")},
		{FText::Format(FText::FromString(TEXT("{N}{N}|ordinal(one=st,two=nd,few=rd,other=th)")), 1), TEXT("{N}{N}|ordinal(one=st,two=nd,few=rd,other=th)")},
		{FText::Format(FText::FromString(TEXT("{0}{0}|ordinal(one=st,two=nd,few=rd,other=th)")), 22), TEXT("22nd")},
		{FText::Format(FText::FromString(TEXT("{0}{0}|ordinal(one=st,two=nd,few=rd,other=th)")), 13), TEXT("13th")},
		{FText::Format(FText::FromString(TEXT("{0}{0}|ordinal(one=st,two=nd,few=rd,other=th)")), 103), TEXT("103rd")},
		{FText::Format(FText::FromString(TEXT("No count here")), 4), TEXT("No count here")},
		{FText::Format(FText::FromString(TEXT("{0}|unknown(x) {0}|plural")), 4), TEXT("4|unknown(x) 4|plural")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(C.Actual.ToString().Equals(C.Expected)) << Narrow(C.Actual.ToString()) << " vs " << Narrow(C.Expected);
	}

	TArray<FString> Names;
	FTextFormat(FText::FromString(TEXT("{A} {0} {A} {B}"))).GetFormatArgumentNames(Names);
	// Each name is listed once, in order of first appearance: A, 0, B.
	ASSERT_EQ(Names.Num(), 3);
	EXPECT_TRUE(Names[1].Equals(TEXT("0")));
}

TEST(Text, AsNumberTable)
{
	struct FCase
	{
		FText Actual;
		const TCHAR* Expected;
	};
	FNumberFormattingOptions NoGrouping;
	NoGrouping.SetUseGrouping(false);
	FNumberFormattingOptions TwoFixed;
	// The setters can be chained, as each gives back the options it changed.
	TwoFixed.SetMinimumFractionalDigits(2).SetMaximumFractionalDigits(2);
	FNumberFormattingOptions Padded;
	Padded.SetMinimumIntegralDigits(3).SetUseGrouping(false);
	FNumberFormattingOptions HalfUp;
	HalfUp.SetRoundingMode(ERoundingMode::HalfFromZero).SetMaximumFractionalDigits(0);
	FNumberFormattingOptions TwoHalfUp;
	TwoHalfUp.SetRoundingMode(ERoundingMode::HalfFromZero).SetMaximumFractionalDigits(2);
	FNumberFormattingOptions TruncateToZero;
	TruncateToZero.SetRoundingMode(ERoundingMode::ToZero).SetMaximumFractionalDigits(1);
	// By default digits are grouped and at most three decimals are kept, so 1234.5678 gives
	// 1,234.568. Rounding comes before grouping: 999.9996 carries to 1000 and then gets its comma.
	// A negative number that rounds to zero loses its sign. The smallest int64 is written as a
	// subtraction because its digits alone do not fit a signed literal.
	const FCase Cases[] = {
		{FText::AsNumber(1234567), TEXT("1,234,567")},
		{FText::AsNumber(-1234), TEXT("-1,234")},
		{FText::AsNumber(999), TEXT("999")},
		{FText::AsNumber(0), TEXT("0")},
		{FText::AsNumber(1234567, &NoGrouping), TEXT("1234567")},
		{FText::AsNumber(1234.5678), TEXT("1,234.568")},
		{FText::AsNumber(0.5), TEXT("0.5")},
		{FText::AsNumber(2.0), TEXT("2")},
		{FText::AsNumber(0.125), TEXT("0.125")},
		// Numbers round as their shortest decimal reads: 0.0005 is a tie (half to even gives 0), and
		// 1.005 rounds up half away from zero although its double lies just below it.
		{FText::AsNumber(0.0005), TEXT("0")},
		{FText::AsNumber(1.005, &TwoHalfUp), TEXT("1.01")},
		{FText::AsNumber(0.0625), TEXT("0.062")},  // an exact tie rounds to even
		{FText::AsNumber(0.0015), TEXT("0.002")},
		{FText::AsNumber(-0.0001), TEXT("0")},
		{FText::AsNumber(999.9996), TEXT("1,000")},
		{FText::AsNumber(3.14159, &TwoFixed), TEXT("3.14")},
		{FText::AsNumber(3, &TwoFixed), TEXT("3.00")},
		{FText::AsNumber(7, &Padded), TEXT("007")},
		{FText::AsNumber(2.5, &HalfUp), TEXT("3")},
		{FText::AsNumber(-2.5, &HalfUp), TEXT("-3")},
		{FText::AsNumber(1.99, &TruncateToZero), TEXT("1.9")},
		{FText::AsNumber(18446744073709551615ULL), TEXT("18,446,744,073,709,551,615")},
		{FText::AsNumber(static_cast<int64>(-9223372036854775807LL - 1)), TEXT("-9,223,372,036,854,775,808")},
		{FText::AsNumber(1.0f), TEXT("1")},
		{FText::AsPercent(0.256), TEXT("26%")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(C.Actual.ToString().Equals(C.Expected)) << Narrow(C.Actual.ToString()) << " vs " << Narrow(C.Expected);
	}
}

// Gives each test an empty content directory and points the registry at it. The registry outlives
// the fixture, so tests that register a table also unregister it.
class StringTableTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The process id keeps test programs that run side by side out of each other's files.
		Root = std::filesystem::temp_directory_path() / ("strings-tables-" + std::to_string(::getpid()));
		std::filesystem::create_directories(Root / "StringTables");
		FStringTableRegistry::Get().SetContentDirectory(FString(Root.string().c_str()));
	}

	void TearDown() override
	{
		std::error_code Ignored;
		// With an error code this overload reports a failed removal instead of throwing, so
		// cleaning up cannot fail a test.
		std::filesystem::remove_all(Root, Ignored);
	}

	void WriteFile(const std::string& Relative, const std::string& Content)
	{
		// Binary mode writes the bytes and line breaks just as given. The stream is a temporary
		// that closes at the end of the statement, so the file is complete before anything reads
		// it. Its folder must already exist.
		std::ofstream(Root / Relative, std::ios::binary) << Content;
	}

	std::filesystem::path Root;
};

TEST_F(StringTableTest, LoadsCsvFromContentAndFallsBackToKey)
{
	// The file starts with a UTF-8 byte order mark, which must not become part of the first
	// column's name. The literal is broken before the final e because a hex escape would otherwise
	// take that letter as another digit.
	WriteFile("StringTables/TestStrings.csv",
		"\xef\xbb\xbf" "Key,SourceString,Comment\n"
		"Hello,\"Hello, world\",greeting\n"
		"Quote,\"She said \"\"hi\"\"\",\n"
		"Multi,\"line one\nline two\",\n"
		"Escaped,tab\\there,\n"
		"Unicode,gr\xc3\xbc\xc3\x9f" "e,\n");
	// /Game stands for the content directory and the part after the dot is dropped, so this id
	// leads to StringTables/TestStrings.csv. Nothing registers the table beforehand: the first
	// lookup loads it.
	const FName TableId(TEXT("/Game/StringTables/TestStrings.TestStrings"));
	EXPECT_TRUE(FText::FromStringTable(TableId, TEXT("Hello")).ToString().Equals(TEXT("Hello, world")));
	EXPECT_TRUE(FText::FromStringTable(TableId, TEXT("Quote")).ToString().Equals(TEXT("She said \"hi\"")));
	EXPECT_TRUE(FText::FromStringTable(TableId, TEXT("Multi")).ToString().Equals(TEXT("line one\nline two")));
	EXPECT_TRUE(FText::FromStringTable(TableId, TEXT("Escaped")).ToString().Equals(TEXT("tab\there")));
	EXPECT_TRUE(FText::FromStringTable(TableId, TEXT("Unicode")).ToString().Equals(TEXT("grüße")));
	// A missing key shows itself as the text, but the result still remembers its table and key, so
	// it can be told from an ordinary string.
	const FText Missing = FText::FromStringTable(TableId, TEXT("NoSuchKey"));
	EXPECT_TRUE(Missing.ToString().Equals(TEXT("NoSuchKey")));
	EXPECT_TRUE(Missing.IsFromStringTable());
	FName OutTable;
	FString OutKey;
	ASSERT_TRUE(Missing.GetTableIdAndKey(OutTable, OutKey));
	EXPECT_EQ(OutTable, TableId);
	EXPECT_TRUE(FStringTableRegistry::Get().FindStringTable(TableId).IsValid());

	EXPECT_TRUE(FText::FromStringTable(FName(TEXT("/Game/StringTables/Absent.Absent")), TEXT("Key")).ToString().Equals(TEXT("Key")));
	EXPECT_TRUE(LOCTABLE("/Game/StringTables/TestStrings.TestStrings", "Hello").ToString().Equals(TEXT("Hello, world")));
	// The loaded table would otherwise stay in the registry after TearDown has deleted its file.
	FStringTableRegistry::Get().UnregisterStringTable(TableId);
}

TEST_F(StringTableTest, RefusesPathsOutsideContent)
{
	WriteFile("Outside.csv", "Key,SourceString\nK,leaked\n");
	const FName Escaping(TEXT("/Game/StringTables/../../Outside.Outside"));
	// An id that climbs out with .. gets no file name at all, and the lookup then ends like any
	// other miss, with the key as its text.
	EXPECT_TRUE(FStringTableRegistry::Get().GetStringTableAssetFile(Escaping).IsEmpty());
	EXPECT_TRUE(FText::FromStringTable(Escaping, TEXT("K")).ToString().Equals(TEXT("K")));
	EXPECT_TRUE(FStringTableRegistry::Get().GetStringTableAssetFile(FName(TEXT("NotAnAsset"))).IsEmpty());
	EXPECT_TRUE(FText::FromStringTable(FName(TEXT("/Game/StringTables/TestStrings.TestStrings")), TEXT("K"), EStringTableLoadingPolicy::Find).ToString().Equals(TEXT("K")));
}

TEST_F(StringTableTest, TablesFromCode)
{
	// The table has to exist before strings are set in it; the namespace given here is read back
	// below.
	LOCTABLE_NEW("StringsCodeTable", "Ns");
	LOCTABLE_SETSTRING("StringsCodeTable", "Greeting", "Hi there");
	EXPECT_TRUE(LOCTABLE("StringsCodeTable", "Greeting").ToString().Equals(TEXT("Hi there")));
	// Keys are found without regard to case, unlike the text they lead to.
	EXPECT_TRUE(LOCTABLE("StringsCodeTable", "greeting").ToString().Equals(TEXT("Hi there")));
	FStringTablePtr Table = FStringTableRegistry::Get().FindMutableStringTable(FName(TEXT("StringsCodeTable")));
	ASSERT_TRUE(Table.IsValid());
	EXPECT_TRUE(Table->GetNamespace().Equals(TEXT("Ns")));
	EXPECT_TRUE(Table->ImportStringsFromText(TEXT("First,Second\nMore,Text\n")));
	FString Source;
	EXPECT_TRUE(Table->GetSourceString(TEXT("First"), Source)); // no header: first row is data
	EXPECT_TRUE(Source.Equals(TEXT("Second")));
	// Empty text is reported as a failed import and must leave the strings already there alone.
	EXPECT_FALSE(Table->ImportStringsFromText(TEXT("")));
	int32 Visited = 0;
	Table->EnumerateSourceStrings([&Visited](const FString&, const FString&) { ++Visited; return true; });
	// Importing adds to the table: Greeting is still there beside First and More, which makes
	// three. The visitor returns true to go on to the next one.
	EXPECT_EQ(Visited, 3);
	FStringTableRegistry::Get().UnregisterStringTable(FName(TEXT("StringsCodeTable")));
}
