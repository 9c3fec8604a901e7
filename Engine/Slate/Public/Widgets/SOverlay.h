// SOverlay: children on top of each other, each filling (or aligned in) the whole area; a higher
// z-order is drawn later (on top) and is hit first.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SOverlay : public SPanel
{
public:
	class SLATE_API FOverlaySlot
		: public TSlotBase<FOverlaySlot>
		, public TPaddingWidgetSlotMixin<FOverlaySlot>
		, public TAlignmentWidgetSlotMixin<FOverlaySlot>
	{
	public:
		explicit FOverlaySlot(int32 InZOrder = 0) : ZOrder(InZOrder) {}
		int32 GetZOrder() const { return ZOrder; }
		void SetZOrder(int32 InZOrder) { ZOrder = InZOrder; }
		int32 ZOrder;
	};

	static FOverlaySlot& Slot(int32 ZOrder = 0) { return *new FOverlaySlot(ZOrder); }

	SLATE_BEGIN_ARGS(SOverlay) {}
		SLATE_SUPPORTS_SLOT(SOverlay::FOverlaySlot)
	SLATE_END_ARGS()

	SOverlay();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Children; }

	// A new slot placed after the last slot of the same or a lower z-order (INDEX_NONE: on top of all).
	FOverlaySlot& AddSlot(int32 ZOrder = INDEX_NONE);
	// Removes the slot at a z-order (INDEX_NONE: the top one); false when there is none.
	bool RemoveSlot(int32 ZOrder = INDEX_NONE);
	bool RemoveSlot(const TSharedRef<SWidget>& Widget) { return Children.Remove(Widget) != INDEX_NONE; }
	void ClearChildren() { Children.Empty(); }
	int32 GetNumWidgets() const { return Children.Num(); }
	FOverlaySlot& GetSlot(int32 Index) { return Children[Index]; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	TPanelChildren<FOverlaySlot> Children;
};
