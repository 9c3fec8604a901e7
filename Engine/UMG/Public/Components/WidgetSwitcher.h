// UWidgetSwitcher: shows one of its children (the active index), the others neither drawn nor hit.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/WidgetSwitcherSlot.h"
#include "WidgetSwitcher.generated.h"

class SWidgetSwitcher;

UCLASS()
class UMG_API UWidgetSwitcher : public UPanelWidget
{
	GENERATED_BODY()
public:
	int32 GetNumWidgets() const { return GetChildrenCount(); }
	// The active index, kept within the children.
	int32 GetActiveWidgetIndex() const;
	// Out-of-range indices are clamped to the children.
	void SetActiveWidgetIndex(int32 Index);
	UWidget* GetActiveWidget() const;
	// A child of this switcher becomes active; any other widget is ignored.
	void SetActiveWidget(UWidget* Widget);
	UWidget* GetWidgetAtIndex(int32 Index) const { return GetChildAt(Index); }
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	int32 ActiveWidgetIndex = 0;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UWidgetSwitcherSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SWidgetSwitcher> MyWidgetSwitcher;
};
