// The touch shell's in-scene controls beside the sticks: a context button whose glyph follows what
// the user does (show or hide the hand, release, stop a placement, measure, draw, erase) and a
// spring-back slider that pushes or pulls a grabbed object. They only report; the actions
// controller acts.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/VornicHUD.h"
#include "VornicSceneUITouchControls.generated.h"

class UBorder;
class USlider;
class UVornicNewPortalIconButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUITouchControls : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static FName ButtonIcon(ETouchInteractionButtonType Type);
	static FString ButtonToolTip(ETouchInteractionButtonType Type);
	void SetInteractionButtonType(ETouchInteractionButtonType Type);
	// Back to the rest position without events.
	void ResetGrabSlider();

	// Slider motion while held, in distance steps (a full sweep is 300).
	TMulticastDelegate<void(float)> OnGrabDistanceStep;
	FSimpleMulticastDelegate OnInteractionPressed;
	TMulticastDelegate<void(bool)> OnGrabSliderHeld;

	UFUNCTION()
	void HandleSliderValueChanged(float Value);
	UFUNCTION()
	void HandleSliderGrabbed();
	UFUNCTION()
	void HandleSliderReleased();

	bool bSliderHeld = false;
	float LastSliderValue = 0.5f;
	static constexpr float SliderSweep = 300.f;

	UPROPERTY(Transient)
	UBorder* SliderCard = nullptr;
	UPROPERTY(Transient)
	USlider* GrabSlider = nullptr;
	UPROPERTY(Transient)
	UBorder* ButtonCard = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* InteractionButton = nullptr;

protected:
	void BuildLayout() override;
};
