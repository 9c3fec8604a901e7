// UPanelWidget: a widget with children, each in a slot of the panel's slot class. Adding a widget
// that is in another panel moves it; the Slate panel follows every change.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Templates/Casts.h"
#include "PanelWidget.generated.h"

class UPanelSlot;

UCLASS(Abstract)
class UMG_API UPanelWidget : public UWidget
{
	GENERATED_BODY()
public:
	// The new slot, or null when Content is null, is this panel or one of its parents, or the
	// panel takes one child and has it.
	UPanelSlot* AddChild(UWidget* Content);
	UPanelSlot* InsertChildAt(int32 Index, UWidget* Content);
	bool RemoveChild(UWidget* Content);
	bool RemoveChildAt(int32 Index);
	void ClearChildren();
	int32 GetChildrenCount() const { return Slots.Num(); }
	UWidget* GetChildAt(int32 Index) const;
	int32 GetChildIndex(const UWidget* Content) const;
	bool HasChild(const UWidget* Content) const { return GetChildIndex(Content) != INDEX_NONE; }
	bool HasAnyChildren() const { return Slots.Num() > 0; }
	TArray<UWidget*> GetAllChildren() const;
	const TArray<UPanelSlot*>& GetSlots() const { return Slots; }
	bool CanHaveMultipleChildren() const { return bCanHaveMultipleChildren; }
	void ReleaseSlateResources(bool bReleaseChildren) override;
	// Lays the Slate panel's children out again from the slots (no-op while it is not made).
	void RefreshSlateChildren();

protected:
	virtual UClass* GetSlotClass() const;
	// The Slate panel's children: emptied, then each slot's content added with the slot's layout.
	virtual void ClearSlateChildren() {}
	virtual void AddSlateChild(UPanelSlot* InSlot) { (void)InSlot; }

	UPROPERTY()
	TArray<UPanelSlot*> Slots;
	bool bCanHaveMultipleChildren = true;
};
