// A rigged mesh node built from the scene document's own tables (its rig has no glTF file in the
// document's folder). Until it poses its bones it shows its geometry in the rest pose, as a 3D node.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "Vornic3DSkeletalObjectNodeProto.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSkeletalObjectNodeProto : public AVornic3DSkeletalObjectNode
{
	GENERATED_BODY()

public:
	int32 GetEntitySubType() const override { return 1; }
};
