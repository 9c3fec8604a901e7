// FSlateFontInfo: the font of a text: a font object (or a composite font), the typeface in it, the
// size in points (96 dots per inch: a 12 point font is 16 pixels to the em at layout scale 1), the
// outline and the letter spacing.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/CompositeFont.h"
#include "Styling/SlateColor.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectPtr.h"
#include "SlateFontInfo.generated.h"

class UObject;

USTRUCT(BlueprintType)
struct SLATE_API FFontOutlineSettings
{
	GENERATED_BODY()

	FFontOutlineSettings() = default;
	FFontOutlineSettings(int32 InOutlineSize, const FLinearColor& InColor = FLinearColor(0.f, 0.f, 0.f, 1.f)) : OutlineSize(InOutlineSize), OutlineColor(InColor) {}

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 OutlineSize = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bSeparateFillAlpha = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bApplyOutlineToDropShadows = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor OutlineColor = FLinearColor(0.f, 0.f, 0.f, 1.f);

	bool operator==(const FFontOutlineSettings& Other) const
	{
		return OutlineSize == Other.OutlineSize && bSeparateFillAlpha == Other.bSeparateFillAlpha && OutlineColor == Other.OutlineColor;
	}
	static const FFontOutlineSettings NoOutline;
};

USTRUCT(BlueprintType)
struct SLATE_API FSlateFontInfo
{
	GENERATED_BODY()

	FSlateFontInfo();
	// A typeface of a font object (a font asset that provides a composite font).
	FSlateFontInfo(const UObject* InFontObject, float InSize, const FName& InTypefaceFontName = NAME_None,
		const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
	FSlateFontInfo(TSharedPtr<const FCompositeFont> InCompositeFont, float InSize, const FName& InTypefaceFontName = NAME_None,
		const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
	// A font file.
	FSlateFontInfo(const FString& InFontFilename, float InSize);

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UObject> FontObject;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UObject> FontMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FFontOutlineSettings OutlineSettings;
	TSharedPtr<const FCompositeFont> CompositeFont;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName TypefaceFontName;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Size = 24.f;
	// Extra space between characters in thousandths of an em.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 LetterSpacing = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SkewAmount = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bForceMonospaced = false;

	// True when the font names something to draw with.
	bool HasValidFont() const;
	// The font object's composite font, else the own one; null when neither exists.
	const FCompositeFont* GetCompositeFont() const;
	// The size clamped to what glyphs are made at (0 .. 1000 points; non-finite sizes count as 0).
	float GetClampSize() const;

	bool IsIdenticalTo(const FSlateFontInfo& Other) const
	{
		return FontObject.Get() == Other.FontObject.Get() && CompositeFont == Other.CompositeFont && TypefaceFontName == Other.TypefaceFontName
			&& Size == Other.Size && LetterSpacing == Other.LetterSpacing && OutlineSettings == Other.OutlineSettings && FontMaterial.Get() == Other.FontMaterial.Get()
			&& SkewAmount == Other.SkewAmount;
	}
	bool operator==(const FSlateFontInfo& Other) const { return IsIdenticalTo(Other); }
	bool operator!=(const FSlateFontInfo& Other) const { return !IsIdenticalTo(Other); }
};
