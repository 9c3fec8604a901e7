#include "Animation/AnimationRuntime.h"
#include "Animation/BoneContainer.h"
#include "Animation/BonePose.h"
#include "Animation/Skeleton.h"
#include "Engine/SkeletalMesh.h"
#include "ReferenceSkeleton.h"
#include "Templates/Casts.h"

// ---- FBoneContainer

void FBoneContainer::Reset()
{
	ReferenceSkeleton = nullptr;
	SkeletalMesh = nullptr;
	Skeleton = nullptr;
	BoneIndicesArray.Reset();
	MeshToCompact.Reset();
	CompactParents.Reset();
}

void FBoneContainer::InitializeTo(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, const UE::Anim::FCurveFilterSettings& InCurveFilterSettings, UObject& InAsset)
{
	(void)InCurveFilterSettings;
	Reset();
	if (USkeletalMesh* Mesh = Cast<USkeletalMesh>(&InAsset))
	{
		SkeletalMesh = Mesh;
		Skeleton = Mesh->GetSkeleton();
		ReferenceSkeleton = &Mesh->GetRefSkeleton();
	}
	else if (USkeleton* AsSkeleton = Cast<USkeleton>(&InAsset))
	{
		Skeleton = AsSkeleton;
		ReferenceSkeleton = &AsSkeleton->GetReferenceSkeleton();
	}
	if (ReferenceSkeleton == nullptr)
	{
		return;
	}
	const int32 NumBones = ReferenceSkeleton->GetNum();
	// Required bones with their parents, sorted (parents precede children in the skeleton).
	TArray<uint8> Required;
	Required.SetNumZeroed(NumBones);
	for (const FBoneIndexType Bone : InRequiredBoneIndexArray)
	{
		for (int32 b = int32(Bone); b >= 0 && b < NumBones && !Required[b]; b = ReferenceSkeleton->GetParentIndex(b))
		{
			Required[b] = 1;
		}
	}
	MeshToCompact.Init(INDEX_NONE, NumBones);
	for (int32 b = 0; b < NumBones; ++b)
	{
		if (Required[b])
		{
			MeshToCompact[b] = BoneIndicesArray.Num();
			BoneIndicesArray.Add(FBoneIndexType(b));
		}
	}
	CompactParents.SetNum(BoneIndicesArray.Num());
	for (int32 c = 0; c < BoneIndicesArray.Num(); ++c)
	{
		const int32 Parent = ReferenceSkeleton->GetParentIndex(BoneIndicesArray[c]);
		CompactParents[c] = Parent == INDEX_NONE ? INDEX_NONE : MeshToCompact[Parent];
	}
}

void FBoneContainer::InitializeToAllBones(const USkeletalMesh& InMesh)
{
	TArray<FBoneIndexType> All;
	for (int32 b = 0; b < InMesh.GetRefSkeleton().GetNum(); ++b)
	{
		All.Add(FBoneIndexType(b));
	}
	InitializeTo(All, UE::Anim::FCurveFilterSettings(), const_cast<USkeletalMesh&>(InMesh));
}

int32 FBoneContainer::GetPoseBoneIndexForBoneName(const FName& BoneName) const
{
	if (ReferenceSkeleton == nullptr)
	{
		return INDEX_NONE;
	}
	const int32 MeshIndex = ReferenceSkeleton->FindBoneIndex(BoneName);
	return MeshToCompact.IsValidIndex(MeshIndex) ? MeshToCompact[MeshIndex] : INDEX_NONE;
}

const FTransform& FBoneContainer::GetRefPoseTransform(FCompactPoseBoneIndex Index) const
{
	return ReferenceSkeleton->GetRefBonePose()[BoneIndicesArray[Index.GetInt()]];
}

// ---- FBoneReference

bool FBoneReference::Initialize(const FBoneContainer& RequiredBones)
{
	BoneIndex = RequiredBones.IsValid() ? RequiredBones.GetReferenceSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
	CachedCompactPoseIndex = RequiredBones.MakeCompactPoseIndex(BoneIndex);
	return CachedCompactPoseIndex.IsValid();
}

bool FBoneReference::Initialize(const USkeleton* Skeleton)
{
	BoneIndex = Skeleton ? Skeleton->GetReferenceSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
	CachedCompactPoseIndex = FCompactPoseBoneIndex();
	return BoneIndex != INDEX_NONE;
}

// ---- FCompactPose

void FCompactPose::SetBoneContainer(const FBoneContainer* InBoneContainer)
{
	BoneContainer = InBoneContainer;
	Bones.SetNum(InBoneContainer ? InBoneContainer->GetNumBones() : 0);
}

void FCompactPose::ResetToRefPose()
{
	if (BoneContainer == nullptr || !BoneContainer->IsValid())
	{
		Bones.Reset();
		return;
	}
	Bones.SetNum(BoneContainer->GetNumBones());
	for (int32 i = 0; i < Bones.Num(); ++i)
	{
		Bones[i] = BoneContainer->GetRefPoseTransform(FCompactPoseBoneIndex(i));
	}
}

void FCompactPose::ResetToAdditiveIdentity()
{
	for (FTransform& T : Bones)
	{
		T = FTransform(FQuat::Identity, FVector::ZeroVector, FVector::ZeroVector);
	}
}

void FCompactPose::NormalizeRotations()
{
	for (FTransform& T : Bones)
	{
		T.NormalizeRotation();
	}
}

bool FCompactPose::ContainsNaN() const
{
	for (const FTransform& T : Bones)
	{
		if (T.ContainsNaN())
		{
			return true;
		}
	}
	return false;
}

// ---- FCSPose<FCompactPose>

void FCSPose<FCompactPose>::InitPose(const FBoneContainer* InBoneContainer)
{
	Pose.SetBoneContainer(InBoneContainer);
	Pose.ResetToRefPose();
	ComponentSpace.SetNum(Pose.GetNumBones());
	ComponentSpaceFlags.Init(0, Pose.GetNumBones());
}

void FCSPose<FCompactPose>::InitPose(const FCompactPose& SrcPose)
{
	Pose = SrcPose;
	ComponentSpace.SetNum(Pose.GetNumBones());
	ComponentSpaceFlags.Init(0, Pose.GetNumBones());
}

void FCSPose<FCompactPose>::InitPose(FCompactPose&& SrcPose)
{
	Pose = MoveTemp(SrcPose);
	ComponentSpace.SetNum(Pose.GetNumBones());
	ComponentSpaceFlags.Init(0, Pose.GetNumBones());
}

void FCSPose<FCompactPose>::ResetToRefPose(const FBoneContainer* InBoneContainer)
{
	if (InBoneContainer)
	{
		Pose.SetBoneContainer(InBoneContainer);
	}
	Pose.ResetToRefPose();
	ComponentSpace.SetNum(Pose.GetNumBones());
	ComponentSpaceFlags.Init(0, Pose.GetNumBones());
}

const FTransform& FCSPose<FCompactPose>::GetComponentSpaceTransform(FCompactPoseBoneIndex BoneIndex)
{
	const int32 Index = BoneIndex.GetInt();
	if (!ComponentSpaceFlags[Index])
	{
		// Parents precede children: fill from the nearest current ancestor downwards (no recursion,
		// however deep the chain).
		int32 First = Index;
		for (int32 P = Pose.GetParentBoneIndex(BoneIndex).GetInt(); P != INDEX_NONE && !ComponentSpaceFlags[P]; P = Pose.GetParentBoneIndex(FCompactPoseBoneIndex(P)).GetInt())
		{
			First = P;
		}
		for (int32 i = First; i <= Index; ++i)
		{
			if (ComponentSpaceFlags[i])
			{
				continue;
			}
			const FCompactPoseBoneIndex Parent = Pose.GetParentBoneIndex(FCompactPoseBoneIndex(i));
			if (Parent.IsValid() && !ComponentSpaceFlags[Parent.GetInt()])
			{
				continue; // not on the path to Index
			}
			ComponentSpace[i] = Parent.IsValid() ? Pose[FCompactPoseBoneIndex(i)] * ComponentSpace[Parent.GetInt()] : Pose[FCompactPoseBoneIndex(i)];
			ComponentSpaceFlags[i] = 1;
		}
	}
	return ComponentSpace[Index];
}

void FCSPose<FCompactPose>::SetComponentSpaceTransform(FCompactPoseBoneIndex BoneIndex, const FTransform& NewTransform)
{
	const int32 Index = BoneIndex.GetInt();
	const FCompactPoseBoneIndex Parent = Pose.GetParentBoneIndex(BoneIndex);
	Pose[BoneIndex] = Parent.IsValid() ? NewTransform.GetRelativeTransform(GetComponentSpaceTransform(Parent)) : NewTransform;
	ComponentSpace[Index] = NewTransform;
	ComponentSpaceFlags[Index] = 1;
	// Descendants (later indices) follow their parent: their component space is recomputed on
	// demand. A bone whose parent is not current is dropped too (parents precede children, so every
	// descendant is reached; others only recompute).
	for (int32 i = Index + 1; i < ComponentSpaceFlags.Num(); ++i)
	{
		if (ComponentSpaceFlags[i])
		{
			const int32 P = Pose.GetParentBoneIndex(FCompactPoseBoneIndex(i)).GetInt();
			if (P == Index || (P != INDEX_NONE && !ComponentSpaceFlags[P]))
			{
				ComponentSpaceFlags[i] = 0;
			}
		}
	}
}

void FCSPose<FCompactPose>::SafeSetCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms)
{
	for (const FBoneTransform& BT : BoneTransforms)
	{
		if (BT.BoneIndex.IsValid() && BT.BoneIndex.GetInt() < Pose.GetNumBones())
		{
			SetComponentSpaceTransform(BT.BoneIndex, BT.Transform);
		}
	}
}

void FCSPose<FCompactPose>::LocalBlendCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms, float Alpha)
{
	if (Alpha >= 1.f - UE_KINDA_SMALL_NUMBER)
	{
		SafeSetCSBoneTransforms(BoneTransforms);
		return;
	}
	if (Alpha <= UE_KINDA_SMALL_NUMBER)
	{
		return;
	}
	for (const FBoneTransform& BT : BoneTransforms)
	{
		if (!BT.BoneIndex.IsValid() || BT.BoneIndex.GetInt() >= Pose.GetNumBones())
		{
			continue;
		}
		const FCompactPoseBoneIndex Parent = Pose.GetParentBoneIndex(BT.BoneIndex);
		const FTransform TargetLocal = Parent.IsValid() ? BT.Transform.GetRelativeTransform(GetComponentSpaceTransform(Parent)) : BT.Transform;
		FTransform Blended;
		Blended.Blend(Pose[BT.BoneIndex], TargetLocal, Alpha);
		const FTransform NewCS = Parent.IsValid() ? Blended * GetComponentSpaceTransform(Parent) : Blended;
		SetComponentSpaceTransform(BT.BoneIndex, NewCS);
	}
}

void FCSPose<FCompactPose>::ConvertComponentPosesToLocalPoses(FCSPose<FCompactPose>&& InPose, FCompactPose& OutPose)
{
	OutPose = MoveTemp(InPose.Pose);
}

void FCSPose<FCompactPose>::ConvertComponentPosesToLocalPoses(const FCSPose<FCompactPose>& InPose, FCompactPose& OutPose)
{
	OutPose = InPose.Pose;
}

// ---- FA2CSPose

void FA2CSPose::AllocateLocalPoses(const FBoneContainer& InBoneContainer, const TArray<FTransform>& LocalBones)
{
	BoneContainer = &InBoneContainer;
	LocalPoses = LocalBones;
	ComponentSpacePoses.SetNum(LocalPoses.Num());
	ComponentSpaceFlags.Init(0, LocalPoses.Num());
}

FTransform FA2CSPose::GetComponentSpaceTransform(int32 MeshBoneIndex)
{
	if (!IsValid() || !LocalPoses.IsValidIndex(MeshBoneIndex))
	{
		return FTransform::Identity;
	}
	if (!ComponentSpaceFlags[MeshBoneIndex])
	{
		const FReferenceSkeleton& Ref = BoneContainer->GetReferenceSkeleton();
		// The chain up to the first computed ancestor, then down (no recursion).
		TArray<int32> Chain;
		for (int32 b = MeshBoneIndex; LocalPoses.IsValidIndex(b) && !ComponentSpaceFlags[b]; b = Ref.GetParentIndex(b))
		{
			Chain.Add(b);
		}
		for (int32 c = Chain.Num() - 1; c >= 0; --c)
		{
			const int32 b = Chain[c];
			const int32 Parent = Ref.GetParentIndex(b);
			ComponentSpacePoses[b] = LocalPoses.IsValidIndex(Parent) ? LocalPoses[b] * ComponentSpacePoses[Parent] : LocalPoses[b];
			ComponentSpaceFlags[b] = 1;
		}
	}
	return ComponentSpacePoses[MeshBoneIndex];
}

void FA2CSPose::SetComponentSpaceTransform(int32 MeshBoneIndex, const FTransform& NewTransform)
{
	if (!IsValid() || !LocalPoses.IsValidIndex(MeshBoneIndex))
	{
		return;
	}
	const int32 Parent = BoneContainer->GetReferenceSkeleton().GetParentIndex(MeshBoneIndex);
	LocalPoses[MeshBoneIndex] = LocalPoses.IsValidIndex(Parent) ? NewTransform.GetRelativeTransform(GetComponentSpaceTransform(Parent)) : NewTransform;
	ComponentSpaceFlags.Init(0, LocalPoses.Num());
}

// ---- FAnimationRuntime

void FAnimationRuntime::ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases, FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space)
{
	switch (Space)
	{
	case BCS_WorldSpace:
		InOutCSBoneTM *= ComponentTransform;
		break;
	case BCS_ParentBoneSpace:
	{
		const FCompactPoseBoneIndex Parent = MeshBases.GetPose().GetParentBoneIndex(BoneIndex);
		if (Parent.IsValid())
		{
			InOutCSBoneTM = InOutCSBoneTM.GetRelativeTransform(MeshBases.GetComponentSpaceTransform(Parent));
		}
		break;
	}
	case BCS_BoneSpace:
		InOutCSBoneTM = InOutCSBoneTM.GetRelativeTransform(MeshBases.GetComponentSpaceTransform(BoneIndex));
		break;
	default:
		break;
	}
}

void FAnimationRuntime::ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases, FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space)
{
	switch (Space)
	{
	case BCS_WorldSpace:
		InOutBoneSpaceTM.SetToRelativeTransform(ComponentTransform);
		break;
	case BCS_ParentBoneSpace:
	{
		const FCompactPoseBoneIndex Parent = MeshBases.GetPose().GetParentBoneIndex(BoneIndex);
		if (Parent.IsValid())
		{
			InOutBoneSpaceTM *= MeshBases.GetComponentSpaceTransform(Parent);
		}
		break;
	}
	case BCS_BoneSpace:
		InOutBoneSpaceTM *= MeshBases.GetComponentSpaceTransform(BoneIndex);
		break;
	default:
		break;
	}
}
