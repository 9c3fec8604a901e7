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

private:
	// The widget pointer of the owning controller's pawn for the interaction id (null without one).
	class UWidgetInteractionComponent* GetPointer(int32 InteractionID) const;
};
