// FCoreStyle: the default fonts (the system's DejaVu family) and widget looks.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"

struct FCompositeFont;

class SLATE_API FCoreStyle
{
public:
	// The default family: typefaces "Regular", "Bold", "Italic", "BoldItalic", "Light" and "Mono"
	// from the system's DejaVu fonts (whichever of them exist).
	static TSharedRef<const FCompositeFont> GetDefaultFont();
	// A font of the default family.
	static FSlateFontInfo GetDefaultFontStyle(const FName InTypefaceFontName, const float InSize, const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
	// The folders searched for the system fonts, in order.
	static const TArray<FString>& GetSystemFontFolders();
	// The path of a system font file by name ("DejaVuSans.ttf"); empty when none of the folders has it.
	static FString FindSystemFont(const FString& FileName);
};
