// The children of widgets: FChildren lists what a widget arranges; slots hold one child each with
// the slot's layout settings (padding, alignment, size rules of the owning panel).
#pragma once

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Misc/Attribute.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"
#include "Types/SlateEnums.h"

class SWidget;

class SLATE_API FChildren
{
public:
	explicit FChildren(SWidget* InOwner) : Owner(InOwner) {}
	virtual ~FChildren() = default;
	FChildren(const FChildren&) = delete;
	FChildren& operator=(const FChildren&) = delete;

	virtual int32 Num() const = 0;
	virtual TSharedRef<SWidget> GetChildAt(int32 Index) = 0;
	virtual TSharedRef<const SWidget> GetChildAt(int32 Index) const = 0;
	SWidget& GetOwner() const { return *Owner; }

protected:
	SWidget* Owner;
};

class SLATE_API FNoChildren final : public FChildren
{
public:
	FNoChildren() : FChildren(nullptr) {}
	explicit FNoChildren(SWidget* InOwner) : FChildren(InOwner) {}
	int32 Num() const override { return 0; }
	TSharedRef<SWidget> GetChildAt(int32 Index) override;
	TSharedRef<const SWidget> GetChildAt(int32 Index) const override;
	static FNoChildren NoChildrenInstance;
};

// One child of a widget. A slot without content holds the null widget.
class SLATE_API FSlotBase
{
public:
	FSlotBase();
	explicit FSlotBase(const TSharedRef<SWidget>& InWidget);
	virtual ~FSlotBase();
	FSlotBase(const FSlotBase&) = delete;
	FSlotBase& operator=(const FSlotBase&) = delete;

	// Makes InWidget the content; its parent becomes the owner widget (when known).
	void AttachWidget(const TSharedRef<SWidget>& InWidget);
	// Removes the content (the null widget takes its place) and returns it.
	TSharedPtr<SWidget> DetachWidget();
	const TSharedRef<SWidget>& GetWidget() const { return Widget; }
	void SetOwner(SWidget* InOwner);
	SWidget* GetOwnerWidget() const { return OwnerWidget; }

private:
	SWidget* OwnerWidget = nullptr;
	TSharedRef<SWidget> Widget;
};

template <typename SlotType>
class TSlotBase : public FSlotBase
{
public:
	TSlotBase() = default;
	explicit TSlotBase(const TSharedRef<SWidget>& InWidget) : FSlotBase(InWidget) {}

	SlotType& operator[](const TSharedRef<SWidget>& InChildWidget)
	{
		AttachWidget(InChildWidget);
		return static_cast<SlotType&>(*this);
	}
	SlotType& Expose(SlotType*& OutVarToInit)
	{
		OutVarToInit = static_cast<SlotType*>(this);
		return static_cast<SlotType&>(*this);
	}
};

template <typename MixedIntoType>
class TPaddingWidgetSlotMixin
{
public:
	TPaddingWidgetSlotMixin() = default;
	explicit TPaddingWidgetSlotMixin(const FMargin& InPadding) : SlotPadding(InPadding) {}

	MixedIntoType& Padding(TAttribute<FMargin> InPadding)
	{
		SlotPadding = InPadding;
		return static_cast<MixedIntoType&>(*this);
	}
	MixedIntoType& Padding(float Uniform) { return Padding(TAttribute<FMargin>(FMargin(Uniform))); }
	MixedIntoType& Padding(float Horizontal, float Vertical) { return Padding(TAttribute<FMargin>(FMargin(Horizontal, Vertical))); }
	MixedIntoType& Padding(float Left, float Top, float Right, float Bottom) { return Padding(TAttribute<FMargin>(FMargin(Left, Top, Right, Bottom))); }
	void SetPadding(TAttribute<FMargin> InPadding) { SlotPadding = InPadding; }
	FMargin GetPadding() const { return SlotPadding.Get(); }

	TAttribute<FMargin> SlotPadding = FMargin(0.f);
};

template <typename MixedIntoType>
class TAlignmentWidgetSlotMixin
{
public:
	TAlignmentWidgetSlotMixin() = default;
	TAlignmentWidgetSlotMixin(EHorizontalAlignment InHAlign, EVerticalAlignment InVAlign) : HAlignment(InHAlign), VAlignment(InVAlign) {}

	MixedIntoType& HAlign(EHorizontalAlignment InHAlignment)
	{
		HAlignment = InHAlignment;
		return static_cast<MixedIntoType&>(*this);
	}
	MixedIntoType& VAlign(EVerticalAlignment InVAlignment)
	{
		VAlignment = InVAlignment;
		return static_cast<MixedIntoType&>(*this);
	}
	void SetHorizontalAlignment(EHorizontalAlignment InHAlignment) { HAlignment = InHAlignment; }
	void SetVerticalAlignment(EVerticalAlignment InVAlignment) { VAlignment = InVAlignment; }
	EHorizontalAlignment GetHorizontalAlignment() const { return HAlignment; }
	EVerticalAlignment GetVerticalAlignment() const { return VAlignment; }

	EHorizontalAlignment HAlignment = HAlign_Fill;
	EVerticalAlignment VAlignment = VAlign_Fill;
};

// The slot of a single-child widget (borders, boxes, compound widgets): content, padding, alignment.
class SLATE_API FSimpleSlot
	: public TSlotBase<FSimpleSlot>
	, public TPaddingWidgetSlotMixin<FSimpleSlot>
	, public TAlignmentWidgetSlotMixin<FSimpleSlot>
{
public:
	FSimpleSlot() = default;
};

// The children of a single-child widget: exactly its one slot.
class SLATE_API FSimpleSlotChildren final : public FChildren, public FSimpleSlot
{
public:
	explicit FSimpleSlotChildren(SWidget* InOwner) : FChildren(InOwner) { SetOwner(InOwner); }
	int32 Num() const override { return 1; }
	TSharedRef<SWidget> GetChildAt(int32 Index) override;
	TSharedRef<const SWidget> GetChildAt(int32 Index) const override;
	FSimpleSlot& operator[](const TSharedRef<SWidget>& InChildWidget)
	{
		AttachWidget(InChildWidget);
		return *this;
	}
};

// The slots of a panel, owned by it.
template <typename SlotType>
class TPanelChildren final : public FChildren
{
public:
	explicit TPanelChildren(SWidget* InOwner) : FChildren(InOwner) {}

	int32 Num() const override { return Slots.Num(); }
	TSharedRef<SWidget> GetChildAt(int32 Index) override { return Slots[Index]->GetWidget(); }
	TSharedRef<const SWidget> GetChildAt(int32 Index) const override { return Slots[Index]->GetWidget(); }

	// Takes ownership of the slot; returns its index.
	int32 Add(SlotType* Slot)
	{
		Slot->SetOwner(Owner);
		return Slots.Add(TUniquePtr<SlotType>(Slot));
	}
	void Insert(SlotType* Slot, int32 Index)
	{
		Slot->SetOwner(Owner);
		Slots.Insert(TUniquePtr<SlotType>(Slot), FMath::Clamp(Index, 0, Slots.Num()));
	}
	void RemoveAt(int32 Index)
	{
		if (Slots.IsValidIndex(Index))
		{
			Slots[Index]->DetachWidget();
			Slots.RemoveAt(Index);
		}
	}
	// Removes the slot that holds Widget; its index or INDEX_NONE.
	int32 Remove(const TSharedRef<SWidget>& Widget)
	{
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			if (&Slots[Index]->GetWidget().Get() == &Widget.Get())
			{
				RemoveAt(Index);
				return Index;
			}
		}
		return INDEX_NONE;
	}
	void Empty()
	{
		for (TUniquePtr<SlotType>& Slot : Slots)
		{
			Slot->DetachWidget();
		}
		Slots.Empty();
	}
	void Move(int32 IndexToMove, int32 IndexToDestination)
	{
		if (!Slots.IsValidIndex(IndexToMove) || !Slots.IsValidIndex(IndexToDestination) || IndexToMove == IndexToDestination)
		{
			return;
		}
		TUniquePtr<SlotType> Slot = MoveTemp(Slots[IndexToMove]);
		Slots.RemoveAt(IndexToMove);
		Slots.Insert(MoveTemp(Slot), IndexToDestination);
	}
	bool IsValidIndex(int32 Index) const { return Slots.IsValidIndex(Index); }
	SlotType& operator[](int32 Index) { return *Slots[Index]; }
	const SlotType& operator[](int32 Index) const { return *Slots[Index]; }

private:
	TArray<TUniquePtr<SlotType>> Slots;
};
