// UFont: a font family for texts, named by path in the content folder (type Font): typefaces
// ("Regular", "Bold", ...) each taken from a font face asset or a system font file, and fallback
// typefaces for characters the default one does not have. FSlateFontInfo(Font, Size, "Bold") draws
// with it.
//
// Type = Font
// [Typeface]  Name = Regular, Face = /Game/Fonts/DejaVuSans (a FontFace) or File = DejaVuSans.ttf
// [Fallback]  Name = Arabic, Face = ... or File = ...   (one per fallback typeface, in order)
#pragma once

#include "CoreMinimal.h"
#include "Fonts/CompositeFont.h"
#include "Fonts/FontProviderInterface.h"
#include "UObject/Object.h"
#include "Font.generated.h"

UENUM()
enum class EFontCacheType : uint8
{
	// Drawn from a bitmap made in advance (not kept here: treated as Runtime).
	Offline,
	// Glyphs made from the typefaces as texts need them.
	Runtime,
};

UCLASS(BlueprintType)
class ENGINE_API UFont : public UObject, public IFontProviderInterface
{
	GENERATED_BODY()
public:
	const FCompositeFont* GetCompositeFont() const override { return &CompositeFont; }

	UPROPERTY()
	FCompositeFont CompositeFont;
	// The size a text gets when it names the font without one.
	UPROPERTY()
	int32 LegacyFontSize = 24;
	// The typeface a text names when it takes this font without naming one (none: the default).
	UPROPERTY()
	FName LegacyFontName;
	UPROPERTY()
	EFontCacheType FontCacheType = EFontCacheType::Runtime;
};
