// UMeshComponent: a primitive drawn from a mesh, with material overrides per slot.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "UObject/ObjectPtr.h"
#include "Materials/MaterialInterface.h"
#include "MeshComponent.generated.h"

class UMaterialInterface;

UCLASS(Abstract)
class ENGINE_API UMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	// Per-slot materials that replace the mesh's own (null entries keep the mesh's).
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;

	int32 GetNumMaterials() const override { return 0; }
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	// Ignored for an index below 0 or beyond the mesh's slots.
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
	TArray<UMaterialInterface*> GetMaterials() const;
	void EmptyOverrideMaterials();
	bool HasOverrideMaterials() const { return OverrideMaterials.Num() > 0; }

	// Sets the parameter on a dynamic instance of every slot's material (made where needed).
	void SetScalarParameterValueOnMaterials(const FName ParameterName, const float ParameterValue);
	void SetVectorParameterValueOnMaterials(const FName ParameterName, const FVector ParameterValue);

protected:
	// The mesh's own material of a slot.
	virtual UMaterialInterface* GetMeshMaterial(int32 ElementIndex) const { (void)ElementIndex; return nullptr; }
};
