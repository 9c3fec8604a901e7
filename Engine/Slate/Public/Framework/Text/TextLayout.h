// FSlateTextLayout: a text broken into lines: paragraphs at line breaks, lines wrapped at a width
// (at spaces, after hyphens, between ideographs, or anywhere in a word when per-character wrapping
// is allowed), each line shaped with HarfBuzz in the font's faces (glyphs in visual order, runs of
// either direction), measured and justified. Sizes are
// in local units at the layout scale the text is drawn at (glyphs are made at that scale).
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "Layout/Margin.h"
#include "Rendering/DrawElements.h"
#include "Types/SlateEnums.h"

struct SLATE_API FTextLayoutOptions
{
	FSlateFontInfo Font;
	// Wrap at this width in local units; 0 or less: no wrapping.
	float WrapWidth = 0.f;
	ETextWrappingPolicy WrappingPolicy = ETextWrappingPolicy::DefaultWrapping;
	ETextJustify::Type Justification = ETextJustify::Left;
	float LineHeightPercentage = 1.f;
	bool bApplyLineHeightToBottomLine = true;
	FMargin Margin;
	ETextTransformPolicy TransformPolicy = ETextTransformPolicy::None;
	ETextOverflowPolicy OverflowPolicy = ETextOverflowPolicy::Clip;
	EFlowDirection FlowDirection = EFlowDirection::LeftToRight;
	// Every character drawn as this one (password fields); 0: none.
	TCHAR MaskCharacter = 0;
	// The layout scale glyphs are made at.
	float Scale = 1.f;

	bool operator==(const FTextLayoutOptions& Other) const;
};

class SLATE_API FSlateTextLayout
{
public:
	struct FGlyph
	{
		const void* Face = nullptr;
		uint32 GlyphIndex = 0;
		// Pen position and offsets in pixels (at the layout scale) from the line's start.
		float PenX = 0.f;
		float OffsetX = 0.f;
		float OffsetY = 0.f;
		float Advance = 0.f;
		// The character the glyph starts at (index into the laid-out text).
		int32 Cluster = 0;
		// Part of a right-to-left run: the caret before its character stands at its right edge.
		bool bRightToLeft = false;
	};

	struct FLine
	{
		// Characters [Begin, End) of the laid-out text (End includes trailing white space).
		int32 Begin = 0;
		int32 End = 0;
		// Width in local units; a line that wraps leaves out its trailing white space.
		float Width = 0.f;
		// Top of the line box in local units (margin included).
		float Top = 0.f;
		float Height = 0.f;
		TArray<FGlyph> Glyphs;
	};

	// Lays Text out; the result stays until the next call.
	void Layout(const FString& Text, const FTextLayoutOptions& Options);
	bool IsUpToDate(const FString& Text, const FTextLayoutOptions& Options) const { return bHasLayout && Text == SourceText && Options == LayoutOptions; }

	// The size of the laid-out text in local units (margin included).
	const FVector2D& GetSize() const { return Size; }
	const TArray<FLine>& GetLines() const { return Lines; }
	int32 GetNumLines() const { return Lines.Num(); }
	// The text as laid out (transformed, masked).
	const FString& GetDisplayText() const { return DisplayText; }
	float GetLineHeight() const { return LineHeight; }
	float GetBaselineOffset() const { return BaselineOffset; }

	// The horizontal offset of a line inside an area AllottedWidth wide (justification).
	float GetLineOffset(const FLine& Line, float AllottedWidth) const;
	// The glyph quads of every line for an area AllottedWidth wide, in local units; lines that
	// overflow the width get an ellipsis with the ellipsis policy.
	void MakeGlyphQuads(float AllottedWidth, TArray<FSlateGlyphQuad>& OutQuads) const;
	// Where the caret stands before character Index: top left of the caret in local units.
	FVector2D GetCaretPosition(int32 Index, float AllottedWidth) const;
	// The character whose caret position is nearest the local point.
	int32 FindCharacterIndexAt(const FVector2D& LocalPoint, float AllottedWidth) const;

private:
	FString SourceText;
	FString DisplayText;
	FTextLayoutOptions LayoutOptions;
	bool bHasLayout = false;
	TArray<FLine> Lines;
	FVector2D Size = FVector2D(0.0, 0.0);
	float LineHeight = 0.f;
	float BaselineOffset = 0.f;
	int32 PixelSize = 0;
};
