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

	// While the scenes widget is visible the panel faces the view's yaw: straight away on the first
	// visible frame, later it takes a new target when the view has turned more than 78.5 degrees
	// away and blends towards it by min(5 x frame time, 1). While hidden it forgets its target.
	void UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds);

	UPROPERTY()
	UWidgetComponent* ScenesWidget = nullptr;
	UPROPERTY()
	USceneComponent* GUIRoot = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;

	FRotator TargetRotation = FRotator::ZeroRotator;
	bool bTurningToView = false;
	bool bWasVisible = false;
};
