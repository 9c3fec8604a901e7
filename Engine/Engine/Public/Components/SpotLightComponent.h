// USpotLightComponent: a point light limited to a cone along its X axis.
#pragma once

#include "CoreMinimal.h"
#include "Components/PointLightComponent.h"
#include "SpotLightComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API USpotLightComponent : public UPointLightComponent
{
	GENERATED_BODY()
public:
	ELightComponentType GetLightType() const override { return LightType_Spot; }
	// Degrees. The outer cone is kept within 1..80, the inner one within 0 and the outer.
	UPROPERTY(EditAnywhere)
	float InnerConeAngle = 0.f;
	UPROPERTY(EditAnywhere)
	float OuterConeAngle = 44.f;

	UFUNCTION(BlueprintCallable)
	void SetInnerConeAngle(float NewInnerConeAngle);
	UFUNCTION(BlueprintCallable)
	void SetOuterConeAngle(float NewOuterConeAngle);
	float GetHalfConeAngle() const { return FMath::DegreesToRadians(FMath::Clamp(OuterConeAngle, 1.f, 80.f)); }
	float GetCosHalfConeAngle() const { return FMath::Cos(GetHalfConeAngle()); }
};
