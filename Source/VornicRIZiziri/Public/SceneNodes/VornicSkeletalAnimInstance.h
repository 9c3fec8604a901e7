// The animation instance of glTF skeletal nodes: a table of bone transforms by bone name, written by
// the node, applied on every evaluation through a chain of modify-bone nodes (one per bone, parent-
// bone space, translations in metres x 100). Bone 0 is never written.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimInstance.h"
#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimNodeSpaceConversions.h"
#include "Animation/AnimNode_Root.h"
#include "BoneControllers/AnimNode_ModifyBone.h"
#include "Templates/UniquePtr.h"
#include "VornicSkeletalAnimInstance.generated.h"

UCLASS(Transient)
class VORNICRIZIZIRI_API UVornicSkeletalAnimInstance : public UAnimInstance
{
	GENERATED_BODY()

public:
	// Bone name -> transform relative to its parent bone; the proxy fills the keys.
	TMap<FName, FTransform> BoneTransforms;
	// Set by the writer after a change; cleared by every evaluation.
	bool bPoseChanged = false;

protected:
	FAnimInstanceProxy* CreateAnimInstanceProxy() override;
};

class VORNICRIZIZIRI_API FVornicAnimInstanceProxy : public FAnimInstanceProxy
{
public:
	explicit FVornicAnimInstanceProxy(UAnimInstance* InInstance) : FAnimInstanceProxy(InInstance) {}

	void Initialize(UAnimInstance* InAnimInstance) override;
	bool Evaluate(FPoseContext& Output) override;
	void UpdateAnimationNode(const FAnimationUpdateContext& InContext) override;
	FAnimNode_Base* GetCustomRootNode() override { return &Root; }

	int32 NumModifyBoneNodes() const { return ModifyBoneNodes.Num(); }

private:
	FAnimNode_Root Root;
	FAnimNode_ConvertComponentToLocalSpace ComponentToLocal;
	// The chain's nodes, bone 0 first.
	TArray<TUniquePtr<FAnimNode_ModifyBone>> Chain;
	TMap<FName, FAnimNode_ModifyBone*> ModifyBoneNodes;
};
