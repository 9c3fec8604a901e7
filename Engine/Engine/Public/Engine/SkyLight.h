// ASkyLight: a level's sky light; its root is a sky light component.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Info.h"
#include "UObject/ObjectPtr.h"
#include "SkyLight.generated.h"

class USkyLightComponent;

UCLASS()
class ENGINE_API ASkyLight : public AInfo
{
	GENERATED_BODY()
public:
	ASkyLight();

	USkyLightComponent* GetLightComponent() const { return LightComponent; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<USkyLightComponent> LightComponent;
};
