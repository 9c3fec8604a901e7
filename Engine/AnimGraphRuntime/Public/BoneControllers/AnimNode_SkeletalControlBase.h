// The base of nodes that change bones of a component-space pose: the input pose, a strength, and
// the bone transforms the node computes, blended in by Alpha (children follow their parents).
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimNodeBase.h"

struct ANIMGRAPHRUNTIME_API FAnimNode_SkeletalControlBase : public FAnimNode_Base
{
	FComponentSpacePoseLink ComponentPose;
	float Alpha = 1.f;

	void Initialize_AnyThread(const FAnimationInitializeContext& Context) override;
	void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override;
	void Update_AnyThread(const FAnimationUpdateContext& Context) override { ComponentPose.Update(Context); }
	void EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output) override;

	// The new transforms of the bones this node changes (component space, sorted by bone).
	virtual void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) { (void)Output; (void)OutBoneTransforms; }
	virtual bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones) { (void)Skeleton; (void)RequiredBones; return false; }

protected:
	virtual void InitializeBoneReferences(const FBoneContainer& RequiredBones) { (void)RequiredBones; }
};
