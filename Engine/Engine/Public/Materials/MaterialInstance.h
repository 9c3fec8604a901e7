// A material instance: a parent material and overrides of some of its parameters.
#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ObjectPtr.h"
#include "Engine/Texture.h"
#include "MaterialInstance.generated.h"

USTRUCT(BlueprintType)
struct FScalarParameterValue
{
	GENERATED_BODY()
	FMaterialParameterInfo ParameterInfo;
	UPROPERTY()
	float ParameterValue = 0.f;
};

USTRUCT(BlueprintType)
struct FVectorParameterValue
{
	GENERATED_BODY()
	FMaterialParameterInfo ParameterInfo;
	UPROPERTY()
	FLinearColor ParameterValue = FLinearColor::Black;
};

USTRUCT(BlueprintType)
struct FTextureParameterValue
{
	GENERATED_BODY()
	FMaterialParameterInfo ParameterInfo;
	UPROPERTY()
	TObjectPtr<UTexture> ParameterValue = nullptr;
};

UCLASS(Abstract, BlueprintType)
class ENGINE_API UMaterialInstance : public UMaterialInterface
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> Parent;
	// The physical material of the surfaces drawn with this instance (none: the parent's).
	UPROPERTY(EditAnywhere)
	TObjectPtr<class UPhysicalMaterial> PhysMaterial;

	// Overrides in the order they were first set.
	TArray<FScalarParameterValue> ScalarParameterValues;
	TArray<FVectorParameterValue> VectorParameterValues;
	TArray<FTextureParameterValue> TextureParameterValues;

	UMaterial* GetMaterial() override;
	const UMaterial* GetMaterial() const override;

	// An override of this instance, else the parent's value; false when the master has no such parameter.
	bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly = false) const override;
	bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly = false) const override;
	bool GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly = false) const override;

	EBlendMode GetBlendMode() const override;
	bool IsTwoSided() const override;
	EMaterialShadingModel GetShadingModel() const override;

	UMaterialInterface* GetParent() const { return Parent; }
	class UPhysicalMaterial* GetPhysicalMaterial() const override;

protected:
	void SetScalarOverride(FName Name, float Value);
	void SetVectorOverride(FName Name, const FLinearColor& Value);
	void SetTextureOverride(FName Name, UTexture* Value);
	void ClearOverrides();
	// Parents form no cycle: a parent chain that returns to this instance is refused.
	bool CanHaveParent(const UMaterialInterface* NewParent) const;
};

// An instance whose overrides are fixed data (an asset).
UCLASS(BlueprintType)
class ENGINE_API UMaterialInstanceConstant : public UMaterialInstance
{
	GENERATED_BODY()
public:
	// False when the parent would make a cycle.
	bool SetParentEditorOnly(UMaterialInterface* NewParent);
	void SetScalarParameterValueEditorOnly(const FMaterialParameterInfo& ParameterInfo, float Value) { SetScalarOverride(ParameterInfo.Name, Value); }
	void SetVectorParameterValueEditorOnly(const FMaterialParameterInfo& ParameterInfo, const FLinearColor& Value) { SetVectorOverride(ParameterInfo.Name, Value); }
	void SetTextureParameterValueEditorOnly(const FMaterialParameterInfo& ParameterInfo, UTexture* Value) { SetTextureOverride(ParameterInfo.Name, Value); }
};
