// The view panel of a surveillance camera node and its widget: a flat page whose image shows the
// camera's capture. The node spawns the panel on every machine that renders; it is never replicated.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "Styling/SlateBrush.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSurveillanceCameraGUIActor.generated.h"

class AVornicSurveillanceCameraGUIActor;
class AVornicTransformNode;
class UTexture;
class UWidgetComponent;

// The panel's page (the layout "/Game/VornicGUI/VornicSurveillanceCameraUI"): one picture whose brush,
// DrawingBrush, takes the camera's render target as its resource.
UCLASS()
class VORNICRIZIZIRI_API UVornicSurveillanceCameraWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void SetSurveillanceCameraOwner(AVornicSurveillanceCameraGUIActor* Panel) { Owner = Panel; }
	AVornicSurveillanceCameraGUIActor* GetSurveillanceCameraOwner() const { return Owner.Get(); }
	// The brush's resource; the layout's picture paints the brush.
	void SetImageResource(UTexture* Texture);
	UTexture* GetImageResource() const;
	void OnHitStart() {}
	void OnHitEnd() {}

	UPROPERTY()
	FSlateBrush DrawingBrush;

private:
	TWeakObjectPtr<AVornicSurveillanceCameraGUIActor> Owner;
};

// Display only: the screen takes no pointer, is never counted as active and keeps the widget
// component's own material.
UCLASS()
class VORNICRIZIZIRI_API AVornicSurveillanceCameraGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicSurveillanceCameraGUIActor();
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override { (void)Hit; (void)InteractionID; return false; }

	void SetSurveillanceCameraOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetSurveillanceCameraOwner() const;
	// The component's page when it is a camera widget.
	UVornicSurveillanceCameraWidget* GetSurveillanceCameraWidget() const;
	// Shows or hides the panel, here only.
	void ShowSurveillanceCamera(bool bShow);
	bool IsSurveillanceCameraShown() const { return bShown; }

	UPROPERTY()
	UWidgetComponent* SurveillanceCameraWidgetComponent = nullptr;
	UPROPERTY()
	UVornicSurveillanceCameraWidget* SurveillanceCameraWidget = nullptr;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
};
