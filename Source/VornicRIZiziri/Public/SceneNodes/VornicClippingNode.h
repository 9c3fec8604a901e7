// A clipping plane of the scene and the objects it clips.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicClippingNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicClippingNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bHidePlane = false;
	UPROPERTY()
	TArray<FVornicGUID> ClippableGUIDs;
};
