// The view panel of a surveillance camera node and its widget: a flat page whose image shows the
// camera's capture. The node spawns the panel on every machine that renders; it is never replicated.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSurveillanceCameraGUIActor.generated.h"

class AVornicSurveillanceCameraGUIActor;
class AVornicTransformNode;
class UTexture;
class UWidgetComponent;

// The panel's page: one image whose brush takes a texture as its resource.
UCLASS()
class VORNICRIZIZIRI_API UVornicSurveillanceCameraWidget : public UObject
{
	GENERATED_BODY()

public:
	void SetSurveillanceCameraOwner(AVornicSurveillanceCameraGUIActor* Panel) { Owner = Panel; }
	AVornicSurveillanceCameraGUIActor* GetSurveillanceCameraOwner() const { return Owner.Get(); }
	void SetImageResource(UTexture* Texture) { ImageResource = Texture; }
	UTexture* GetImageResource() const { return ImageResource; }

private:
	UPROPERTY()
	UTexture* ImageResource = nullptr;
	TWeakObjectPtr<AVornicSurveillanceCameraGUIActor> Owner;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicSurveillanceCameraGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicSurveillanceCameraGUIActor();

	void SetSurveillanceCameraOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetSurveillanceCameraOwner() const;
	UVornicSurveillanceCameraWidget* GetSurveillanceCameraWidget() const { return SurveillanceCameraWidget; }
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
