// UTF-8 / UTF-16 / ANSI conversions and the C-string helpers.
#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Char.h"

#include <gtest/gtest.h>

#include <string>

// Each sample goes UTF-8 to TCHAR and back, and the bytes must come out unchanged for one- to
// four-byte sequences and for empty text.
TEST(StringConv, Utf8RoundTripsIncludingAstralCharacters)
{
	const char* Samples[] = {
		"plain ascii",
		"gr\xc3\xbc\xc3\x9f" "e",           // two-byte
		"\xe2\x82\xac 20",                  // euro sign, three bytes
		"\xf0\x9f\x98\x80 smile",           // U+1F600, four bytes
		"\xf4\x8f\xbf\xbf",                 // U+10FFFF
		"",
	};
	for (const char* Sample : Samples)
	{
		const FString Wide = UTF8_TO_TCHAR(Sample);
		EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Wide)), std::string(Sample));
	}
	const FString Smile = UTF8_TO_TCHAR("\xf0\x9f\x98\x80");
	// A code point above U+FFFF takes two TCHARs. For U+1F600, 0x1F600 - 0x10000 = 0xF600; its top
	// ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00. The assert guards the
	// indexing below.
	ASSERT_EQ(Smile.Len(), 2);
	EXPECT_EQ(Smile[0], 0xD83D);
	EXPECT_EQ(Smile[1], 0xDE00);

	const FTCHARToUTF8 Converted(TEXT("a\u00e9"));
	// Length counts units of the target encoding without the terminator: one byte for 'a' plus two
	// for U+00E9.
	EXPECT_EQ(Converted.Length(), 3);
	const FUTF8ToTCHAR Back(Converted.Get(), Converted.Length());
	EXPECT_EQ(Back.Length(), 2);
	EXPECT_EQ(FString(Back.Length(), Back.Get()), TEXT("a\u00e9"));
	// Counted conversions stop at the count even without a terminator.
	EXPECT_EQ(FUTF8ToTCHAR("abcdef", 3).Length(), 3);
	EXPECT_EQ(FTCHARToUTF8(TEXT("abcdef"), 2).Length(), 2);
}

TEST(StringConv, InvalidUtf8BecomesReplacementCharacters)
{
	struct FCase
	{
		const char* Bytes;
		std::u16string Expected;
	};
	// A sequence that is merely cut short yields one U+FFFD for the part read, so E2 82 gives one.
	// Bytes that can't begin a valid sequence yield one each: C0 AF gives two, and ED A0 80 gives
	// three because A0 may not follow ED. The byte that cuts a sequence, such as 'z', is kept.
	const FCase Cases[] = {
		{"a\xff" "b", u"a\uFFFDb"},                       // byte never valid
		{"\xc3", u"\uFFFD"},                              // truncated two-byte
		{"\xe2\x82", u"\uFFFD"},                          // truncated three-byte
		{"\xc0\xaf", u"\uFFFD\uFFFD"},                    // overlong encoding
		{"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},          // encoded surrogate
		{"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},// above U+10FFFF
		{"\x80x", u"\uFFFDx"},                            // lone continuation
		{"\xe2\x82z", u"\uFFFDz"},                        // sequence cut by an ASCII byte
	};
	for (const FCase& C : Cases)
	{
		const FUTF8ToTCHAR Converted(C.Bytes);
		EXPECT_EQ(std::u16string(Converted.Get(), static_cast<size_t>(Converted.Length())), C.Expected) << C.Bytes;
	}
}

TEST(StringConv, UnpairedSurrogatesBecomeReplacementInUtf8)
{
	// D800 is followed by 'b' rather than a low surrogate, and DC00 has no high surrogate before
	// it. Each becomes EF BF BD, the UTF-8 form of U+FFFD, and 'b' must not be swallowed as half
	// of a pair.
	const TCHAR Lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(Lone)), std::string("a\xef\xbf\xbd" "b\xef\xbf\xbd"));
	// Here the terminator follows the high surrogate, so looking for its partner must not consume
	// the terminator or read beyond it.
	const TCHAR HighAtEnd[] = {u'x', 0xDBFF, 0};
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(HighAtEnd)), std::string("x\xef\xbf\xbd"));
}

TEST(StringConv, AnsiNarrowingReplacesNonAscii)
{
	EXPECT_EQ(std::string(TCHAR_TO_ANSI(TEXT("abc"))), "abc");
	EXPECT_EQ(std::string(TCHAR_TO_ANSI(TEXT("caf\u00e9 \u20ac!"))), "caf? ?!");
	EXPECT_EQ(std::string(TCHAR_TO_ANSI(u"\U0001F600")), "??"); // one '?' per unit
	EXPECT_EQ(FString(ANSI_TO_TCHAR("plain")), TEXT("plain"));
	// StringCast picks the conversion from its target character type: narrowing to ANSICHAR loses
	// U+00E9, while the UTF-8 and UTF-32 targets below keep their text.
	EXPECT_EQ(std::string(StringCast<ANSICHAR>(TEXT("x\u00e9")).Get()), "x?");
	EXPECT_TRUE(std::u8string(StringCast<UTF8CHAR>(TEXT("x\u00e9")).Get()) == std::u8string(u8"x\u00e9"));
	EXPECT_EQ(std::u16string(StringCast<TCHAR>("ok").Get()), u"ok");
	EXPECT_EQ(std::u32string(StringCast<UTF32CHAR>(u"\U0001F600").Get()), U"\U0001F600");
	// A null source converts to an empty, terminated string, so the result can be indexed.
	EXPECT_EQ(TCHAR_TO_UTF8(static_cast<const TCHAR*>(nullptr))[0], '\0');
}

TEST(CString, ComparisonsAndSearches)
{
	EXPECT_EQ(FCString::Strlen(TEXT("abc")), 3);
	EXPECT_EQ(FCString::Strlen(static_cast<const TCHAR*>(nullptr)), 0);
	EXPECT_LT(FCString::Strcmp(TEXT("abc"), TEXT("abd")), 0);
	EXPECT_GT(FCString::Strcmp(TEXT("b"), TEXT("B")), 0);
	EXPECT_EQ(FCString::Stricmp(TEXT("HeLLo"), TEXT("hello")), 0);
	// When one text is a prefix of the other, ignoring case, the shorter one orders first.
	EXPECT_LT(FCString::Stricmp(TEXT("abc"), TEXT("ABCD")), 0);
	EXPECT_EQ(FCString::Strncmp(TEXT("abcX"), TEXT("abcY"), 3), 0);
	EXPECT_EQ(FCString::Strnicmp(TEXT("ABCx"), TEXT("abcy"), 3), 0);
	// Only the fourth unit differs, so raising the count from 3 to 4 changes the result.
	EXPECT_NE(FCString::Strnicmp(TEXT("ABCx"), TEXT("abcy"), 4), 0);

	const TCHAR* Hay = TEXT("The Quick Fox");
	EXPECT_EQ(FCString::Strstr(Hay, TEXT("Quick")), Hay + 4);
	EXPECT_EQ(FCString::Strstr(Hay, TEXT("quick")), nullptr);
	EXPECT_EQ(FCString::Stristr(Hay, TEXT("QUICK")), Hay + 4);
	EXPECT_EQ(FCString::Strchr(Hay, TEXT('Q')), Hay + 4);
	EXPECT_EQ(FCString::Strrchr(Hay, TEXT('o')), Hay + 11);
	// Strifind only matches at the start of a word.
	const TCHAR* Cmd = TEXT("MyKey=1 Key=2");
	// The match at offset 2, inside MyKey, is passed over because a letter stands before it.
	EXPECT_EQ(FCString::Strifind(Cmd, TEXT("key=")), Cmd + 8);
	const TCHAR* Quoted = TEXT("\"Key=1\" Key=2");
	// With true as the last argument, the match inside the quotes at offset 1 is skipped as well.
	EXPECT_EQ(FCString::Strifind(Quoted, TEXT("key="), true), Quoted + 8);
}

TEST(CString, CopiesAlwaysTerminate)
{
	TCHAR Buffer[4];
	// The count is the size of the whole buffer, so 4 leaves room for three characters and the
	// terminator.
	FCString::Strncpy(Buffer, TEXT("abcdef"), 4);
	EXPECT_EQ(FString(Buffer), TEXT("abc"));
	FCString::Strcpy(Buffer, UE_ARRAY_COUNT(Buffer), TEXT("xy"));
	EXPECT_EQ(FString(Buffer), TEXT("xy"));
	// Unlike C's strncat, the 4 is again the buffer size and not the number of units to append.
	// "xy" is already there, so one 'z' and the terminator fit.
	FCString::Strncat(Buffer, TEXT("zzzz"), 4);
	EXPECT_EQ(FString(Buffer), TEXT("xyz"));

	TCHAR Small[6];
	// The full text "12345-tail" doesn't fit in six units. The result is the 5 characters stored,
	// where C's snprintf would report the 10 it wanted to write.
	EXPECT_EQ(FCString::Sprintf(Small, TEXT("%d-%s"), 12345, TEXT("tail")), 5);
	EXPECT_EQ(FString(Small), TEXT("12345"));
	ANSICHAR Narrow[16];
	FCStringAnsi::Sprintf(Narrow, "%s=%.1f", "pi", 3.14159);
	EXPECT_EQ(std::string(Narrow), "pi=3.1");
}

TEST(CString, NumberParsingTable)
{
	struct FCase
	{
		const TCHAR* Text;
		int32 Int;
		int64 Int64;
		double Double;
	};
	// Integer parsing stops at the first unit that isn't a decimal digit, so "1e3" gives 1 and
	// "0x10" gives 0, while Atod reads the exponent and the hex prefix. Values beyond int32 clamp
	// to its limits. The lowest int32 is written as a subtraction because 2147483648 itself is not
	// an int literal.
	const FCase Cases[] = {
		{TEXT("42"), 42, 42, 42.0},
		{TEXT("  -17abc"), -17, -17, -17.0},
		{TEXT("+8"), 8, 8, 8.0},
		{TEXT("3.75"), 3, 3, 3.75},
		{TEXT("1e3"), 1, 1, 1000.0},
		{TEXT("abc"), 0, 0, 0.0},
		{TEXT(""), 0, 0, 0.0},
		{TEXT("9999999999"), 2147483647, 9999999999LL, 9999999999.0},
		{TEXT("-9999999999"), -2147483647 - 1, -9999999999LL, -9999999999.0},
		{TEXT("0x10"), 0, 0, 16.0},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(FCString::Atoi(C.Text), C.Int) << FTCHARToUTF8(C.Text).Get();
		EXPECT_EQ(FCString::Atoi64(C.Text), C.Int64) << FTCHARToUTF8(C.Text).Get();
		EXPECT_DOUBLE_EQ(FCString::Atod(C.Text), C.Double) << FTCHARToUTF8(C.Text).Get();
	}
	EXPECT_FLOAT_EQ(FCString::Atof(TEXT("0.1")), 0.1f);
	TCHAR* End = nullptr;
	const TCHAR* Hex = TEXT(" ff rest");
	EXPECT_EQ(FCString::Strtoi(Hex, &End, 16), 255);
	// End is left just after the last digit used: one blank skipped, two hex digits read, offset
	// 3.
	EXPECT_EQ(End, Hex + 3);
	EXPECT_EQ(FCString::Strtoui64(TEXT("18446744073709551615"), nullptr, 10), 18446744073709551615ULL);
	const TCHAR* NoNumber = TEXT("xyz");
	FCString::Strtoi(NoNumber, &End, 10);
	// With no digits to read, End goes back to the start of the text, which is how a caller tells
	// "no number" from a parsed 0.
	EXPECT_EQ(End, NoNumber);
	EXPECT_TRUE(FCString::IsNumeric(TEXT("-12.5")));
	EXPECT_FALSE(FCString::IsNumeric(TEXT("12,5")));
}

TEST(Char, ClassificationAndCaseMapping)
{
	struct FCase
	{
		TCHAR Lower;
		TCHAR Upper;
	};
	// Rows must map both ways, which is why final sigma is tested separately: its capital lowers
	// to U+03C3. The distance between cases varies, for example 0x20 for U+0430, 0x50 for U+0451
	// and 0x30 for U+0561.
	const FCase Pairs[] = {
		{u'a', u'A'}, {u'z', u'Z'}, {u'\u00e9', u'\u00c9'}, {u'\u00fe', u'\u00de'}, {u'\u00ff', u'\u0178'},
		{u'\u0101', u'\u0100'}, {u'\u017e', u'\u017d'}, {u'\u03b1', u'\u0391'}, {u'\u03c9', u'\u03a9'},
		{u'\u0430', u'\u0410'}, {u'\u044f', u'\u042f'}, {u'\u0451', u'\u0401'}, {u'\u0561', u'\u0531'},
		{u'\u1e01', u'\u1e00'}, {u'\uff41', u'\uff21'},
	};
	for (const FCase& C : Pairs)
	{
		EXPECT_EQ(FChar::ToUpper(C.Lower), C.Upper) << static_cast<int>(C.Lower);
		EXPECT_EQ(FChar::ToLower(C.Upper), C.Lower) << static_cast<int>(C.Upper);
		EXPECT_TRUE(FChar::IsUpper(C.Upper));
		EXPECT_TRUE(FChar::IsLower(C.Lower));
		EXPECT_TRUE(FChar::IsAlpha(C.Lower));
	}
	EXPECT_EQ(FChar::ToUpper(u'\u03c2'), u'\u03a3'); // final sigma
	// It lies among the Latin-1 small letters, where subtracting 0x20 would wrongly give U+00D7,
	// the multiplication sign.
	EXPECT_EQ(FChar::ToUpper(u'\u00f7'), u'\u00f7'); // division sign has no case
	EXPECT_EQ(FChar::ToUpper(u'1'), u'1');
	EXPECT_EQ(FChar::ToUpper(u'\u4e2d'), u'\u4e2d');
	// An ideograph counts as a letter although it has no upper or lower form.
	EXPECT_TRUE(FChar::IsAlpha(u'\u4e2d'));
	EXPECT_FALSE(FChar::IsAlpha(u'1'));
	EXPECT_TRUE(FChar::IsDigit(u'7'));
	EXPECT_FALSE(FChar::IsDigit(u'\u0663')); // only ASCII digits
	EXPECT_TRUE(FChar::IsHexDigit(u'F'));
	EXPECT_TRUE(FChar::IsWhitespace(u'\t'));
	EXPECT_TRUE(FChar::IsWhitespace(u'\u00a0'));
	EXPECT_TRUE(FChar::IsWhitespace(u'\u3000'));
	EXPECT_FALSE(FChar::IsWhitespace(u'x'));
	EXPECT_TRUE(FChar::IsPunct(u'!'));
	EXPECT_TRUE(FChar::IsLinebreak(u'\n'));
	EXPECT_EQ(FCharAnsi::ToUpper('q'), 'Q');
	// FCharAnsi handles ASCII letters only; '\xe9' is also a negative value where char is signed.
	EXPECT_EQ(FCharAnsi::ToUpper('\xe9'), '\xe9');
	EXPECT_FALSE(FCharAnsi::IsAlpha('\xe9'));
}
