// SProgressBar: a bar filled to a percentage in a direction (or a marquee without one).
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

class SLATE_API SProgressBar : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SProgressBar)
		: _Style(&FProgressBarStyle::GetDefault())
		, _BarFillType(EProgressBarFillType::LeftToRight)
		, _FillColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _BorderPadding(FVector2D(1.0, 0.0))
	{
	}
		SLATE_STYLE_ARGUMENT(FProgressBarStyle, Style)
		SLATE_ARGUMENT(EProgressBarFillType::Type, BarFillType)
		SLATE_ATTRIBUTE(TOptional<float>, Percent)
		SLATE_ATTRIBUTE(FSlateColor, FillColorAndOpacity)
		SLATE_ATTRIBUTE(FVector2D, BorderPadding)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);
	// Unset: a marquee.
	void SetPercent(TAttribute<TOptional<float>> InPercent) { Percent = InPercent; }
	TOptional<float> GetPercent() const { return Percent.Get(); }
	void SetStyle(const FProgressBarStyle* InStyle) { Style = InStyle ? *InStyle : FProgressBarStyle::GetDefault(); }
	void SetBarFillType(EProgressBarFillType::Type InBarFillType) { BarFillType = InBarFillType; }
	void SetFillColorAndOpacity(TAttribute<FSlateColor> InFillColorAndOpacity) { FillColorAndOpacity = InFillColorAndOpacity; }
	void SetBorderPadding(TAttribute<FVector2D> InBorderPadding) { BorderPadding = InBorderPadding; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	FProgressBarStyle Style;
	EProgressBarFillType::Type BarFillType = EProgressBarFillType::LeftToRight;
	TAttribute<TOptional<float>> Percent;
	TAttribute<FSlateColor> FillColorAndOpacity;
	TAttribute<FVector2D> BorderPadding;
};
