// USkinnedMeshComponent: places a skeletal mesh and deforms it by a pose: one component-space
// transform per bone. The skinned vertices (pose and morph targets applied on the CPU) give the
// bounds, the collision triangles and what is drawn. Bones and mesh sockets are sockets of the
// component. A follower takes its pose from a leader component by bone name.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimTypes.h"
#include "Components/MeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "SkinnedMeshComponent.generated.h"

class FSkeletalMeshLODRenderData;
class FSkinWeightVertexBuffer;
class FTriangleMeshBVH;
struct FRenderMeshData;
class USkeletalMesh;
class USkeletalMeshSocket;
struct FActorComponentTickFunction;

// The skinned vertices of level 0 in component space for one pose (positions, and normals and
// tangents when they were asked for).
struct FSkinnedVertexData
{
	TArray<FVector3f> Positions;
	TArray<FVector3f> Normals;
	TArray<FVector3f> Tangents;
	FBox3f LocalBox = FBox3f(ForceInit);
	// The pose revision and mesh render-data revision they were made for.
	uint32 PoseRevision = 0;
	uint32 MeshRevision = 0;
	bool bHasFrames = false;
};

UCLASS(Abstract)
class ENGINE_API USkinnedMeshComponent : public UMeshComponent
{
	GENERATED_BODY()
public:
	USkinnedMeshComponent();
	~USkinnedMeshComponent() override;

	// Mesh ----------------------------------------------------------------------------------------

	USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh; }
	// Sets the mesh and sizes the pose to its bones (the reference pose when bReinitPose or the bone
	// count changed).
	virtual void SetSkinnedAssetAndUpdate(USkeletalMesh* InSkinnedAsset, bool bReinitPose = true);
	FSkeletalMeshRenderData* GetSkeletalMeshRenderData() const;

	// Bones ----------------------------------------------------------------------------------------

	int32 GetNumBones() const;
	int32 GetBoneIndex(FName BoneName) const;
	FName GetBoneName(int32 BoneIndex) const;
	FName GetParentBone(FName BoneName) const;
	void GetBoneNames(TArray<FName>& BoneNames) const;
	bool BoneIsChildOf(FName BoneName, FName ParentBoneName) const;
	// World transform of a bone in the current pose (the component's for an unknown bone).
	FTransform GetBoneTransform(int32 BoneIndex) const;
	FTransform GetBoneTransform(int32 BoneIndex, const FTransform& LocalToWorld) const;
	FVector GetBoneLocation(FName BoneName, EBoneSpaces::Type Space = EBoneSpaces::WorldSpace) const;
	FQuat GetBoneQuaternion(FName BoneName, EBoneSpaces::Type Space = EBoneSpaces::WorldSpace) const;
	FTransform GetRefPoseTransform(int32 BoneIndex) const;

	// The pose: component-space transforms, one per bone.
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }
	TArray<FTransform>& GetEditableComponentSpaceTransforms() { return ComponentSpaceTransforms; }
	int32 GetNumComponentSpaceTransforms() const { return ComponentSpaceTransforms.Num(); }
	// Counts every change of the pose (and of morph weights).
	uint32 GetPoseRevision() const { return PoseRevision; }

	// Sizes the pose to the mesh; false without a mesh.
	virtual bool AllocateTransformData();
	virtual void DeallocateTransformData();
	// Brings the pose up to date (the skinned mesh: nothing to evaluate; followers copy their leader).
	virtual void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr);
	// After a new pose: bumps the pose revision and refreshes the followers.
	virtual void FinalizeBoneTransform();
	virtual bool ShouldUpdateTransform(bool bLODHasChanged) const { return bLODHasChanged || bRequiredBonesUpToDate == false; }
	// Marks the pose changed: bounds, collision, followers and drawing catch up.
	void MarkRenderDynamicDataDirty();
	void MarkRenderTransformDirty();
	bool IsRenderDynamicDataDirty() const { return bRenderDynamicDataDirty; }
	void ClearRenderDynamicDataDirty() { bRenderDynamicDataDirty = false; }

	// Skinning ------------------------------------------------------------------------------------

	// Reference-to-pose matrices of every bone for a level of detail: mesh space -> component space.
	void GetCurrentRefToLocalMatrices(TArray<FMatrix44f>& OutRefToLocals, int32 InLodIdx) const;
	// Positions of the level's vertices skinned by RefToLocals, with the component's morph weights.
	static void ComputeSkinnedPositions(USkinnedMeshComponent* Component, TArray<FVector3f>& OutPositions, TArray<FMatrix44f>& CachedRefToLocals,
		const FSkeletalMeshLODRenderData& LODData, const FSkinWeightVertexBuffer& SkinWeightBuffer);
	// One vertex of level 0 skinned in the current pose, in component space.
	FVector3f GetSkinnedVertexPosition(int32 VertexIndex) const;
	// Level 0 skinned in the current pose (recomputed when the pose or the mesh changed since the
	// last call); null without a mesh. Normals and tangents are skinned too when bWithFrames (for
	// drawing); bounds and collision need only the positions.
	const FSkinnedVertexData* GetSkinnedVertexData(bool bWithFrames = true) const;

	// Morph targets: weight per morph target of the mesh (by its index in the mesh's list).
	const TArray<float>& GetMorphTargetWeights() const { return MorphTargetWeights; }

	// Leader pose --------------------------------------------------------------------------------

	// This component takes its pose from NewLeaderBoneComponent (bones matched by name).
	void SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderBoneComponent, bool bForceUpdate = false, bool bInFollowerShouldTickPose = false);
	USkinnedMeshComponent* GetLeaderPoseComponent() const { return LeaderPoseComponent.Get(); }
	const TArray<TWeakObjectPtr<USkinnedMeshComponent>>& GetFollowerPoseComponents() const { return FollowerPoseComponents; }
	// Copies the leader's pose now.
	void UpdateFollowerComponent();

	// Bounds ----------------------------------------------------------------------------------------

	// Bounds of the mesh's reference bounds instead of the posed vertices.
	UPROPERTY(EditAnywhere)
	uint8 bComponentUseFixedSkelBounds : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCastCapsuleDirectShadow : 1;
	UPROPERTY(EditAnywhere)
	uint8 bPerBoneMotionBlur : 1;

	// Engine ------------------------------------------------------------------------------------------

	int32 GetNumMaterials() const override;
	int32 GetMaterialIndex(FName MaterialSlotName) const override;
	TArray<FName> GetMaterialSlotNames() const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Without a mesh it has no geometry until one is set, which updates its bounds; a mesh's asset
	// may change its geometry without a word.
	bool AreCollisionBoundsTracked() const override { return SkeletalMesh == nullptr; }
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;
	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;
	bool HasAnySockets() const override;
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;
	USkeletalMeshSocket* FindSocket(FName InSocketName) const;
	void OnRegister() override;
	void OnUnregister() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Drawing: the CPU-skinned level 0 in the current pose, one section per render section; a new
	// pose or mesh makes a new proxy.
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;
	// The geometry the proxy draws (null without a mesh that has render data).
	TSharedPtr<const FRenderMeshData> BuildRenderMeshData() const;

	// Whether complex queries see the skinned triangles (else the reference-pose box is used).
	virtual bool UsesPerPolyCollision() const;

protected:
	UMaterialInterface* GetMeshMaterial(int32 ElementIndex) const override;
	// After a new component-space pose: revision, followers, attached children, bounds, drawing.
	void OnPoseChanged();
	// Component space of every bone from local (parent-relative) transforms.
	void FillComponentSpaceFromLocal(const TArray<FTransform>& LocalTransforms);
	// Whether the component space buffer matches the mesh.
	bool HasValidPose() const;
	void RebuildLeaderBoneMap();
	// Sets the morph weight of a mesh morph target by name (0 removes it when bRemoveZeroWeight).
	void SetMorphWeightInternal(FName MorphTargetName, float Weight, bool bRemoveZeroWeight);
	void RecomputeMorphWeights();

	UPROPERTY(EditAnywhere)
	TObjectPtr<USkeletalMesh> SkeletalMesh;

	TArray<FTransform> ComponentSpaceTransforms;
	// Morph weights by mesh morph-target name (what SetMorphTarget stores).
	TMap<FName, float> MorphTargetCurves;
	TArray<float> MorphTargetWeights;
	uint32 PoseRevision = 1;
	bool bRenderDynamicDataDirty = false;
	bool bRequiredBonesUpToDate = false;

	TWeakObjectPtr<USkinnedMeshComponent> LeaderPoseComponent;
	TArray<TWeakObjectPtr<USkinnedMeshComponent>> FollowerPoseComponents;
	// Leader bone index per bone of this mesh (INDEX_NONE: the reference pose).
	TArray<int32> LeaderBoneMap;

private:
	void EnsureSkinned(bool bWithFrames) const;
	const FTriangleMeshBVH* GetPosedCollisionMesh() const;

	uint32 ProxyPoseRevision = 0;
	uint32 ProxyMeshRevision = 0;
	const USkeletalMesh* ProxyMesh = nullptr;
	mutable FSkinnedVertexData SkinnedCache;
	mutable bool bSkinnedCacheValid = false;
	mutable TSharedPtr<FTriangleMeshBVH> PosedCollision;
	mutable uint32 PosedCollisionRevision = 0;
	mutable uint32 PosedCollisionMeshRevision = 0;
};
