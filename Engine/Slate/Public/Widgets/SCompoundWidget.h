// SCompoundWidget: a widget with one child slot (padding and alignment), a colour-and-opacity tint
// and a foreground colour for what it contains. Most widgets that are made of other widgets derive
// from it.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Styling/SlateColor.h"
#include "Widgets/SWidget.h"

class SLATE_API SCompoundWidget : public SWidget
{
public:
	SCompoundWidget();

	FChildren* GetChildren() override { return &ChildSlot; }
	void SetColorAndOpacity(const TAttribute<FLinearColor>& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
	const FLinearColor& GetColorAndOpacity() const { return ColorAndOpacity.Get(); }
	void SetForegroundColor(const TAttribute<FSlateColor>& InForegroundColor) { ForegroundColor = InForegroundColor; }
	FSlateColor GetForegroundColor() const { return ForegroundColor.Get(); }
	// The layout scale applied to the content (scalers set it).
	void SetContentScale(const TAttribute<FVector2D>& InContentScale) { ContentScale = InContentScale; }
	FVector2D GetContentScale() const { return ContentScale.Get(); }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	FSimpleSlotChildren ChildSlot;
	TAttribute<FVector2D> ContentScale;
	TAttribute<FLinearColor> ColorAndOpacity;
	TAttribute<FSlateColor> ForegroundColor;
};
