// USizeBox: one child at a fixed, minimum or maximum size (each limit only when set).
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "Components/SizeBoxSlot.h"
#include "SizeBox.generated.h"

class SBox;

UCLASS()
class UMG_API USizeBox : public UContentWidget
{
	GENERATED_BODY()
public:
	void SetWidthOverride(float InWidthOverride);
	void ClearWidthOverride();
	void SetHeightOverride(float InHeightOverride);
	void ClearHeightOverride();
	void SetMinDesiredWidth(float InMinDesiredWidth);
	void SetMinDesiredHeight(float InMinDesiredHeight);
	void SetMaxDesiredWidth(float InMaxDesiredWidth);
	void SetMaxDesiredHeight(float InMaxDesiredHeight);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	float WidthOverride = 0.f;
	UPROPERTY(EditAnywhere)
	float HeightOverride = 0.f;
	UPROPERTY(EditAnywhere)
	float MinDesiredWidth = 0.f;
	UPROPERTY(EditAnywhere)
	float MinDesiredHeight = 0.f;
	UPROPERTY(EditAnywhere)
	float MaxDesiredWidth = 0.f;
	UPROPERTY(EditAnywhere)
	float MaxDesiredHeight = 0.f;
	UPROPERTY(EditAnywhere)
	bool bOverride_WidthOverride = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_HeightOverride = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_MinDesiredWidth = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_MinDesiredHeight = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_MaxDesiredWidth = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_MaxDesiredHeight = false;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return USizeBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SBox> MySizeBox;
};
