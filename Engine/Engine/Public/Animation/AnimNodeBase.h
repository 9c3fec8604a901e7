// Animation graph nodes: the contexts handed down a graph, the node base, and the links between
// nodes. An unlinked input gives the reference pose.
#pragma once

#include "CoreMinimal.h"
#include "Animation/BonePose.h"

class FAnimInstanceProxy;
class UAnimInstance;
struct FAnimNode_Base;

struct ENGINE_API FAnimationBaseContext
{
	FAnimationBaseContext() = default;
	explicit FAnimationBaseContext(FAnimInstanceProxy* InAnimInstanceProxy) : AnimInstanceProxy(InAnimInstanceProxy) {}

	FAnimInstanceProxy* AnimInstanceProxy = nullptr;
	UObject* GetAnimInstanceObject() const;
};

struct ENGINE_API FAnimationInitializeContext : public FAnimationBaseContext
{
	using FAnimationBaseContext::FAnimationBaseContext;
};

struct ENGINE_API FAnimationCacheBonesContext : public FAnimationBaseContext
{
	using FAnimationBaseContext::FAnimationBaseContext;
};

struct ENGINE_API FAnimationUpdateContext : public FAnimationBaseContext
{
	FAnimationUpdateContext() = default;
	FAnimationUpdateContext(FAnimInstanceProxy* InAnimInstanceProxy, float InDeltaTime = 0.f) : FAnimationBaseContext(InAnimInstanceProxy), DeltaTime(InDeltaTime) {}

	float GetDeltaTime() const { return DeltaTime; }
	float GetFinalBlendWeight() const { return Weight; }
	FAnimationUpdateContext FractionalWeight(float InWeight) const
	{
		FAnimationUpdateContext Result(*this);
		Result.Weight = Weight * InWeight;
		return Result;
	}

private:
	float DeltaTime = 0.f;
	float Weight = 1.f;
};

// A pose in local space being evaluated.
struct ENGINE_API FPoseContext : public FAnimationBaseContext
{
	explicit FPoseContext(FAnimInstanceProxy* InAnimInstanceProxy);
	// A context on the same proxy as another one.
	explicit FPoseContext(const FAnimationBaseContext& Other) : FPoseContext(Other.AnimInstanceProxy) {}

	FCompactPose Pose;
	void ResetToRefPose() { Pose.ResetToRefPose(); }
	void ResetToAdditiveIdentity() { Pose.ResetToAdditiveIdentity(); }
};

// A pose in component space being evaluated.
struct ENGINE_API FComponentSpacePoseContext : public FAnimationBaseContext
{
	explicit FComponentSpacePoseContext(FAnimInstanceProxy* InAnimInstanceProxy);
	explicit FComponentSpacePoseContext(const FAnimationBaseContext& Other) : FComponentSpacePoseContext(Other.AnimInstanceProxy) {}

	FCSPose<FCompactPose> Pose;
	void ResetToRefPose();
};

struct ENGINE_API FAnimNode_Base
{
	virtual ~FAnimNode_Base() = default;

	virtual void Initialize_AnyThread(const FAnimationInitializeContext& Context) { (void)Context; }
	virtual void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) { (void)Context; }
	virtual void Update_AnyThread(const FAnimationUpdateContext& Context) { (void)Context; }
	// Local-space nodes fill Output.Pose; the default gives the reference pose.
	virtual void Evaluate_AnyThread(FPoseContext& Output) { Output.ResetToRefPose(); }
	// Component-space nodes fill Output.Pose; the default gives the reference pose.
	virtual void EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output) { Output.ResetToRefPose(); }
};

// The input of a node: the node that produces it, or none.
struct ENGINE_API FPoseLinkBase
{
	int32 LinkID = INDEX_NONE;

	void SetLinkNode(FAnimNode_Base* NewLinkNode) { LinkedNode = NewLinkNode; }
	FAnimNode_Base* GetLinkNode() const { return LinkedNode; }

	void Initialize(const FAnimationInitializeContext& Context);
	void CacheBones(const FAnimationCacheBonesContext& Context);
	void Update(const FAnimationUpdateContext& Context);

protected:
	// Links run at most this deep (a graph that loops back ends in the reference pose).
	static constexpr int32 MaxDepth = 4096;
	FAnimNode_Base* LinkedNode = nullptr;
};

struct ENGINE_API FPoseLink : public FPoseLinkBase
{
	void Evaluate(FPoseContext& Output);
};

struct ENGINE_API FComponentSpacePoseLink : public FPoseLinkBase
{
	void EvaluateComponentSpace(FComponentSpacePoseContext& Output);
};
