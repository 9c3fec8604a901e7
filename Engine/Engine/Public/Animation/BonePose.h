// Poses: FCompactPose holds bone transforms relative to their parents; FCSPose turns them into
// component space on demand and takes component-space changes back (children follow their parent);
// FA2CSPose does the same for a plain array of local transforms over a bone container.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimTypes.h"
#include "Animation/BoneContainer.h"

class ENGINE_API FCompactPose
{
public:
	void SetBoneContainer(const FBoneContainer* InBoneContainer);
	const FBoneContainer& GetBoneContainer() const { return *BoneContainer; }
	bool IsValid() const { return BoneContainer != nullptr && BoneContainer->IsValid(); }
	int32 GetNumBones() const { return Bones.Num(); }
	void ResetToRefPose();
	void ResetToAdditiveIdentity();
	void NormalizeRotations();
	bool ContainsNaN() const;

	FTransform& operator[](FCompactPoseBoneIndex Index) { return Bones[Index.GetInt()]; }
	const FTransform& operator[](FCompactPoseBoneIndex Index) const { return Bones[Index.GetInt()]; }
	FCompactPoseBoneIndex GetParentBoneIndex(FCompactPoseBoneIndex Index) const { return BoneContainer->GetParentBoneIndex(Index); }
	TArray<FTransform>& GetMutableBones() { return Bones; }
	const TArray<FTransform>& GetBones() const { return Bones; }

	template <typename FunctionType>
	void ForEachBoneIndex(FunctionType&& Function) const
	{
		for (int32 i = 0; i < Bones.Num(); ++i)
		{
			Function(FCompactPoseBoneIndex(i));
		}
	}

private:
	TArray<FTransform> Bones;
	const FBoneContainer* BoneContainer = nullptr;
};

template <class PoseType>
struct FCSPose;

template <>
struct ENGINE_API FCSPose<FCompactPose>
{
	void InitPose(const FBoneContainer* InBoneContainer);
	void InitPose(const FCompactPose& SrcPose);
	void InitPose(FCompactPose&& SrcPose);
	void ResetToRefPose(const FBoneContainer* InBoneContainer = nullptr);

	const FCompactPose& GetPose() const { return Pose; }
	const FBoneContainer& GetBoneContainer() const { return Pose.GetBoneContainer(); }
	// The bone in component space (computed from its parents when needed).
	const FTransform& GetComponentSpaceTransform(FCompactPoseBoneIndex BoneIndex);
	const FTransform& GetLocalSpaceTransform(FCompactPoseBoneIndex BoneIndex) const { return Pose[BoneIndex]; }
	// Sets one bone in component space; its children keep their local transforms (so they follow).
	void SetComponentSpaceTransform(FCompactPoseBoneIndex BoneIndex, const FTransform& NewTransform);
	// Sets several bones in component space (sorted parents first): each keeps the transform
	// given, children of a changed bone follow it.
	void SafeSetCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms);
	// The same, blended with the current pose by Alpha in local space.
	void LocalBlendCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms, float Alpha);
	// Local transforms of every bone.
	static void ConvertComponentPosesToLocalPoses(FCSPose<FCompactPose>&& InPose, FCompactPose& OutPose);
	static void ConvertComponentPosesToLocalPoses(const FCSPose<FCompactPose>& InPose, FCompactPose& OutPose);

private:
	FCompactPose Pose;
	TArray<FTransform> ComponentSpace;
	// 1: ComponentSpace[i] is current.
	TArray<uint8> ComponentSpaceFlags;
};

// Component-space transforms of a local pose over a bone container (mesh bone indices).
class ENGINE_API FA2CSPose
{
public:
	void AllocateLocalPoses(const FBoneContainer& InBoneContainer, const TArray<FTransform>& LocalBones);
	bool IsValid() const { return BoneContainer != nullptr && LocalPoses.Num() > 0; }
	// MeshBoneIndex is an index into the mesh's reference skeleton.
	FTransform GetComponentSpaceTransform(int32 MeshBoneIndex);
	FTransform GetLocalSpaceTransform(int32 MeshBoneIndex) const { return LocalPoses.IsValidIndex(MeshBoneIndex) ? LocalPoses[MeshBoneIndex] : FTransform::Identity; }
	void SetComponentSpaceTransform(int32 MeshBoneIndex, const FTransform& NewTransform);

private:
	const FBoneContainer* BoneContainer = nullptr;
	TArray<FTransform> LocalPoses;
	TArray<FTransform> ComponentSpacePoses;
	TArray<uint8> ComponentSpaceFlags;
};
