// The replicated pose of a VR hand, whose marker sockets name the points of a hand.
#pragma once

#include "CoreMinimal.h"
#include "Components/PoseableMeshComponent.h"
#include "VornicHandComponentReplica.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicHandComponentReplica : public UPoseableMeshComponent
{
	GENERATED_BODY()

public:
	// The marker socket of the lowest set bit of a hand-point mask: bits 0-15 the left hand ("l_"
	// names), bits 16-31 the right hand ("r_" names); empty for no bit, the right pinky tip for a
	// lowest bit of 31 or more.
	static FString GetBoneSocketName(uint64 Mask);
};
