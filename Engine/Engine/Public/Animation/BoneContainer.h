// FBoneContainer: the bones an evaluation works on (a sorted subset of a mesh's reference skeleton,
// parents always included), and FBoneReference, a bone named by a controller.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimTypes.h"
#include "BoneIndices.h"

class FReferenceSkeleton;
class USkeletalMesh;
class USkeleton;
class UObject;

namespace UE::Anim
{
	// Which curves an evaluation keeps (all of them here).
	struct FCurveFilterSettings
	{
	};
}

struct ENGINE_API FBoneContainer
{
public:
	FBoneContainer() = default;
	FBoneContainer(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, const UE::Anim::FCurveFilterSettings& InCurveFilterSettings, UObject& InAsset)
	{
		InitializeTo(InRequiredBoneIndexArray, InCurveFilterSettings, InAsset);
	}

	// Asset: a skeletal mesh (its reference skeleton) or a skeleton. Indices out of range are
	// dropped, missing parents are added, and the list is sorted.
	void InitializeTo(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, const UE::Anim::FCurveFilterSettings& InCurveFilterSettings, UObject& InAsset);
	// Every bone of the mesh.
	void InitializeToAllBones(const USkeletalMesh& InMesh);
	void Reset();

	bool IsValid() const { return ReferenceSkeleton != nullptr && BoneIndicesArray.Num() > 0; }
	const FReferenceSkeleton& GetReferenceSkeleton() const { return *ReferenceSkeleton; }
	const FReferenceSkeleton* GetReferenceSkeletonPtr() const { return ReferenceSkeleton; }
	const TArray<FBoneIndexType>& GetBoneIndicesArray() const { return BoneIndicesArray; }
	int32 GetNumBones() const { return BoneIndicesArray.Num(); }
	int32 GetCompactPoseNumBones() const { return BoneIndicesArray.Num(); }
	USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh; }
	USkeleton* GetSkeletonAsset() const { return Skeleton; }

	// Mesh bone <-> compact index (INDEX_NONE when the bone is not required).
	FCompactPoseBoneIndex MakeCompactPoseIndex(int32 MeshBoneIndex) const
	{
		return FCompactPoseBoneIndex(MeshToCompact.IsValidIndex(MeshBoneIndex) ? MeshToCompact[MeshBoneIndex] : INDEX_NONE);
	}
	int32 GetMeshPoseIndex(FCompactPoseBoneIndex Index) const { return BoneIndicesArray.IsValidIndex(Index.GetInt()) ? int32(BoneIndicesArray[Index.GetInt()]) : INDEX_NONE; }
	FCompactPoseBoneIndex GetParentBoneIndex(FCompactPoseBoneIndex Index) const
	{
		return FCompactPoseBoneIndex(CompactParents.IsValidIndex(Index.GetInt()) ? CompactParents[Index.GetInt()] : INDEX_NONE);
	}
	int32 GetPoseBoneIndexForBoneName(const FName& BoneName) const;
	bool Contains(FBoneIndexType MeshBoneIndex) const { return MeshToCompact.IsValidIndex(MeshBoneIndex) && MeshToCompact[MeshBoneIndex] != INDEX_NONE; }
	// The reference pose of a compact bone, relative to its parent.
	const FTransform& GetRefPoseTransform(FCompactPoseBoneIndex Index) const;

private:
	const FReferenceSkeleton* ReferenceSkeleton = nullptr;
	USkeletalMesh* SkeletalMesh = nullptr;
	USkeleton* Skeleton = nullptr;
	TArray<FBoneIndexType> BoneIndicesArray;
	TArray<int32> MeshToCompact;
	TArray<int32> CompactParents;
};

// A bone named by a controller, resolved against a bone container.
struct ENGINE_API FBoneReference
{
	FName BoneName;
	int32 BoneIndex = INDEX_NONE;
	FCompactPoseBoneIndex CachedCompactPoseIndex;

	FBoneReference() = default;
	FBoneReference(const FName& InBoneName) : BoneName(InBoneName) {}

	bool Initialize(const FBoneContainer& RequiredBones);
	bool Initialize(const USkeleton* Skeleton);
	bool IsValidToEvaluate(const FBoneContainer& RequiredBones) const { return CachedCompactPoseIndex.IsValid() && CachedCompactPoseIndex.GetInt() < RequiredBones.GetNumBones(); }
	bool IsValidToEvaluate() const { return CachedCompactPoseIndex.IsValid(); }
	FCompactPoseBoneIndex GetCompactPoseIndex(const FBoneContainer& RequiredBones) const { (void)RequiredBones; return CachedCompactPoseIndex; }
	void InvalidateCachedBoneIndex() { BoneIndex = INDEX_NONE; CachedCompactPoseIndex = FCompactPoseBoneIndex(); }
	bool operator==(const FBoneReference& Other) const { return BoneName == Other.BoneName; }
};
