// Counts the applied notices of a scene state, bound by name as the event nodes bind.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "SceneStateAppliedCounter.generated.h"

UCLASS()
class USceneStateAppliedCounter : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnApplied() { ++Applied; }

	int32 Applied = 0;
};
