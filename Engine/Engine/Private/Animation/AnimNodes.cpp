#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimNodeBase.h"
#include "Animation/AnimNodeSpaceConversions.h"
#include "Animation/AnimNode_Root.h"

namespace
{
	// Depth of the link currently being walked on this thread.
	thread_local int32 GLinkDepth = 0;

	struct FLinkDepthScope
	{
		bool bAllowed;
		explicit FLinkDepthScope(int32 Max) : bAllowed(++GLinkDepth <= Max) {}
		~FLinkDepthScope() { --GLinkDepth; }
	};
}

UObject* FAnimationBaseContext::GetAnimInstanceObject() const
{
	return AnimInstanceProxy ? AnimInstanceProxy->GetAnimInstanceObject() : nullptr;
}

FPoseContext::FPoseContext(FAnimInstanceProxy* InAnimInstanceProxy) : FAnimationBaseContext(InAnimInstanceProxy)
{
	Pose.SetBoneContainer(InAnimInstanceProxy ? &InAnimInstanceProxy->GetRequiredBones() : nullptr);
}

FComponentSpacePoseContext::FComponentSpacePoseContext(FAnimInstanceProxy* InAnimInstanceProxy) : FAnimationBaseContext(InAnimInstanceProxy)
{
	if (InAnimInstanceProxy)
	{
		Pose.InitPose(&InAnimInstanceProxy->GetRequiredBones());
	}
}

void FComponentSpacePoseContext::ResetToRefPose()
{
	Pose.ResetToRefPose(AnimInstanceProxy ? &AnimInstanceProxy->GetRequiredBones() : nullptr);
}

void FPoseLinkBase::Initialize(const FAnimationInitializeContext& Context)
{
	FLinkDepthScope Depth(MaxDepth);
	if (LinkedNode && Depth.bAllowed)
	{
		LinkedNode->Initialize_AnyThread(Context);
	}
}

void FPoseLinkBase::CacheBones(const FAnimationCacheBonesContext& Context)
{
	FLinkDepthScope Depth(MaxDepth);
	if (LinkedNode && Depth.bAllowed)
	{
		LinkedNode->CacheBones_AnyThread(Context);
	}
}

void FPoseLinkBase::Update(const FAnimationUpdateContext& Context)
{
	FLinkDepthScope Depth(MaxDepth);
	if (LinkedNode && Depth.bAllowed)
	{
		LinkedNode->Update_AnyThread(Context);
	}
}

void FPoseLink::Evaluate(FPoseContext& Output)
{
	FLinkDepthScope Depth(MaxDepth);
	if (LinkedNode && Depth.bAllowed)
	{
		LinkedNode->Evaluate_AnyThread(Output);
	}
	else
	{
		Output.ResetToRefPose();
	}
}

void FComponentSpacePoseLink::EvaluateComponentSpace(FComponentSpacePoseContext& Output)
{
	FLinkDepthScope Depth(MaxDepth);
	if (LinkedNode && Depth.bAllowed)
	{
		LinkedNode->EvaluateComponentSpace_AnyThread(Output);
	}
	else
	{
		Output.ResetToRefPose();
	}
}

void FAnimNode_ConvertComponentToLocalSpace::Evaluate_AnyThread(FPoseContext& Output)
{
	FComponentSpacePoseContext InputCSPose(Output.AnimInstanceProxy);
	ComponentPose.EvaluateComponentSpace(InputCSPose);
	FCSPose<FCompactPose>::ConvertComponentPosesToLocalPoses(MoveTemp(InputCSPose.Pose), Output.Pose);
}

void FAnimNode_ConvertLocalToComponentSpace::EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output)
{
	FPoseContext InputPose(Output.AnimInstanceProxy);
	LocalPose.Evaluate(InputPose);
	Output.Pose.InitPose(MoveTemp(InputPose.Pose));
}
