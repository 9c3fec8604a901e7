// Text shaping across directions and scripts: glyphs come in visual order (right-to-left words read
// right to left on screen), Arabic letters join, and carets stand at the leading edge of a character.
#include "Framework/Text/TextLayout.h"
#include "Internationalization/Internationalization.h"
#include "Layout/FlowDirection.h"
#include "Styling/CoreStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	FSlateTextLayout LayOut(const FString& Text)
	{
		FTextLayoutOptions Options;
		Options.Font = FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 20.f);
		FSlateTextLayout Layout;
		Layout.Layout(Text, Options);
		return Layout;
	}

	std::vector<int32> VisualClusters(const FString& Text)
	{
		const FSlateTextLayout Layout = LayOut(Text);
		std::vector<int32> Clusters;
		for (const FSlateTextLayout::FLine& Line : Layout.GetLines())
		{
			float Pen = -1.f;
			for (const FSlateTextLayout::FGlyph& Glyph : Line.Glyphs)
			{
				// Glyphs are placed left to right.
				EXPECT_GE(Glyph.PenX, Pen);
				Pen = Glyph.PenX;
				Clusters.push_back(Glyph.Cluster);
			}
		}
		return Clusters;
	}

	// The glyph drawn for character Index of Text.
	uint32 GlyphOf(const FString& Text, int32 Index)
	{
		const FSlateTextLayout Layout = LayOut(Text);
		for (const FSlateTextLayout::FGlyph& Glyph : Layout.GetLines()[0].Glyphs)
		{
			if (Glyph.Cluster == Index)
			{
				return Glyph.GlyphIndex;
			}
		}
		return 0;
	}
}

TEST(FontShaping, MixedDirectionsAreDrawnInVisualOrder)
{
	ASSERT_TRUE(FCoreStyle::GetDefaultFont()->DefaultTypeface.Fonts.Num() > 0) << "the default font (fonts-dejavu-core) is missing";
	struct FCase
	{
		const TCHAR* Text;
		std::vector<int32> Clusters;
	};
	const FCase Cases[] = {
		{TEXT("abc"), {0, 1, 2}},
		{TEXT("שלום"), {3, 2, 1, 0}},
		// A Hebrew word after Latin.
		{TEXT("Hi שלום"), {0, 1, 2, 6, 5, 4, 3}},
		// Latin inside a right-to-left line: the line reads from the right, the Latin word from the left.
		{TEXT("שלום abc עולם"), {12, 11, 10, 9, 8, 5, 6, 7, 4, 3, 2, 1, 0}},
		// Digits inside Arabic keep their own order.
		{TEXT("سعر 25"), {4, 5, 3, 2, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(VisualClusters(FString(Case.Text)), Case.Clusters) << TCHAR_TO_UTF8(Case.Text);
	}
	// Each paragraph has its own direction.
	EXPECT_EQ(VisualClusters(FString(TEXT("אב\nab"))), (std::vector<int32>{1, 0, 3, 4}));
}

TEST(FontShaping, ArabicAfterLatinIsJoined)
{
	// Beh, yeh, teh: the Arabic run reads right to left after the Latin one.
	const FString Word(TEXT("abc بيت"));
	EXPECT_EQ(VisualClusters(Word), (std::vector<int32>{0, 1, 2, 3, 6, 5, 4}));
	// Joined letters take their initial, medial and final forms, not the glyphs they have alone.
	for (int32 Index = 4; Index <= 6; ++Index)
	{
		EXPECT_NE(GlyphOf(Word, Index), GlyphOf(Word.Mid(Index, 1), 0)) << Index;
	}
	// The word joins the same way on its own, and lam with alef becomes one ligature.
	EXPECT_EQ(GlyphOf(FString(TEXT("بيت")), 0), GlyphOf(Word, 4));
	EXPECT_EQ(VisualClusters(FString(TEXT("لا"))).size(), 1u);
}

TEST(FontShaping, CaretsStandAtTheLeadingEdge)
{
	// On screen: "Hi " then the Hebrew word, its first letter (index 3) rightmost.
	const FSlateTextLayout Layout = LayOut(FString(TEXT("Hi שלום")));
	const FSlateTextLayout::FLine& Line = Layout.GetLines()[0];
	auto Caret = [&Layout](int32 Index) { return Layout.GetCaretPosition(Index, 0.f).X; };
	EXPECT_NEAR(Caret(0), 0.0, 1e-3);
	EXPECT_NEAR(Caret(3), Line.Width, 0.5);
	EXPECT_LT(Caret(4), Caret(3));
	EXPECT_LT(Caret(5), Caret(4));
	EXPECT_LT(Caret(6), Caret(5));
	// Past the word's last letter: the word's left edge, just after the space.
	EXPECT_NEAR(Caret(7), Caret(2) + Line.Glyphs[2].Advance, 0.5);
	// Points map back to the character whose caret is nearest.
	EXPECT_EQ(Layout.FindCharacterIndexAt(FVector2D(Caret(5), 1.0), 0.f), 5);
	EXPECT_EQ(Layout.FindCharacterIndexAt(FVector2D(Caret(1), 1.0), 0.f), 1);
}

TEST(FontShaping, TheLayoutDirectionFollowsTheCurrentCulture)
{
	FInternationalization& I18n = FInternationalization::Get();
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("he-IL")));
	EXPECT_EQ(FLayoutLocalization::GetLocalizedLayoutDirection(), EFlowDirection::RightToLeft);
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("en-US")));
	EXPECT_EQ(FLayoutLocalization::GetLocalizedLayoutDirection(), EFlowDirection::LeftToRight);
	// A direction set by hand lasts until the culture changes again.
	FLayoutLocalization::SetLocalizedLayoutDirection(EFlowDirection::RightToLeft);
	EXPECT_EQ(FLayoutLocalization::GetLocalizedLayoutDirection(), EFlowDirection::RightToLeft);
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("ar")));
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("en")));
	EXPECT_EQ(FLayoutLocalization::GetLocalizedLayoutDirection(), EFlowDirection::LeftToRight);
}
