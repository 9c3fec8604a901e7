// The base of light components: intensity, colour and shadow casting as data.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "LightComponentBase.generated.h"

UCLASS(Abstract)
class ENGINE_API ULightComponentBase : public USceneComponent
{
	GENERATED_BODY()
public:
	ULightComponentBase();

	UPROPERTY(EditAnywhere)
	float Intensity = 10.f;
	UPROPERTY(EditAnywhere)
	FColor LightColor = FColor::White;
	UPROPERTY(EditAnywhere)
	uint8 bAffectsWorld : 1;
	UPROPERTY(EditAnywhere)
	uint8 CastShadows : 1;
	UPROPERTY(EditAnywhere)
	uint8 CastStaticShadows : 1;
	UPROPERTY(EditAnywhere)
	uint8 CastDynamicShadows : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAffectTranslucentLighting : 1;
	UPROPERTY(EditAnywhere)
	uint8 bTransmission : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCastVolumetricShadow : 1;
	UPROPERTY(EditAnywhere)
	float IndirectLightingIntensity = 1.f;
	UPROPERTY(EditAnywhere)
	float VolumetricScatteringIntensity = 1.f;

	void SetCastShadows(bool bNewValue);
	FLinearColor GetLightColor() const { return FLinearColor(LightColor); }
};
