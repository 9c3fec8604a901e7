// A node that sets or adds translation, rotation and scale of one bone, each in its own space.
#pragma once

#include "CoreMinimal.h"
#include "Animation/BoneContainer.h"
#include "Containers/EnumAsByte.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "AnimNode_ModifyBone.generated.h"

UENUM()
enum EBoneModificationMode : int
{
	// The input's value stays.
	BMM_Ignore UMETA(DisplayName = "Ignore"),
	// The node's value replaces the input's.
	BMM_Replace UMETA(DisplayName = "Replace Existing"),
	// The node's value is added to (rotations: composed with, scales: multiplied into) the input's.
	BMM_Additive UMETA(DisplayName = "Add to Existing"),
};

struct ANIMGRAPHRUNTIME_API FAnimNode_ModifyBone : public FAnimNode_SkeletalControlBase
{
	FBoneReference BoneToModify;
	FVector Translation = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Scale = FVector::OneVector;
	TEnumAsByte<EBoneModificationMode> TranslationMode = BMM_Ignore;
	TEnumAsByte<EBoneModificationMode> RotationMode = BMM_Ignore;
	TEnumAsByte<EBoneModificationMode> ScaleMode = BMM_Ignore;
	TEnumAsByte<EBoneControlSpace> TranslationSpace = BCS_ComponentSpace;
	TEnumAsByte<EBoneControlSpace> RotationSpace = BCS_ComponentSpace;
	TEnumAsByte<EBoneControlSpace> ScaleSpace = BCS_ComponentSpace;

	void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) override;
	bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones) override;

protected:
	void InitializeBoneReferences(const FBoneContainer& RequiredBones) override { BoneToModify.Initialize(RequiredBones); }
};
