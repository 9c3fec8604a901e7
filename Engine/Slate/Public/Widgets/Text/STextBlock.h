// STextBlock: a text in a font and colour, wrapped at a fixed width or at the width it is given
// (auto wrap), justified, with line height, margin, shadow, transform and overflow policies.
#pragma once

#include "CoreMinimal.h"
#include "Framework/Text/TextLayout.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

class SLATE_API STextBlock : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(STextBlock)
		: _Text()
		, _TextStyle(&FTextBlockStyle::GetDefault())
		, _WrapTextAt(0.f)
		, _AutoWrapText(false)
		, _WrappingPolicy(ETextWrappingPolicy::DefaultWrapping)
		, _Margin(FMargin(0.f))
		, _LineHeightPercentage(1.f)
		, _ApplyLineHeightToBottomLine(true)
		, _Justification(ETextJustify::Left)
		, _MinDesiredWidth(0.f)
	{
	}
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_STYLE_ARGUMENT(FTextBlockStyle, TextStyle)
		SLATE_ATTRIBUTE(FSlateFontInfo, Font)
		SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
		SLATE_ATTRIBUTE(FVector2D, ShadowOffset)
		SLATE_ATTRIBUTE(FLinearColor, ShadowColorAndOpacity)
		SLATE_ATTRIBUTE(float, WrapTextAt)
		SLATE_ATTRIBUTE(bool, AutoWrapText)
		SLATE_ATTRIBUTE(ETextWrappingPolicy, WrappingPolicy)
		SLATE_ATTRIBUTE(FMargin, Margin)
		SLATE_ATTRIBUTE(float, LineHeightPercentage)
		SLATE_ATTRIBUTE(bool, ApplyLineHeightToBottomLine)
		SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
		SLATE_ATTRIBUTE(float, MinDesiredWidth)
		SLATE_ARGUMENT(TOptional<ETextOverflowPolicy>, OverflowPolicy)
		SLATE_ARGUMENT(TOptional<ETextTransformPolicy>, TransformPolicy)
	SLATE_END_ARGS()

	STextBlock();
	void Construct(const FArguments& InArgs);

	const FText& GetText() const { return BoundText.Get(); }
	void SetText(TAttribute<FText> InText) { BoundText = InText; }
	void SetText(const FString& InText) { BoundText = FText::FromString(InText); }
	void SetFont(TAttribute<FSlateFontInfo> InFont) { Font = InFont; }
	void SetColorAndOpacity(TAttribute<FSlateColor> InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
	void SetTextStyle(const FTextBlockStyle* InTextStyle) { TextStyle = InTextStyle ? *InTextStyle : FTextBlockStyle::GetDefault(); }
	void SetShadowOffset(TAttribute<FVector2D> InShadowOffset) { ShadowOffset = InShadowOffset; }
	void SetShadowColorAndOpacity(TAttribute<FLinearColor> InShadowColorAndOpacity) { ShadowColorAndOpacity = InShadowColorAndOpacity; }
	void SetWrapTextAt(TAttribute<float> InWrapTextAt) { WrapTextAt = InWrapTextAt; }
	void SetAutoWrapText(TAttribute<bool> InAutoWrapText) { AutoWrapText = InAutoWrapText; }
	void SetWrappingPolicy(TAttribute<ETextWrappingPolicy> InWrappingPolicy) { WrappingPolicy = InWrappingPolicy; }
	void SetLineHeightPercentage(TAttribute<float> InLineHeightPercentage) { LineHeightPercentage = InLineHeightPercentage; }
	void SetApplyLineHeightToBottomLine(TAttribute<bool> In) { ApplyLineHeightToBottomLine = In; }
	void SetMargin(TAttribute<FMargin> InMargin) { Margin = InMargin; }
	void SetJustification(TAttribute<ETextJustify::Type> InJustification) { Justification = InJustification; }
	void SetMinDesiredWidth(TAttribute<float> InMinDesiredWidth) { MinDesiredWidth = InMinDesiredWidth; }
	void SetOverflowPolicy(TOptional<ETextOverflowPolicy> InOverflowPolicy) { OverflowPolicy = InOverflowPolicy; }
	void SetTransformPolicy(TOptional<ETextTransformPolicy> InTransformPolicy) { TransformPolicy = InTransformPolicy; }

	// The font and colour in effect (the attribute when set, else the style's).
	FSlateFontInfo GetFont() const;
	FSlateColor GetColorAndOpacity() const;
	// The layout as last painted (lines, size); laid out at scale 1 when never painted.
	const FSlateTextLayout& GetTextLayout() const;
	// The width the text last wrapped at (auto wrap: the width it was given).
	float GetCachedWrapWidth() const { return CachedAutoWrapWidth; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	FTextLayoutOptions MakeLayoutOptions(float Scale) const;
	const FSlateTextLayout& LayoutAt(float Scale) const;

	TAttribute<FText> BoundText;
	FTextBlockStyle TextStyle;
	TAttribute<FSlateFontInfo> Font;
	TAttribute<FSlateColor> ColorAndOpacity;
	TAttribute<FVector2D> ShadowOffset;
	TAttribute<FLinearColor> ShadowColorAndOpacity;
	TAttribute<float> WrapTextAt;
	TAttribute<bool> AutoWrapText;
	TAttribute<ETextWrappingPolicy> WrappingPolicy;
	TAttribute<FMargin> Margin;
	TAttribute<float> LineHeightPercentage;
	TAttribute<bool> ApplyLineHeightToBottomLine;
	TAttribute<ETextJustify::Type> Justification;
	TAttribute<float> MinDesiredWidth;
	TOptional<ETextOverflowPolicy> OverflowPolicy;
	TOptional<ETextTransformPolicy> TransformPolicy;
	mutable FSlateTextLayout CachedLayout;
	mutable float CachedAutoWrapWidth = 0.f;
};
