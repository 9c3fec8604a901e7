#include "Components/PoseableMeshComponent.h"

#include "Animation/BonePose.h"
#include "Components/SkeletalMeshComponent.h"

DEFINE_LOG_CATEGORY_STATIC(LogPoseableMesh, Log, All);

UPoseableMeshComponent::UPoseableMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UPoseableMeshComponent::SetSkinnedAssetAndUpdate(USkeletalMesh* InSkinnedAsset, bool bReinitPose)
{
	if (InSkinnedAsset != SkeletalMesh || bReinitPose)
	{
		BoneSpaceTransforms.Reset();
	}
	USkinnedMeshComponent::SetSkinnedAssetAndUpdate(InSkinnedAsset, bReinitPose);
	AllocateTransformData();
	bPoseDirty = false;
}

bool UPoseableMeshComponent::AllocateTransformData()
{
	if (!USkinnedMeshComponent::AllocateTransformData())
	{
		BoneSpaceTransforms.Reset();
		RequiredBones.Reset();
		return false;
	}
	const FReferenceSkeleton& Ref = SkeletalMesh->GetRefSkeleton();
	if (BoneSpaceTransforms.Num() != Ref.GetNum() || RequiredBones.GetSkeletalMeshAsset() != SkeletalMesh)
	{
		BoneSpaceTransforms = Ref.GetRefBonePose();
		RequiredBones.InitializeToAllBones(*SkeletalMesh);
		FillComponentSpaceFromLocal(BoneSpaceTransforms);
		FinalizeBoneTransform();
	}
	return true;
}

void UPoseableMeshComponent::MarkRefreshTransformDirty()
{
	bPoseDirty = true;
}

void UPoseableMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* TickFunction)
{
	(void)TickFunction;
	if (SkeletalMesh == nullptr || ComponentSpaceTransforms.Num() == 0)
	{
		return;
	}
	if (LeaderPoseComponent.IsValid())
	{
		USkinnedMeshComponent::RefreshBoneTransforms(TickFunction);
		bPoseDirty = false;
		return;
	}
	FillComponentSpaceFromLocal(BoneSpaceTransforms);
	bRequiredBonesUpToDate = true;
	OnPoseChanged();
	bPoseDirty = false;
}

void UPoseableMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	USkinnedMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
}

void UPoseableMeshComponent::SetBoneTransformByName(FName BoneName, const FTransform& InTransform, EBoneSpaces::Type BoneSpace)
{
	if (SkeletalMesh == nullptr || !RequiredBones.IsValid())
	{
		return;
	}
	const int32 BoneIndex = GetBoneIndex(BoneName);
	if (BoneIndex < 0 || BoneIndex >= BoneSpaceTransforms.Num() || InTransform.ContainsNaN())
	{
		return;
	}
	FTransform NewTransform = InTransform;
	if (BoneSpace == EBoneSpaces::WorldSpace)
	{
		NewTransform.SetToRelativeTransform(GetComponentTransform());
	}
	const int32 ParentIndex = SkeletalMesh->GetRefSkeleton().GetParentIndex(BoneIndex);
	if (ParentIndex >= 0)
	{
		FA2CSPose CSPose;
		CSPose.AllocateLocalPoses(RequiredBones, BoneSpaceTransforms);
		NewTransform.SetToRelativeTransform(CSPose.GetComponentSpaceTransform(ParentIndex));
	}
	BoneSpaceTransforms[BoneIndex] = NewTransform;
	MarkRefreshTransformDirty();
}

void UPoseableMeshComponent::SetBoneLocationByName(FName BoneName, FVector InLocation, EBoneSpaces::Type BoneSpace)
{
	FTransform T = GetBoneTransformByName(BoneName, BoneSpace);
	T.SetLocation(InLocation);
	SetBoneTransformByName(BoneName, T, BoneSpace);
}

void UPoseableMeshComponent::SetBoneRotationByName(FName BoneName, FRotator InRotation, EBoneSpaces::Type BoneSpace)
{
	FTransform T = GetBoneTransformByName(BoneName, BoneSpace);
	T.SetRotation(FQuat(InRotation));
	SetBoneTransformByName(BoneName, T, BoneSpace);
}

void UPoseableMeshComponent::SetBoneScaleByName(FName BoneName, FVector InScale3D, EBoneSpaces::Type BoneSpace)
{
	FTransform T = GetBoneTransformByName(BoneName, BoneSpace);
	T.SetScale3D(InScale3D);
	SetBoneTransformByName(BoneName, T, BoneSpace);
}

FTransform UPoseableMeshComponent::GetBoneTransformByName(FName BoneName, EBoneSpaces::Type BoneSpace)
{
	if (SkeletalMesh == nullptr || !RequiredBones.IsValid())
	{
		return FTransform::Identity;
	}
	const int32 BoneIndex = GetBoneIndex(BoneName);
	if (BoneIndex < 0 || BoneIndex >= BoneSpaceTransforms.Num())
	{
		UE_LOG(LogPoseableMesh, Warning, TEXT("Invalid Bone Name '%s'"), *BoneName.ToString());
		return FTransform::Identity;
	}
	FA2CSPose CSPose;
	CSPose.AllocateLocalPoses(RequiredBones, BoneSpaceTransforms);
	const FTransform Component = CSPose.GetComponentSpaceTransform(BoneIndex);
	return BoneSpace == EBoneSpaces::WorldSpace ? Component * GetComponentTransform() : Component;
}

void UPoseableMeshComponent::ResetBoneTransformByName(FName BoneName)
{
	if (SkeletalMesh == nullptr || !RequiredBones.IsValid())
	{
		return;
	}
	const int32 BoneIndex = GetBoneIndex(BoneName);
	if (BoneIndex >= 0 && BoneIndex < BoneSpaceTransforms.Num())
	{
		BoneSpaceTransforms[BoneIndex] = SkeletalMesh->GetRefSkeleton().GetRefBonePose()[BoneIndex];
		MarkRefreshTransformDirty();
	}
	else
	{
		UE_LOG(LogPoseableMesh, Warning, TEXT("Invalid Bone Name '%s'"), *BoneName.ToString());
	}
}

void UPoseableMeshComponent::CopyPoseFromSkeletalComponent(USkeletalMeshComponent* InComponentToCopy)
{
	if (InComponentToCopy == nullptr || SkeletalMesh == nullptr || InComponentToCopy->GetSkeletalMeshAsset() == nullptr)
	{
		return;
	}
	const TArray<FTransform>& Source = InComponentToCopy->GetBoneSpaceTransforms();
	if (InComponentToCopy->GetSkeletalMeshAsset() == SkeletalMesh && Source.Num() == BoneSpaceTransforms.Num())
	{
		BoneSpaceTransforms = Source;
	}
	else
	{
		for (int32 i = 0; i < BoneSpaceTransforms.Num(); ++i)
		{
			const int32 Theirs = InComponentToCopy->GetBoneIndex(GetBoneName(i));
			if (Source.IsValidIndex(Theirs))
			{
				BoneSpaceTransforms[i] = Source[Theirs];
			}
		}
	}
	MarkRefreshTransformDirty();
}
