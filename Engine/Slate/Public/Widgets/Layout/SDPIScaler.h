// SDPIScaler: one child laid out at a scale (the viewport's UI scale, a popup scale).
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SDPIScaler : public SPanel
{
public:
	SLATE_BEGIN_ARGS(SDPIScaler) : _DPIScale(1.f) {}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ATTRIBUTE(float, DPIScale)
	SLATE_END_ARGS()

	SDPIScaler();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &ChildSlot; }
	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot.AttachWidget(InContent); }
	void SetDPIScale(TAttribute<float> InDPIScale) { DPIScale = InDPIScale; }
	// The scale now (scales of zero, below or not finite count as 1).
	float GetDPIScale() const;
	float GetRelativeLayoutScale(int32 ChildIndex, float LayoutScaleMultiplier) const override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

	FSimpleSlotChildren ChildSlot;
	TAttribute<float> DPIScale;
};
