// UHorizontalBox: children one after the other horizontally, each in a UHorizontalBoxSlot.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/HorizontalBoxSlot.h"
#include "HorizontalBox.generated.h"

class SHorizontalBox;

UCLASS()
class UMG_API UHorizontalBox : public UPanelWidget
{
	GENERATED_BODY()
public:
	UHorizontalBoxSlot* AddChildToHorizontalBox(UWidget* Content) { return Cast<UHorizontalBoxSlot>(AddChild(Content)); }
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UHorizontalBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SHorizontalBox> MyHorizontalBox;
};
