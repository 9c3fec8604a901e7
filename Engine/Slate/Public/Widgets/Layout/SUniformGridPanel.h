// SUniformGridPanel: children in a grid of equal cells (as large as the largest child, at least the
// minimum slot size), each with the panel's slot padding.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SUniformGridPanel : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot(int32 InColumn = 0, int32 InRow = 0) : Column(InColumn), Row(InRow) {}
		void SetColumn(int32 In) { Column = FMath::Max(0, In); }
		void SetRow(int32 In) { Row = FMath::Max(0, In); }
		int32 GetColumn() const { return Column; }
		int32 GetRow() const { return Row; }
		int32 Column;
		int32 Row;
	};

	static FSlot& Slot(int32 Column, int32 Row) { return *new FSlot(FMath::Max(0, Column), FMath::Max(0, Row)); }

	SLATE_BEGIN_ARGS(SUniformGridPanel)
		: _SlotPadding(FMargin(0.f))
		, _MinDesiredSlotWidth(0.f)
		, _MinDesiredSlotHeight(0.f)
	{
	}
		SLATE_SUPPORTS_SLOT(SUniformGridPanel::FSlot)
		SLATE_ATTRIBUTE(FMargin, SlotPadding)
		SLATE_ATTRIBUTE(float, MinDesiredSlotWidth)
		SLATE_ATTRIBUTE(float, MinDesiredSlotHeight)
	SLATE_END_ARGS()

	SUniformGridPanel();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Children; }

	FSlot& AddSlot(int32 Column, int32 Row);
	bool RemoveSlot(const TSharedRef<SWidget>& SlotWidget) { return Children.Remove(SlotWidget) != INDEX_NONE; }
	void ClearChildren() { Children.Empty(); }
	void SetSlotPadding(TAttribute<FMargin> In) { SlotPadding = In; }
	void SetMinDesiredSlotWidth(TAttribute<float> In) { MinDesiredSlotWidth = In; }
	void SetMinDesiredSlotHeight(TAttribute<float> In) { MinDesiredSlotHeight = In; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

	TPanelChildren<FSlot> Children;
	TAttribute<FMargin> SlotPadding;
	TAttribute<float> MinDesiredSlotWidth;
	TAttribute<float> MinDesiredSlotHeight;
	mutable int32 NumColumns = 0;
	mutable int32 NumRows = 0;
};
