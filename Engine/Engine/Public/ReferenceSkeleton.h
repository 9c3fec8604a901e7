// FReferenceSkeleton: the bones of a skeletal mesh, in an order where every parent precedes its
// children (bone 0 is the only root), each with its reference (bind) pose relative to its parent.
#pragma once

#include "CoreMinimal.h"

class USkeleton;

struct ENGINE_API FMeshBoneInfo
{
	FName Name;
	// Index of the parent bone, INDEX_NONE for the root.
	int32 ParentIndex = INDEX_NONE;
	FString ExportName;

	FMeshBoneInfo() = default;
	FMeshBoneInfo(const FName& InName, const FString& InExportName, int32 InParentIndex) : Name(InName), ParentIndex(InParentIndex), ExportName(InExportName) {}
	bool operator==(const FMeshBoneInfo& B) const { return Name == B.Name; }
};

class ENGINE_API FReferenceSkeleton
{
public:
	FReferenceSkeleton() = default;

	int32 GetNum() const { return RefBoneInfo.Num(); }
	int32 GetRawBoneNum() const { return RefBoneInfo.Num(); }
	const TArray<FMeshBoneInfo>& GetRefBoneInfo() const { return RefBoneInfo; }
	const TArray<FMeshBoneInfo>& GetRawRefBoneInfo() const { return RefBoneInfo; }
	const TArray<FTransform>& GetRefBonePose() const { return RefBonePose; }
	const TArray<FTransform>& GetRawRefBonePose() const { return RefBonePose; }
	bool IsValidIndex(int32 Index) const { return RefBoneInfo.IsValidIndex(Index); }
	bool IsValidRawIndex(int32 Index) const { return RefBoneInfo.IsValidIndex(Index); }

	// INDEX_NONE for an unknown name.
	int32 FindBoneIndex(const FName& BoneName) const;
	int32 FindRawBoneIndex(const FName& BoneName) const { return FindBoneIndex(BoneName); }
	FName GetBoneName(int32 BoneIndex) const { return RefBoneInfo.IsValidIndex(BoneIndex) ? RefBoneInfo[BoneIndex].Name : NAME_None; }
	int32 GetParentIndex(int32 BoneIndex) const { return RefBoneInfo.IsValidIndex(BoneIndex) ? RefBoneInfo[BoneIndex].ParentIndex : INDEX_NONE; }
	int32 GetRawParentIndex(int32 BoneIndex) const { return GetParentIndex(BoneIndex); }
	// Number of bones between the bone and the root (0 for the root).
	int32 GetDepthBetweenBones(int32 BoneIndex, int32 ParentBoneIndex) const;
	// True when ParentBoneIndex is an ancestor of ChildBoneIndex.
	bool BoneIsChildOf(int32 ChildBoneIndex, int32 ParentBoneIndex) const;
	// Direct children of a bone, in index order; returns their count.
	int32 GetDirectChildBones(int32 ParentBoneIndex, TArray<int32>& Children) const;

	// The bone's reference pose in component space.
	FTransform GetRefBoneComponentTransform(int32 BoneIndex) const;
	// Reference pose of every bone in component space.
	void GetComponentSpaceRefPose(TArray<FTransform>& OutTransforms) const;

	// Removes every bone (Size: room to keep).
	void Empty(int32 Size = 0);
	// Rebuilds the name lookup; the skeleton argument is where the bones are merged (not needed here).
	void RebuildRefSkeleton(const USkeleton* Skeleton, bool bRebuildNameMap);
	void RebuildNameToIndexMap();

private:
	friend class FReferenceSkeletonModifier;

	TArray<FMeshBoneInfo> RefBoneInfo;
	TArray<FTransform> RefBonePose;
	TMap<FName, int32> NameToIndexMap;
};

// Adds and changes bones of a reference skeleton; the name lookup is rebuilt when it goes.
class ENGINE_API FReferenceSkeletonModifier
{
public:
	FReferenceSkeletonModifier(FReferenceSkeleton& InRefSkel, const USkeleton* InSkeleton) : RefSkeleton(InRefSkel), Skeleton(InSkeleton) {}
	~FReferenceSkeletonModifier();
	FReferenceSkeletonModifier(const FReferenceSkeletonModifier&) = delete;
	FReferenceSkeletonModifier& operator=(const FReferenceSkeletonModifier&) = delete;

	// Appends a bone. Refused (false, one log line) when the name is none or taken, the pose is not
	// finite, the first bone has a parent, a later bone has none, or the parent does not precede it.
	bool Add(const FMeshBoneInfo& BoneInfo, const FTransform& BonePose);
	void UpdateRefPoseTransform(int32 BoneIndex, const FTransform& BonePose);
	void Rename(int32 BoneIndex, FName NewName);
	int32 FindBoneIndex(const FName& BoneName) const { return RefSkeleton.FindBoneIndex(BoneName); }
	const FReferenceSkeleton& GetReferenceSkeleton() const { return RefSkeleton; }

private:
	FReferenceSkeleton& RefSkeleton;
	const USkeleton* Skeleton;
};
