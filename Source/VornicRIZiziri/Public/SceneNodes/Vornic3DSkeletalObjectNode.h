// The common base of the skinned mesh nodes: morph weights by table index, a reaction to a moved
// joint node, and a see-through copy of a translucent skinned mesh that only writes custom depth so
// that the highlight outline finds it. The base alone draws nothing and ignores joints and morphs;
// its kinds (document rig, glTF file) fill the mesh operations in.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DSkeletalObjectNode.generated.h"

class USkeletalMeshComponent;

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
	FBox GetOverallBoundingBox() override { return FBox(ForceInit); }
	UPrimitiveComponent* GetValidBoundComponent() override { return nullptr; }
	AVornicMaterial* GetMaterial_Internal(int32 /*Section*/, bool /*bOwnOnly*/) override { return nullptr; }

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
	virtual void SetCollisionEnabled(ECollisionEnabled::Type /*Mode*/) {}
	// World box of the skinned mesh in its current pose (invalid without one).
	virtual FBox GetSkeletalMeshBoundingBox() { return FBox(ForceInit); }
	// Refreshes the highlight of the node's mesh (the kinds draw it).
	virtual void UpdateHighlightState() {}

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
};
