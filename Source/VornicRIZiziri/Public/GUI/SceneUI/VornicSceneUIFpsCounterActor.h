// Shows a small widget (the headset's frame counter, or the connection notice pill) in a corner of
// the user's view: as a stereo-layer quad when the headset offers stereo layers, drawn into a texture
// at each Present, otherwise as a world-space panel attached to the user's camera.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "Templates/UniquePtr.h"
#include "VornicSceneUIFpsCounterActor.generated.h"

class FWidgetRenderer;
class UCameraComponent;
class USceneComponent;
class UStereoLayerComponent;
class UTextureRenderTarget2D;
class UUserWidget;
class UWidgetComponent;

UCLASS(Transient)
class VORNICRIZIZIRI_API AVornicSceneUIFpsCounterActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicSceneUIFpsCounterActor();
	~AVornicSceneUIFpsCounterActor() override;

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void BeginDestroy() override;

	// Shows the widget in the headset in that corner of the view (nothing without a widget).
	void Present(UUserWidget* Widget, UCameraComponent* Camera, EVornicFpsCorner Corner);

	// The widget last presented, whichever way it is shown.
	UUserWidget* GetPresentedWidget() const { return PresentedWidget.Get(); }
	// The corner last asked for, and the corner of the last placement.
	EVornicFpsCorner GetCorner() const { return AskedCorner; }
	EVornicFpsCorner GetPlacedCorner() const { return LastCorner; }
	bool IsPlaced() const { return bPlaced; }
	FIntPoint GetLayerSize() const { return LayerSize; }
	const FWidgetRenderer* GetRenderer() const { return Renderer.Get(); }

	UPROPERTY()
	USceneComponent* Root = nullptr;
	UPROPERTY()
	UStereoLayerComponent* StereoLayer = nullptr;
	UPROPERTY()
	UWidgetComponent* WidgetComponent = nullptr;
	UPROPERTY()
	UTextureRenderTarget2D* LayerTarget = nullptr;

private:
	void PresentOnLayer(UUserWidget* Widget, EVornicFpsCorner Corner);
	void PresentInWorld(UUserWidget* Widget, UCameraComponent* Camera, EVornicFpsCorner Corner);
	// Hands the renderer to the deferred render-resource cleanup.
	void ReleaseRenderer();

	TUniquePtr<FWidgetRenderer> Renderer;
	TWeakObjectPtr<UUserWidget> PresentedWidget;
	FIntPoint LayerSize = FIntPoint(0, 0);
	EVornicFpsCorner LastCorner = EVornicFpsCorner::TopRight;
	EVornicFpsCorner AskedCorner = EVornicFpsCorner::TopRight;
	bool bPlaced = false;
};
