// Text layout: paragraphs, wrapping, shaping per line, justification, glyph quads and carets.
#include "Framework/Text/TextLayout.h"

#include "../Fonts/SlateFontCache.h"
#include "Layout/FlowDirection.h"

#include <limits>

namespace
{
	bool IsWhiteSpace(TCHAR C)
	{
		return C == TEXT(' ') || C == TEXT('\t') || C == TEXT('\r') || C == 0x00A0 || C == 0x3000;
	}

	// Ideographs and kana: a line may break between any two of them.
	bool IsIdeograph(TCHAR C)
	{
		const uint32 U = uint32(C);
		return (U >= 0x3040 && U <= 0x30FF) || (U >= 0x3400 && U <= 0x4DBF) || (U >= 0x4E00 && U <= 0x9FFF) || (U >= 0xF900 && U <= 0xFAFF)
			|| (U >= 0xFF00 && U <= 0xFFEF);
	}

	bool IsLowSurrogate(TCHAR C)
	{
		return uint32(C) >= 0xDC00 && uint32(C) <= 0xDFFF;
	}

	// True when a line may start at Index (Index > Begin).
	bool IsBreakOpportunity(const FString& Text, int32 Index, int32 Begin)
	{
		if (Index <= Begin || Index >= Text.Len())
		{
			return false;
		}
		const TCHAR Prev = Text[Index - 1];
		const TCHAR Cur = Text[Index];
		if (IsLowSurrogate(Cur) || IsWhiteSpace(Cur))
		{
			return false;
		}
		if (IsWhiteSpace(Prev))
		{
			return true;
		}
		if ((Prev == TEXT('-') || Prev == 0x2010 || Prev == 0x2013) && Index - 1 > Begin && !IsWhiteSpace(Text[Index - 2]))
		{
			return true;
		}
		return IsIdeograph(Prev) || IsIdeograph(Cur);
	}

	float SumAdvances(const TArray<FShapedGlyph>& Glyphs, int32 ClusterEnd)
	{
		float Width = 0.f;
		for (const FShapedGlyph& G : Glyphs)
		{
			if (G.Cluster < ClusterEnd)
			{
				Width += G.XAdvance;
			}
		}
		return Width;
	}

	// Width in pixels of Text[Begin, End) without its trailing white space.
	float MeasureVisible(const FString& Text, int32 Begin, int32 End, const FSlateFontInfo& Font, int32 PixelSize)
	{
		int32 VisibleEnd = End;
		while (VisibleEnd > Begin && IsWhiteSpace(Text[VisibleEnd - 1]))
		{
			--VisibleEnd;
		}
		if (VisibleEnd == Begin)
		{
			return 0.f;
		}
		TArray<FShapedGlyph> Glyphs;
		FSlateFontCache::Get().ShapeText(Text, Begin, VisibleEnd, Font, PixelSize, Glyphs);
		return SumAdvances(Glyphs, VisibleEnd);
	}

	float SafeScale(float Scale)
	{
		return FMath::IsFinite(Scale) && Scale > 0.f ? Scale : 1.f;
	}
}

bool FTextLayoutOptions::operator==(const FTextLayoutOptions& Other) const
{
	return Font.IsIdenticalTo(Other.Font) && WrapWidth == Other.WrapWidth && WrappingPolicy == Other.WrappingPolicy && Justification == Other.Justification
		&& LineHeightPercentage == Other.LineHeightPercentage && bApplyLineHeightToBottomLine == Other.bApplyLineHeightToBottomLine && Margin == Other.Margin
		&& TransformPolicy == Other.TransformPolicy && OverflowPolicy == Other.OverflowPolicy && FlowDirection == Other.FlowDirection
		&& MaskCharacter == Other.MaskCharacter && Scale == Other.Scale;
}

void FSlateTextLayout::Layout(const FString& Text, const FTextLayoutOptions& Options)
{
	SourceText = Text;
	LayoutOptions = Options;
	bHasLayout = true;
	Lines.Reset();

	const float Scale = SafeScale(Options.Scale);
	switch (Options.TransformPolicy)
	{
	case ETextTransformPolicy::ToUpper:
		DisplayText = Text.ToUpper();
		break;
	case ETextTransformPolicy::ToLower:
		DisplayText = Text.ToLower();
		break;
	default:
		DisplayText = Text;
		break;
	}
	if (DisplayText.Len() != Text.Len())
	{
		DisplayText = Text;
	}
	for (int32 i = 0; i < DisplayText.Len(); ++i)
	{
		if (DisplayText[i] == TEXT('\t'))
		{
			DisplayText[i] = TEXT(' ');
		}
		else if (Options.MaskCharacter != 0 && DisplayText[i] != TEXT('\n'))
		{
			DisplayText[i] = Options.MaskCharacter;
		}
	}

	const FSlateFontInfo& Font = Options.Font;
	PixelSize = FSlateFontCache::PixelSizeFor(Font, Scale);
	const FFontLineMetrics Metrics = FSlateFontCache::Get().GetMetrics(Font, PixelSize);
	const float LineHeightPx = Metrics.LineHeight;
	const float Percentage = FMath::IsFinite(Options.LineHeightPercentage) ? FMath::Clamp(Options.LineHeightPercentage, 0.f, 100.f) : 1.f;
	const FMargin Margin = Options.Margin;
	float WrapPx = 0.f;
	if (FMath::IsFinite(Options.WrapWidth) && Options.WrapWidth > 0.f)
	{
		// At least one pixel, so that a margin wider than the wrap still breaks per word.
		WrapPx = FMath::Max(1.f, (Options.WrapWidth - Margin.Left - Margin.Right) * Scale);
	}
	const bool bPerCharacter = Options.WrappingPolicy == ETextWrappingPolicy::AllowPerCharacterWrapping;

	// Breaks one paragraph [Begin, End) into lines.
	auto AddLine = [this](int32 Begin, int32 End) {
		FLine& Line = Lines.AddDefaulted_GetRef();
		Line.Begin = Begin;
		Line.End = End;
	};
	int32 ParagraphStart = 0;
	const int32 Length = DisplayText.Len();
	while (true)
	{
		int32 ParagraphEnd = ParagraphStart;
		while (ParagraphEnd < Length && DisplayText[ParagraphEnd] != TEXT('\n'))
		{
			++ParagraphEnd;
		}
		if (WrapPx <= 0.f || ParagraphEnd == ParagraphStart)
		{
			AddLine(ParagraphStart, ParagraphEnd);
		}
		else
		{
			// Segments between break opportunities, placed greedily.
			TArray<int32> Breaks;
			Breaks.Add(ParagraphStart);
			for (int32 i = ParagraphStart + 1; i < ParagraphEnd; ++i)
			{
				if (IsBreakOpportunity(DisplayText, i, ParagraphStart))
				{
					Breaks.Add(i);
				}
			}
			Breaks.Add(ParagraphEnd);
			int32 LineStart = ParagraphStart;
			for (int32 s = 0; s + 1 < Breaks.Num(); ++s)
			{
				const int32 SegStart = Breaks[s];
				const int32 SegEnd = Breaks[s + 1];
				if (SegStart != LineStart)
				{
					const float WithSegment = MeasureVisible(DisplayText, LineStart, SegEnd, Font, PixelSize);
					if (WithSegment <= WrapPx + 0.01f)
					{
						continue;
					}
					AddLine(LineStart, SegStart);
					LineStart = SegStart;
				}
				// The segment starts the line; one wider than the line is cut between characters
				// when that is allowed.
				if (bPerCharacter && MeasureVisible(DisplayText, SegStart, SegEnd, Font, PixelSize) > WrapPx + 0.01f)
				{
					int32 PieceStart = SegStart;
					for (int32 i = SegStart + 1; i <= SegEnd; ++i)
					{
						if (i < SegEnd && IsLowSurrogate(DisplayText[i]))
						{
							continue;
						}
						if (i > PieceStart + 1 && MeasureVisible(DisplayText, PieceStart, i, Font, PixelSize) > WrapPx + 0.01f)
						{
							int32 Cut = i - 1;
							if (IsLowSurrogate(DisplayText[Cut]))
							{
								--Cut;
							}
							if (Cut > PieceStart)
							{
								AddLine(PieceStart, Cut);
								PieceStart = Cut;
							}
						}
					}
					LineStart = PieceStart;
				}
			}
			AddLine(LineStart, ParagraphEnd);
		}
		if (ParagraphEnd >= Length)
		{
			break;
		}
		ParagraphStart = ParagraphEnd + 1;
	}

	// Shape, measure and stack the lines.
	float Top = Margin.Top;
	float MaxWidth = 0.f;
	for (int32 l = 0; l < Lines.Num(); ++l)
	{
		FLine& Line = Lines[l];
		TArray<FShapedGlyph> Shaped;
		FSlateFontCache::Get().ShapeText(DisplayText, Line.Begin, Line.End, Font, PixelSize, Shaped);
		float Pen = 0.f;
		for (const FShapedGlyph& S : Shaped)
		{
			FGlyph& G = Line.Glyphs.AddDefaulted_GetRef();
			G.Face = S.Face;
			G.GlyphIndex = S.GlyphIndex;
			G.PenX = Pen;
			G.OffsetX = S.XOffset;
			G.OffsetY = S.YOffset;
			G.Advance = S.XAdvance;
			G.Cluster = S.Cluster;
			G.bRightToLeft = S.bRightToLeft;
			Pen += S.XAdvance;
		}
		// A line that wraps leaves its trailing blanks at the break; the last line of a paragraph keeps
		// them, so that a text ending in a blank ("Shared from ") holds its distance to what follows.
		const bool bWrapped = Line.End < Length && DisplayText[Line.End] != TEXT('\n');
		int32 VisibleEnd = Line.End;
		while (bWrapped && VisibleEnd > Line.Begin && IsWhiteSpace(DisplayText[VisibleEnd - 1]))
		{
			--VisibleEnd;
		}
		float VisiblePx = 0.f;
		for (const FGlyph& G : Line.Glyphs)
		{
			if (G.Cluster < VisibleEnd)
			{
				VisiblePx += G.Advance;
			}
		}
		Line.Width = VisiblePx / Scale;
		const bool bLast = l == Lines.Num() - 1;
		const float HeightPx = (bLast && !Options.bApplyLineHeightToBottomLine) ? LineHeightPx : LineHeightPx * Percentage;
		Line.Top = Top;
		Line.Height = HeightPx / Scale;
		Top += Line.Height;
		MaxWidth = FMath::Max(MaxWidth, Line.Width);
	}
	LineHeight = LineHeightPx * Percentage / Scale;
	// The baseline sits above the descent at the bottom of the line box.
	BaselineOffset = (LineHeightPx * Percentage + Metrics.Descender) / Scale;
	Size = FVector2D(MaxWidth + Margin.Left + Margin.Right, Top + Margin.Bottom);
}

float FSlateTextLayout::GetLineOffset(const FLine& Line, float AllottedWidth) const
{
	const FMargin& Margin = LayoutOptions.Margin;
	const float Available = (FMath::IsFinite(AllottedWidth) ? AllottedWidth : 0.f) - Margin.Left - Margin.Right;
	ETextJustify::Type Justify = LayoutOptions.Justification;
	if (LayoutOptions.FlowDirection == EFlowDirection::RightToLeft)
	{
		if (Justify == ETextJustify::Left)
		{
			Justify = ETextJustify::Right;
		}
		else if (Justify == ETextJustify::Right)
		{
			Justify = ETextJustify::Left;
		}
	}
	switch (Justify)
	{
	case ETextJustify::Center:
		return Margin.Left + (Available - Line.Width) * 0.5f;
	case ETextJustify::Right:
	case ETextJustify::InvariantRight:
		return Margin.Left + Available - Line.Width;
	default:
		return Margin.Left;
	}
}

void FSlateTextLayout::MakeGlyphQuads(float AllottedWidth, TArray<FSlateGlyphQuad>& OutQuads) const
{
	if (!bHasLayout || PixelSize <= 0)
	{
		return;
	}
	const float Scale = SafeScale(LayoutOptions.Scale);
	const float PageSize = float(FSlateFontCache::PageSize);
	const float Available = AllottedWidth - LayoutOptions.Margin.Left - LayoutOptions.Margin.Right;
	const bool bEllipsis = LayoutOptions.OverflowPolicy != ETextOverflowPolicy::Clip;

	TArray<FShapedGlyph> Ellipsis;
	float EllipsisWidth = 0.f;
	if (bEllipsis)
	{
		const FString Dots(TEXT("\x2026"));
		FSlateFontCache::Get().ShapeText(Dots, 0, Dots.Len(), LayoutOptions.Font, PixelSize, Ellipsis);
		EllipsisWidth = SumAdvances(Ellipsis, 1) / Scale;
	}


	for (const FLine& Line : Lines)
	{
		const float LineX = GetLineOffset(Line, AllottedWidth);
		// The bottom of the line box less the descent.
		const float Baseline = Line.Top + Line.Height + (BaselineOffset - LineHeight);
		const bool bOverflows = bEllipsis && Line.Width > Available + 0.5f && Available > 0.f;
		float Limit = std::numeric_limits<float>::max();
		if (bOverflows)
		{
			Limit = (Available - EllipsisWidth) * Scale;
		}
		float LastPen = 0.f;
		for (const FGlyph& G : Line.Glyphs)
		{
			if (bOverflows && G.PenX + G.Advance > Limit)
			{
				break;
			}
			LastPen = G.PenX + G.Advance;
			FCachedGlyph Cached;
			if (!G.Face || !FSlateFontCache::Get().GetGlyph(static_cast<const FLoadedFontFace*>(G.Face), PixelSize, G.GlyphIndex, Cached))
			{
				continue;
			}
			FSlateGlyphQuad& Quad = OutQuads.AddDefaulted_GetRef();
			Quad.Position = FVector2f(LineX + (G.PenX + G.OffsetX + float(Cached.BitmapLeft)) / Scale, Baseline - (G.OffsetY + float(Cached.BitmapTop)) / Scale);
			Quad.Size = FVector2f(float(Cached.Width) / Scale, float(Cached.Height) / Scale);
			Quad.UVMin = FVector2f(float(Cached.AtlasX) / PageSize, float(Cached.AtlasY) / PageSize);
			Quad.UVMax = FVector2f(float(Cached.AtlasX + Cached.Width) / PageSize, float(Cached.AtlasY + Cached.Height) / PageSize);
			Quad.AtlasIndex = Cached.AtlasIndex;
		}
		if (bOverflows)
		{
			float Pen = LastPen;
			for (const FShapedGlyph& S : Ellipsis)
			{
				FCachedGlyph Cached;
				if (S.Face && FSlateFontCache::Get().GetGlyph(S.Face, PixelSize, S.GlyphIndex, Cached))
				{
					FSlateGlyphQuad& Quad = OutQuads.AddDefaulted_GetRef();
					Quad.Position = FVector2f(LineX + (Pen + S.XOffset + float(Cached.BitmapLeft)) / Scale, Baseline - (S.YOffset + float(Cached.BitmapTop)) / Scale);
					Quad.Size = FVector2f(float(Cached.Width) / Scale, float(Cached.Height) / Scale);
					Quad.UVMin = FVector2f(float(Cached.AtlasX) / PageSize, float(Cached.AtlasY) / PageSize);
					Quad.UVMax = FVector2f(float(Cached.AtlasX + Cached.Width) / PageSize, float(Cached.AtlasY + Cached.Height) / PageSize);
					Quad.AtlasIndex = Cached.AtlasIndex;
				}
				Pen += S.XAdvance;
			}
		}
	}
}

FVector2D FSlateTextLayout::GetCaretPosition(int32 Index, float AllottedWidth) const
{
	if (Lines.Num() == 0)
	{
		return FVector2D(LayoutOptions.Margin.Left, LayoutOptions.Margin.Top);
	}
	Index = FMath::Clamp(Index, 0, DisplayText.Len());
	const float Scale = SafeScale(LayoutOptions.Scale);
	int32 LineIndex = Lines.Num() - 1;
	for (int32 l = 0; l < Lines.Num(); ++l)
	{
		const bool bNextStartsHere = l + 1 < Lines.Num() && Lines[l + 1].Begin == Index;
		if (Index >= Lines[l].Begin && Index <= Lines[l].End && !bNextStartsHere)
		{
			LineIndex = l;
			break;
		}
	}
	const FLine& Line = Lines[LineIndex];
	// The caret stands at the leading edge of character Index (left in a left-to-right run, right in
	// a right-to-left one), or past the trailing edge of the character before it at the line's end.
	const bool bAfterLast = Index >= Line.End;
	const int32 Target = bAfterLast ? Index - 1 : Index;
	int32 Cluster = INDEX_NONE;
	for (const FGlyph& G : Line.Glyphs)
	{
		if (G.Cluster <= Target && G.Cluster > Cluster)
		{
			Cluster = G.Cluster;
		}
	}
	float Pen = 0.f;
	if (Cluster != INDEX_NONE)
	{
		float Left = std::numeric_limits<float>::max();
		float Right = std::numeric_limits<float>::lowest();
		bool bRightToLeft = false;
		for (const FGlyph& G : Line.Glyphs)
		{
			if (G.Cluster == Cluster)
			{
				Left = FMath::Min(Left, G.PenX);
				Right = FMath::Max(Right, G.PenX + G.Advance);
				bRightToLeft = G.bRightToLeft;
			}
		}
		Pen = (bRightToLeft != bAfterLast) ? Right : Left;
	}
	return FVector2D(GetLineOffset(Line, AllottedWidth) + Pen / Scale, Line.Top);
}

int32 FSlateTextLayout::FindCharacterIndexAt(const FVector2D& LocalPoint, float AllottedWidth) const
{
	if (Lines.Num() == 0 || LocalPoint.ContainsNaN())
	{
		return 0;
	}
	int32 LineIndex = Lines.Num() - 1;
	for (int32 l = 0; l < Lines.Num(); ++l)
	{
		if (LocalPoint.Y < Lines[l].Top + Lines[l].Height)
		{
			LineIndex = l;
			break;
		}
	}
	const FLine& Line = Lines[LineIndex];
	const bool bLastLine = LineIndex == Lines.Num() - 1;
	// A wrapped line's last position is the next line's first; the caret stays before it.
	const int32 LastIndex = (!bLastLine && Lines[LineIndex + 1].Begin == Line.End) ? FMath::Max(Line.Begin, Line.End - 1) : Line.End;
	int32 Best = Line.Begin;
	double BestDistance = std::numeric_limits<double>::max();
	for (int32 i = Line.Begin; i <= LastIndex; ++i)
	{
		const double X = GetCaretPosition(i, AllottedWidth).X;
		const double D = FMath::Abs(X - LocalPoint.X);
		if (D < BestDistance)
		{
			BestDistance = D;
			Best = i;
		}
	}
	return Best;
}
