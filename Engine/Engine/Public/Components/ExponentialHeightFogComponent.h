// UExponentialHeightFogComponent: fog whose density falls off with height, as data.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "ExponentialHeightFogComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UExponentialHeightFogComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UExponentialHeightFogComponent();

	UPROPERTY(EditAnywhere)
	float FogDensity = 0.02f;
	UPROPERTY(EditAnywhere)
	float FogHeightFalloff = 0.2f;
	// The colour light scattered in by the fog.
	UPROPERTY(EditAnywhere)
	FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.0f, 1.0f);
	UPROPERTY(EditAnywhere)
	float FogMaxOpacity = 1.f;
	// Distance from the camera at which the fog starts.
	UPROPERTY(EditAnywhere)
	float StartDistance = 0.f;
	// Beyond this distance the scene is not fogged; 0: no limit.
	UPROPERTY(EditAnywhere)
	float FogCutoffDistance = 0.f;

	// Density and falloff are not negative; the opacity lies in 0..1.
	UFUNCTION(BlueprintCallable)
	void SetFogDensity(float Value);
	UFUNCTION(BlueprintCallable)
	void SetFogInscatteringColor(FLinearColor Value);
	UFUNCTION(BlueprintCallable)
	void SetStartDistance(float Value);
	void SetFogHeightFalloff(float Value);
	void SetFogMaxOpacity(float Value);
	void SetFogCutoffDistance(float Value);
};
