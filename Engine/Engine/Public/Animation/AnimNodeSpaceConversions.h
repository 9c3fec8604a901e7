// Nodes that turn a component-space pose into a local one and back.
#pragma once

#include "Animation/AnimNodeBase.h"

struct ENGINE_API FAnimNode_ConvertComponentToLocalSpace : public FAnimNode_Base
{
	FComponentSpacePoseLink ComponentPose;

	void Initialize_AnyThread(const FAnimationInitializeContext& Context) override { ComponentPose.Initialize(Context); }
	void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override { ComponentPose.CacheBones(Context); }
	void Update_AnyThread(const FAnimationUpdateContext& Context) override { ComponentPose.Update(Context); }
	void Evaluate_AnyThread(FPoseContext& Output) override;
};

struct ENGINE_API FAnimNode_ConvertLocalToComponentSpace : public FAnimNode_Base
{
	FPoseLink LocalPose;

	void Initialize_AnyThread(const FAnimationInitializeContext& Context) override { LocalPose.Initialize(Context); }
	void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override { LocalPose.CacheBones(Context); }
	void Update_AnyThread(const FAnimationUpdateContext& Context) override { LocalPose.Update(Context); }
	void EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output) override;
};
