// FAnimInstanceProxy: what an animation instance evaluates with: the required bones of the mesh,
// the graph's root node, the frame's delta time.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimNodeBase.h"
#include "Animation/BoneContainer.h"

class UAnimInstance;
class USkeletalMesh;
class USkeletalMeshComponent;
class USkeleton;

class ENGINE_API FAnimInstanceProxy
{
public:
	FAnimInstanceProxy() = default;
	explicit FAnimInstanceProxy(UAnimInstance* InAnimInstance);
	virtual ~FAnimInstanceProxy() = default;
	FAnimInstanceProxy(const FAnimInstanceProxy&) = delete;
	FAnimInstanceProxy& operator=(const FAnimInstanceProxy&) = delete;

	UObject* GetAnimInstanceObject() const { return AnimInstanceObject; }
	USkeleton* GetSkeleton() const { return Skeleton; }
	USkeletalMeshComponent* GetSkelMeshComponent() const { return SkeletalMeshComponent; }
	USkeletalMesh* GetSkeletalMesh() const { return SkeletalMesh; }
	FBoneContainer& GetRequiredBones() { return RequiredBones; }
	const FBoneContainer& GetRequiredBones() const { return RequiredBones; }
	float GetDeltaSeconds() const { return CurrentDeltaSeconds; }
	const FTransform& GetComponentTransform() const { return ComponentTransform; }
	FAnimNode_Base* GetRootNode() const { return RootNode; }

	// Called once the required bones are known; the base finds the root node.
	virtual void Initialize(UAnimInstance* InAnimInstance);
	virtual void Uninitialize(UAnimInstance* InAnimInstance) { (void)InAnimInstance; }
	// Game-thread copy of what the update needs.
	virtual void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds);
	virtual void Update(float DeltaSeconds) { (void)DeltaSeconds; }
	// Updates the graph from its root.
	virtual void UpdateAnimationNode(const FAnimationUpdateContext& InContext);
	// A custom evaluation: true when Output was filled, false to evaluate the graph from the root.
	virtual bool Evaluate(FPoseContext& Output) { (void)Output; return false; }
	// The graph's root when the proxy builds its own graph.
	virtual FAnimNode_Base* GetCustomRootNode() { return nullptr; }
	virtual void CacheBones();
	virtual void PostEvaluate(UAnimInstance* InAnimInstance) { (void)InAnimInstance; }

	// The whole evaluation: Evaluate, or the graph when it declines.
	void EvaluateAnimation(FPoseContext& Output);
	// Runs Update, then UpdateAnimationNode.
	void UpdateAnimation();
	// Fills the required bones from the component's mesh (every bone).
	void InitializeObjects(UAnimInstance* InAnimInstance);

protected:
	void InitializeRootNode();

private:
	UObject* AnimInstanceObject = nullptr;
	USkeletalMeshComponent* SkeletalMeshComponent = nullptr;
	USkeletalMesh* SkeletalMesh = nullptr;
	USkeleton* Skeleton = nullptr;
	FBoneContainer RequiredBones;
	FAnimNode_Base* RootNode = nullptr;
	float CurrentDeltaSeconds = 0.f;
	FTransform ComponentTransform;
};
