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
