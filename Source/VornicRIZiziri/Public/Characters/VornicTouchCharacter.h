// The touch-screen user's character: the desktop character whose virtual hand follows fingers. A
// touch on a grabbable node grabs it and the grab stays when the finger lifts, until released; a
// drag that starts on the held node moves it in the plane facing the camera; the on-screen
// interaction button shows and hides the hand, releases a grab and switches the drawing and
// measurement tools between drawing and erasing. It shows no dot cursor and no pointer beam.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Engine/TimerHandle.h"
#include "GUI/VornicHUD.h"
#include "VornicTouchCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicTouchCharacter : public AVornicDesktopCharacter
{
	GENERATED_BODY()

public:
	AVornicTouchCharacter();

	void Tick(float DeltaSeconds) override;
	void PossessedBy(AController* NewController) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void BeginInteraction(int32 InteractionId) override;
	void EndInteraction(int32 InteractionId) override;
	void EndGrabInteraction(AVornicTransformNode* Node) override;
	void ShowDotCursor(bool /*bShow*/, FColor /*Color*/) override {}
	void ShowBeam(bool /*bShow*/, bool /*bShowEndPoint*/) override {}
	// The grab sphere follows the first hit under the finger (or rests at the hand).
	void MoveGrabComponent() override;
	// Game-and-UI input with the cursor shown, whichever way (the mouse mode does not change).
	void ToggleMouse(bool bShow) override;
	// The hand toggle is the interaction button.
	void ToggleHandShown() override { ToggleInteractionButton(); }
	// A withdrawn permission puts the hand back to rest at once.
	void OnInteractionPermissionChanged() override;

	// The owning client switches the touch interface on when the device is a touch screen.
	UFUNCTION(Client, Reliable)
	void Client_PossessedBy(AController* NewController);
	// The on-screen joysticks and the mobile scene UI, with the cursor free of the viewport.
	UFUNCTION(BlueprintCallable)
	void ToggleTouchInterface(bool bEnable);
	// The on-screen interaction button.
	virtual void ToggleInteractionButton();
	// Lets go of what the hand holds (the release action, pressed or released).
	void ReleaseTouchGrab();
	// Lets go and puts the hidden hand back to rest.
	void ReleaseMobileGrab();
	// The first finger went down (it may drag the hand) or up.
	void EnableDragGrab();
	void DisableDragGrab();
	// Drags the hand and its held node with the first finger, in the plane facing the camera.
	void MoveHandComponent();
	void AllowTouchInteraction() { bTouchInteractionAllowed = true; }

	bool IsTouchGrabActive() const { return bTouchGrabActive; }
	bool IsDragGrabActive() const { return bDragGrabActive; }
	bool IsGrabTargetVerified() const { return bGrabTargetVerified; }
	bool IsEraseMode() const { return bEraseMode; }
	// The toggle of the touch shell's interaction button (switched off when an interaction mode starts).
	void SetInteractionButtonToggled(bool bToggled) { bInteractionButtonToggled = bToggled; }
	bool IsInteractionButtonToggled() const { return bInteractionButtonToggled; }

	// Set by the touch shell while its grab-distance slider is held: the finger on the slider does
	// not drag the hand.
	bool bGrabSliderHeld = false;

	UPROPERTY()
	UInputAction* IAReleaseTouchGrab = nullptr;
	// A touch closer than this to the previous accepted one begins nothing.
	static constexpr float TouchInteractionPause = 0.5f;
	// Presses of the interaction button closer than this (with the touch interface on) are ignored.
	static constexpr double ButtonPause = 0.15;
	// How far a drag's verification sweep reaches, and its radius.
	static constexpr double DragVerifyReach = 3000.0;
	static constexpr float DragVerifyRadius = 10.0f;

private:
	// The screen ray under the first finger (touch screens) or the mouse.
	bool GetPointerRay(FVector& OutOrigin, FVector& OutDirection, FVector2D& OutScreen) const;
	void SetButton(ETouchInteractionButtonType Type);

	bool bTouchGrabActive = false;
	FTimerHandle AllowInteractionTimer;
	bool bTouchInteractionAllowed = true;
	double LastButtonTime = 0.0;
	bool bGrabTargetVerified = false;
	bool bTouchStartedOverUI = false;
	bool bDragGrabActive = false;
	bool bEraseMode = false;
	bool bInteractionButtonToggled = false;
};
