// A named pictogram of the portal: drawn from the portal icon font when it is installed, else as a
// close character of the body font (or the glyph's initial) so that every glyph stays visible.
#pragma once

#include "CoreMinimal.h"
#include "Components/TextBlock.h"
#include "VornicNewPortalGlyphIcon.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalGlyphIcon : public UTextBlock
{
	GENERATED_BODY()

public:
	void SetGlyph(const FName& InGlyph, float InSize);
	void SetGlyphName(const FName& InGlyph) { SetGlyph(InGlyph, GlyphSize); }
	const FName& GetGlyph() const { return Glyph; }
	float GetGlyphSize() const { return GlyphSize; }

	// The character drawn for a glyph name without the icon font.
	static FString FallbackCharacter(const FName& Glyph);

private:
	FName Glyph;
	float GlyphSize = 16.f;
};
