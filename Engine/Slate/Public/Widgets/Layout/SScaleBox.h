// SScaleBox: one child scaled to fit, fill or a user scale; the scale is a layout scale, so text
// stays sharp.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Types/SlateEnums.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SScaleBox : public SPanel
{
public:
	SLATE_BEGIN_ARGS(SScaleBox)
		: _HAlign(HAlign_Center)
		, _VAlign(VAlign_Center)
		, _StretchDirection(EStretchDirection::Both)
		, _Stretch(EStretch::ScaleToFit)
		, _UserSpecifiedScale(1.f)
		, _IgnoreInheritedScale(false)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ARGUMENT(EVerticalAlignment, VAlign)
		SLATE_ATTRIBUTE(EStretchDirection::Type, StretchDirection)
		SLATE_ATTRIBUTE(EStretch::Type, Stretch)
		SLATE_ATTRIBUTE(float, UserSpecifiedScale)
		SLATE_ATTRIBUTE(bool, IgnoreInheritedScale)
	SLATE_END_ARGS()

	SScaleBox();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &ChildSlot; }

	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot.AttachWidget(InContent); }
	void SetHAlign(EHorizontalAlignment In) { ChildSlot.SetHorizontalAlignment(In); }
	void SetVAlign(EVerticalAlignment In) { ChildSlot.SetVerticalAlignment(In); }
	void SetStretchDirection(EStretchDirection::Type In) { StretchDirection = In; }
	void SetStretch(EStretch::Type In) { Stretch = In; }
	void SetUserSpecifiedScale(float In) { UserSpecifiedScale = In; }
	void SetIgnoreInheritedScale(bool In) { IgnoreInheritedScale = In; }
	float GetRelativeLayoutScale(int32 ChildIndex, float LayoutScaleMultiplier) const override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// The scale for an area of that size (the content's desired size being known).
	float ComputeContentScale(const FVector2D& AreaSize) const;

	FSimpleSlotChildren ChildSlot;
	TAttribute<EStretchDirection::Type> StretchDirection;
	TAttribute<EStretch::Type> Stretch;
	TAttribute<float> UserSpecifiedScale;
	TAttribute<bool> IgnoreInheritedScale;
	mutable float LastContentScale = 1.f;
};
