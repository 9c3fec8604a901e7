// ASceneCaptureCube: an actor whose root is a cube scene-capture component.
#pragma once

#include "CoreMinimal.h"
#include "Engine/SceneCapture.h"
#include "UObject/ObjectPtr.h"
#include "SceneCaptureCube.generated.h"

class USceneCaptureComponentCube;

UCLASS()
class ENGINE_API ASceneCaptureCube : public ASceneCapture
{
	GENERATED_BODY()
public:
	ASceneCaptureCube();
	USceneCaptureComponentCube* GetCaptureComponentCube() const { return CaptureComponentCube; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<USceneCaptureComponentCube> CaptureComponentCube;
};
