// UOverlay: children stacked on one another, the last on top, each in a UOverlaySlot.
#pragma once

#include "CoreMinimal.h"
#include "Components/OverlaySlot.h"
#include "Components/PanelWidget.h"
#include "Overlay.generated.h"

class SOverlay;

UCLASS()
class UMG_API UOverlay : public UPanelWidget
{
	GENERATED_BODY()
public:
	UOverlaySlot* AddChildToOverlay(UWidget* Content) { return Cast<UOverlaySlot>(AddChild(Content)); }
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UOverlaySlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SOverlay> MyOverlay;
};
