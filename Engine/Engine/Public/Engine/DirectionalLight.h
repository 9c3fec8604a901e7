// ADirectionalLight: a level's sun; its root is a directional light component.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Light.h"
#include "DirectionalLight.generated.h"

UCLASS()
class ENGINE_API ADirectionalLight : public ALight
{
	GENERATED_BODY()
public:
	ADirectionalLight();
};
