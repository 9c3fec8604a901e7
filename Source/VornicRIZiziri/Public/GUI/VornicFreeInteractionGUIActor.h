// The scenes menu of the free interaction mode on a phone headset: a panel that floats in front of
// the user and turns with the view's heading while it is shown.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "VornicFreeInteractionGUIActor.generated.h"

class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicFreeInteractionGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicFreeInteractionGUIActor();

	// Every hit goes to the pointer's widget interaction; the panel keeps the hover while the hit is
	// on a widget component. Press and release go to the widget interaction whatever was hit.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override { (void)InteractionID; HoveredWidgetComponent.Reset(); }
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	TWeakObjectPtr<UWidgetComponent> HoveredWidgetComponent;

	// Lazy facing of the scenes panel (shared with the 360 panel, taking visibility from ScenesWidget).
	void UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds);
	void BeginPlay() override;
	// No dwell progress on this panel.
	float GetInteractionProgress(float DeltaTime) override { (void)DeltaTime; return 0.0f; }
	UFUNCTION()
	void OnCloseShowRoom();

	UPROPERTY()
	UWidgetComponent* ScenesWidget = nullptr;
	UPROPERTY()
	USceneComponent* GUIRoot = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;

	FQuat TargetRotation = FQuat::Identity;
	bool bTurningToView = false;
	bool bWasVisible = false;
};
