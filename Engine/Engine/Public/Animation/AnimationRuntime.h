// Conversions of bone transforms between the spaces bone controllers work in.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimTypes.h"
#include "Animation/BonePose.h"

class ENGINE_API FAnimationRuntime
{
public:
	// A component-space transform of a bone into Space (world: with ComponentTransform).
	static void ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases, FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);
	// A transform given in Space back into component space.
	static void ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases, FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);
};
