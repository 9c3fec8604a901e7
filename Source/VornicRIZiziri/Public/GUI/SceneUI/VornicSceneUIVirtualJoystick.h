// An on-screen stick of the touch shell that behaves like one stick of a gamepad: a finger (or the
// mouse) drags its knob within a circle, and the deflection is sent every frame as the gamepad
// stick's analog values through the application's input, so the pawn reacts as to a gamepad. A
// release sends zero at once and on the next eight ticks.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIVirtualJoystick.generated.h"

class UBorder;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIVirtualJoystick : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static constexpr float BaseSize = 108.f;
	static constexpr float KnobSize = 44.f;
	static constexpr float KnobTravel = 32.f;
	static constexpr int32 ZeroFramesAfterRelease = 8;

	// Lets go: centred, zero sent now and on the next ticks.
	void ResetStick();
	// Sends a deflection as the stick's two gamepad axes (Y up for the gamepad).
	void SendAxis(const FVector2D& InAxis) const;
	// Moves the knob towards the screen position and takes the deflection from it.
	void ApplyDrag(const FGeometry& Geometry, const FVector2D& ScreenPosition);

	bool IsHeld() const { return bActive; }
	int32 GetPointerIndex() const { return PointerIndex; }
	const FVector2D& GetAxis() const { return Axis; }
	int32 GetZeroFramesLeft() const { return ZeroFramesLeft; }

	UPROPERTY(Transient)
	UBorder* Knob = nullptr;
	// Set by the creator: the left gamepad stick, else the right one.
	bool bLeftStick = true;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnTouchStarted(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;
	FReply NativeOnTouchMoved(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;
	FReply NativeOnTouchEnded(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;
	void NativeOnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;

private:
	FReply Grab(const FGeometry& Geometry, const FPointerEvent& Event);
	FReply Drag(const FGeometry& Geometry, const FPointerEvent& Event);
	FReply Let(const FPointerEvent& Event);
	void Release();
	bool HasPointerCapture() const;

	bool bActive = false;
	int32 PointerIndex = -1;
	FVector2D Axis = FVector2D::ZeroVector;
	int32 ZeroFramesLeft = 0;
};
