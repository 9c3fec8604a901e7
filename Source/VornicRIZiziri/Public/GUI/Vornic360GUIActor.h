// The back menu of 360 scenes: a panel in front of the user that asks whether to leave the scene.
// On a screen it is shown as an overlay; in headset mode it floats in the panorama and turns lazily
// with the view's heading. The 360 character spawns it, toggles it and feeds it the view each tick.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "Vornic360GUIActor.generated.h"

class UPrimitiveComponent;
class UVornicSceneUI360MenuButton;
class UVornicSceneUIHomePrompt;
class UWidgetComponent;

namespace VornicLazyFacing
{
	// Keeps Parent facing the view's heading: a panel that has just become visible turns there at
	// once; a visible one takes a new target when the view is more than 78.5 degrees away and blends
	// towards it by min(5 x frame time, 1); a hidden one forgets its target and keeps following the
	// view so that it shows up in front.
	VORNICRIZIZIRI_API void Update(USceneComponent* Parent, bool bVisible, const FQuat& ViewRotation, float DeltaSeconds, FQuat& TargetRotation,
		bool& bTurningToView, bool& bWasVisible);
	// One step of the turn: the normalised slerp from From towards To by min(5 x frame time, 1).
	VORNICRIZIZIRI_API FQuat TurnStep(const FQuat& From, const FQuat& To, float DeltaSeconds);
	// ViewYaw - PanelYaw brought into [-180, 180] by one step of 360 (degrees).
	VORNICRIZIZIRI_API double YawGap(double ViewYaw, double PanelYaw);
	// Beyond this many degrees off the view a visible panel turns.
	constexpr double TurnThreshold = 78.5;
}

UCLASS()
class VORNICRIZIZIRI_API AVornic360GUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornic360GUIActor();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// The prompt floats on the panel in headset mode and is a screen overlay otherwise.
	void ShowMenu(bool bShow);
	UFUNCTION()
	void ToggleView();
	// The prompt's answers: leaving runs the HUD's back action; either hides the prompt.
	void HandleHomeConfirmed();
	void HandleHomeCanceled();
	void SetIsVR(bool bInIsVR) { bIsVR = bInIsVR; }
	bool IsVR() const { return bIsVR; }
	bool IsMenuShown() const { return bMenuShown; }
	void UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds);

	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;

	UPROPERTY()
	USceneComponent* GUIRoot = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;
	UPROPERTY()
	UWidgetComponent* MainWidget = nullptr;
	// The leave-or-stay prompt shown on MainWidget, and the on-screen menu button of touch screens.
	UPROPERTY()
	UVornicSceneUIHomePrompt* BackWidget = nullptr;
	UPROPERTY()
	UVornicSceneUI360MenuButton* MenuButtonWidget = nullptr;

	bool bMenuShown = false;
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	FQuat TargetRotation = FQuat::Identity;
	bool bTurningToView = false;
	bool bWasVisible = false;
	TWeakObjectPtr<UWidgetComponent> HoveredWidgetComponent;
	bool bIsVR = false;
};
