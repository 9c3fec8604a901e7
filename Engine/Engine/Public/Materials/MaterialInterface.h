// The base of materials and material instances: parameter look-up by name, blend mode, two-sidedness.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/MaterialEnums.h"
#include "MaterialInterface.generated.h"

class UMaterial;
class UMaterialParameterCollection;
class UTexture;

// Names a material parameter (layered materials are not modelled: the name is the whole identity).
struct FMaterialParameterInfo
{
	FName Name;
	FMaterialParameterInfo() = default;
	FMaterialParameterInfo(FName InName) : Name(InName) {}
	FMaterialParameterInfo(const TCHAR* InName) : Name(InName) {}
	bool operator==(const FMaterialParameterInfo& Other) const { return Name == Other.Name; }
};
using FHashedMaterialParameterInfo = FMaterialParameterInfo;

UCLASS(Abstract, BlueprintType)
class ENGINE_API UMaterialInterface : public UObject
{
	GENERATED_BODY()
public:
	// The master material at the root of the parent chain (null when the chain is broken).
	virtual UMaterial* GetMaterial() { return nullptr; }
	virtual const UMaterial* GetMaterial() const { return nullptr; }
	UMaterial* GetBaseMaterial() { return GetMaterial(); }

	// False when the master material declares no parameter of that name and type.
	virtual bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly = false) const;
	virtual bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly = false) const;
	virtual bool GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly = false) const;

	// Names of the parameters the master material declares.
	void GetAllScalarParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const;
	void GetAllVectorParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const;
	void GetAllTextureParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const;

	// The physical material of surfaces drawn with this material; null for none.
	virtual class UPhysicalMaterial* GetPhysicalMaterial() const { return nullptr; }
	virtual EBlendMode GetBlendMode() const;
	virtual bool IsTwoSided() const;
	virtual EMaterialShadingModel GetShadingModel() const;
	bool IsTranslucent() const { const EBlendMode B = GetBlendMode(); return B != BLEND_Opaque && B != BLEND_Masked; }

	// The collection whose planes cut this material (and its instances) away; null: never cut.
	// Plane i of the world's collection instance cuts where the scalar "EnableClip" + i of the
	// material is 1 and the collection's "EnableClipPlane" + i is 0: every point P with
	// (P - "PlanePosition" + i) . "PlaneDirection" + i > 0 is not drawn.
	// An instance without one of its own is cut by its parent's.
	UMaterialParameterCollection* ClipPlaneCollection = nullptr;
};
