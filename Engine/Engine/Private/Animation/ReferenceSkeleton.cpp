#include "ReferenceSkeleton.h"

#include "Animation/Skeleton.h"
#include "Engine/SkeletalMesh.h"
#include "GPUSkinPublicDefs.h"

DEFINE_LOG_CATEGORY_STATIC(LogReferenceSkeleton, Log, All);

namespace
{
	bool IsFiniteTransform(const FTransform& T)
	{
		return !T.ContainsNaN() && FMath::IsFinite(T.GetTranslation().X) && FMath::IsFinite(T.GetTranslation().Y) && FMath::IsFinite(T.GetTranslation().Z)
			&& FMath::IsFinite(T.GetScale3D().X) && FMath::IsFinite(T.GetScale3D().Y) && FMath::IsFinite(T.GetScale3D().Z);
	}
}

// ---- FReferenceSkeleton

int32 FReferenceSkeleton::FindBoneIndex(const FName& BoneName) const
{
	if (BoneName.IsNone())
	{
		return INDEX_NONE;
	}
	if (const int32* Found = NameToIndexMap.Find(BoneName))
	{
		return *Found;
	}
	return INDEX_NONE;
}

int32 FReferenceSkeleton::GetDepthBetweenBones(int32 BoneIndex, int32 ParentBoneIndex) const
{
	if (BoneIndex < ParentBoneIndex || !IsValidIndex(BoneIndex))
	{
		return INDEX_NONE;
	}
	int32 Depth = 0;
	int32 Current = BoneIndex;
	while (Current != ParentBoneIndex)
	{
		Current = GetParentIndex(Current);
		if (Current == INDEX_NONE)
		{
			return INDEX_NONE;
		}
		++Depth;
	}
	return Depth;
}

bool FReferenceSkeleton::BoneIsChildOf(int32 ChildBoneIndex, int32 ParentBoneIndex) const
{
	if (!IsValidIndex(ChildBoneIndex) || !IsValidIndex(ParentBoneIndex) || ChildBoneIndex <= ParentBoneIndex)
	{
		return false;
	}
	for (int32 Current = GetParentIndex(ChildBoneIndex); Current != INDEX_NONE; Current = GetParentIndex(Current))
	{
		if (Current == ParentBoneIndex)
		{
			return true;
		}
	}
	return false;
}

int32 FReferenceSkeleton::GetDirectChildBones(int32 ParentBoneIndex, TArray<int32>& Children) const
{
	Children.Reset();
	for (int32 i = ParentBoneIndex + 1; i < RefBoneInfo.Num(); ++i)
	{
		if (RefBoneInfo[i].ParentIndex == ParentBoneIndex)
		{
			Children.Add(i);
		}
	}
	return Children.Num();
}

FTransform FReferenceSkeleton::GetRefBoneComponentTransform(int32 BoneIndex) const
{
	if (!IsValidIndex(BoneIndex))
	{
		return FTransform::Identity;
	}
	FTransform Result = RefBonePose[BoneIndex];
	for (int32 Parent = RefBoneInfo[BoneIndex].ParentIndex; Parent != INDEX_NONE; Parent = RefBoneInfo[Parent].ParentIndex)
	{
		Result = Result * RefBonePose[Parent];
	}
	return Result;
}

void FReferenceSkeleton::GetComponentSpaceRefPose(TArray<FTransform>& OutTransforms) const
{
	OutTransforms.SetNum(RefBonePose.Num());
	for (int32 i = 0; i < RefBonePose.Num(); ++i)
	{
		const int32 Parent = RefBoneInfo[i].ParentIndex;
		OutTransforms[i] = Parent == INDEX_NONE ? RefBonePose[i] : RefBonePose[i] * OutTransforms[Parent];
	}
}

void FReferenceSkeleton::Empty(int32 Size)
{
	RefBoneInfo.Empty(Size);
	RefBonePose.Empty(Size);
	NameToIndexMap.Empty();
}

void FReferenceSkeleton::RebuildRefSkeleton(const USkeleton* Skeleton, bool bRebuildNameMap)
{
	(void)Skeleton;
	(void)bRebuildNameMap;
	RebuildNameToIndexMap();
}

void FReferenceSkeleton::RebuildNameToIndexMap()
{
	NameToIndexMap.Empty();
	for (int32 i = 0; i < RefBoneInfo.Num(); ++i)
	{
		NameToIndexMap.Add(RefBoneInfo[i].Name, i);
	}
}

// ---- FReferenceSkeletonModifier

FReferenceSkeletonModifier::~FReferenceSkeletonModifier()
{
	RefSkeleton.RebuildNameToIndexMap();
}

bool FReferenceSkeletonModifier::Add(const FMeshBoneInfo& BoneInfo, const FTransform& BonePose)
{
	const int32 NewIndex = RefSkeleton.RefBoneInfo.Num();
	const TCHAR* Problem = nullptr;
	if (BoneInfo.Name.IsNone())
	{
		Problem = TEXT("a bone without a name");
	}
	else if (RefSkeleton.NameToIndexMap.Contains(BoneInfo.Name))
	{
		Problem = TEXT("a bone name that is taken");
	}
	else if (NewIndex >= MAX_BONES_PER_SKELETON)
	{
		Problem = TEXT("too many bones");
	}
	else if (NewIndex == 0 && BoneInfo.ParentIndex != INDEX_NONE)
	{
		Problem = TEXT("a first bone with a parent");
	}
	else if (NewIndex > 0 && (BoneInfo.ParentIndex < 0 || BoneInfo.ParentIndex >= NewIndex))
	{
		Problem = TEXT("a bone whose parent does not precede it");
	}
	else if (!IsFiniteTransform(BonePose))
	{
		Problem = TEXT("a bone pose that is not finite");
	}
	if (Problem)
	{
		UE_LOG(LogReferenceSkeleton, Warning, TEXT("Reference skeleton: refused %s (%s)"), Problem, *BoneInfo.Name.ToString());
		return false;
	}
	RefSkeleton.RefBoneInfo.Add(BoneInfo);
	FTransform Pose = BonePose;
	Pose.NormalizeRotation();
	RefSkeleton.RefBonePose.Add(Pose);
	RefSkeleton.NameToIndexMap.Add(BoneInfo.Name, NewIndex);
	return true;
}

void FReferenceSkeletonModifier::UpdateRefPoseTransform(int32 BoneIndex, const FTransform& BonePose)
{
	if (RefSkeleton.RefBonePose.IsValidIndex(BoneIndex) && IsFiniteTransform(BonePose))
	{
		RefSkeleton.RefBonePose[BoneIndex] = BonePose;
	}
}

void FReferenceSkeletonModifier::Rename(int32 BoneIndex, FName NewName)
{
	if (RefSkeleton.RefBoneInfo.IsValidIndex(BoneIndex) && !NewName.IsNone() && !RefSkeleton.NameToIndexMap.Contains(NewName))
	{
		RefSkeleton.NameToIndexMap.Remove(RefSkeleton.RefBoneInfo[BoneIndex].Name);
		RefSkeleton.RefBoneInfo[BoneIndex].Name = NewName;
		RefSkeleton.NameToIndexMap.Add(NewName, BoneIndex);
	}
}

// ---- USkeleton

bool USkeleton::MergeAllBonesToBoneTree(const USkeletalMesh* InSkelMesh, bool bShowProgress)
{
	(void)bShowProgress;
	if (InSkelMesh == nullptr)
	{
		return false;
	}
	const FReferenceSkeleton& MeshRef = InSkelMesh->GetRefSkeleton();
	FReferenceSkeletonModifier Modifier(ReferenceSkeleton, this);
	for (int32 i = 0; i < MeshRef.GetNum(); ++i)
	{
		const FMeshBoneInfo& Info = MeshRef.GetRefBoneInfo()[i];
		if (ReferenceSkeleton.FindBoneIndex(Info.Name) != INDEX_NONE)
		{
			continue;
		}
		int32 Parent = INDEX_NONE;
		if (Info.ParentIndex != INDEX_NONE)
		{
			Parent = ReferenceSkeleton.FindBoneIndex(MeshRef.GetBoneName(Info.ParentIndex));
			if (Parent == INDEX_NONE)
			{
				return false;
			}
		}
		if (!Modifier.Add(FMeshBoneInfo(Info.Name, Info.ExportName, Parent), MeshRef.GetRefBonePose()[i]))
		{
			return false;
		}
	}
	return true;
}

bool USkeleton::IsCompatibleMesh(const USkeletalMesh* InSkelMesh) const
{
	if (InSkelMesh == nullptr)
	{
		return false;
	}
	const FReferenceSkeleton& MeshRef = InSkelMesh->GetRefSkeleton();
	for (int32 i = 0; i < MeshRef.GetNum(); ++i)
	{
		const int32 Mine = ReferenceSkeleton.FindBoneIndex(MeshRef.GetBoneName(i));
		if (Mine == INDEX_NONE)
		{
			return false;
		}
		const int32 MeshParent = MeshRef.GetParentIndex(i);
		const FName ParentName = MeshParent == INDEX_NONE ? NAME_None : MeshRef.GetBoneName(MeshParent);
		if (ReferenceSkeleton.GetBoneName(ReferenceSkeleton.GetParentIndex(Mine)) != ParentName)
		{
			return false;
		}
	}
	return true;
}
