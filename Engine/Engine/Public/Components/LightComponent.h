// ULightComponent: a light's settings as data (what the renderer would use).
#pragma once

#include "CoreMinimal.h"
#include "Components/LightComponentBase.h"
#include "UObject/ObjectPtr.h"
#include "Engine/TextureLightProfile.h"
#include "Materials/MaterialInterface.h"
#include "LightComponent.generated.h"

UENUM(BlueprintType)
enum class ELightUnits : uint8
{
	Unitless,
	Candelas,
	Lumens,
	EV,
	Nits,
};

// The kind of a light component, as the renderer groups them.
enum ELightComponentType
{
	LightType_Directional = 0,
	LightType_Point,
	LightType_Spot,
	LightType_Rect,
	LightType_MAX,
};

UCLASS(Abstract)
class ENGINE_API ULightComponent : public ULightComponentBase
{
	GENERATED_BODY()
public:
	ULightComponent();

	// The kind of light this class is (the base answers LightType_MAX).
	virtual ELightComponentType GetLightType() const { return LightType_MAX; }

	UPROPERTY(EditAnywhere)
	float Temperature = 6500.f;
	UPROPERTY(EditAnywhere)
	uint8 bUseTemperature : 1;
	UPROPERTY(EditAnywhere)
	float SpecularScale = 1.f;
	UPROPERTY(EditAnywhere)
	float ShadowBias = 0.5f;
	UPROPERTY(EditAnywhere)
	float ShadowSlopeBias = 0.5f;
	UPROPERTY(EditAnywhere)
	float ShadowResolutionScale = 1.f;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> LightFunctionMaterial;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UTextureLightProfile> IESTexture;
	UPROPERTY(EditAnywhere)
	uint8 bUseIESBrightness : 1;
	UPROPERTY(EditAnywhere)
	float IESBrightnessScale = 1.f;

	UFUNCTION(BlueprintCallable)
	virtual void SetIntensity(float NewIntensity);
	// The colour is given in linear space; bSRGB stores it as an sRGB byte colour.
	UFUNCTION(BlueprintCallable)
	void SetLightColor(FLinearColor NewLightColor, bool bSRGB = true);
	void SetTemperature(float NewTemperature);
	void SetUseTemperature(bool bNewValue);
	void SetIndirectLightingIntensity(float NewIntensity);
	void SetVolumetricScatteringIntensity(float NewIntensity);
	void SetAffectTranslucentLighting(bool bNewValue);
	void SetTransmission(bool bNewValue);
	void SetSpecularScale(float NewValue);
	void SetShadowBias(float NewValue);
	void SetShadowSlopeBias(float NewValue);
	void SetLightFunctionMaterial(UMaterialInterface* NewLightFunctionMaterial);
	void SetIESTexture(UTextureLightProfile* NewValue);
	void SetIESBrightnessScale(float NewValue);
	void SetAffectWorld(bool bNewAffectWorld) { bAffectsWorld = bNewAffectWorld ? 1 : 0; MarkRenderStateDirty(); }
	void SetCastVolumetricShadow(bool bNewValue) { bCastVolumetricShadow = bNewValue ? 1 : 0; MarkRenderStateDirty(); }
	// Forward direction of the light (its X axis).
	FVector GetDirection() const { return GetComponentTransform().GetUnitAxis(EAxis::X); }
};

// A light with a position and a range.
UCLASS(Abstract)
class ENGINE_API ULocalLightComponent : public ULightComponent
{
	GENERATED_BODY()
public:
	ULocalLightComponent();

	UPROPERTY(EditAnywhere)
	float AttenuationRadius = 1000.f;
	UPROPERTY(EditAnywhere)
	ELightUnits IntensityUnits = ELightUnits::Unitless;

	UFUNCTION(BlueprintCallable)
	void SetAttenuationRadius(float NewRadius);
	void SetIntensityUnits(ELightUnits NewIntensityUnits);
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
