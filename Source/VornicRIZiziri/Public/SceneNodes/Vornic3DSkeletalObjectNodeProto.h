// A rigged mesh node built from the scene document's own tables (its rig has no glTF file in the
// document's folder). Its skinned mesh component builds the engine mesh from section 0's geometry;
// the bones are posed straight from the scene's joint nodes: when a joint moves, it and every joint
// below it write their world transforms into the bones of the same names.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "Vornic3DSkeletalObjectNodeProto.generated.h"

class FVornicGeometry;
class UVornicBasicMaterial;
class UVornicSkeletalMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSkeletalObjectNodeProto : public AVornic3DSkeletalObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DSkeletalObjectNodeProto();

	bool IsNetEntity() const override { return true; }
	int32 GetEntitySubType() const override { return 1; }
	AVornicTransformNode* CreateNodeType() override;
	void FinalizeLoad() override;
	void ApplyNodeMobility(EComponentMobility::Type Mobility) override;

	// Mesh ----------------------------------------------------------------------------------------
	bool SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision) override;
	bool SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry) override;
	TSharedPtr<FVornicGeometry> GetGeometry(int32 Index) const override;
	void UpdateVornicMeshAsync(FSimpleDelegate OnDone) override;
	void UpdateVornicMesh() override;
	UPrimitiveComponent* GetMeshComponent() const override;
	IVornicMeshComponent* GetIVornicMeshComponent() const override;
	UPrimitiveComponent* GetValidBoundComponent() override;
	void SetMorphing(uint32 Index, double Weight) override;
	TMap<uint32, double> GetMorphing() override;

	// Material ------------------------------------------------------------------------------------
	// The 3D node's material operations (material actor, basic material, shader type) work on
	// GetMeshComponent, so they reach the skinned mesh's slots unchanged.
	// "EnableClip<plane>" = 1 on the skinned mesh's materials.
	void MakeClippableForPlane(int32 PlaneIndex) override;

	// Collision and bounds ------------------------------------------------------------------------
	// A box around section 0's geometry (none without sections; a second call keeps the first).
	void Setup3DNodeCollision() override;
	// Refits the box to the posed mesh.
	void UpdateBoxExtent() override;

	// Joints --------------------------------------------------------------------------------------
	// Poses the joint's bone and the bones of every joint node below it from their world transforms.
	void OnJointTransformChanged(FVornicGUID JointGuid) override;

	UPROPERTY()
	UVornicSkeletalMeshComponent* SkeletalMeshComponent = nullptr;

protected:
	USkeletalMeshComponent* GetSkinnedMeshComponent() const override;
	IVornicMeshComponent* GetSkinnedMeshInterface() const override;
	void SetSkinnedRenderState(EVornicSceneRenderState State) override;
};
