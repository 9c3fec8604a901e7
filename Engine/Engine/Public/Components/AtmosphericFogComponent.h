// UAtmosphericFogComponent: the scattering of the sky's atmosphere, as data.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "AtmosphericFogComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UAtmosphericFogComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UAtmosphericFogComponent();

	UPROPERTY(EditAnywhere)
	float SunMultiplier = 1.f;
	UPROPERTY(EditAnywhere)
	float FogMultiplier = 1.f;
	UPROPERTY(EditAnywhere)
	float DensityMultiplier = 1.f;
	UPROPERTY(EditAnywhere)
	float DensityOffset = 0.f;

	void SetSunMultiplier(float NewSunMultiplier);
	void SetFogMultiplier(float NewFogMultiplier);
	// The multiplier is not negative.
	void SetDensityMultiplier(float NewDensityMultiplier);
	void SetDensityOffset(float NewDensityOffset);
};
