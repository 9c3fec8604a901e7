// The session's estimate of the real world's light.
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"
#include "ARLightEstimate.generated.h"

UCLASS(BlueprintType)
class AR_API UARLightEstimate : public UObject
{
	GENERATED_BODY()
};

UCLASS(BlueprintType)
class AR_API UARBasicLightEstimate : public UARLightEstimate
{
	GENERATED_BODY()
public:
	// Ambient intensity in lumens (1000: the engine's neutral light) and colour temperature.
	float GetAmbientIntensityLumens() const { return AmbientIntensityLumens; }
	float GetAmbientColorTemperatureKelvin() const { return AmbientColorTemperatureKelvin; }
	// The colour of the colour temperature (linear).
	FLinearColor GetAmbientColor() const { return AmbientColor; }

	void SetLightEstimate(float InAmbientIntensityLumens, float InColorTemperatureKelvin);

private:
	float AmbientIntensityLumens = 1000.0f;
	float AmbientColorTemperatureKelvin = 6500.0f;
	FLinearColor AmbientColor = FLinearColor::White;
};
