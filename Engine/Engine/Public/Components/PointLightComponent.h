// UPointLightComponent: light from a point (or a sphere / tube of a source size) in every direction.
#pragma once

#include "CoreMinimal.h"
#include "Components/LightComponent.h"
#include "PointLightComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UPointLightComponent : public ULocalLightComponent
{
	GENERATED_BODY()
public:
	ELightComponentType GetLightType() const override { return LightType_Point; }
	UPointLightComponent();

	UPROPERTY(EditAnywhere)
	uint8 bUseInverseSquaredFalloff : 1;
	UPROPERTY(EditAnywhere)
	float LightFalloffExponent = 8.f;
	UPROPERTY(EditAnywhere)
	float SourceRadius = 0.f;
	UPROPERTY(EditAnywhere)
	float SoftSourceRadius = 0.f;
	UPROPERTY(EditAnywhere)
	float SourceLength = 0.f;

	void SetUseInverseSquaredFalloff(bool bNewValue);
	void SetLightFalloffExponent(float NewLightFalloffExponent);
	void SetSourceRadius(float NewValue);
	void SetSoftSourceRadius(float NewValue);
	void SetSourceLength(float NewValue);
};
