// ALight: an actor placed in a level that holds one light component (its root).
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"
#include "Light.generated.h"

class ULightComponent;

UCLASS(Abstract)
class ENGINE_API ALight : public AActor
{
	GENERATED_BODY()
public:
	ALight();

	ULightComponent* GetLightComponent() const { return LightComponent; }
	// A disabled light keeps its settings but is not drawn (its component is hidden).
	void SetEnabled(bool bSetEnabled);
	bool IsEnabled() const;

protected:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<ULightComponent> LightComponent;
};
