// UStaticMeshComponent: places a static mesh; collides with its triangles (complex queries) and its
// bounds box (simple queries); exposes the mesh's sockets.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Engine/StaticMesh.h"
#include "UObject/ObjectPtr.h"
#include "StaticMeshComponent.generated.h"

class UStaticMesh;

UCLASS(BlueprintType)
class ENGINE_API UStaticMeshComponent : public UMeshComponent
{
	GENERATED_BODY()
public:
	UStaticMeshComponent();
	~UStaticMeshComponent() override;

	// False when the mesh is already set, or the component is static and registered in a game world.
	UFUNCTION(BlueprintCallable)
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const { return StaticMesh; }

	int32 GetNumMaterials() const override;
	int32 GetMaterialIndex(FName MaterialSlotName) const override;
	TArray<FName> GetMaterialSlotNames() const override;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Its mesh tells it each time it is built again (its collision flags are read then: a mesh's
	// flags are set before it is built).
	bool AreCollisionBoundsTracked() const override { return true; }
	UBodySetup* GetBodySetup() override;
	// Follows its mesh here too, when the mesh came with a template's values rather than SetStaticMesh.
	void OnRegister() override;
	void BeginDestroy() override;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;
	bool HasAnySockets() const override;
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;

	UPROPERTY(EditAnywhere)
	int32 ForcedLodModel = 0;
	UPROPERTY(EditAnywhere)
	uint8 bOverrideWireframeColor : 1;
	UPROPERTY(EditAnywhere)
	FColor WireframeColorOverride = FColor::White;

protected:
	UMaterialInterface* GetMeshMaterial(int32 ElementIndex) const override;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UStaticMesh> StaticMesh;

private:
	friend class UStaticMesh;
	// Leaves the users of the mesh it follows and joins those of Mesh (none: it follows none).
	void FollowMesh(UStaticMesh* Mesh);
	UStaticMesh* FollowedMesh = nullptr;
	int32 FollowedPlace = INDEX_NONE;
};
