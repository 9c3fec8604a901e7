// SConstraintCanvas: children placed by anchors, offsets and alignment (the canvas panel). With
// anchors at one point the offset's left and top are the position and its right and bottom the
// size; with stretched anchors they are margins from the anchor lines. A child with auto size takes
// its desired size. Higher z-orders are drawn later.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/Layout/Anchors.h"
#include "Widgets/SPanel.h"

class SLATE_API SConstraintCanvas : public SPanel
{
public:
	class SLATE_API FSlot : public TSlotBase<FSlot>
	{
	public:
		FSlot() = default;
		FSlot& Offset(const TAttribute<FMargin>& InOffset) { OffsetAttr = InOffset; return *this; }
		FSlot& Anchors(const TAttribute<FAnchors>& InAnchors) { AnchorsAttr = InAnchors; return *this; }
		FSlot& Alignment(const TAttribute<FVector2D>& InAlignment) { AlignmentAttr = InAlignment; return *this; }
		FSlot& AutoSize(const TAttribute<bool>& InAutoSize) { AutoSizeAttr = InAutoSize; return *this; }
		FSlot& ZOrder(float InZOrder) { ZOrderAttr = InZOrder; return *this; }

		void SetOffset(const TAttribute<FMargin>& In) { OffsetAttr = In; }
		void SetAnchors(const TAttribute<FAnchors>& In) { AnchorsAttr = In; }
		void SetAlignment(const TAttribute<FVector2D>& In) { AlignmentAttr = In; }
		void SetAutoSize(bool In) { AutoSizeAttr = In; }
		void SetZOrder(float In) { ZOrderAttr = In; }
		FMargin GetOffset() const { return OffsetAttr.Get(); }
		FAnchors GetAnchors() const { return AnchorsAttr.Get(); }
		FVector2D GetAlignment() const { return AlignmentAttr.Get(); }
		bool GetAutoSize() const { return AutoSizeAttr.Get(); }
		float GetZOrder() const { return ZOrderAttr; }

		TAttribute<FMargin> OffsetAttr = FMargin(0.f, 0.f, 1.f, 1.f);
		TAttribute<FAnchors> AnchorsAttr = FAnchors(0.f);
		TAttribute<FVector2D> AlignmentAttr = FVector2D(0.5, 0.5);
		TAttribute<bool> AutoSizeAttr = false;
		float ZOrderAttr = 0.f;
	};

	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SConstraintCanvas) {}
		SLATE_SUPPORTS_SLOT(SConstraintCanvas::FSlot)
	SLATE_END_ARGS()

	SConstraintCanvas();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Children; }

	FSlot& AddSlot();
	int32 RemoveSlot(const TSharedRef<SWidget>& SlotWidget) { return Children.Remove(SlotWidget); }
	void ClearChildren() { Children.Empty(); }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	TPanelChildren<FSlot> Children;
};
