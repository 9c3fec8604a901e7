// UNamedSlot: a place in a user widget's tree that another widget's content fills.
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "NamedSlot.generated.h"

class SBox;

UCLASS()
class UMG_API UNamedSlot : public UContentWidget
{
	GENERATED_BODY()
public:
	void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SBox> MyBox;
};
