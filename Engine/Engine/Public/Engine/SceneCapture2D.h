// ASceneCapture2D: an actor whose root is a 2D scene-capture component.
#pragma once

#include "CoreMinimal.h"
#include "Engine/SceneCapture.h"
#include "UObject/ObjectPtr.h"
#include "SceneCapture2D.generated.h"

class USceneCaptureComponent2D;

UCLASS()
class ENGINE_API ASceneCapture2D : public ASceneCapture
{
	GENERATED_BODY()
public:
	ASceneCapture2D();
	USceneCaptureComponent2D* GetCaptureComponent2D() const { return CaptureComponent2D; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<USceneCaptureComponent2D> CaptureComponent2D;
};
