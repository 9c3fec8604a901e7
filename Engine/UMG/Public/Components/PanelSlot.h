// UPanelSlot: the place of one child in a panel, with the layout properties the panel reads (padding,
// alignment, size, anchors, ...). Setting a property re-lays out the child at once.
#pragma once

#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "Components/Visual.h"
#include "Templates/Casts.h"
#include "Templates/SharedPointer.h"
#include "PanelSlot.generated.h"

class SWidget;
class UPanelWidget;
class UWidget;

UCLASS(BlueprintType)
class UMG_API UPanelSlot : public UVisual
{
	GENERATED_BODY()
public:
	UPROPERTY()
	UPanelWidget* Parent = nullptr;
	UPROPERTY()
	UWidget* Content = nullptr;

	// Passes the slot's properties on to the Slate panel (no-op while the panel has none).
	virtual void SynchronizeProperties();
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	// The content's Slate widget (the null widget without content).
	TSharedRef<SWidget> TakeContentWidget() const;
};
