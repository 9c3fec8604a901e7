// SBorder: one child drawn over a brush (a background, a frame or a rounded box), with padding,
// alignment, a tint for the brush, a colour-and-opacity tint and a foreground for the content.
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"

class SLATE_API SBorder : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SBorder)
		: _HAlign(HAlign_Fill)
		, _VAlign(VAlign_Fill)
		, _Padding(FMargin(2.f))
		, _ContentScale(FVector2D(1.0, 1.0))
		, _DesiredSizeScale(FVector2D(1.0, 1.0))
		, _ColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _BorderBackgroundColor(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _ForegroundColor(FSlateColor::UseForeground())
		, _ShowEffectWhenDisabled(true)
		, _BorderImage(nullptr)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ARGUMENT(EVerticalAlignment, VAlign)
		SLATE_ATTRIBUTE(FMargin, Padding)
		SLATE_EVENT(FPointerEventHandler, OnMouseButtonDown)
		SLATE_EVENT(FPointerEventHandler, OnMouseButtonUp)
		SLATE_EVENT(FPointerEventHandler, OnMouseMove)
		SLATE_EVENT(FPointerEventHandler, OnMouseDoubleClick)
		SLATE_ATTRIBUTE(FVector2D, ContentScale)
		SLATE_ATTRIBUTE(FVector2D, DesiredSizeScale)
		SLATE_ATTRIBUTE(FLinearColor, ColorAndOpacity)
		SLATE_ATTRIBUTE(FSlateColor, BorderBackgroundColor)
		SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
		SLATE_ARGUMENT(bool, ShowEffectWhenDisabled)
		SLATE_ATTRIBUTE(const FSlateBrush*, BorderImage)
	SLATE_END_ARGS()

	SBorder();
	void Construct(const FArguments& InArgs);

	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot.AttachWidget(InContent); }
	const TSharedRef<SWidget>& GetContent() const { return ChildSlot.GetWidget(); }
	void ClearContent();
	void SetBorderBackgroundColor(TAttribute<FSlateColor> InColorAndOpacity) { BorderBackgroundColor = InColorAndOpacity; }
	FSlateColor GetBorderBackgroundColor() const { return BorderBackgroundColor.Get(); }
	void SetDesiredSizeScale(TAttribute<FVector2D> InDesiredSizeScale) { DesiredSizeScale = InDesiredSizeScale; }
	void SetHAlign(EHorizontalAlignment HAlign) { ChildSlot.SetHorizontalAlignment(HAlign); }
	void SetVAlign(EVerticalAlignment VAlign) { ChildSlot.SetVerticalAlignment(VAlign); }
	void SetPadding(TAttribute<FMargin> InPadding) { ChildSlot.SetPadding(InPadding); }
	void SetShowEffectWhenDisabled(bool bInShow) { bShowDisabledEffect = bInShow; }
	// The brush is not copied: it must outlive the border (UMG keeps it in the widget object).
	void SetBorderImage(TAttribute<const FSlateBrush*> InBorderImage) { BorderImage = InBorderImage; }
	const FSlateBrush* GetBorderImage() const { return BorderImage.Get(); }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	TAttribute<const FSlateBrush*> BorderImage;
	TAttribute<FSlateColor> BorderBackgroundColor;
	TAttribute<FVector2D> DesiredSizeScale;
	bool bShowDisabledEffect = true;
};
