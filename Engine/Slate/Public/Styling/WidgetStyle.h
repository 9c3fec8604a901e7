// FWidgetStyle: what a widget inherits from its parents while painting: the colour and opacity
// tint and the foreground colour.
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Styling/SlateColor.h"

class SLATE_API FWidgetStyle
{
public:
	FWidgetStyle() = default;

	FWidgetStyle& BlendColorAndOpacityTint(const FLinearColor& InTint)
	{
		ColorAndOpacityTint *= InTint;
		return *this;
	}
	FWidgetStyle& SetColorAndOpacityTint(const FLinearColor& InTint)
	{
		ColorAndOpacityTint = InTint;
		return *this;
	}
	FWidgetStyle& BlendOpacity(float InOpacity)
	{
		ColorAndOpacityTint.A *= InOpacity;
		return *this;
	}
	FWidgetStyle& SetForegroundColor(const FSlateColor& InForeground);
	FWidgetStyle& SetSubduedForegroundColor(const FLinearColor& InSubdued)
	{
		SubduedForegroundColor = InSubdued;
		return *this;
	}

	const FLinearColor& GetColorAndOpacityTint() const { return ColorAndOpacityTint; }
	const FLinearColor& GetForegroundColor() const { return ForegroundColor; }
	const FLinearColor& GetSubduedForegroundColor() const { return SubduedForegroundColor; }

private:
	FLinearColor ColorAndOpacityTint = FLinearColor(1.f, 1.f, 1.f, 1.f);
	FLinearColor ForegroundColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
	FLinearColor SubduedForegroundColor = FLinearColor(1.f, 1.f, 1.f, 0.6f);
};
