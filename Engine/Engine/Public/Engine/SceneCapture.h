// ASceneCapture: the base of the actors around a scene-capture component.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "SceneCapture.generated.h"

UCLASS(Abstract)
class ENGINE_API ASceneCapture : public AActor
{
	GENERATED_BODY()
public:
	ASceneCapture();
};
