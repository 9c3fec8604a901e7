// SWrapBox: children in lines that wrap at the box's width (or at an explicit wrap size), with
// inner padding between them; a slot can start a new line or fill the rest of its line.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SWrapBox : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TPaddingWidgetSlotMixin<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot() : TAlignmentWidgetSlotMixin<FSlot>(HAlign_Fill, VAlign_Fill) {}
		FSlot& FillEmptySpace(bool In) { bSlotFillEmptySpace = In; return *this; }
		FSlot& FillLineWhenSizeLessThan(TOptional<float> In) { SlotFillLineWhenSizeLessThan = In; return *this; }
		FSlot& ForceNewLine(bool In) { bSlotForceNewLine = In; return *this; }
		void SetFillEmptySpace(bool In) { bSlotFillEmptySpace = In; }
		void SetFillLineWhenSizeLessThan(TOptional<float> In) { SlotFillLineWhenSizeLessThan = In; }
		void SetForceNewLine(bool In) { bSlotForceNewLine = In; }

		bool bSlotFillEmptySpace = false;
		TOptional<float> SlotFillLineWhenSizeLessThan;
		bool bSlotForceNewLine = false;
	};

	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SWrapBox)
		: _PreferredSize(100.f)
		, _HAlign(HAlign_Left)
		, _InnerSlotPadding(FVector2D(0.0, 0.0))
		, _UseAllottedSize(false)
		, _Orientation(Orient_Horizontal)
	{
	}
		SLATE_SUPPORTS_SLOT(SWrapBox::FSlot)
		SLATE_ATTRIBUTE(float, PreferredSize)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ARGUMENT(FVector2D, InnerSlotPadding)
		SLATE_ARGUMENT(bool, UseAllottedSize)
		SLATE_ARGUMENT(EOrientation, Orientation)
	SLATE_END_ARGS()

	SWrapBox();
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Slots; }

	FSlot& AddSlot();
	int32 RemoveSlot(const TSharedRef<SWidget>& SlotWidget) { return Slots.Remove(SlotWidget); }
	void ClearChildren() { Slots.Empty(); }
	void SetInnerSlotPadding(FVector2D In) { InnerSlotPadding = In; }
	void SetWrapSize(TAttribute<float> In) { PreferredSize = In; }
	void SetUseAllottedSize(bool In) { bUseAllottedSize = In; }
	void SetOrientation(EOrientation In) { Orientation = In; }
	void SetHorizontalAlignment(EHorizontalAlignment In) { HAlign = In; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	struct FLineItem
	{
		int32 SlotIndex;
		FVector2D Size;
	};
	// Breaks the slots into lines at the given wrap length; fills each line's items.
	void BuildLines(float WrapLength, TArray<TArray<FLineItem>>& OutLines) const;

	TPanelChildren<FSlot> Slots;
	TAttribute<float> PreferredSize;
	FVector2D InnerSlotPadding = FVector2D(0.0, 0.0);
	EHorizontalAlignment HAlign = HAlign_Left;
	bool bUseAllottedSize = false;
	EOrientation Orientation = Orient_Horizontal;
	mutable float LastAllottedLength = 0.f;
};
