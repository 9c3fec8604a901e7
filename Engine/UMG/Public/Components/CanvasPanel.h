// UCanvasPanel: children placed freely by anchors and offsets, each in a UCanvasPanelSlot; higher
// z-orders are drawn (and hit) over lower ones.
#pragma once

#include "CoreMinimal.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/PanelWidget.h"
#include "CanvasPanel.generated.h"

class SConstraintCanvas;

UCLASS()
class UMG_API UCanvasPanel : public UPanelWidget
{
	GENERATED_BODY()
public:
	UCanvasPanelSlot* AddChildToCanvas(UWidget* Content) { return Cast<UCanvasPanelSlot>(AddChild(Content)); }
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UCanvasPanelSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SConstraintCanvas> MyCanvas;
};
