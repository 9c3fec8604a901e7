// The shared light record of a scene (entity type 35): the engine light component that serves as the
// template of the light, shown by the light source nodes that use it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Components/LightComponent.h"
#include "UObject/WeakObjectPtr.h"

class VORNICRIZIZIRI_API FVornicLight : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 35; }

	// Keeps the template component (game thread).
	void SetLight(ULightComponent* InLight) { Light = InLight; }
	ULightComponent* GetLight() const { return Light.Get(); }

private:
	TWeakObjectPtr<ULightComponent> Light;
};
