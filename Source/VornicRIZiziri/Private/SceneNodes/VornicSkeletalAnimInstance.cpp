#include "SceneNodes/VornicSkeletalAnimInstance.h"

#include "Animation/Skeleton.h"
#include "Templates/Casts.h"

FAnimInstanceProxy* UVornicSkeletalAnimInstance::CreateAnimInstanceProxy()
{
	return new FVornicAnimInstanceProxy(this);
}

void FVornicAnimInstanceProxy::Initialize(UAnimInstance* InAnimInstance)
{
	// The objects first, so that the skeleton is known; the base's initialisation comes last
	// because it also initialises the root node, which must find the chain already linked.
	FAnimInstanceProxy::InitializeObjects(InAnimInstance);
	Root.Result.SetLinkNode(&ComponentToLocal);
	ComponentToLocal.ComponentPose.SetLinkNode(nullptr);
	Chain.Reset();
	ModifyBoneNodes.Reset();
	UVornicSkeletalAnimInstance* Instance = Cast<UVornicSkeletalAnimInstance>(InAnimInstance);
	if (IsValid(Instance) && GetSkeleton())
	{
		const FReferenceSkeleton& Ref = GetSkeleton()->GetReferenceSkeleton();
		for (int32 i = 0; i < Ref.GetNum(); ++i)
		{
			FAnimNode_ModifyBone& Node = *Chain.Add_GetRef(MakeUnique<FAnimNode_ModifyBone>());
			const FName Name = Ref.GetBoneName(i);
			Node.BoneToModify.BoneName = Name;
			Node.TranslationMode = Node.RotationMode = Node.ScaleMode = BMM_Replace;
			Node.TranslationSpace = Node.RotationSpace = Node.ScaleSpace = BCS_ParentBoneSpace;
			Instance->BoneTransforms.Add(Name, FTransform::Identity);
			ModifyBoneNodes.Add(Name, &Node);
			if (i == 0)
			{
				ComponentToLocal.ComponentPose.SetLinkNode(&Node);
			}
			else
			{
				Chain[i - 1]->ComponentPose.SetLinkNode(&Node);
			}
		}
	}
	FAnimInstanceProxy::Initialize(InAnimInstance);
}

bool FVornicAnimInstanceProxy::Evaluate(FPoseContext& Output)
{
	UVornicSkeletalAnimInstance* Instance = Cast<UVornicSkeletalAnimInstance>(GetAnimInstanceObject());
	if (!IsValid(Instance))
	{
		return false;
	}
	for (int32 i = 1; i < Chain.Num(); ++i)
	{
		FAnimNode_ModifyBone& Node = *Chain[i];
		if (const FTransform* T = Instance->BoneTransforms.Find(Node.BoneToModify.BoneName))
		{
			Node.Translation = T->GetTranslation() * 100.0;
			Node.Rotation = T->Rotator();
			Node.Scale = T->GetScale3D();
		}
	}
	Instance->bPoseChanged = false;
	Root.Evaluate_AnyThread(Output);
	return true;
}

void FVornicAnimInstanceProxy::UpdateAnimationNode(const FAnimationUpdateContext& InContext)
{
	Root.Update_AnyThread(InContext);
}
