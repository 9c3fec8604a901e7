// UWrapBox: children side by side that wrap onto new lines where the box (or an explicit wrap
// size) runs out, with padding between them.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/WrapBoxSlot.h"
#include "Types/SlateEnums.h"
#include "WrapBox.generated.h"

class SWrapBox;

UCLASS()
class UMG_API UWrapBox : public UPanelWidget
{
	GENERATED_BODY()
public:
	UWrapBoxSlot* AddChildToWrapBox(UWidget* Content) { return Cast<UWrapBoxSlot>(AddChild(Content)); }
	void SetInnerSlotPadding(FVector2D InPadding);
	void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
	// A wrap size that is not finite or below zero is refused.
	void SetWrapSize(float InWrapSize);
	void SetExplicitWrapSize(bool bInExplicitWrapSize);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FVector2D InnerSlotPadding = FVector2D(0.0, 0.0);
	// Used when bExplicitWrapSize; otherwise the box wraps at the width it is given.
	UPROPERTY(EditAnywhere)
	float WrapSize = 500.f;
	UPROPERTY(EditAnywhere)
	bool bExplicitWrapSize = false;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EHorizontalAlignment> HorizontalAlignment = HAlign_Left;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EOrientation> Orientation = Orient_Horizontal;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UWrapBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SWrapBox> MyWrapBox;
};
