// USafeZone: keeps its child inside the screen's safe zone (FSlateApplication::GetSafeZoneSize):
// the chosen sides are padded by the safe-zone margins in pixels, divided by the layout scale there.
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "Components/SafeZoneSlot.h"
#include "SafeZone.generated.h"

class SSafeZone;

UCLASS()
class UMG_API USafeZone : public UContentWidget
{
	GENERATED_BODY()
public:
	void SetSidesToPad(bool InPadLeft, bool InPadRight, bool InPadTop, bool InPadBottom);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	bool PadLeft = true;
	UPROPERTY(EditAnywhere)
	bool PadRight = true;
	UPROPERTY(EditAnywhere)
	bool PadTop = true;
	UPROPERTY(EditAnywhere)
	bool PadBottom = true;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return USafeZoneSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SSafeZone> MySafeZone;
};
