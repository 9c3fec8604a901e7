// FString behaviour: case rules, searching, splitting, trimming, formatting and numbers.
#include "Containers/UnrealString.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Misc/StringFormatArg.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Makes text printable in failure messages. It converts from a plain pointer, so the output
	// ends at the first zero unit.
	std::string Narrow(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }
}

TEST(StringBasics, EmptyStringHasNoAllocationAndValidText)
{
	FString Empty;
	// An empty string stores nothing, not even a terminator. Dereferencing it must still give a
	// pointer to a zero unit, so code that takes a C string needs no special case.
	EXPECT_EQ(Empty.GetCharArray().Num(), 0);
	EXPECT_NE(*Empty, nullptr);
	EXPECT_EQ((*Empty)[0], 0);
	EXPECT_TRUE(Empty.IsEmpty());
	EXPECT_EQ(Empty.Len(), 0);

	FString FromNull(static_cast<const TCHAR*>(nullptr));
	EXPECT_TRUE(FromNull.IsEmpty());
	FString FromEmptyLiteral(TEXT(""));
	// An empty literal leads to the same state as default construction, with no array holding just
	// a terminator.
	EXPECT_EQ(FromEmptyLiteral.GetCharArray().Num(), 0);

	FString Hello(TEXT("Hello"));
	EXPECT_EQ(Hello.Len(), 5);
	// Non-empty text keeps its terminator in the array, so Num is Len + 1. That relation does not
	// hold for empty text, where both are 0.
	EXPECT_EQ(Hello.GetCharArray().Num(), 6);
	EXPECT_EQ(Hello.GetCharArray().Last(), 0);
}

TEST(StringBasics, ARangeOverAnEmptyStringVisitsNothing)
{
	// Through a const reference, as a range-for over a const string reads it.
	const FString Empty;
	const FString& Text = Empty;
	// The end can't simply be the array size minus one: with nothing stored that would fall before
	// the beginning.
	EXPECT_EQ(Text.begin(), Text.end());
	int32 Visited = 0;
	for (const TCHAR Char : Text)
	{
		(void)Char;
		++Visited;
	}
	EXPECT_EQ(Visited, 0);
	const FString Two(TEXT("ab"));
	// The array holds three units here, but the range leaves out the terminator.
	EXPECT_EQ(Two.end() - Two.begin(), 2);
}

TEST(StringBasics, ConstructionFromOtherEncodings)
{
	EXPECT_EQ(FString("abc"), FString(TEXT("abc")));
	// Narrow input is read as UTF-8: six bytes, of which the last four form two letters, give four
	// units.
	EXPECT_EQ(FString("gr\xc3\xbc\xc3\x9f").Len(), 4);
	EXPECT_EQ(FString(3, TEXT("abcdef")), TEXT("abc"));
	// The view covers two units and has no terminator after them, so the length has to come from
	// the view.
	EXPECT_EQ(FString(std::u16string_view(u"xyz", 2)), TEXT("xy"));
	EXPECT_EQ(FString::ConstructFromPtrSize(TEXT("hello"), 4), TEXT("hell"));
}

// A long ASCII run is checked many bytes at a time: one letter of two bytes anywhere in it, in a
// whole block or in the tail, is decoded as such.
TEST(StringBasics, ALetterBeyondAsciiIsDecodedWhereverItStandsInALongRun)
{
	for (int32 At = 0; At < 70; ++At)
	{
		std::string Utf8(70, 'a');
		// One byte is replaced by two, making 71 bytes that decode to 70 units. If each byte were
		// widened separately the length would be 71.
		Utf8.replace(size_t(At), 1, "\xc3\xbc");
		const FString Text{std::string_view(Utf8)};
		SCOPED_TRACE(At);
		ASSERT_EQ(Text.Len(), 70);
		EXPECT_EQ(Text[At], TCHAR(0xFC));
		// Checks a plain letter at an end of the run: the first unit, or the last when the
		// two-byte letter itself is first.
		EXPECT_EQ(Text[At == 0 ? 69 : 0], TCHAR('a'));
	}
	// The same path with no letter beyond ASCII, over a longer run.
	EXPECT_EQ(FString(std::string_view(std::string(100, 'z'))), FString::ChrN(100, TCHAR('z')));
}

// The operators ignore case, while Equals and Compare respect it unless told otherwise. That is
// why other tests here use Equals when the exact text matters.
TEST(StringCompare, OperatorsIgnoreCaseEqualsAndCompareDoNot)
{
	const FString A(TEXT("Hello World"));
	EXPECT_TRUE(A == TEXT("hello world"));
	EXPECT_TRUE(TEXT("HELLO WORLD") == A);
	EXPECT_TRUE(A == FString(TEXT("hELLO wORLD")));
	EXPECT_FALSE(A != TEXT("hello world"));
	EXPECT_TRUE(A != TEXT("hello worl"));
	EXPECT_FALSE(A.Equals(TEXT("hello world")));
	EXPECT_TRUE(A.Equals(TEXT("hello world"), ESearchCase::IgnoreCase));
	EXPECT_EQ(A.Compare(TEXT("Hello World")), 0);
	EXPECT_NE(A.Compare(TEXT("hello world")), 0);
	EXPECT_EQ(A.Compare(TEXT("hello world"), ESearchCase::IgnoreCase), 0);
	// Ignoring case, 'a' orders before 'b'. By unit value the result would be reversed, since 'B'
	// is 0x42 and 'a' is 0x61.
	EXPECT_LT(FString(TEXT("apple")).Compare(TEXT("Banana"), ESearchCase::IgnoreCase), 0);
	EXPECT_TRUE(FString(TEXT("apple")) < FString(TEXT("Banana")));
	// Non-ASCII letters fold too.
	EXPECT_TRUE(FString(TEXT("ÄÖÜ straße")) == TEXT("äöü STRAßE"));
	EXPECT_TRUE(FString(TEXT("ПРИВЕТ")) == TEXT("привет"));
}

TEST(StringCompare, ATextHoldingAZeroUnitIsComparedWhole)
{
	// "pose", a zero unit and one more unit: equal to no shorter text, and ordered after it.
	const auto PoseAndZeroThen = [](TCHAR Last) {
		// The two question marks only reserve room. A literal with a zero inside would be cut
		// there when read as a C string, so the units are written by index afterwards.
		FString Text(TEXT("pose??"));
		Text[4] = TEXT('\0');
		Text[5] = Last;
		return Text;
	};
	const FString X = PoseAndZeroThen(TEXT('x'));
	const FString Y = PoseAndZeroThen(TEXT('y'));
	const FString Pose(TEXT("pose"));
	ASSERT_EQ(X.Len(), 6);
	// A comparison that stopped at the zero unit would call these equal, as the first four units
	// and the zero after them agree.
	EXPECT_FALSE(X == TEXT("pose"));
	EXPECT_FALSE(TEXT("POSE") == X);
	EXPECT_TRUE(X != TEXT("pose"));
	EXPECT_FALSE(X < TEXT("pose"));
	EXPECT_TRUE(TEXT("pose") < X);
	// A with B: the sign of Compare (either case rule) and of the operators.
	struct FCase
	{
		// The cases hold references, so the strings they name must outlive the loop; Pose, X and Y
		// are locals of the test.
		const FString& A;
		const FString& B;
		int32 Sign;
	};
	// Only the sign of Compare is checked, so its result is reduced to -1, 0 or 1.
	const auto SignOf = [](int32 Value) { return Value < 0 ? -1 : Value > 0 ? 1 : 0; };
	for (const FCase& Case : {FCase{Pose, X, -1}, FCase{X, Pose, 1}, FCase{X, Y, -1}, FCase{Y, X, 1}, FCase{X, X, 0}})
	{
		// X, Y and Pose all print as "pose" because the conversion ends at the zero unit; the sign
		// is added to help tell the cases apart.
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(*Case.A) << " with " << TCHAR_TO_UTF8(*Case.B) << " (" << Case.Sign << ")");
		EXPECT_EQ(SignOf(Case.A.Compare(Case.B)), Case.Sign);
		EXPECT_EQ(SignOf(Case.A.Compare(Case.B, ESearchCase::IgnoreCase)), Case.Sign);
		// Ties the operators to Compare: equal exactly when the sign is 0, less exactly when it is
		// negative.
		EXPECT_EQ(Case.A == Case.B, Case.Sign == 0);
		EXPECT_EQ(Case.A < Case.B, Case.Sign < 0);
	}
	// A null pointer compares as empty text.
	EXPECT_TRUE(FString() == static_cast<const TCHAR*>(nullptr));
	EXPECT_FALSE(X == static_cast<const TCHAR*>(nullptr));
}

TEST(StringCompare, HashFollowsCaseInsensitiveEquality)
{
	// Strings that compare equal must hash equal, otherwise a map or set would look for "KEY" in a
	// different place from "Key" and store both.
	EXPECT_EQ(GetTypeHash(FString(TEXT("Content/Maps"))), GetTypeHash(FString(TEXT("CONTENT/maps"))));
	EXPECT_NE(GetTypeHash(FString(TEXT("abc"))), GetTypeHash(FString(TEXT("abd"))));

	TMap<FString, int32> Map;
	Map.Add(TEXT("Key"), 1);
	// The key already exists under the case-insensitive rule, so this replaces the value 1 with 2
	// and adds no entry.
	Map.Add(TEXT("KEY"), 2);
	EXPECT_EQ(Map.Num(), 1);
	ASSERT_NE(Map.Find(TEXT("key")), nullptr);
	EXPECT_EQ(*Map.Find(TEXT("key")), 2);

	TSet<FString> Set;
	Set.Add(TEXT("Alpha"));
	EXPECT_TRUE(Set.Contains(TEXT("ALPHA")));
	Set.Add(TEXT("alpha"));
	EXPECT_EQ(Set.Num(), 1);
}

TEST(StringSearch, FindTable)
{
	struct FCase
	{
		const TCHAR* Haystack;
		const TCHAR* Needle;
		ESearchCase::Type Case;
		ESearchDir::Type Dir;
		// INDEX_NONE stands for no given start: the search then covers the whole text from the end
		// that Dir selects.
		int32 Start;
		int32 Expected;
	};
	// Start works differently in the two directions. Forwards, a match may begin at Start or
	// later: from 4 the next 'l' is at 8. Backwards, the match must lie before Start: from 8 the
	// 'l' at 8 itself is left out and 3 is found.
	const FCase Cases[] = {
		{TEXT("Hello hello"), TEXT("HELLO"), ESearchCase::IgnoreCase, ESearchDir::FromStart, INDEX_NONE, 0},
		{TEXT("Hello hello"), TEXT("HELLO"), ESearchCase::CaseSensitive, ESearchDir::FromStart, INDEX_NONE, INDEX_NONE},
		{TEXT("Hello hello"), TEXT("hello"), ESearchCase::CaseSensitive, ESearchDir::FromStart, INDEX_NONE, 6},
		{TEXT("Hello hello"), TEXT("hello"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, INDEX_NONE, 6},
		{TEXT("Hello hello"), TEXT("Hello"), ESearchCase::CaseSensitive, ESearchDir::FromEnd, INDEX_NONE, 0},
		{TEXT("Hello hello"), TEXT("l"), ESearchCase::IgnoreCase, ESearchDir::FromStart, 4, 8},
		{TEXT("Hello hello"), TEXT("l"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, 8, 3},
		{TEXT("abc"), TEXT("abcd"), ESearchCase::IgnoreCase, ESearchDir::FromStart, INDEX_NONE, INDEX_NONE},
		{TEXT("abc"), TEXT("abcd"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, INDEX_NONE, INDEX_NONE},
		{TEXT(""), TEXT("a"), ESearchCase::IgnoreCase, ESearchDir::FromStart, INDEX_NONE, INDEX_NONE},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(FString(C.Haystack).Find(C.Needle, C.Case, C.Dir, C.Start), C.Expected)
			<< Narrow(C.Haystack) << " / " << Narrow(C.Needle);
	}
	const FString S(TEXT("Path/To/File.TXT"));
	EXPECT_TRUE(S.Contains(TEXT("to/file")));
	EXPECT_FALSE(S.Contains(TEXT("to/file"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(S.StartsWith(TEXT("path")));
	EXPECT_FALSE(S.StartsWith(TEXT("path"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(S.EndsWith(TEXT(".txt")));
	EXPECT_FALSE(S.EndsWith(TEXT(".txt"), ESearchCase::CaseSensitive));
	// An empty prefix or suffix doesn't count as a match, unlike in many string libraries.
	EXPECT_FALSE(S.StartsWith(TEXT("")));
	EXPECT_FALSE(S.EndsWith(TEXT("")));
	int32 Index = 0;
	EXPECT_TRUE(S.FindChar(TEXT('/'), Index));
	EXPECT_EQ(Index, 4);
	EXPECT_TRUE(S.FindLastChar(TEXT('/'), Index));
	EXPECT_EQ(Index, 7);
	EXPECT_FALSE(S.FindChar(TEXT('#'), Index));
	// A failed search overwrites the index, so the earlier 7 doesn't survive.
	EXPECT_EQ(Index, INDEX_NONE);
}

TEST(StringEdit, ReplaceTable)
{
	struct FCase
	{
		const TCHAR* Source;
		const TCHAR* From;
		const TCHAR* To;
		ESearchCase::Type Case;
		const TCHAR* Expected;
		int32 Count;
	};
	// Inserted text is not searched again: "aaa" with "a" to "aa" stops after three replacements,
	// where rescanning would go on without end. An empty From matches nothing and leaves the
	// source as it was.
	const FCase Cases[] = {
		{TEXT("a-b-c"), TEXT("-"), TEXT("+"), ESearchCase::IgnoreCase, TEXT("a+b+c"), 2},
		{TEXT("Cat cat CAT"), TEXT("cat"), TEXT("dog"), ESearchCase::IgnoreCase, TEXT("dog dog dog"), 3},
		{TEXT("Cat cat CAT"), TEXT("cat"), TEXT("dog"), ESearchCase::CaseSensitive, TEXT("Cat dog CAT"), 1},
		{TEXT("aaa"), TEXT("a"), TEXT("aa"), ESearchCase::IgnoreCase, TEXT("aaaaaa"), 3},
		{TEXT("abc"), TEXT(""), TEXT("x"), ESearchCase::IgnoreCase, TEXT("abc"), 0},
		{TEXT("abc"), TEXT("b"), TEXT(""), ESearchCase::IgnoreCase, TEXT("ac"), 1},
		{TEXT("abab"), TEXT("abab"), TEXT("x"), ESearchCase::IgnoreCase, TEXT("x"), 1},
	};
	for (const FCase& C : Cases)
	{
		const FString Source(C.Source);
		// Equals is needed here, because == ignores case and would accept a result with the wrong
		// letter case.
		EXPECT_TRUE(Source.Replace(C.From, C.To, C.Case).Equals(C.Expected)) << Narrow(Source);
		FString Inline(C.Source);
		// Replace returns a new string, while ReplaceInline edits in place and returns the number
		// of replacements; both must lead to the same text.
		EXPECT_EQ(Inline.ReplaceInline(C.From, C.To, C.Case), C.Count) << Narrow(Source);
		EXPECT_TRUE(Inline.Equals(C.Expected));
	}
}

TEST(StringEdit, SplitFromStartAndEnd)
{
	const FString S(TEXT("key=value=more"));
	FString L, R;
	ASSERT_TRUE(S.Split(TEXT("="), &L, &R));
	EXPECT_TRUE(L.Equals(TEXT("key")));
	EXPECT_TRUE(R.Equals(TEXT("value=more")));
	// Searching from the end splits at the last separator, so the left part keeps the earlier one.
	ASSERT_TRUE(S.Split(TEXT("="), &L, &R, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
	EXPECT_TRUE(L.Equals(TEXT("key=value")));
	EXPECT_TRUE(R.Equals(TEXT("more")));
	FString Untouched(TEXT("keep"));
	// When the separator is missing the outputs stay as they were, and an output that isn't wanted
	// may be null.
	EXPECT_FALSE(S.Split(TEXT("#"), &Untouched, nullptr));
	EXPECT_TRUE(Untouched.Equals(TEXT("keep")));
	ASSERT_TRUE(FString(TEXT("OneANDtwo")).Split(TEXT("and"), &L, &R));
	EXPECT_TRUE(L.Equals(TEXT("One")));
	EXPECT_FALSE(FString(TEXT("OneANDtwo")).Split(TEXT("and"), &L, &R, ESearchCase::CaseSensitive));
	// Splitting into the string itself.
	FString Self(TEXT("a.b"));
	// The left output is also the source. The right part must be taken before the source is
	// overwritten, or "b" would be lost.
	ASSERT_TRUE(Self.Split(TEXT("."), &Self, &R));
	EXPECT_TRUE(Self.Equals(TEXT("a")));
	EXPECT_TRUE(R.Equals(TEXT("b")));
}

TEST(StringEdit, ParseIntoArrayWithAndWithoutEmpties)
{
	struct FCase
	{
		const TCHAR* Source;
		const TCHAR* Delim;
		bool bCull;
		std::vector<std::u16string> Expected;
	};
	// Without culling, n separators give n + 1 parts, so ",a," yields an empty part on each side.
	// Empty source text is the exception and yields none. An empty delimiter also yields no parts,
	// rather than the whole text as one.
	const FCase Cases[] = {
		{TEXT("a,b,,c"), TEXT(","), true, {u"a", u"b", u"c"}},
		{TEXT("a,b,,c"), TEXT(","), false, {u"a", u"b", u"", u"c"}},
		{TEXT(",a,"), TEXT(","), false, {u"", u"a", u""}},
		{TEXT(",a,"), TEXT(","), true, {u"a"}},
		{TEXT("a::b::"), TEXT("::"), true, {u"a", u"b"}},
		{TEXT("abc"), TEXT(","), true, {u"abc"}},
		{TEXT(""), TEXT(","), false, {}},
		{TEXT(",,"), TEXT(","), true, {}},
		{TEXT("abc"), TEXT(""), true, {}},
	};
	for (const FCase& C : Cases)
	{
		TArray<FString> Parts;
		const int32 Num = FString(C.Source).ParseIntoArray(Parts, C.Delim, C.bCull);
		// Asserts rather than expects, since the loop below indexes both lists up to Num.
		ASSERT_EQ(Num, static_cast<int32>(C.Expected.size())) << Narrow(C.Source);
		ASSERT_EQ(Parts.Num(), Num);
		for (int32 i = 0; i < Num; ++i)
		{
			EXPECT_TRUE(Parts[i].Equals(FString(C.Expected[static_cast<size_t>(i)]))) << Narrow(C.Source) << " part " << i;
		}
	}

	TArray<FString> Words;
	// Runs of mixed whitespace act as one separator, and blanks at either end add no empty words.
	EXPECT_EQ(FString(TEXT(" one\ttwo\r\nthree  ")).ParseIntoArrayWS(Words), 3);
	EXPECT_TRUE(Words[2].Equals(TEXT("three")));
	TArray<FString> Lines;
	// CR LF counts as one break, and a lone CR or LF as one each. The parts are l1, l2, an empty
	// line, l3 and the empty text after the last CR. Empty lines are culled by default, which
	// leaves three below.
	EXPECT_EQ(FString(TEXT("l1\r\nl2\n\nl3\r")).ParseIntoArrayLines(Lines, false), 5);
	EXPECT_EQ(FString(TEXT("l1\r\nl2\n\nl3\r")).ParseIntoArrayLines(Lines), 3);
	EXPECT_TRUE(Lines[1].Equals(TEXT("l2")));
}

TEST(StringEdit, SubstringsClampTheirCounts)
{
	const FString S(TEXT("abcdef"));
	EXPECT_TRUE(S.Left(2).Equals(TEXT("ab")));
	EXPECT_TRUE(S.Left(99).Equals(TEXT("abcdef")));
	EXPECT_TRUE(S.Left(-1).IsEmpty());
	EXPECT_TRUE(S.LeftChop(2).Equals(TEXT("abcd")));
	EXPECT_TRUE(S.LeftChop(10).IsEmpty());
	EXPECT_TRUE(S.Right(2).Equals(TEXT("ef")));
	EXPECT_TRUE(S.RightChop(2).Equals(TEXT("cdef")));
	EXPECT_TRUE(S.RightChop(99).IsEmpty());
	EXPECT_TRUE(S.Mid(2).Equals(TEXT("cdef")));
	EXPECT_TRUE(S.Mid(2, 2).Equals(TEXT("cd")));
	// The count runs from the requested start, not the clamped one: -2 with 4 covers positions -2
	// to 1, and only 0 and 1 exist.
	EXPECT_TRUE(S.Mid(-2, 4).Equals(TEXT("ab")));
	EXPECT_TRUE(S.Mid(5, 99).Equals(TEXT("f")));
	EXPECT_TRUE(S.Mid(9, 1).IsEmpty());

	FString T = S;
	T.LeftInline(3);
	EXPECT_TRUE(T.Equals(TEXT("abc")));
	T = S;
	T.RightChopInline(4);
	EXPECT_TRUE(T.Equals(TEXT("ef")));
	T = S;
	T.MidInline(1, 3);
	EXPECT_TRUE(T.Equals(TEXT("bcd")));
	T = S;
	T.LeftChopInline(6);
	EXPECT_TRUE(T.IsEmpty());
	// Chopping everything also drops the terminator, returning the string to the same state as a
	// default-constructed one.
	EXPECT_EQ(T.GetCharArray().Num(), 0);
}

TEST(StringEdit, TrimAndQuotes)
{
	EXPECT_TRUE(FString(TEXT(" \t a b \r\n")).TrimStartAndEnd().Equals(TEXT("a b")));
	EXPECT_TRUE(FString(TEXT("  a ")).TrimStart().Equals(TEXT("a ")));
	EXPECT_TRUE(FString(TEXT("  a ")).TrimEnd().Equals(TEXT("  a")));
	EXPECT_TRUE(FString(TEXT("   ")).TrimStartAndEnd().IsEmpty());
	// Trimming follows the wider whitespace rule, which includes the ideographic and no-break
	// spaces.
	EXPECT_TRUE(FString(TEXT("\u3000x\u00A0")).TrimStartAndEnd().Equals(TEXT("x")));

	bool bRemoved = false;
	EXPECT_TRUE(FString(TEXT("\"quoted\"")).TrimQuotes(&bRemoved).Equals(TEXT("quoted")));
	EXPECT_TRUE(bRemoved);
	// The quotes needn't be paired: one at the start alone is removed too.
	EXPECT_TRUE(FString(TEXT("\"open")).TrimQuotes().Equals(TEXT("open")));
	EXPECT_TRUE(FString(TEXT("plain")).TrimQuotes(&bRemoved).Equals(TEXT("plain")));
	// The flag was true from the earlier call, so this shows it is written when nothing is removed
	// as well.
	EXPECT_FALSE(bRemoved);
	// The one character is both first and last, and it must be removed just once.
	EXPECT_TRUE(FString(TEXT("\"")).TrimQuotes().IsEmpty());
}

TEST(StringEdit, InsertRemoveAppend)
{
	FString S(TEXT("ace"));
	S.InsertAt(1, TEXT('b'));
	// Index 3 refers to the text after the first insertion: "ace" became "abce", and the 'd' goes
	// before its 'e'.
	S.InsertAt(3, FString(TEXT("d")));
	EXPECT_TRUE(S.Equals(TEXT("abcde")));
	S.RemoveAt(1, 2);
	EXPECT_TRUE(S.Equals(TEXT("ade")));
	// Ignores case by default, so "A" removes the 'a' and leaves "de".
	EXPECT_TRUE(S.RemoveFromStart(TEXT("A")));
	EXPECT_FALSE(S.RemoveFromStart(TEXT("A"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(S.RemoveFromEnd(FString(TEXT("E"))));
	EXPECT_FALSE(S.RemoveFromEnd(TEXT("")));
	EXPECT_TRUE(S.Equals(TEXT("d")));
	// AppendChar returns the string itself, which allows chaining; the count limits the second
	// append to "xy".
	S.AppendChar(TEXT('!')).Append(TEXT("xyz"), 2);
	S += TEXT("?");
	S += "~";
	EXPECT_TRUE(S.Equals(TEXT("d!xy?~")));
	// Appending a part of itself.
	S.Append(*S + 1, 2);
	// The appended pointer refers to "!x" inside the string's own buffer. Growing may move that
	// buffer, so Append has to cope with its source moving.
	EXPECT_TRUE(S.Equals(TEXT("d!xy?~!x")));

	EXPECT_TRUE((FString(TEXT("a")) + TEXT("b") + FString(TEXT("c"))).Equals(TEXT("abc")));
	EXPECT_TRUE((TEXT("x") + FString(TEXT("y"))).Equals(TEXT("xy")));
	EXPECT_TRUE(FString(TEXT("abc")).Reverse().Equals(TEXT("cba")));
	// A surrogate pair stays in order when reversed. Swapping its two units would leave two
	// unpaired surrogates.
	EXPECT_TRUE(FString(u"a\U0001F600b").Reverse().Equals(FString(u"b\U0001F600a")));
	EXPECT_TRUE(FString(TEXT("MiXeD")).ToUpper().Equals(TEXT("MIXED")));
	EXPECT_TRUE(FString(TEXT("MiXeD ÄÉ")).ToLower().Equals(TEXT("mixed äé")));
	// The number is the total width wanted, not the count of blanks to add.
	EXPECT_TRUE(FString(TEXT("ab")).LeftPad(4).Equals(TEXT("  ab")));
	EXPECT_TRUE(FString(TEXT("ab")).RightPad(3).Equals(TEXT("ab ")));
	EXPECT_TRUE(FString::ChrN(3, TEXT('z')).Equals(TEXT("zzz")));
	EXPECT_TRUE(FString::Chr(TEXT('q')).Equals(TEXT("q")));

	TArray<FString> Parts;
	Parts.Add(TEXT("a"));
	Parts.Add(TEXT("b"));
	Parts.Add(TEXT("c"));
	EXPECT_TRUE(FString::Join(Parts, TEXT(", ")).Equals(TEXT("a, b, c")));
	EXPECT_TRUE(FString::Join(TArray<FString>(), TEXT(",")).IsEmpty());
}

TEST(StringEdit, PathJoin)
{
	EXPECT_TRUE((FString(TEXT("a")) / TEXT("b")).Equals(TEXT("a/b")));
	EXPECT_TRUE((FString(TEXT("a/")) / TEXT("b")).Equals(TEXT("a/b")));
	EXPECT_TRUE((FString(TEXT("a")) / TEXT("/b")).Equals(TEXT("a/b")));
	// Only a missing separator is added; when both sides bring one, both are kept.
	EXPECT_TRUE((FString(TEXT("a/")) / TEXT("/b")).Equals(TEXT("a//b")));
	EXPECT_TRUE((FString() / TEXT("b")).Equals(TEXT("b")));
	// An empty right side still gets the slash, whereas an empty left side adds none, so the
	// result doesn't turn into an absolute path.
	EXPECT_TRUE((FString(TEXT("a")) / FString()).Equals(TEXT("a/")));
	// A trailing backslash counts as a separator too.
	EXPECT_TRUE((FString(TEXT("C:\\dir\\")) / TEXT("f")).Equals(TEXT("C:\\dir\\f")));
}

TEST(StringFormat, PrintfConversionsTable)
{
	struct FCase
	{
		FString Actual;
		const TCHAR* Expected;
	};
	const TCHAR* Name = TEXT("Vornic");
	// The argument's own type matters as well as the conversion letter: %s with 12 prints the
	// number and %d with text prints the text. A missing argument prints nothing, while an unknown
	// conversion or a final lone % is copied as it stands. A star takes its width or precision
	// from the arguments, so 4, 7 gives "   7". 2.25 at one decimal is an exact tie and rounds to
	// the even digit, 2.2.
	const FCase Cases[] = {
		{FString::Printf(TEXT("%d"), 42), TEXT("42")},
		{FString::Printf(TEXT("%i|%5d|%-5d|%05d"), -7, 42, 42, 42), TEXT("-7|   42|42   |00042")},
		{FString::Printf(TEXT("%+d % d"), 5, 5), TEXT("+5  5")},
		{FString::Printf(TEXT("%u"), -1), TEXT("4294967295")},
		{FString::Printf(TEXT("%u"), 3000000000u), TEXT("3000000000")},
		{FString::Printf(TEXT("%lld %llu"), -9000000000LL, 18446744073709551615ULL), TEXT("-9000000000 18446744073709551615")},
		{FString::Printf(TEXT("%ld"), 123L), TEXT("123")},
		{FString::Printf(TEXT("%x %X %#x %08X"), 255, 255, 255, 0xBEEF), TEXT("ff FF 0xff 0000BEEF")},
		{FString::Printf(TEXT("%f"), 1.5), TEXT("1.500000")},
		{FString::Printf(TEXT("%.2f|%8.3f|%-8.1f|"), 3.14159, 2.5, 2.25f), TEXT("3.14|   2.500|2.2     |")},
		{FString::Printf(TEXT("%e"), 12345.678), TEXT("1.234568e+04")},
		{FString::Printf(TEXT("%g %g"), 0.0001, 1e20), TEXT("0.0001 1e+20")},
		{FString::Printf(TEXT("%s!"), Name), TEXT("Vornic!")},
		{FString::Printf(TEXT("[%10s][%-8s][%.3s]"), Name, Name, Name), TEXT("[    Vornic][Vornic  ][Vor]")},
		{FString::Printf(TEXT("%s"), "utf8 \xc3\xa9"), TEXT("utf8 é")},
		{FString::Printf(TEXT("%s"), FString(TEXT("fs"))), TEXT("fs")},
		{FString::Printf(TEXT("%s"), static_cast<const TCHAR*>(nullptr)), TEXT("(null)")},
		{FString::Printf(TEXT("%c%c%c"), TEXT('a'), 'b', 0x263A), TEXT("ab☺")},
		{FString::Printf(TEXT("100%%")), TEXT("100%")},
		{FString::Printf(TEXT("%*d|%-*d|%.*f"), 4, 7, 3, 1, 2, 1.0), TEXT("   7|1  |1.00")},
		{FString::Printf(TEXT("%d %s"), 1), TEXT("1 ")},
		{FString::Printf(TEXT("%q")), TEXT("%q")},
		{FString::Printf(TEXT("tail %")), TEXT("tail %")},
		{FString::Printf(TEXT("%d"), true), TEXT("1")},
		{FString::Printf(TEXT("%s"), 12), TEXT("12")},
		{FString::Printf(TEXT("%d"), TEXT("str")), TEXT("str")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(C.Actual.Equals(C.Expected)) << Narrow(C.Actual) << " vs " << Narrow(C.Expected);
	}
	const FString Pointer = FString::Printf(TEXT("%p"), reinterpret_cast<void*>(0x1234));
	EXPECT_TRUE(Pointer.Equals(TEXT("0x1234"))) << Narrow(Pointer);
	// Asked for 5000 units, the result holds 4096.
	EXPECT_EQ(FString::Printf(TEXT("%5000d"), 1).Len(), 4096); // widths are clamped
}

TEST(StringFormat, PrintfIgnoresProcessLocale)
{
	// A decimal comma locale must not leak into formatting.
	const char* Old = setlocale(LC_NUMERIC, nullptr);
	// Copied at once, because a later setlocale call may overwrite the text that the returned
	// pointer refers to.
	std::string Saved = Old ? Old : "C";
	// On failure setlocale returns null and leaves the locale unchanged, so the skip has nothing
	// to restore.
	if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
	{
		GTEST_SKIP() << "no locale with a decimal comma";
	}
	// Expectations, unlike asserts, let the test go on after a failure, so the restoring call
	// below is still reached.
	EXPECT_TRUE(FString::Printf(TEXT("%.1f"), 2.5).Equals(TEXT("2.5")));
	EXPECT_DOUBLE_EQ(FCString::Atod(TEXT("2.5")), 2.5);
	// The locale belongs to the whole process and would otherwise affect the tests that run later.
	setlocale(LC_NUMERIC, Saved.c_str());
}

TEST(StringNumbers, SanitizeFloatTable)
{
	struct FCase
	{
		double Value;
		int32 MinDigits;
		const TCHAR* Expected;
	};
	// The value is rounded to six decimals, then trailing zeros are dropped down to MinDigits. So
	// 0.1234567 becomes 0.123457 and 1e-7 becomes 0.0. A MinDigits above six pads with zeros,
	// negative zero loses its sign, and 0.1f widened to double still prints as 0.1.
	const FCase Cases[] = {
		{1.0, 1, TEXT("1.0")},
		{0.1, 1, TEXT("0.1")},
		{2.5, 1, TEXT("2.5")},
		{3.0, 1, TEXT("3.0")},
		{-2.125, 1, TEXT("-2.125")},
		{1.5e10, 1, TEXT("15000000000.0")},
		{0.0, 1, TEXT("0.0")},
		{-0.0, 1, TEXT("0.0")},
		{1e-7, 1, TEXT("0.0")},
		{123.456789, 1, TEXT("123.456789")},
		{0.1234567, 1, TEXT("0.123457")},
		{3.0, 0, TEXT("3")},
		{3.5, 0, TEXT("3.5")},
		{1.5, 3, TEXT("1.500")},
		{2.0, 8, TEXT("2.00000000")},
		{static_cast<double>(0.1f), 1, TEXT("0.1")},
	};
	for (const FCase& C : Cases)
	{
		const FString Actual = FString::SanitizeFloat(C.Value, C.MinDigits);
		EXPECT_TRUE(Actual.Equals(C.Expected)) << C.Value << " -> " << Narrow(Actual);
	}
	EXPECT_TRUE(FString::SanitizeFloat(1.0 / 0.0).Equals(TEXT("inf")));
}

TEST(StringNumbers, IntegersBoolsAndNumericText)
{
	EXPECT_TRUE(FString::FromInt(-42).Equals(TEXT("-42")));
	EXPECT_TRUE(FString::FormatAsNumber(1234567).Equals(TEXT("1,234,567")));
	// The sign is left out of the grouping: with six digits no comma may follow the minus.
	EXPECT_TRUE(FString::FormatAsNumber(-123456).Equals(TEXT("-123,456")));
	EXPECT_TRUE(FString::FormatAsNumber(999).Equals(TEXT("999")));

	struct FNumericCase
	{
		const TCHAR* Text;
		bool bNumeric;
	};
	// The rule is one optional sign, then digits with at most one dot; blanks and exponents are
	// refused. A lone "-" passes, so a true result doesn't mean that a digit is present.
	const FNumericCase Numeric[] = {
		{TEXT("123"), true}, {TEXT("-1.5"), true}, {TEXT("+7"), true}, {TEXT(".5"), true},
		{TEXT(""), false}, {TEXT("1.2.3"), false}, {TEXT("1e5"), false}, {TEXT("12a"), false},
		{TEXT("-"), true}, {TEXT("1."), true}, {TEXT(" 1"), false}, {TEXT("--1"), false},
	};
	for (const FNumericCase& C : Numeric)
	{
		EXPECT_EQ(FString(C.Text).IsNumeric(), C.bNumeric) << Narrow(C.Text);
	}

	struct FBoolCase
	{
		const TCHAR* Text;
		bool bValue;
	};
	// The known words match in any case. Other text is judged as a number, so "42" is true, while
	// "maybe" and empty text are false.
	const FBoolCase Bools[] = {
		{TEXT("true"), true}, {TEXT("TRUE"), true}, {TEXT("Yes"), true}, {TEXT("on"), true}, {TEXT("1"), true},
		{TEXT("42"), true}, {TEXT("false"), false}, {TEXT("no"), false}, {TEXT("Off"), false}, {TEXT("0"), false},
		{TEXT(""), false}, {TEXT("maybe"), false},
	};
	for (const FBoolCase& C : Bools)
	{
		EXPECT_EQ(FString(C.Text).ToBool(), C.bValue) << Narrow(C.Text);
	}
}

TEST(StringNumbers, LexConversions)
{
	EXPECT_TRUE(LexToString(true).Equals(TEXT("true")));
	EXPECT_TRUE(LexToString(int64(-5000000000)).Equals(TEXT("-5000000000")));
	EXPECT_TRUE(LexToString(uint32(7)).Equals(TEXT("7")));
	EXPECT_TRUE(LexToString(1.5f).Equals(TEXT("1.500000")));
	EXPECT_TRUE(LexToSanitizedString(1.5).Equals(TEXT("1.5")));

	int32 I = 0;
	// LexFromString is lenient: it skips leading blanks and ignores whatever follows the number.
	LexFromString(I, TEXT("  -12xyz"));
	EXPECT_EQ(I, -12);
	double D = 0;
	LexFromString(D, TEXT("2.75"));
	EXPECT_EQ(D, 2.75);
	bool B = false;
	LexFromString(B, TEXT("yes"));
	EXPECT_TRUE(B);

	// The Try form accepts blanks around the value but nothing else after it, and it reports
	// failure instead of clamping: 3000000000 is above the int32 limit of 2147483647.
	EXPECT_TRUE(LexTryParseString(I, TEXT(" 77 ")));
	EXPECT_EQ(I, 77);
	EXPECT_FALSE(LexTryParseString(I, TEXT("77x")));
	EXPECT_FALSE(LexTryParseString(I, TEXT("3000000000")));
	EXPECT_FALSE(LexTryParseString(I, TEXT("")));
	uint64 U = 0;
	EXPECT_TRUE(LexTryParseString(U, TEXT("18446744073709551615")));
	EXPECT_EQ(U, 18446744073709551615ULL);
	// A negative value is refused rather than wrapped around to the largest uint64.
	EXPECT_FALSE(LexTryParseString(U, TEXT("-1")));
	// One more than the largest uint64, so even the smallest overflow is caught.
	EXPECT_FALSE(LexTryParseString(U, TEXT("18446744073709551616")));
	float F = 0;
	EXPECT_TRUE(LexTryParseString(F, TEXT("1e3")));
	EXPECT_EQ(F, 1000.0f);
	EXPECT_FALSE(LexTryParseString(F, TEXT("1.0f")));
	// B is still true from the earlier call, so the check below shows that false was really
	// written.
	EXPECT_TRUE(LexTryParseString(B, TEXT("off")));
	EXPECT_FALSE(B);
	// Unknown words are an error here, whereas ToBool turns them into false.
	EXPECT_FALSE(LexTryParseString(B, TEXT("perhaps")));
}

TEST(StringNumbers, HexAndDecimalBlobs)
{
	const uint8 Bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
	const FString Hex = FString::FromHexBlob(Bytes, 4);
	EXPECT_TRUE(Hex.Equals(TEXT("007FABFF")));
	EXPECT_TRUE(BytesToHex(Bytes, 4).Equals(TEXT("007FABFF")));
	EXPECT_TRUE(BytesToHexLower(Bytes, 4).Equals(TEXT("007fabff")));
	uint8 Out[4] = {};
	// Two hex digits make one byte, in either letter case, so eight digits fill the four bytes
	// exactly.
	ASSERT_TRUE(FString::ToHexBlob(TEXT("007fabFF"), Out, 4));
	EXPECT_EQ(0, std::memcmp(Out, Bytes, 4));
	// Four bytes of text don't fit a destination of three, and the call fails.
	EXPECT_FALSE(FString::ToHexBlob(TEXT("007FABFF"), Out, 3));
	EXPECT_FALSE(FString::ToHexBlob(TEXT("0G"), Out, 4));
	// ToHexBlob refuses an odd number of digits, unlike HexToBytes below.
	EXPECT_FALSE(FString::ToHexBlob(TEXT("ABC"), Out, 4));
	uint8 Decoded[3] = {};
	// With an odd count the first digit stands alone as a byte, so "abc" is read as 0A BC and two
	// bytes are written.
	EXPECT_EQ(HexToBytes(TEXT("abc"), Decoded), 2);
	EXPECT_EQ(Decoded[0], 0x0A);
	EXPECT_EQ(Decoded[1], 0xBC);

	const FString Blob = FString::FromBlob(Bytes, 4);
	// Each byte takes three decimal digits with leading zeros: 000, 127, 171, 255. The fixed width
	// is what lets ToBlob cut the text up again.
	EXPECT_TRUE(Blob.Equals(TEXT("000127171255")));
	ASSERT_TRUE(FString::ToBlob(Blob, Out, 4));
	EXPECT_EQ(0, std::memcmp(Out, Bytes, 4));
	// Three digits can spell values above 255, which no byte can hold.
	EXPECT_FALSE(FString::ToBlob(TEXT("256"), Out, 4));
}

TEST(StringFormat, FormatWithOrderedAndNamedArguments)
{
	FStringFormatOrderedArguments Ordered;
	Ordered.Add(TEXT("Ann"));
	Ordered.Add(3);
	Ordered.Add(1.5);
	// A backtick before a brace makes it literal, so `{0`} prints as {0}. There is no fourth
	// argument, so {3} stays in the text, and the double prints with six decimals.
	EXPECT_TRUE(FString::Format(TEXT("{0} has {1} ({2}) {3} `{0`}"), Ordered).Equals(TEXT("Ann has 3 (1.500000) {3} {0}")));

	FStringFormatNamedArguments Named;
	Named.Add(TEXT("Host"), FString(TEXT("example.com")));
	Named.Add(TEXT("Port"), uint32(8080));
	// Names match without regard to case, so {port} finds Port; a name with no argument is left in
	// place.
	EXPECT_TRUE(FString::Format(TEXT("https://{Host}:{port}/{Path}"), Named).Equals(TEXT("https://example.com:8080/{Path}")));
}

TEST(StringEdit, EscapesWildcardsAndByteStrings)
{
	const FString Raw(TEXT("a\\b\n\"c\"\t'"));
	const FString Escaped = Raw.ReplaceCharWithEscapedChar();
	// Each special character becomes a backslash and one more character. The backslashes added
	// this way must not be escaped again, or the reverse step wouldn't give the raw text back.
	EXPECT_TRUE(Escaped.Equals(TEXT("a\\\\b\\n\\\"c\\\"\\t\\'"))) << Narrow(Escaped);
	EXPECT_TRUE(Escaped.ReplaceEscapedCharWithChar().Equals(Raw));
	// An unknown escape is kept whole, backslash included.
	EXPECT_TRUE(FString(TEXT("keep \\x")).ReplaceEscapedCharWithChar().Equals(TEXT("keep \\x")));

	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Pattern;
		bool bMatch;
	};
	// A star may match nothing, as each does in "a*b*c*" against "abc", and an empty pattern
	// matches only empty text. The last row has many stars and no 'c' to find; a matcher that
	// retried every split of the text would take very long on it.
	const FCase Cases[] = {
		{TEXT("Texture.PNG"), TEXT("*.png"), true},
		{TEXT("Texture.PNG"), TEXT("t?xture.*"), true},
		{TEXT("abc"), TEXT("a*b*c*"), true},
		{TEXT("abc"), TEXT("a*d"), false},
		{TEXT(""), TEXT("*"), true},
		{TEXT("x"), TEXT(""), false},
		{TEXT("aaaaaaaaaaaaaaaaaaaaaaaaaaaaab"), TEXT("*a*a*a*a*a*a*c"), false},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(FString(C.Text).MatchesWildcard(C.Pattern), C.bMatch) << Narrow(C.Text) << " ~ " << Narrow(C.Pattern);
	}
	EXPECT_FALSE(FString(TEXT("ABC")).MatchesWildcard(TEXT("abc"), ESearchCase::CaseSensitive));

	const uint8 Bytes[] = {0, 65, 255};
	// Byte 0 must count as a unit of the text and not end it, hence a length of 3, so that the way
	// back restores all the bytes.
	const FString AsString = BytesToString(Bytes, 3);
	EXPECT_EQ(AsString.Len(), 3);
	uint8 Back[3] = {};
	EXPECT_EQ(StringToBytes(AsString, Back, 3), 3);
	EXPECT_EQ(0, std::memcmp(Back, Bytes, 3));
}

TEST(StringEdit, OutOfRangeEditsAreClamped)
{
	FString S(TEXT("abcdef"));
	S.RemoveAt(4, 100);
	EXPECT_TRUE(S.Equals(TEXT("abcd")));
	// The range covers positions -2 to 0, of which only 0 exists, so one character goes instead of
	// three.
	S.RemoveAt(-2, 3);
	EXPECT_TRUE(S.Equals(TEXT("bcd")));
	S.RemoveAt(10, 1);
	// A negative count removes nothing, just like an index past the end.
	S.RemoveAt(1, -1);
	EXPECT_TRUE(S.Equals(TEXT("bcd")));
	S.InsertAt(99, TEXT('!'));
	// Insert positions clamp to the nearest end: 99 appends and -5 puts the character in front.
	S.InsertAt(-5, TEXT('<'));
	EXPECT_TRUE(S.Equals(TEXT("<bcd!")));
}
