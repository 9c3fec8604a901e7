// A rigged mesh node whose skinned mesh comes from a binary glTF file beside the scene document.
// The node's document geometry (section 0 of its component) is its identity: the skeleton table's
// first joint names the file, its joints drive the bones, and its morphing table the morph targets.
// Whenever a joint node moves, the joint's relative transform reaches the animation instance under
// the matching bone; at scene start the authority pushes every joint once, locally and to clients.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "Vornic3DSkeletalObjectNodeGltf.generated.h"

class UBoxComponent;
class UVornicBasicMaterial;
class UVornicGltfSkeletalMeshComponent;
class FVornicGeometry;
class FVornicSkeletonTable;
class IVornicMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSkeletalObjectNodeGltf : public AVornic3DSkeletalObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DSkeletalObjectNodeGltf();

	bool IsNetEntity() const override { return true; }
	int32 GetEntitySubType() const override { return 0; }
	AVornicTransformNode* CreateNodeType() override;
	void BeginPlay() override;
	void FinalizeLoad() override;
	void ApplyNodeMobility(EComponentMobility::Type Mobility) override;

	// Mesh ----------------------------------------------------------------------------------------
	// Section Index takes the geometry and the component reloads the file at once.
	bool SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision) override;
	// The reader's road: section Index takes the geometry, no reload.
	bool SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry) override;
	// Copies the document folder and the node's key in, then the background load.
	void UpdateVornicMeshAsync(FSimpleDelegate OnDone) override;
	void UpdateVornicMesh() override;
	TSharedPtr<FVornicGeometry> GetGeometry(int32 Index) const override;
	UPrimitiveComponent* GetMeshComponent() const override;
	IVornicMeshComponent* GetIVornicMeshComponent() const override;
	UPrimitiveComponent* GetValidBoundComponent() override;
	void SetMorphing(uint32 Index, double Weight) override;
	TMap<uint32, double> GetMorphing() override;

	// Material ------------------------------------------------------------------------------------
	// The clipping shader, then "EnableClip<plane>" = 1 on the skinned mesh's materials.
	void MakeClippableForPlane(int32 PlaneIndex) override;

	// Collision -----------------------------------------------------------------------------------
	// With joints the skinned mesh collides itself; otherwise a box around the document geometry.
	void Setup3DNodeCollision() override;
	UPrimitiveComponent* GetCollisionComponent() const override;

	// Bounds --------------------------------------------------------------------------------------
	void UpdateBoxExtent() override {}

	// Joints --------------------------------------------------------------------------------------
	void OnJointTransformChanged(FVornicGUID JointGuid) override;
	// From the scene-start event: at once standalone, after one second on the authority.
	void InitBonesData();
	void InitBonesData_Internal();

	UPROPERTY()
	UVornicGltfSkeletalMeshComponent* SkeletalMeshComponent = nullptr;

protected:
	USkeletalMeshComponent* GetSkinnedMeshComponent() const override;
	IVornicMeshComponent* GetSkinnedMeshInterface() const override;
	void SetSkinnedRenderState(EVornicSceneRenderState State) override;
	// The component's bounds as a box.
	FBox GetUnskinnedBoundingBox(const USkeletalMeshComponent& Mesh) const override;

private:
	TSharedPtr<FVornicSkeletonTable> GetSkeletonTable() const;

	bool bHasJoints = false;
	UPROPERTY()
	AVornicMaterial* NodeMaterial = nullptr;
	FTimerHandle InitBonesTimer;
};
