// The touch-screen user's character: the desktop character whose virtual hand follows fingers. A
// touch on a grabbable node grabs it and the grab stays when the finger lifts, until released.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Engine/TimerHandle.h"
#include "VornicTouchCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicTouchCharacter : public AVornicDesktopCharacter
{
	GENERATED_BODY()

public:
	AVornicTouchCharacter();

	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void BeginInteraction(int32 InteractionId) override;
	void EndInteraction(int32 InteractionId) override;
	void EndGrabInteraction(AVornicTransformNode* Node) override;
	// Lets go of what the hand holds (the release action, pressed or released).
	void ReleaseTouchGrab();
	void AllowTouchInteraction() { bTouchInteractionAllowed = true; }
	bool IsTouchGrabActive() const { return bTouchGrabActive; }
	// The toggle of the touch shell's interaction button (switched off when an interaction mode starts).
	void SetInteractionButtonToggled(bool bToggled) { bInteractionButtonToggled = bToggled; }
	bool IsInteractionButtonToggled() const { return bInteractionButtonToggled; }

	UPROPERTY()
	UInputAction* IAReleaseTouchGrab = nullptr;
	// A touch closer than this to the previous accepted one begins nothing.
	static constexpr float TouchInteractionPause = 0.5f;

private:
	bool bTouchGrabActive = false;
	bool bTouchInteractionAllowed = true;
	bool bEraseMode = false;
	bool bInteractionButtonToggled = false;
	FTimerHandle AllowInteractionTimer;
};
