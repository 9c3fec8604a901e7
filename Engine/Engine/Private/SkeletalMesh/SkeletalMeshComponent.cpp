#include "Components/SkeletalMeshComponent.h"

#include "Animation/AnimInstance.h"
#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogSkeletalMeshComponent, Log, All);

USkeletalMeshComponent::USkeletalMeshComponent() : bEnablePerPolyCollision(false), bUpdateJointsFromAnimation(false)
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

USkeletalMeshComponent::~USkeletalMeshComponent() = default;

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose)
{
	if (NewMesh == SkeletalMesh && !bReinitPose)
	{
		return;
	}
	const bool bMeshChanged = NewMesh != SkeletalMesh;
	if (bMeshChanged || bReinitPose)
	{
		BoneSpaceTransforms.Reset();
	}
	USkinnedMeshComponent::SetSkinnedAssetAndUpdate(NewMesh, bReinitPose);
	if (SkeletalMesh == nullptr)
	{
		ClearAnimScriptInstance();
		return;
	}
	InitAnim(bReinitPose);
}

bool USkeletalMeshComponent::AllocateTransformData()
{
	if (!USkinnedMeshComponent::AllocateTransformData())
	{
		BoneSpaceTransforms.Reset();
		return false;
	}
	if (BoneSpaceTransforms.Num() != SkeletalMesh->GetRefSkeleton().GetNum())
	{
		BoneSpaceTransforms = SkeletalMesh->GetRefSkeleton().GetRefBonePose();
	}
	return true;
}

void USkeletalMeshComponent::SetAnimationMode(EAnimationMode::Type InAnimationMode)
{
	if (AnimationMode != InAnimationMode)
	{
		AnimationMode = InAnimationMode;
		ClearAnimScriptInstance();
		InitAnim(true);
	}
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
	if (NewClass && !NewClass->IsChildOf(UAnimInstance::StaticClass()))
	{
		UE_LOG(LogSkeletalMeshComponent, Warning, TEXT("%s: %s is not an animation instance class"), *GetName(), *NewClass->GetName());
		return;
	}
	if (NewClass == AnimClass.Get())
	{
		return;
	}
	AnimClass = NewClass;
	AnimationMode = EAnimationMode::AnimationBlueprint;
	ClearAnimScriptInstance();
	InitAnim(true);
}

void USkeletalMeshComponent::ClearAnimScriptInstance()
{
	if (AnimScriptInstance)
	{
		AnimScriptInstance->UninitializeAnimation();
		AnimScriptInstance->MarkAsGarbage();
		AnimScriptInstance = nullptr;
	}
	bNeedsEvaluation = false;
}

void USkeletalMeshComponent::InitAnim(bool bForceReinit)
{
	if (SkeletalMesh == nullptr)
	{
		ClearAnimScriptInstance();
		return;
	}
	AllocateTransformData();
	UClass* WantedClass = AnimationMode == EAnimationMode::AnimationBlueprint ? AnimClass.Get() : nullptr;
	if (WantedClass == nullptr)
	{
		ClearAnimScriptInstance();
	}
	else if (SkeletalMesh->GetSkeleton() == nullptr)
	{
		UE_LOG(LogSkeletalMeshComponent, Warning, TEXT("%s: mesh %s has no skeleton; no animation instance is made"), *GetName(), *SkeletalMesh->GetName());
		ClearAnimScriptInstance();
	}
	else
	{
		const bool bWrongClass = AnimScriptInstance && AnimScriptInstance->GetClass() != WantedClass;
		if (AnimScriptInstance == nullptr || bWrongClass || bForceReinit)
		{
			ClearAnimScriptInstance();
			AnimScriptInstance = NewObject<UAnimInstance>(this, WantedClass);
		}
		const FAnimInstanceProxy* Proxy = AnimScriptInstance->HasProxy() ? &AnimScriptInstance->GetProxyOnGameThread<FAnimInstanceProxy>() : nullptr;
		if (Proxy == nullptr || Proxy->GetSkeletalMesh() != SkeletalMesh)
		{
			AnimScriptInstance->InitializeAnimation();
		}
		bNeedsEvaluation = true;
	}
	RefreshBoneTransforms();
}

void USkeletalMeshComponent::Play(bool bInLooping)
{
	bAnimLooping = bInLooping;
	bAnimPlaying = true;
}

void USkeletalMeshComponent::SetPosition(float InPos, bool /*bFireNotifies*/)
{
	AnimPosition = FMath::IsFinite(InPos) ? InPos : 0.f;
}

void USkeletalMeshComponent::TickAnimation(float DeltaTime, bool bNeedsValidRootMotion)
{
	if (bAnimPlaying)
	{
		AnimPosition += DeltaTime;
	}
	if (AnimScriptInstance)
	{
		AnimScriptInstance->UpdateAnimation(DeltaTime, bNeedsValidRootMotion);
		bNeedsEvaluation = true;
	}
}

bool USkeletalMeshComponent::ShouldUpdateTransform(bool bLODHasChanged) const
{
	return USkinnedMeshComponent::ShouldUpdateTransform(bLODHasChanged) || bNeedsEvaluation;
}

void USkeletalMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* TickFunction)
{
	if (SkeletalMesh == nullptr)
	{
		return;
	}
	if (LeaderPoseComponent.IsValid())
	{
		USkinnedMeshComponent::RefreshBoneTransforms(TickFunction);
		return;
	}
	if (!AllocateTransformData())
	{
		return;
	}
	if (AnimScriptInstance && AnimScriptInstance->HasProxy())
	{
		FAnimInstanceProxy& Proxy = AnimScriptInstance->GetProxyOnGameThread<FAnimInstanceProxy>();
		FPoseContext Pose(&Proxy);
		if (AnimScriptInstance->EvaluateAnimation(Pose))
		{
			const FBoneContainer& Bones = Proxy.GetRequiredBones();
			for (int32 c = 0; c < Pose.Pose.GetNumBones(); ++c)
			{
				const int32 MeshBone = Bones.GetMeshPoseIndex(FCompactPoseBoneIndex(c));
				const FTransform& T = Pose.Pose[FCompactPoseBoneIndex(c)];
				if (BoneSpaceTransforms.IsValidIndex(MeshBone) && !T.ContainsNaN())
				{
					BoneSpaceTransforms[MeshBone] = T;
				}
			}
		}
	}
	bNeedsEvaluation = false;
	bRequiredBonesUpToDate = true;
	FillComponentSpaceFromLocal(BoneSpaceTransforms);
	OnPoseChanged();
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	UMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (LeaderPoseComponent.IsValid())
	{
		return; // the leader refreshes its followers
	}
	TickAnimation(DeltaTime);
	if (ShouldUpdateTransform(false))
	{
		RefreshBoneTransforms(ThisTickFunction);
	}
}

void USkeletalMeshComponent::SetMorphTarget(FName MorphTargetName, float Value, bool bRemoveZeroWeight)
{
	SetMorphWeightInternal(MorphTargetName, Value, bRemoveZeroWeight);
}

float USkeletalMeshComponent::GetMorphTarget(FName MorphTargetName) const
{
	const float* Found = MorphTargetCurves.Find(MorphTargetName);
	return Found ? *Found : 0.f;
}

void USkeletalMeshComponent::ClearMorphTargets()
{
	MorphTargetCurves.Empty();
	RecomputeMorphWeights();
	FinalizeBoneTransform();
	UpdateBounds();
}

void USkeletalMeshComponent::UpdateKinematicBonesToAnim(const TArray<FTransform>& InComponentSpaceTransforms, ETeleportType Teleport, bool bNeedsSkinning, bool bForceUpdate)
{
	(void)InComponentSpaceTransforms;
	(void)Teleport;
	(void)bNeedsSkinning;
	(void)bForceUpdate;
	// The collision geometry is the posed mesh itself; overlaps catch up with the pose.
	if (IsRegistered() && GetGenerateOverlapEvents())
	{
		UpdateOverlaps();
	}
}

void USkeletalMeshComponent::OnRegister()
{
	USkinnedMeshComponent::OnRegister();
	if (SkeletalMesh && AnimScriptInstance == nullptr && AnimClass)
	{
		InitAnim(false);
	}
}

void USkeletalMeshComponent::OnUnregister()
{
	USkinnedMeshComponent::OnUnregister();
}

void USkeletalMeshComponent::BeginDestroy()
{
	if (AnimScriptInstance)
	{
		AnimScriptInstance->UninitializeAnimation();
		AnimScriptInstance = nullptr;
	}
	USkinnedMeshComponent::BeginDestroy();
}
