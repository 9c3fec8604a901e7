// A named pictogram of the portal: a portal widget whose tree is one text block drawing the glyph's
// character of the portal icon font, or, without that font, an image that draws nothing and takes no
// space. FVornicNewPortalIcons hands out the logos.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Styling/SlateColor.h"
#include "VornicNewPortalGlyphIcon.generated.h"

class UImage;
class UTextBlock;
class UTexture2D;
class UWorld;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalGlyphIcon : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Glyph name (the icon set's names), size in points (also the fallback image's size) and colour.
	FName Icon;
	float Size = 16.f;
	FLinearColor Tint = FLinearColor::White;

	// The text block drawing the glyph, when the icon font exists; else the image in its place.
	UPROPERTY(Transient)
	UTextBlock* Glyph = nullptr;
	UPROPERTY(Transient)
	UImage* FallbackImage = nullptr;

	void SetIcon(const FName& Name);
	void SetTint(const FLinearColor& Color);
	// Draws the current glyph, size and tint (callers that change Size directly call it).
	void Apply();

	// Shorthands of the above used by the screens.
	void SetGlyph(const FName& InGlyph, float InSize);
	void SetGlyphName(const FName& InGlyph) { SetIcon(InGlyph); }
	const FName& GetGlyph() const { return Icon; }
	float GetGlyphSize() const { return Size; }
	// A tint given as a Slate colour is the glyph's tint.
	void SetColorAndOpacity(const FSlateColor& Color) { SetTint(Color.GetSpecifiedColor()); }
	// The character drawn (empty for an unknown name, or without the icon font).
	FText GetText() const;

	// The font's code point of a glyph name (letter case ignored), 0 when the name is unknown.
	static uint32 CodePoint(const FName& Name);
	// The glyph's text: the one character of its code point, empty for an unknown name.
	static FString GlyphText(const FName& Name);
	// Every glyph name the font draws, in table order.
	static TArray<FName> KnownGlyphs();
	// Glyphs that point along the reading direction and are mirrored in right-to-left cultures.
	static bool IsMirroredInRightToLeft(const FName& Name);

protected:
	void BuildLayout() override;
};

// The portal logo, and the edition's branded logo when the branding has one.
struct VORNICRIZIZIRI_API FVornicNewPortalIcons
{
	static UTexture2D* Logo();
	static UTexture2D* BrandedLogo(const UWorld* World);
};
