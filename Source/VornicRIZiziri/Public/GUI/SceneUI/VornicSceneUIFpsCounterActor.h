// Shows a small widget (the VR frame counter or notice pill) on a panel in front of the camera, in a
// corner of the view.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "VornicSceneUIFpsCounterActor.generated.h"

class UCameraComponent;
class UUserWidget;
class UWidgetComponent;

UCLASS(Transient)
class VORNICRIZIZIRI_API AVornicSceneUIFpsCounterActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicSceneUIFpsCounterActor();

	// Puts the widget on the panel, which follows the camera (when given) in that corner.
	void Present(UUserWidget* Widget, UCameraComponent* Camera, EVornicFpsCorner Corner);
	UUserWidget* GetPresentedWidget() const;
	EVornicFpsCorner GetCorner() const { return Corner; }

	UPROPERTY()
	UWidgetComponent* Panel = nullptr;

private:
	TWeakObjectPtr<UCameraComponent> Camera;
	EVornicFpsCorner Corner = EVornicFpsCorner::TopRight;
};
