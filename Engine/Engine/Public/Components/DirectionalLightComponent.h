// UDirectionalLightComponent: light from an infinitely distant source along its X axis.
#pragma once

#include "CoreMinimal.h"
#include "Components/LightComponent.h"
#include "DirectionalLightComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UDirectionalLightComponent : public ULightComponent
{
	GENERATED_BODY()
public:
	ELightComponentType GetLightType() const override { return LightType_Directional; }
	UDirectionalLightComponent();

	UPROPERTY(EditAnywhere)
	float LightSourceAngle = 0.5357f;
	UPROPERTY(EditAnywhere)
	float LightSourceSoftAngle = 0.f;
	UPROPERTY(EditAnywhere)
	float DynamicShadowDistanceMovableLight = 20000.f;
	UPROPERTY(EditAnywhere)
	float DynamicShadowDistanceStationaryLight = 0.f;
	UPROPERTY(EditAnywhere)
	int32 DynamicShadowCascades = 3;
	UPROPERTY(EditAnywhere)
	float CascadeDistributionExponent = 3.f;
	UPROPERTY(EditAnywhere)
	uint8 bAtmosphereSunLight : 1;
	UPROPERTY(EditAnywhere)
	int32 AtmosphereSunLightIndex = 0;

	void SetDynamicShadowDistanceMovableLight(float NewValue);
	void SetDynamicShadowDistanceStationaryLight(float NewValue);
	void SetDynamicShadowCascades(int32 NewValue);
	void SetCascadeDistributionExponent(float NewValue);
	void SetLightSourceAngle(float NewValue);
	void SetAtmosphereSunLight(bool bNewValue);
};
