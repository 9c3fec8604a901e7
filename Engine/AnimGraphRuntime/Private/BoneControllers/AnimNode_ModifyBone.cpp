#include "BoneControllers/AnimNode_ModifyBone.h"

#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimationRuntime.h"

void FAnimNode_SkeletalControlBase::Initialize_AnyThread(const FAnimationInitializeContext& Context)
{
	ComponentPose.Initialize(Context);
	if (Context.AnimInstanceProxy)
	{
		InitializeBoneReferences(Context.AnimInstanceProxy->GetRequiredBones());
	}
}

void FAnimNode_SkeletalControlBase::CacheBones_AnyThread(const FAnimationCacheBonesContext& Context)
{
	ComponentPose.CacheBones(Context);
	if (Context.AnimInstanceProxy)
	{
		InitializeBoneReferences(Context.AnimInstanceProxy->GetRequiredBones());
	}
}

void FAnimNode_SkeletalControlBase::EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output)
{
	ComponentPose.EvaluateComponentSpace(Output);
	if (Output.AnimInstanceProxy == nullptr || Alpha <= 0.f)
	{
		return;
	}
	const FBoneContainer& Bones = Output.AnimInstanceProxy->GetRequiredBones();
	if (!IsValidToEvaluate(Output.AnimInstanceProxy->GetSkeleton(), Bones))
	{
		return;
	}
	TArray<FBoneTransform> BoneTransforms;
	EvaluateSkeletalControl_AnyThread(Output, BoneTransforms);
	if (BoneTransforms.Num() > 0)
	{
		Output.Pose.LocalBlendCSBoneTransforms(BoneTransforms, FMath::Clamp(Alpha, 0.f, 1.f));
	}
}

bool FAnimNode_ModifyBone::IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones)
{
	(void)Skeleton;
	return BoneToModify.IsValidToEvaluate(RequiredBones);
}

void FAnimNode_ModifyBone::EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms)
{
	const FCompactPoseBoneIndex Bone = BoneToModify.GetCompactPoseIndex(Output.Pose.GetBoneContainer());
	const FTransform ComponentTransform = Output.AnimInstanceProxy->GetComponentTransform();
	FTransform NewBoneTM = Output.Pose.GetComponentSpaceTransform(Bone);

	if (ScaleMode != BMM_Ignore)
	{
		FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Output.Pose, NewBoneTM, Bone, ScaleSpace);
		NewBoneTM.SetScale3D(ScaleMode == BMM_Additive ? NewBoneTM.GetScale3D() * Scale : Scale);
		FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Output.Pose, NewBoneTM, Bone, ScaleSpace);
	}
	if (RotationMode != BMM_Ignore)
	{
		FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Output.Pose, NewBoneTM, Bone, RotationSpace);
		const FQuat BoneQuat(Rotation);
		NewBoneTM.SetRotation(RotationMode == BMM_Additive ? BoneQuat * NewBoneTM.GetRotation() : BoneQuat);
		FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Output.Pose, NewBoneTM, Bone, RotationSpace);
	}
	if (TranslationMode != BMM_Ignore)
	{
		FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Output.Pose, NewBoneTM, Bone, TranslationSpace);
		NewBoneTM.SetTranslation(TranslationMode == BMM_Additive ? NewBoneTM.GetTranslation() + Translation : Translation);
		FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Output.Pose, NewBoneTM, Bone, TranslationSpace);
	}
	if (!NewBoneTM.ContainsNaN())
	{
		OutBoneTransforms.Add(FBoneTransform(Bone, NewBoneTM));
	}
}
