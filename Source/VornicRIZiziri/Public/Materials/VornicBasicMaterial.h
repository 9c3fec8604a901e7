// The typed material instance a material actor draws with: a dynamic instance of one master
// material whose parameters the scene edits at run time.
#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/VornicMaterialTypes.h"
#include "VornicBasicMaterial.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicBasicMaterial : public UMaterialInstanceDynamic
{
	GENERATED_BODY()

public:
	// A new basic material of the type on the master material, inside the outer (the transient
	// package when null). The master may be missing when it did not load.
	static UVornicBasicMaterial* Create(EVornicMaterialType Type, UMaterialInterface* ParentMaterial, UObject* InOuter);

	// The value of an override set on this instance; false when none is set.
	bool GetScalarOverride(FName Name, float& OutValue) const;
	bool GetVectorOverride(FName Name, FLinearColor& OutValue) const;

	UPROPERTY()
	EVornicMaterialType MaterialType = EVornicMaterialType::eVornicDefault;
	// The master material's name.
	UPROPERTY()
	FString ParentMaterialName;
};
