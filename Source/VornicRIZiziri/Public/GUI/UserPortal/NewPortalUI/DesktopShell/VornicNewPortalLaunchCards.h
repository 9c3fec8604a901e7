// The pieces the two launch pickers share: the "Choose Mode" title with its accented argument, and
// a card's face (icon tile, title, description).
#pragma once

#include "CoreMinimal.h"

class UWidget;
class UWidgetTree;

namespace VornicNewPortalLaunchCards
{
	// "Choose {0}" with "Mode" in the accent colour, pieces Gap apart, headings of Size.
	VORNICRIZIZIRI_API UWidget* MakeChooseModeTitle(UWidgetTree* Tree, float Size, float Gap);
	// A vertical box: a 76 x 76 tile tinted with Color holding the glyph, the title and the
	// wrapping, centred description.
	VORNICRIZIZIRI_API UWidget* MakeCardContent(UWidgetTree* Tree, const FName& Glyph, float GlyphSize, const FLinearColor& Color, const FString& Title,
		float TitleSize, const FString& Description, float DescriptionSize);
}
