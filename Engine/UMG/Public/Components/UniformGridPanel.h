// UUniformGridPanel: children in a grid of equal cells (as wide as the widest child, as high as the
// highest), each at its slot's row and column, with padding around every cell.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/UniformGridSlot.h"
#include "Layout/Margin.h"
#include "UniformGridPanel.generated.h"

class SUniformGridPanel;

UCLASS()
class UMG_API UUniformGridPanel : public UPanelWidget
{
	GENERATED_BODY()
public:
	UUniformGridSlot* AddChildToUniformGrid(UWidget* Content, int32 InRow = 0, int32 InColumn = 0);
	void SetSlotPadding(FMargin InSlotPadding);
	void SetMinDesiredSlotWidth(float InMinDesiredSlotWidth);
	void SetMinDesiredSlotHeight(float InMinDesiredSlotHeight);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FMargin SlotPadding;
	UPROPERTY(EditAnywhere)
	float MinDesiredSlotWidth = 0.f;
	UPROPERTY(EditAnywhere)
	float MinDesiredSlotHeight = 0.f;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UUniformGridSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SUniformGridPanel> MyUniformGridPanel;
};
