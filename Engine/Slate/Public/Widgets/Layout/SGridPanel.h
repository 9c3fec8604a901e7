// SGridPanel: children in cells of rows and columns; a child may span cells. Columns and rows are
// as wide and tall as their widest and tallest child, and take shares of the remaining space by
// their fill coefficients. Higher layers are drawn on top.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SGridPanel : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TPaddingWidgetSlotMixin<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot(int32 InColumn = 0, int32 InRow = 0, int32 InLayer = 0) : ColumnParam(InColumn), RowParam(InRow), LayerParam(InLayer) {}
		FSlot& ColumnSpan(int32 In) { ColumnSpanParam = FMath::Max(1, In); return *this; }
		FSlot& RowSpan(int32 In) { RowSpanParam = FMath::Max(1, In); return *this; }
		FSlot& Nudge(const FVector2D& In) { NudgeParam = In; return *this; }
		void SetColumn(int32 In) { ColumnParam = FMath::Max(0, In); }
		void SetRow(int32 In) { RowParam = FMath::Max(0, In); }
		void SetColumnSpan(int32 In) { ColumnSpanParam = FMath::Max(1, In); }
		void SetRowSpan(int32 In) { RowSpanParam = FMath::Max(1, In); }
		void SetLayer(int32 In) { LayerParam = In; }
		void SetNudge(const FVector2D& In) { NudgeParam = In; }
		int32 GetColumn() const { return ColumnParam; }
		int32 GetRow() const { return RowParam; }
		int32 GetColumnSpan() const { return ColumnSpanParam; }
		int32 GetRowSpan() const { return RowSpanParam; }
		int32 GetLayer() const { return LayerParam; }

		int32 ColumnParam;
		int32 ColumnSpanParam = 1;
		int32 RowParam;
		int32 RowSpanParam = 1;
		int32 LayerParam;
		FVector2D NudgeParam = FVector2D(0.0, 0.0);
	};

	static FSlot& Slot(int32 Column, int32 Row, int32 Layer = 0) { return *new FSlot(FMath::Max(0, Column), FMath::Max(0, Row), Layer); }

	SLATE_BEGIN_ARGS(SGridPanel) {}
		SLATE_SUPPORTS_SLOT(SGridPanel::FSlot)
		SLATE_ARGUMENT(TArray<float>, FillColumns)
		SLATE_ARGUMENT(TArray<float>, FillRows)
	SLATE_END_ARGS()

	SGridPanel();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Slots; }

	FSlot& AddSlot(int32 Column, int32 Row, int32 Layer = 0);
	bool RemoveSlot(const TSharedRef<SWidget>& SlotWidget) { return Slots.Remove(SlotWidget) != INDEX_NONE; }
	void ClearChildren();
	void SetColumnFill(int32 ColumnId, const TAttribute<float>& Coefficient);
	void SetRowFill(int32 RowId, const TAttribute<float>& Coefficient);
	void ClearFill();

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// The desired width of every column and height of every row.
	void ComputeDesiredCellSizes(TArray<float>& OutColumns, TArray<float>& OutRows) const;

	TPanelChildren<FSlot> Slots;
	TArray<TAttribute<float>> ColFillCoefficients;
	TArray<TAttribute<float>> RowFillCoefficients;
};
