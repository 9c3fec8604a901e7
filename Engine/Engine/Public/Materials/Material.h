// A master material: its parameters with their default values, blend mode, shading model and sides.
// Masters are described as assets (see the content registry) or built in code.
#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ObjectPtr.h"
#include "Engine/Texture.h"
#include "Material.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UMaterial : public UMaterialInterface
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EBlendMode> BlendMode = BLEND_Opaque;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMaterialShadingModel> ShadingModel = MSM_DefaultLit;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMaterialDomain> MaterialDomain = MD_Surface;

	UPROPERTY(EditAnywhere)
	bool TwoSided = false;

	UPROPERTY(EditAnywhere)
	float OpacityMaskClipValue = 0.3333f;

	// Stands for a world-position-offset graph that turns each mesh instance's plane (its X and Y
	// axes) to face the camera, and for a halo ring the surface draws inside that quad.
	UPROPERTY(EditAnywhere)
	bool bFaceCameraHalo = false;

	UMaterial* GetMaterial() override { return this; }
	const UMaterial* GetMaterial() const override { return this; }

	bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly = false) const override;
	bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly = false) const override;
	bool GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly = false) const override;

	EBlendMode GetBlendMode() const override { return BlendMode; }
	bool IsTwoSided() const override { return TwoSided; }
	EMaterialShadingModel GetShadingModel() const override { return ShadingModel; }

	// Declares (or redeclares) a parameter with its default value.
	void SetScalarParameterDefault(FName Name, float DefaultValue);
	void SetVectorParameterDefault(FName Name, const FLinearColor& DefaultValue);
	void SetTextureParameterDefault(FName Name, UTexture* DefaultValue);
	bool HasScalarParameter(FName Name) const { return ScalarParameters.Contains(Name); }
	bool HasVectorParameter(FName Name) const { return VectorParameters.Contains(Name); }
	bool HasTextureParameter(FName Name) const { return TextureParameters.Contains(Name); }
	const TMap<FName, float>& GetScalarParameters() const { return ScalarParameters; }
	const TMap<FName, FLinearColor>& GetVectorParameters() const { return VectorParameters; }
	const TMap<FName, TObjectPtr<UTexture>>& GetTextureParameters() const { return TextureParameters; }

	// The engine's default surface material (opaque, one-sided, no parameters).
	static UMaterial* GetDefaultMaterial(EMaterialDomain Domain = MD_Surface);

private:
	UPROPERTY()
	TMap<FName, float> ScalarParameters;
	UPROPERTY()
	TMap<FName, FLinearColor> VectorParameters;
	UPROPERTY()
	TMap<FName, TObjectPtr<UTexture>> TextureParameters;
};
