// SWidgetSwitcher: several children of which only the active one is shown (and takes space).
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"

class SLATE_API SWidgetSwitcher : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TPaddingWidgetSlotMixin<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot() = default;
	};

	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SWidgetSwitcher) : _WidgetIndex(0) {}
		SLATE_SUPPORTS_SLOT(SWidgetSwitcher::FSlot)
		SLATE_ATTRIBUTE(int32, WidgetIndex)
	SLATE_END_ARGS()

	SWidgetSwitcher();
	void Construct(const FArguments& InArgs);
	// Only the active child counts as a child (others are neither painted nor hit).
	FChildren* GetChildren() override;
	FChildren* GetAllChildren() override { return &AllChildren; }

	FSlot& AddSlot(int32 SlotIndex = INDEX_NONE);
	int32 RemoveSlot(TSharedRef<SWidget> WidgetToRemove) { return AllChildren.Remove(WidgetToRemove); }
	void ClearChildren() { AllChildren.Empty(); }
	int32 GetNumWidgets() const { return AllChildren.Num(); }
	// The active index, clamped to the children (INDEX_NONE without children).
	int32 GetActiveWidgetIndex() const;
	TSharedPtr<SWidget> GetActiveWidget() const;
	TSharedPtr<SWidget> GetWidget(int32 SlotIndex) const;
	int32 GetWidgetIndex(TSharedRef<SWidget> Widget) const;
	void SetActiveWidgetIndex(int32 Index) { WidgetIndex = Index; }
	void SetActiveWidget(TSharedRef<SWidget> Widget);
	FSlot* GetChildSlot(int32 SlotIndex) { return AllChildren.IsValidIndex(SlotIndex) ? &AllChildren[SlotIndex] : nullptr; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	// The one active child as a children list.
	class FActiveChild final : public FChildren
	{
	public:
		explicit FActiveChild(SWidgetSwitcher* InOwner) : FChildren(InOwner), Switcher(InOwner) {}
		int32 Num() const override;
		TSharedRef<SWidget> GetChildAt(int32 Index) override;
		TSharedRef<const SWidget> GetChildAt(int32 Index) const override;

	private:
		SWidgetSwitcher* Switcher;
	};

	TPanelChildren<FSlot> AllChildren;
	FActiveChild ActiveChild;
	TAttribute<int32> WidgetIndex;
};
