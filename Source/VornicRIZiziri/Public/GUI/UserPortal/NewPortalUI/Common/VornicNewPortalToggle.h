// The portal's on/off switch: a user flip raises OnToggled with the new state; SetChecked may be
// silent, so hosts can push state back without hearing it again.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalToggle.generated.h"

class UCheckBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNewPortalToggled, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalToggle : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetChecked(bool bInChecked, bool bBroadcast);
	bool IsChecked() const { return bChecked; }
	// The user flips the switch (as a click does).
	void Flip() { HandleCheckStateChanged(!bChecked); }
	UCheckBox* GetCheckBox() const { return Box; }

	FVornicNewPortalToggled OnToggled;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleCheckStateChanged(bool bIsChecked);

	UPROPERTY(Transient)
	UCheckBox* Box = nullptr;
	bool bChecked = false;
};
