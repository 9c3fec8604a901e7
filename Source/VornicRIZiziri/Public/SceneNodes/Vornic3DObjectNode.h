// A scene node that draws meshes with scene materials, one material per mesh section. Its mesh
// component stands for the node's bounds, collision and sockets.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Vornic3DObjectNode.generated.h"

class AVornicMaterial;
class FVornicGeometry;
class UBoxComponent;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DObjectNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornic3DObjectNode();

	int32 GetEntityType() const override { return 2; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/3DObject"); }
	AVornicTransformNode* CreateNodeType() override;

	// The material actor the node uses for that section; null when it has none.
	virtual AVornicMaterial* GetMaterial_Internal(int32 Section, bool bFlag);
	// The material actor of the first section.
	AVornicMaterial* GetMaterial() { return GetMaterial_Internal(0, false); }
	// Gives a section its material actor; the material then counts this node among its users.
	void SetSectionMaterial(int32 Section, AVornicMaterial* Material);
	void SetBasicMaterial(int32 Slot, class UVornicBasicMaterial* NewBasic);

	// The shared geometry of a mesh section; null when the section has none.
	virtual TSharedPtr<FVornicGeometry> GetGeometry(int32 Section) const;
	// Gives a section its geometry (the list grows to it).
	void SetSectionGeometry(int32 Section, const TSharedPtr<FVornicGeometry>& Geometry);

	UStaticMeshComponent* GetStaticMeshComponent() const { return MeshComponent; }
	UPrimitiveComponent* GetMeshComponent() const;
	// The collision of the node: a box around the mesh, made by Setup3DNodeCollision.
	UPrimitiveComponent* GetCollisionComponent() const;
	bool Is3DNodeCollisionSetup() const { return CollisionComponent != nullptr; }
	void Setup3DNodeCollision();

	// The mesh's bounds (when it has a mesh) merged with those of the attached children.
	FBox GetOverallBoundingBox() override;
	UPrimitiveComponent* GetValidBoundComponent() override;
	// Responses and the enabled state reach the mesh and collision components.
	void SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) override;
	void ApplyNodeCollisionEnabled(bool bEnable) override;

	UPROPERTY()
	TArray<AVornicMaterial*> SectionMaterials;
	UPROPERTY()
	UStaticMeshComponent* MeshComponent = nullptr;

private:
	UPROPERTY()
	UBoxComponent* CollisionComponent = nullptr;
	TArray<TSharedPtr<FVornicGeometry>> SectionGeometries;
};
