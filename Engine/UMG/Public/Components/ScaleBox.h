// UScaleBox: one child scaled to fit or fill the box, by the user's scale, or not at all, in one or
// both directions; the scale is a layout scale, so text stays sharp.
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "Components/ScaleBoxSlot.h"
#include "Types/SlateEnums.h"
#include "ScaleBox.generated.h"

class SScaleBox;

UCLASS()
class UMG_API UScaleBox : public UContentWidget
{
	GENERATED_BODY()
public:
	void SetStretch(EStretch::Type InStretch);
	void SetStretchDirection(EStretchDirection::Type InStretchDirection);
	// A scale that is not finite or not above zero is refused.
	void SetUserSpecifiedScale(float InUserSpecifiedScale);
	void SetIgnoreInheritedScale(bool bInIgnoreInheritedScale);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EStretch::Type> Stretch = EStretch::ScaleToFit;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EStretchDirection::Type> StretchDirection = EStretchDirection::Both;
	UPROPERTY(EditAnywhere)
	float UserSpecifiedScale = 1.f;
	UPROPERTY(EditAnywhere)
	bool IgnoreInheritedScale = false;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UScaleBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SScaleBox> MyScaleBox;
};
