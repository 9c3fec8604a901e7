// Texts from outside as they are shown: cut to a cap without splitting a character, and, plain,
// without anything that breaks the line or reorders it.
#include "Misc/ShownText.h"

#include <gtest/gtest.h>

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

// An address is shown as it is: what the other forms drop or change is a mark that names it, so
// that no address reads as another; a long one gives way in its local part, never its domain.
TEST(ShownText, AnAddressShowsWhatItHidesAsMarksAndIsCutBeforeItsDomain)
{
	const FShownCase Cases[] = {
		{TEXT("ann@example.com"), 64, TEXT("ann@example.com")},
		{TEXT(" \u3000ann@example.com\t\u2800"), 64, TEXT("ann@example.com")},
		{TEXT("bob@yourcorp\u200B.example"), 64, TEXT("bob@yourcorp[U+200B].example")},
		{TEXT("\u202Eelpmaxe.live@bob"), 64, TEXT("[U+202E]elpmaxe.live@bob")},
		{TEXT("bob@your\U000E0041corp.example"), 64, TEXT("bob@your[U+E0041]corp.example")},
		{TEXT("bob\"@x.example"), 64, TEXT("bob[U+0022]@x.example")},
		{TEXT("o'brien@x.example"), 64, TEXT("o'brien@x.example")},
		{TEXT("o''brien@x.example"), 64, TEXT("o'[U+0027]brien@x.example")},
		{TEXT("bob smith@x.example"), 64, TEXT("bob[U+0020]smith@x.example")},
		{TEXT("re\u0301ne\u0301@x.example"), 64, TEXT("re\u0301ne\u0301@x.example")},
		{TEXT("a\u0336\u0336\u0336@x.example"), 64, TEXT("a\u0336\u0336[U+0336]@x.example")},
		// Cut in the local part, an ellipsis before the whole domain; never inside a mark.
		{TEXT("abcdefgh@x.example"), 14, TEXT("abc\u2026@x.example")},
		{TEXT("ab\u200Bcdefgh@x.example"), 19, TEXT("ab\u2026@x.example")},
		{TEXT("a@b@x.example"), 12, TEXT("a\u2026@x.example")},
		{TEXT("abcdefgh"), 5, TEXT("abcd\u2026")},
		// Nothing of its own drawn, or a domain that does not fit: no address.
		{TEXT(""), 64, TEXT("")},
		{TEXT(" \u3000\u2800 "), 64, TEXT("")},
		{TEXT("\u200B"), 64, TEXT("")},
		{TEXT("\u200E\u200F\u2066"), 64, TEXT("")},
		{TEXT("a@averyveryverylongdomain.example"), 16, TEXT("")},
	};
	for (const FShownCase& Case : Cases)
	{
		EXPECT_EQ(FShownText::Address(Case.Text, Case.MaxChars), FString(Case.Expected)) << TCHAR_TO_UTF8(Case.Text) << " / " << Case.MaxChars;
	}
}
