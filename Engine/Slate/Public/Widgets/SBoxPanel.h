// SHorizontalBox and SVerticalBox: children in a row or a column. Each slot takes its desired
// length (auto) or a share of what is left (fill, by its coefficient), within its padding and an
// optional maximum; across the panel it is aligned like any slot.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

// How a slot takes its length along the panel.
struct FSizeParam
{
	enum ESizeRule
	{
		SizeRule_Auto,
		SizeRule_Stretch,
		SizeRule_StretchContent,
	};
	FSizeParam() = default;
	FSizeParam(ESizeRule InRule, float InValue) : SizeRule(InRule), Value(InValue) {}
	ESizeRule SizeRule = SizeRule_Stretch;
	TAttribute<float> Value = 1.f;
};

class SLATE_API SBoxPanel : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TPaddingWidgetSlotMixin<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot() = default;

		FSlot& AutoWidth() { SizeParam = FSizeParam(FSizeParam::SizeRule_Auto, 0.f); return *this; }
		FSlot& AutoHeight() { return AutoWidth(); }
		FSlot& FillWidth(const TAttribute<float>& StretchCoefficient) { SizeParam = FSizeParam(FSizeParam::SizeRule_Stretch, 0.f); SizeParam.Value = StretchCoefficient; return *this; }
		FSlot& FillHeight(const TAttribute<float>& StretchCoefficient) { return FillWidth(StretchCoefficient); }
		FSlot& FillContentWidth(float StretchCoefficient) { SizeParam = FSizeParam(FSizeParam::SizeRule_StretchContent, StretchCoefficient); return *this; }
		FSlot& MaxWidth(const TAttribute<float>& InMaxWidth) { MaxSize = InMaxWidth; return *this; }
		FSlot& MaxHeight(const TAttribute<float>& InMaxHeight) { return MaxWidth(InMaxHeight); }
		FSlot& MinWidth(const TAttribute<float>& InMinWidth) { MinSize = InMinWidth; return *this; }
		FSlot& MinHeight(const TAttribute<float>& InMinHeight) { return MinWidth(InMinHeight); }

		void SetAutoWidth() { AutoWidth(); }
		void SetAutoHeight() { AutoWidth(); }
		void SetFillWidth(const TAttribute<float>& InCoefficient) { FillWidth(InCoefficient); }
		void SetFillHeight(const TAttribute<float>& InCoefficient) { FillWidth(InCoefficient); }
		void SetMaxWidth(const TAttribute<float>& In) { MaxSize = In; }
		void SetMaxHeight(const TAttribute<float>& In) { MaxSize = In; }
		void SetMinWidth(const TAttribute<float>& In) { MinSize = In; }
		void SetMinHeight(const TAttribute<float>& In) { MinSize = In; }
		const FSizeParam& GetSizeParam() const { return SizeParam; }
		float GetMaxSize() const { return MaxSize.Get(); }
		float GetMinSize() const { return MinSize.Get(); }

		FSizeParam SizeParam;
		// 0: no limit.
		TAttribute<float> MaxSize = 0.f;
		TAttribute<float> MinSize = 0.f;
	};

	FChildren* GetChildren() override { return &Children; }
	int32 NumSlots() const { return Children.Num(); }
	bool IsValidSlotIndex(int32 Index) const { return Children.IsValidIndex(Index); }
	FSlot& GetSlot(int32 Index) { return Children[Index]; }
	// Removes the slot that holds the widget; its index or INDEX_NONE.
	int32 RemoveSlot(const TSharedRef<SWidget>& SlotWidget) { return Children.Remove(SlotWidget); }
	void ClearChildren() { Children.Empty(); }
	EOrientation GetOrientation() const { return Orientation; }

protected:
	explicit SBoxPanel(EOrientation InOrientation);
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

	TPanelChildren<FSlot> Children;
	const EOrientation Orientation;
};

class SLATE_API SHorizontalBox : public SBoxPanel
{
public:
	using FSlot = SBoxPanel::FSlot;
	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SHorizontalBox) {}
		SLATE_SUPPORTS_SLOT(SBoxPanel::FSlot)
	SLATE_END_ARGS()

	SHorizontalBox() : SBoxPanel(Orient_Horizontal) {}
	void Construct(const FArguments& InArgs);
	// A new slot at the end (or at Index).
	FSlot& AddSlot() { return InsertSlot(INDEX_NONE); }
	FSlot& InsertSlot(int32 Index = INDEX_NONE);
};

class SLATE_API SVerticalBox : public SBoxPanel
{
public:
	using FSlot = SBoxPanel::FSlot;
	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SVerticalBox) {}
		SLATE_SUPPORTS_SLOT(SBoxPanel::FSlot)
	SLATE_END_ARGS()

	SVerticalBox() : SBoxPanel(Orient_Vertical) {}
	void Construct(const FArguments& InArgs);
	FSlot& AddSlot() { return InsertSlot(INDEX_NONE); }
	FSlot& InsertSlot(int32 Index = INDEX_NONE);
};
