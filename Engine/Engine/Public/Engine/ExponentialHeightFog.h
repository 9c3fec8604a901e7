// AExponentialHeightFog: a level's height fog; its root is the fog component.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Info.h"
#include "UObject/ObjectPtr.h"
#include "ExponentialHeightFog.generated.h"

class UExponentialHeightFogComponent;

UCLASS()
class ENGINE_API AExponentialHeightFog : public AInfo
{
	GENERATED_BODY()
public:
	AExponentialHeightFog();

	UExponentialHeightFogComponent* GetComponent() const { return Component; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UExponentialHeightFogComponent> Component;
};
