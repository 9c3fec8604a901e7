// FSlateColor: a colour that is either specified or taken from the widget's inherited foreground.
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Types/SlateEnums.h"
#include "SlateColor.generated.h"

class FWidgetStyle;

USTRUCT(BlueprintType)
struct SLATE_API FSlateColor
{
	GENERATED_BODY()

	FSlateColor() : SpecifiedColor(FLinearColor(1.f, 0.f, 1.f, 1.f)), ColorUseRule(ESlateColorStylingMode::UseColor_Foreground) {}
	FSlateColor(const FLinearColor& InColor) : SpecifiedColor(InColor), ColorUseRule(ESlateColorStylingMode::UseColor_Specified) {}
	FSlateColor(const FColor& InColor) : FSlateColor(FLinearColor(InColor)) {}

	static FSlateColor UseForeground() { return FSlateColor(ESlateColorStylingMode::UseColor_Foreground); }
	static FSlateColor UseSubduedForeground() { return FSlateColor(ESlateColorStylingMode::UseColor_Foreground_Subdued); }

	// The colour to draw with: the specified one, or the style's foreground.
	FLinearColor GetColor(const FWidgetStyle& InWidgetStyle) const;
	FLinearColor GetSpecifiedColor() const { return SpecifiedColor; }
	bool IsColorSpecified() const { return ColorUseRule == ESlateColorStylingMode::UseColor_Specified; }
	bool operator==(const FSlateColor& Other) const { return ColorUseRule == Other.ColorUseRule && (!IsColorSpecified() || SpecifiedColor == Other.SpecifiedColor); }
	bool operator!=(const FSlateColor& Other) const { return !(*this == Other); }

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor SpecifiedColor;

	UPROPERTY(EditAnywhere)
	ESlateColorStylingMode ColorUseRule;

private:
	explicit FSlateColor(ESlateColorStylingMode InRule) : SpecifiedColor(FLinearColor(1.f, 1.f, 1.f, 1.f)), ColorUseRule(InRule) {}
};
