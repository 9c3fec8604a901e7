#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MotionTestTypes.generated.h"

// Receives timeline calls by function name, as game objects bind them.
UCLASS()
class UMotionTestReceiver : public UObject
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void HandleProgress(float Value) { Values.Add(Value); }
	UFUNCTION()
	void HandleFinished() { ++Finished; }

	TArray<float> Values;
	int32 Finished = 0;
};
