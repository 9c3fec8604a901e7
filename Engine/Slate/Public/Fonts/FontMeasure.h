// FSlateFontMeasure: text sizes without drawing (FreeType metrics, HarfBuzz shaping).
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"

class SLATE_API FSlateFontMeasure
{
public:
	// The size of the text in one line per line break, at FontScale (pixels at that scale).
	FVector2D Measure(const FString& Text, const FSlateFontInfo& InFontInfo, float FontScale = 1.f) const;
	FVector2D Measure(const FString& Text, int32 StartIndex, int32 EndIndex, const FSlateFontInfo& InFontInfo, bool IncludeKerningWithPrecedingChar = true,
		float FontScale = 1.f) const;
	// The height of a line of the font.
	uint16 GetMaxCharacterHeight(const FSlateFontInfo& InFontInfo, float FontScale = 1.f) const;
	// The distance from the baseline down to the lowest point (negative).
	int16 GetBaseline(const FSlateFontInfo& InFontInfo, float FontScale = 1.f) const;
	// The character nearest HorizontalOffset in a one-line text.
	int32 FindCharacterIndexAtOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset, float FontScale = 1.f) const;
	// How many leading characters fit in MaxWidth.
	int32 FindLastWholeCharacterIndexBeforeOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset, float FontScale = 1.f) const;
};
