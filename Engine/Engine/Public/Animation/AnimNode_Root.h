// The output node of an animation graph: its pose is the graph's result.
#pragma once

#include "Animation/AnimNodeBase.h"

struct ENGINE_API FAnimNode_Root : public FAnimNode_Base
{
	FPoseLink Result;
	FName Name;

	void Initialize_AnyThread(const FAnimationInitializeContext& Context) override { Result.Initialize(Context); }
	void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override { Result.CacheBones(Context); }
	void Update_AnyThread(const FAnimationUpdateContext& Context) override { Result.Update(Context); }
	void Evaluate_AnyThread(FPoseContext& Output) override { Result.Evaluate(Output); }
};
