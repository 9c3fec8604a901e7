// An animation instance for tests and benchmarks: a table of bone transforms (parent-bone space,
// by bone name) applied through a chain of modify-bone nodes, one per bone, under a root and a
// component-to-local conversion. Bone 0 is not driven.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimInstance.h"
#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimNodeSpaceConversions.h"
#include "Animation/AnimNode_Root.h"
#include "Animation/Skeleton.h"
#include "BoneControllers/AnimNode_ModifyBone.h"
#include "Templates/Casts.h"
#include "Templates/UniquePtr.h"
#include "BoneChainAnimInstance.generated.h"

UCLASS()
class UBoneChainAnimInstance : public UAnimInstance
{
	GENERATED_BODY()
public:
	TMap<FName, FTransform> BoneTransforms;
	int32 Evaluations = 0;

protected:
	FAnimInstanceProxy* CreateAnimInstanceProxy() override;
};

class FBoneChainAnimInstanceProxy : public FAnimInstanceProxy
{
public:
	explicit FBoneChainAnimInstanceProxy(UAnimInstance* InInstance) : FAnimInstanceProxy(InInstance) {}

	void Initialize(UAnimInstance* InAnimInstance) override
	{
		FAnimInstanceProxy::InitializeObjects(InAnimInstance);
		Root.Result.SetLinkNode(&Convert);
		Nodes.Reset();
		UBoneChainAnimInstance* Instance = Cast<UBoneChainAnimInstance>(InAnimInstance);
		if (Instance && GetSkeleton())
		{
			const FReferenceSkeleton& Ref = GetSkeleton()->GetReferenceSkeleton();
			for (int32 i = 0; i < Ref.GetNum(); ++i)
			{
				FAnimNode_ModifyBone& Node = *Nodes.Add_GetRef(MakeUnique<FAnimNode_ModifyBone>());
				Node.BoneToModify.BoneName = Ref.GetBoneName(i);
				Node.TranslationMode = Node.RotationMode = Node.ScaleMode = BMM_Replace;
				Node.TranslationSpace = Node.RotationSpace = Node.ScaleSpace = BCS_ParentBoneSpace;
				Instance->BoneTransforms.FindOrAdd(Ref.GetBoneName(i), FTransform::Identity);
				if (i == 0)
				{
					Convert.ComponentPose.SetLinkNode(&Node);
				}
				else
				{
					Nodes[i - 1]->ComponentPose.SetLinkNode(&Node);
				}
			}
		}
		FAnimInstanceProxy::Initialize(InAnimInstance);
	}

	bool Evaluate(FPoseContext& Output) override
	{
		UBoneChainAnimInstance* Instance = Cast<UBoneChainAnimInstance>(GetAnimInstanceObject());
		if (Instance == nullptr)
		{
			return false;
		}
		for (int32 i = 1; i < Nodes.Num(); ++i)
		{
			if (const FTransform* T = Instance->BoneTransforms.Find(Nodes[i]->BoneToModify.BoneName))
			{
				Nodes[i]->Translation = T->GetTranslation();
				Nodes[i]->Rotation = T->Rotator();
				Nodes[i]->Scale = T->GetScale3D();
			}
		}
		++Instance->Evaluations;
		Root.Evaluate_AnyThread(Output);
		return true;
	}

	FAnimNode_Base* GetCustomRootNode() override { return &Root; }

	FAnimNode_Root Root;
	FAnimNode_ConvertComponentToLocalSpace Convert;
	TArray<TUniquePtr<FAnimNode_ModifyBone>> Nodes;
};

inline FAnimInstanceProxy* UBoneChainAnimInstance::CreateAnimInstanceProxy()
{
	return new FBoneChainAnimInstanceProxy(this);
}
