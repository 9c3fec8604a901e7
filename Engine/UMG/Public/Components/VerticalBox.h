// UVerticalBox: children one after the other vertically, each in a UVerticalBoxSlot.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/VerticalBoxSlot.h"
#include "VerticalBox.generated.h"

class SVerticalBox;

UCLASS()
class UMG_API UVerticalBox : public UPanelWidget
{
	GENERATED_BODY()
public:
	UVerticalBoxSlot* AddChildToVerticalBox(UWidget* Content) { return Cast<UVerticalBoxSlot>(AddChild(Content)); }
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UVerticalBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SVerticalBox> MyVerticalBox;
};
