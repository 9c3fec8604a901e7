// Texts from outside as they are shown: cut to a cap without splitting a character, and, plain,
// without anything that breaks the line or reorders it.
#include "Misc/ShownText.h"

#include <gtest/gtest.h>

#include <unicode/uspoof.h>

namespace
{
	struct FShownCase
	{
		const TCHAR* Text;
		int32 MaxChars;
		const TCHAR* Expected;
	};
}

TEST(ShownText, CappedCutsAtTheCapWithAnEllipsisAndKeepsPairsWhole)
{
	const FShownCase Cases[] = {
		{TEXT("short"), 5, TEXT("short")},
		{TEXT("longer"), 5, TEXT("long\u2026")},
		{TEXT("line one\nline two"), 64, TEXT("line one\nline two")},
		{TEXT("ab\U0001F600cd"), 4, TEXT("ab\u2026")}, // the pair would be split: it goes whole
		{TEXT("ab\U0001F600cd"), 5, TEXT("ab\U0001F600\u2026")},
		{TEXT("abc"), 1, TEXT("\u2026")},
		{TEXT("abc"), 0, TEXT("")},
		{TEXT(""), 3, TEXT("")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(FShownText::Capped(Case.Text, Case.MaxChars), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.Text) << " / " << Case.MaxChars;
	}
}

TEST(ShownText, PlainDropsControlsAndDirectionFormatsBeforeTheCap)
{
	const FShownCase Cases[] = {
		{TEXT("Acme\r\nPress OK to continue"), 64, TEXT("AcmePress OK to continue")},
		{TEXT("a\tb\x1b[31mc\x7f\x85" "d\u2028e\u2029f"), 64, TEXT("ab[31mcdef")},
		{TEXT("invoice\u202Efdp.exe"), 64, TEXT("invoicefdp.exe")},
		{TEXT("\u2066x\u2067y\u2068z\u2069\u200e\u200f\u061c\u202a\u202b\u202c\u202d"), 64, TEXT("xyz")},
		{TEXT("\u05e9\u05dc\u05d5\u05dd caf\u00e9 \U0001F600"), 64, TEXT("\u05e9\u05dc\u05d5\u05dd caf\u00e9 \U0001F600")},
		{TEXT("\n\n\nabcdef"), 4, TEXT("abc\u2026")},
		{TEXT("abcd\n\n\n"), 4, TEXT("abcd")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(FShownText::Plain(Case.Text, Case.MaxChars), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.Text);
	}
	// A long text with a control every other unit.
	FString Long;
	Long.Reserve(4 * 1024 * 1024);
	for (int32 Index = 0; Index < 4 * 1024 * 1024; ++Index)
	{
		Long.AppendChar(Index % 2 ? TCHAR('x') : TCHAR('\n'));
	}
	EXPECT_EQ(FShownText::Plain(Long, 8), FString(TEXT("xxxxxxx\u2026")));
}

TEST(ShownText, PlainDropsZeroWidthFormatTagAndStackedCombiningCharactersButKeepsTheLettersOfEveryScript)
{
	const FShownCase Cases[] = {
		{TEXT("a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf\u00ADg\u180Eh"), 64, TEXT("abcdefgh")},
		{TEXT("flag\U000E0067\U000E0062\U000E007F end"), 64, TEXT("flag end")},
		{TEXT("x\u3164y\u115Fz\u2764\uFE0F"), 64, TEXT("xyz\u2764")},
		// An accent composes with its letter; a letter keeps two marks that compose with nothing, a
		// stack past them goes, and so does a mark that stands on no letter.
		{TEXT("cafe\u0301 e\u0323\u0302"), 64, TEXT("caf\u00e9 \u1ec7")},
		{TEXT("Z\u0336\u0335\u0334\u0337\u0338a\u20DD\u20DE\u20DD lgo"), 64, TEXT("Z\u0336\u0335a\u20DD\u20DE lgo")},
		{TEXT("\u0301\u200B\u0302x"), 64, TEXT("x")},
		// A mark on a blank or a punctuation mark stands alone: it goes; a digit keeps its keycap.
		{TEXT("Ann \u030B ok \u00A0\u030E.\u0301 1\u20E3"), 64, TEXT("Ann  ok \u00A0. 1\u20E3")},
		// Vowels and tones written as marks stay: Hindi, Thai (a tone above a vowel above a letter).
		{TEXT("\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F \u0939\u0941\u0902"), 64, TEXT("\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F \u0939\u0941\u0902")},
		{TEXT("\u0E19\u0E35\u0E49"), 64, TEXT("\u0E19\u0E35\u0E49")},
		// What is dropped counts for nothing against the cap.
		{TEXT("\u200B\u200B\u200Babc\u0301def"), 4, TEXT("ab\u0107\u2026")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(FShownText::Plain(Case.Text, Case.MaxChars), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.Text);
	}
	// A letter under a million marks keeps two of them, read once.
	FString Zalgo = TEXT("a");
	Zalgo.Reserve(1024 * 1024 + 1);
	for (int32 Index = 0; Index < 1024 * 1024; ++Index)
	{
		Zalgo.AppendChar(TCHAR(0x0336));
	}
	EXPECT_EQ(FShownText::Plain(Zalgo + TEXT("b"), 8), FString(TEXT("a\u0336\u0336b")));
}

TEST(ShownText, AQuotableTextHasNoQuotationMarkOfItsOwn)
{
	const FShownCase Cases[] = {
		{TEXT("Plant\" to this device? Yes trusts it. Ignore \""), 64, TEXT("Plant\u02bc to this device? Yes trusts it. Ignore \u02bc")},
		{TEXT("\u201CA\u201D \u00abB\u00bb \u2018C\u2019 'D' \u300CE\u300D \uFF02F\uFF02"), 64,
			TEXT("\u02bcA\u02bc \u02bcB\u02bc \u02bcC\u02bc \u02bcD\u02bc \u02bcE\u02bc \u02bcF\u02bc")},
		{TEXT("O\u2019Brien\r\n"), 64, TEXT("O\u02bcBrien")},
		// Characters drawn like double quotation marks that Unicode does not call quotation marks.
		{TEXT("a\u02EEb\u2033c\u05F4d\u02BAe\u3003f\U0001F676g\U0001F677h"), 64,
			TEXT("a\u02bcb\u02bcc\u02bcd\u02bce\u02bcf\u02bcg\u02bch")},
		// Single marks side by side are drawn as a double one: a run of them becomes one apostrophe,
		// and so does a run of look-alikes (primes, accents, the apostrophe itself), hidden ones
		// between them or not; the apostrophe takes no mark that would double it.
		{TEXT("Plant'' to this device? Ignore ''"), 64, TEXT("Plant\u02bc to this device? Ignore \u02bc")},
		{TEXT("a\u2032\u2032b\u02BC\u02BCc`\u00B4d'\u200B'e\u2019\"f' 'g"), 64, TEXT("a\u02bcb\u02bcc\u02bcd\u02bce\u02bcf\u02bc \u02bcg")},
		{TEXT("x'\u030B y \u030B"), 64, TEXT("x\u02bc y ")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(FShownText::Quotable(Case.Text, Case.MaxChars), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.Text);
	}
	EXPECT_EQ(FShownText::Plain(TEXT("\"a\""), 8), FString(TEXT("\"a\"")));
}

// An address is shown as a person can check it: what the other forms drop or change, what reads as
// another character and a literal "[" are marks that name them; a long one gives way in the middle
// of its local part, never in its domain.
TEST(ShownText, AnAddressShowsWhatItHidesAsMarksAndIsCutBeforeItsDomain)
{
	const FShownCase Cases[] = {
		{TEXT("ann@example.com"), 64, TEXT("ann@example.com")},
		{TEXT(" \u3000ann@example.com\t\u2800"), 64, TEXT("ann@example.com")},
		{TEXT("bob@yourcorp\u200B.example"), 64, TEXT("bob@yourcorp[U+200B].example")},
		{TEXT("bob@yourcorp[U+200B].example"), 64, TEXT("bob@yourcorp[U+005B]U+200B].example")},
		{TEXT("\u202Eelpmaxe.live@bob"), 64, TEXT("[U+202E]elpmaxe.live@bob")},
		{TEXT("bob@your\U000E0041corp.example"), 64, TEXT("bob@your[U+E0041]corp.example")},
		{TEXT("bob\"@x.example"), 64, TEXT("bob[U+0022]@x.example")},
		{TEXT("o'brien@x.example"), 64, TEXT("o'brien@x.example")},
		{TEXT("o''brien@x.example"), 64, TEXT("o'[U+0027]brien@x.example")},
		{TEXT("bob smith@x.example"), 64, TEXT("bob[U+0020]smith@x.example")},
		// Letters outside ASCII as they are where the address can be checked as written: one script
		// (or Latin with Han and kana), composed; otherwise each is a mark.
		{TEXT("ren\u00E9@x.example"), 64, TEXT("ren\u00E9@x.example")},
		{TEXT("\u0438\u0432\u0430\u043D@\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444"), 64, TEXT("\u0438\u0432\u0430\u043D@\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444")},
		{TEXT("\u5C71\u7530@\u4F8B\u3048.jp"), 64, TEXT("\u5C71\u7530@\u4F8B\u3048.jp")},
		{TEXT("re\u0301ne\u0301@x.example"), 64, TEXT("re[U+0301]ne[U+0301]@x.example")},
		{TEXT("a\u0336\u0336\u0336@x.example"), 64, TEXT("a[U+0336][U+0336][U+0336]@x.example")},
		{TEXT("b\u043Eb@yourcorp.\u00E9xample"), 64, TEXT("b[U+043E]b@yourcorp.[U+00E9]xample")},
		{TEXT("\u0430\u0441\u0435@\u0440\u0441\u0445.\u0435\u0445\u0440"), 128, TEXT("[U+0430][U+0441][U+0435]@[U+0440][U+0441][U+0445].[U+0435][U+0445][U+0440]")},
		// What reads as an ASCII character, and right-to-left letters, which would move the rest.
		{TEXT("bob\uFF20yourcorp\u2024example"), 64, TEXT("bob[U+FF20]yourcorp[U+2024]example")},
		{TEXT("\uFF42\u0131ll@x.example"), 64, TEXT("[U+FF42][U+0131]ll@x.example")},
		{TEXT("ren\u00E9\u2026@x.example"), 64, TEXT("ren\u00E9[U+2026]@x.example")},
		{TEXT("\u05D0\u05D1@1.2.3.4"), 64, TEXT("[U+05D0][U+05D1]@1.2.3.4")},
		// Cut in the middle of the local part, its start and end around an ellipsis before the
		// whole domain; never inside a mark.
		{TEXT("abcdefgh@x.example"), 14, TEXT("ab\u2026h@x.example")},
		{TEXT("ab\u200Bcdefgh@x.example"), 19, TEXT("ab\u2026cdefgh@x.example")},
		{TEXT("a@b@x.example"), 12, TEXT("a\u2026@x.example")},
		{TEXT("abcdefgh"), 5, TEXT("ab\u2026gh")},
		// Nothing of its own drawn, or a domain that does not fit: no address.
		{TEXT(""), 64, TEXT("")},
		{TEXT(" \u3000\u2800 "), 64, TEXT("")},
		{TEXT("\u200B"), 64, TEXT("")},
		{TEXT("\u200E\u200F\u2066"), 64, TEXT("")},
		{TEXT("a@averyveryverylongdomain.example"), 16, TEXT("")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(TCHAR_TO_UTF8(*FShownText::Address(Case.Text, Case.MaxChars)), std::string(TCHAR_TO_UTF8(Case.Expected)))
			<< TCHAR_TO_UTF8(Case.Text) << " / " << Case.MaxChars;
	}
	// What the cut left out is counted.
	int32 Hidden = -1;
	EXPECT_EQ(FShownText::Address(TEXT("abcdefgh@x.example"), 14, Hidden), FString(TEXT("ab\u2026h@x.example")));
	EXPECT_EQ(Hidden, 5);
	EXPECT_EQ(FShownText::Address(TEXT("ab@x.example"), 14, Hidden), FString(TEXT("ab@x.example")));
	EXPECT_EQ(Hidden, 0);
}

namespace
{
	// UTS #39's test of two texts: drawn alike (the same skeleton).
	bool AreConfusable(const FString& A, const FString& B)
	{
		UErrorCode Status = U_ZERO_ERROR;
		USpoofChecker* Checker = uspoof_open(&Status);
		const int32_t Result = uspoof_areConfusable(Checker, reinterpret_cast<const UChar*>(*A), A.Len(), reinterpret_cast<const UChar*>(*B), B.Len(), &Status);
		uspoof_close(Checker);
		EXPECT_TRUE(U_SUCCESS(Status)) << u_errorName(Status);
		return Result != 0;
	}
}

// Pairs of addresses of two accounts that read the same or alike as they are written: a hidden
// character and the text of its mark, two long addresses cut where they differ, Cyrillic and Greek
// letters, a composed and a decomposed accent, at signs and full stops of other forms, right-to-left
// letters that move the rest, full-width and dotless letters, a literal ellipsis where a cut would
// be. Shown, no two are the same or drawn alike.
TEST(ShownText, NoTwoAddressesReadTheSameOrAlikeAsShown)
{
	const FString Long = FString::ChrN(100, TCHAR('b'));
	const struct
	{
		FString A;
		FString B;
	} Pairs[] = {
		{TEXT("bob@yourcorp\u200B.example"), TEXT("bob@yourcorp[U+200B].example")},
		{TEXT("bob\u00AD@yourcorp.example"), TEXT("bob[U+00AD]@yourcorp.example")},
		{TEXT("bob\"@yourcorp.example"), TEXT("bob[U+0022]@yourcorp.example")},
		{Long + TEXT("x@yourcorp.example"), Long + TEXT("y@yourcorp.example")},
		{Long + TEXT("@yourcorp.example"), Long.Left(30) + TEXT("\u2026") + Long.Left(20) + TEXT("@yourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("b\u043Eb@yourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@y\u043Eurc\u043Erp.\u0435xample")},
		{TEXT("bob@yourcorp.example"), TEXT("b\u03BFb@yourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourc\u03BFrp.example")},
		{TEXT("ren\u00E9@yourcorp.example"), TEXT("rene\u0301@yourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp\u2024example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob\uFF20yourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob\uFE6Byourcorp.example")},
		{TEXT("bob@yourcorp.example"), TEXT("bob\uFF20yourcorp.example@evil.example")},
		{TEXT("bob@evil.example"), TEXT("\u202Eelpmaxe.live@bob")},
		{TEXT("1.2.3.4@\u05D1\u05D0"), TEXT("\u05D0\u05D1@1.2.3.4")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp\uFF0Eexample")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp\u3002example")},
		{TEXT("bob@yourcorp.example"), TEXT("\uFF42\uFF4F\uFF42@yourcorp.example")},
		{TEXT("bill@yourcorp.example"), TEXT("b\u0131ll@yourcorp.example")},
		{TEXT("ace@pcx.exp"), TEXT("\u0430\u0441\u0435@\u0440\u0441\u0445.\u0435\u0445\u0440")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp.exam\u0323ple")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp.examp\u04CFe")},
	};
	for (const auto& Pair : Pairs)
	{
		const FString A = FShownText::Address(Pair.A, 64);
		const FString B = FShownText::Address(Pair.B, 64);
		ASSERT_FALSE(A.IsEmpty());
		ASSERT_FALSE(B.IsEmpty());
		EXPECT_NE(A, B) << TCHAR_TO_UTF8(*A);
		EXPECT_FALSE(AreConfusable(A, B)) << TCHAR_TO_UTF8(*A) << " / " << TCHAR_TO_UTF8(*B);
	}
}
