// The face the two launch pickers' cards share: icon tile, title and description.
#pragma once

#include "CoreMinimal.h"

class UWidget;
class UWidgetTree;

namespace VornicNewPortalLaunchCards
{
	// A vertical box: a 76 x 76 tile tinted with Color holding the glyph, the title and the
	// wrapping, centred description.
	VORNICRIZIZIRI_API UWidget* MakeCardContent(UWidgetTree* Tree, const FName& Glyph, float GlyphSize, const FLinearColor& Color, const FString& Title,
		float TitleSize, const FString& Description, float DescriptionSize);
}
