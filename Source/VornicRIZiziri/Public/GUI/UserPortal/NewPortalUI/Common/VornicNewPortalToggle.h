// The portal's on/off switch: a pill-shaped track with a round knob, left when off and right when
// on. A click flips it and raises OnChanged; SetChecked may be silent, so hosts can push state back
// without hearing it again.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalToggle.generated.h"

class UBorder;
class UButton;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNewPortalToggled, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalToggle : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Nothing when the state is unchanged; raises OnChanged only when bBroadcast is set.
	void SetChecked(bool bInChecked, bool bBroadcast);
	bool IsChecked() const { return bChecked; }
	// Restyles track and knob for the state.
	void ApplyState();
	// The user flips the switch (as a click on the track does).
	void Flip() { HandleClicked(); }

	FVornicNewPortalToggled OnChanged;

	UPROPERTY(Transient)
	UButton* Track = nullptr;
	UPROPERTY(Transient)
	UBorder* Knob = nullptr;
	UPROPERTY(Transient)
	UWidget* KnobBox = nullptr;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleClicked();

	bool bChecked = false;
};
