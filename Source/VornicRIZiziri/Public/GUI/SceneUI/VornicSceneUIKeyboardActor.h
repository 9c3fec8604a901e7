// The on-screen keyboard in the 3D world for headset and laser-pointer use: pointer input goes to
// the keyboard widget through each pointer's widget interaction; a pointer that presses on the card's
// frame drags the keyboard through space (turning it toward the user); and the keyboard can be put
// in front of the user and held there while the user's pawn moves.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "GUI/VornicGUIActor.h"
#include "Math/Transform.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIKeyboardActor.generated.h"

class UPrimitiveComponent;
class USceneComponent;
class UVornicSceneUIKeyboard;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneUIKeyboardActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicSceneUIKeyboardActor();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	// Places the keyboard 75 in front of and 42 below the user's eyes, tilted back, and anchors it.
	void UpdateWithView();
	// Records the user's pawn root as anchor and the keyboard's transform relative to it.
	void CaptureAnchor();
	// Keeps the keyboard where it was relative to the anchor; re-places it after a jump.
	void FollowAnchor();
	// Turns the keyboard's face toward the user's eyes, tilted by at most 60 degrees.
	void FaceUser();

	bool OnGUIHit(const FHitResult& Hit, int32 Pointer) override;
	void EndGUIHit(int32 Pointer) override;
	void OnPress(int32 Pointer) override;
	void OnRelease(int32 Pointer) override;
	// The keyboard does not scroll by wheel.
	void OnMouseWheel(float Delta, int32 Pointer) override;

	// Pointers beyond this bit set are never counted as on the frame.
	static constexpr int32 MaxFramePointers = 32;
	// A jump of the anchor further than this re-places the keyboard in front of the user.
	static constexpr double FollowJumpDistance = 150.0;

	UPROPERTY(VisibleAnywhere)
	UWidgetComponent* KeyboardWidgetComponent = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIKeyboard* KeyboardWidget = nullptr;

	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> PointerComponents;
	TMap<int32, FHitResult> PointerHits;
	uint32 FramePointerMask = 0;
	TWeakObjectPtr<USceneComponent> AnchorComponent;
	FTransform AnchorRelativeTransform = FTransform::Identity;
	FTransform AnchorTransform = FTransform::Identity;
	bool bDragging = false;
	int32 DragPointer = -1;
	FVector DragOffset = FVector::ZeroVector;
	bool bFollowAnchor = false;

private:
	void SetFrameBit(int32 Pointer, bool bOn);
	bool IsFrameBitSet(int32 Pointer) const;
	void UpdateFrameHover();
	void EndDrag();
	bool PointerTouchesKeyboard(int32 Pointer) const;
};
