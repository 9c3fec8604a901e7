// The common base of the skinned mesh nodes: morph weights by table index, a reaction to a moved
// joint node, and a see-through copy of a translucent skinned mesh that only writes custom depth so
// that the highlight outline finds it. The base alone draws nothing and ignores joints and morphs;
// its kinds (document rig, glTF file) fill the mesh operations in.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Settings/VornicRenderInfo.h"
#include "Vornic3DSkeletalObjectNode.generated.h"

class IVornicMeshComponent;
class UBoxComponent;
class USkeletalMeshComponent;
class UVornicEnterLeaveBoxComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSkeletalObjectNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	int32 GetEntityType() const override { return 19; }
	bool IsNetEntity() const override { return false; }
	// Skinned nodes are never copied or instanced by the scene.
	AVornicTransformNode* CreateNodeType() override { return nullptr; }
	AVornicTransformNode* CopyNode(bool /*bCopyActions*/) override { return nullptr; }
	// The skinned box merged with the transform node's overall box; an invalid box for the base.
	FBox GetOverallBoundingBox() override;
	UPrimitiveComponent* GetValidBoundComponent() override { return nullptr; }
	// The base owns no mesh: each kind answers with its skinned mesh component. The static and
	// translucent components that come with the 3D node's construction stay empty: the mesh
	// operations below store, build and clip nothing for the base.
	UPrimitiveComponent* GetMeshComponent() const override { return nullptr; }
	IVornicMeshComponent* GetIVornicMeshComponent() const override { return nullptr; }
	bool SetGeometry(int32 /*Index*/, TSharedPtr<FVornicGeometry> /*Geometry*/, bool /*bEnableCollision*/) override { return false; }
	bool SetGeometryWithoutUpdate(int32 /*Index*/, TSharedPtr<FVornicGeometry> /*Geometry*/) override { return false; }
	TSharedPtr<FVornicGeometry> GetGeometry(int32 /*Index*/) const override { return nullptr; }
	// The base builds nothing, so OnDone never runs; each kind builds its skinned mesh.
	void UpdateVornicMeshAsync(FSimpleDelegate /*OnDone*/) override {}
	void UpdateVornicMesh() override {}
	void MakeClippableForPlane(int32 /*PlaneIndex*/) override {}
	void Setup3DNodeCollision() override {}
	// The 3D node's material operations on the kind's skinned mesh; none and nothing for the base.
	AVornicMaterial* GetMaterial_Internal(int32 Slot, bool bOwnOnly) override;
	void SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic) override;
	void SetShaderType(EVornicShaderType Type) override;

	// The weight of the morph target with that table index.
	virtual void SetMorphing(uint32 /*Index*/, double /*Weight*/) {}
	// The current weight of every morph target by table index.
	virtual TMap<uint32, double> GetMorphing() { return {}; }
	// A joint of the node's skeleton moved: bring the pose up to date.
	virtual void OnJointTransformChanged(FVornicGUID /*JointGuid*/) {}
	// 2 for the base, 1 for the document rig, 0 for the glTF kind.
	virtual int32 GetEntitySubType() const { return 2; }
	// Refit the collision box to the current skinned shape.
	virtual void UpdateBoxExtent() {}
	// Collision mode of the skinned mesh and of the node's collision component.
	virtual void SetCollisionEnabled(ECollisionEnabled::Type Mode);
	// World box of the skinned vertices in the current pose (invalid without a mesh or without
	// vertices), recomputed only when the mesh, its placement or its pose changed.
	virtual FBox GetSkeletalMeshBoundingBox();
	// The highlight of the skinned mesh: stencil K joins the outline (68 is the glow); 0 clears it,
	// or shows the glow while the node glows. With highlighting off for the scene only 0 and 68 apply.
	void UpdateHighlightState() override;
	// Viewer-invisible nodes show as ghosts while the move gizmo shows them.
	void ShowViewerInvisible(bool bShow) override;
	// The mesh's visibility switches the node's collision (and ends the box's overlaps when hidden).
	void OnVornicMeshVisibilityChanged(IVornicMeshComponent* Mesh, bool bVisible) override;
	// Responses of the node's collision component: ignore stays ignore; pawns, visibility and the
	// first and fourth trace channels are ignored; static, dynamic and the second trace channel
	// overlap; any other channel keeps the response given.
	static ECollisionResponse GetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response);
	void SetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response);
	// The 3D node's, then the skinned mesh's, then the collision component's (by the table above).
	void SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) override;
	// The collision box when there is one.
	UPrimitiveComponent* GetCollisionComponent() const override;
	// Joint changes sent by the authority; clients apply them once the node has loaded.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_OnJointTransformChanged(FVornicGUID JointGuid);
	// How many times the skinned box was computed (the cache saves the rest).
	int32 GetSkinnedBoundsComputations() const { return SkinnedBoundsComputations; }

	// The 3D node's highlight, then the kind's highlight update.
	void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren) override;
	// The 3D node's, then the skinned mesh's collision follows.
	void ApplyNodeCollisionEnabled(bool bEnable) override;
	// The 3D node's, always with the flag propagated.
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;

	// Makes, refreshes or removes the stencil-only copy of Mesh: wanted while bEnable and Mesh has
	// a material slot that is neither opaque nor masked.
	void UpdateSeeThroughStencil(USkeletalMeshComponent* Mesh, bool bEnable, int32 Stencil);

	// Folder of the scene document that holds the node (set by the reader).
	FString DocumentFolder;

	UPROPERTY(Transient)
	USkeletalMeshComponent* SeeThroughStencilCopy = nullptr;

protected:
	void DestroySeeThroughStencilCopy();
	// The kind's skinned mesh and its mesh interface.
	virtual USkeletalMeshComponent* GetSkinnedMeshComponent() const { return nullptr; }
	virtual IVornicMeshComponent* GetSkinnedMeshInterface() const { return nullptr; }
	virtual void SetSkinnedRenderState(EVornicSceneRenderState /*State*/) {}
	// The skinned box when level 0 has no vertices or keeps none readable on the CPU: invalid here
	// (an empty rig has no box; the overall box then comes from the transform node alone).
	virtual FBox GetUnskinnedBoundingBox(const USkeletalMeshComponent& /*Mesh*/) const { return FBox(ForceInit); }
	// The node's collision box around a local box of its geometry (an axis of size 0 gets 0.001):
	// hidden, overlapping, keeping the root's world rotation, centred on the box, scale 1.
	void MakeCollisionBox(const FBox& Local);

	UPROPERTY()
	UVornicEnterLeaveBoxComponent* BoxComponent = nullptr;

private:
	FBox SkinnedBounds = FBox(ForceInit);
	const void* SkinnedBoundsRenderData = nullptr;
	FTransform SkinnedBoundsComponentTransform = FTransform::Identity;
	TArray<FTransform> SkinnedBoundsBoneTransforms;
	bool bSkinnedBoundsCached = false;
	int32 SkinnedBoundsComputations = 0;
};
