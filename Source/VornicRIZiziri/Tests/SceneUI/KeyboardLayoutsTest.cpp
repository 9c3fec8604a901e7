// The on-screen keyboard's layouts: choosing one by culture code, the names shown for a culture and
// the rows shown with Shift.
#include "GUI/SceneUI/VornicKeyboardLayouts.h"

#include <gtest/gtest.h>

// Reads the layout table through static functions alone, so these tests need no world, widget or
// renderer and share no state. The first test walks the table itself. The later ones go from a
// culture code through ForCulture to a layout, which RowText then turns into the characters shown
// with or without Shift.
TEST(KeyboardLayouts, TwentyFourLayoutsEachWithTheDigitRowAndEnglishFirst)
{
	const TArray<FVornicKeyboardLayout>& All = FVornicKeyboardLayouts::All();
	ASSERT_EQ(All.Num(), 24);
	EXPECT_EQ(FString(All[0].Culture), TEXT("en"));
	TSet<FString> Cultures;
	for (const FVornicKeyboardLayout& Layout : All)
	{
		EXPECT_EQ(FString(Layout.Rows[0]), TEXT("1234567890")) << TCHAR_TO_UTF8(Layout.Culture);
		for (int32 Row = 1; Row < 4; ++Row)
		{
			EXPECT_GT(FCString::Strlen(Layout.Rows[Row]), 5) << TCHAR_TO_UTF8(Layout.Culture);
		}
		Cultures.Add(Layout.Culture);
	}
	// The set drops duplicates, so a layout copied without changing its code would leave 23 here.
	EXPECT_EQ(Cultures.Num(), 24);
	// Arabic and Persian share their eight Shift marks.
	EXPECT_EQ(FString(FVornicKeyboardLayouts::ForCulture(TEXT("ar")).ShiftRows[1]), FString(FVornicKeyboardLayouts::ForCulture(TEXT("fa")).ShiftRows[1]));
	// Two empty rows would also be equal; the length rules that out.
	EXPECT_EQ(FCString::Strlen(FVornicKeyboardLayouts::ForCulture(TEXT("ar")).ShiftRows[1]), 8);
}

TEST(KeyboardLayouts, CulturesChooseByTheirLanguagePartAndFallBackToEnglish)
{
	struct FCase
	{
		const TCHAR* Culture;
		const TCHAR* Layout;
		bool bRomanized;
	};
	// The hyphen ends the language part and letter case is ignored, so PT-br finds pt. An
	// underscore does not split: pt_BR is looked up whole, matches nothing and ends at English, as
	// do xx and the empty code.
	const FCase Cases[] = {
		{TEXT("pt-BR"), TEXT("pt"), false},
		{TEXT("PT-br"), TEXT("pt"), false},
		{TEXT("pt"), TEXT("pt"), false},
		{TEXT("pt_BR"), TEXT("en"), false},
		{TEXT("zh-Hans"), TEXT("zh"), true},
		{TEXT("ja-JP"), TEXT("ja"), true},
		{TEXT("ko"), TEXT("ko"), true},
		{TEXT("sr-Latn"), TEXT("en"), false},
		{TEXT("xx"), TEXT("en"), false},
		{TEXT(""), TEXT("en"), false},
		{TEXT("FIL"), TEXT("fil"), false},
	};
	for (const FCase& Case : Cases)
	{
		const FVornicKeyboardLayout& Layout = FVornicKeyboardLayouts::ForCulture(Case.Culture);
		EXPECT_EQ(FString(Layout.Culture), FString(Case.Layout)) << TCHAR_TO_UTF8(Case.Culture);
		EXPECT_EQ(Layout.bRomanized, Case.bRomanized) << TCHAR_TO_UTF8(Case.Culture);
	}
	EXPECT_EQ(FVornicKeyboardLayouts::ShortLabel(TEXT("pt-BR")), TEXT("PT"));
	EXPECT_EQ(FVornicKeyboardLayouts::ShortLabel(TEXT("zh-Hans")), TEXT("ZH"));
	// The whole language part is kept, so a three-letter code is not cut to two.
	EXPECT_EQ(FVornicKeyboardLayouts::ShortLabel(TEXT("fil")), TEXT("FIL"));
	// An empty code gives an empty label, although ForCulture answers it with English.
	EXPECT_TRUE(FVornicKeyboardLayouts::ShortLabel(TEXT("")).IsEmpty());
}

TEST(KeyboardLayouts, NativeNamesComeFromTheCultureDataElseTheCodeInUpperCase)
{
	EXPECT_EQ(FVornicKeyboardLayouts::NativeName(TEXT("de")), TEXT("Deutsch"));
	// Unlike ShortLabel, the fallback keeps the part after the hyphen.
	EXPECT_EQ(FVornicKeyboardLayouts::NativeName(TEXT("xq-zz")), TEXT("XQ-ZZ"));
}

TEST(KeyboardLayouts, ShiftShowsNationalLettersAndKeepsTurkishDottedAndDotlessIApart)
{
	const FVornicKeyboardLayout& Spanish = FVornicKeyboardLayouts::ForCulture(TEXT("es"));
	// With Shift, the Spanish digit row gives way to eight characters, so row 0 can change length
	// between the two states.
	EXPECT_EQ(FVornicKeyboardLayouts::RowText(Spanish, 0, true), TEXT("\u00e1\u00e9\u00ed\u00f3\u00fa\u00fc\u00bf\u00a1"));
	EXPECT_EQ(FVornicKeyboardLayouts::RowText(Spanish, 1, true), TEXT("QWERTYUIOP"));
	EXPECT_EQ(FVornicKeyboardLayouts::RowText(Spanish, 1, false), TEXT("qwertyuiop"));
	const FVornicKeyboardLayout& English = FVornicKeyboardLayouts::ForCulture(TEXT("en"));
	// English has no such letters, so its digits stay under Shift.
	EXPECT_EQ(FVornicKeyboardLayouts::RowText(English, 0, true), TEXT("1234567890"));
	const FVornicKeyboardLayout& Russian = FVornicKeyboardLayouts::ForCulture(TEXT("ru"));
	EXPECT_EQ(FVornicKeyboardLayouts::RowText(Russian, 3, true), TEXT("\u042f\u0427\u0421\u041c\u0418\u0422\u042c\u0411\u042e"));

	// Plain upper-casing turns i into I, which would merge two separate Turkish letters.
	const FVornicKeyboardLayout& Turkish = FVornicKeyboardLayouts::ForCulture(TEXT("tr-TR"));
	const FString Plain1 = FVornicKeyboardLayouts::RowText(Turkish, 1, false);
	const FString Shift1 = FVornicKeyboardLayouts::RowText(Turkish, 1, true);
	const FString Plain2 = FVornicKeyboardLayouts::RowText(Turkish, 2, false);
	const FString Shift2 = FVornicKeyboardLayouts::RowText(Turkish, 2, true);
	// Positions found in the plain rows index the shifted ones below, which only works while the
	// lengths match.
	ASSERT_EQ(Plain1.Len(), Shift1.Len());
	ASSERT_EQ(Plain2.Len(), Shift2.Len());
	// Each key keeps its place: dotless ı shifts to I, dotted i to İ.
	const int32 Dotless = Plain1.Find(TEXT("\u0131"));
	ASSERT_NE(Dotless, INDEX_NONE);
	EXPECT_EQ(Shift1[Dotless], TEXT('I'));
	const int32 Dotted = Plain2.Find(TEXT("i"));
	ASSERT_NE(Dotted, INDEX_NONE);
	EXPECT_EQ(Shift2[Dotted], TEXT('\u0130'));
	EXPECT_FALSE(Shift1.Contains(TEXT("\u0130")));
}
