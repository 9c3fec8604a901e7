// Reflected types of the AR tests: listeners that the tag tracker calls by name.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "ARTestTypes.generated.h"

UCLASS()
class ATagListener : public AActor
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void HandleTagAcquired(int32 TagId, FTransform WorldTransform)
	{
		Acquired.Add(TagId);
		LastTransform = WorldTransform;
	}
	UFUNCTION()
	void HandleTagLost(int32 TagId) { Lost.Add(TagId); }

	TArray<int32> Acquired;
	TArray<int32> Lost;
	FTransform LastTransform;
};

// Functions of the right names and the wrong shapes.
UCLASS()
class AMisshapenTagListener : public AActor
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void HandleTagAcquired(int32 TagId) { Calls.Add(TagId); }
	UFUNCTION()
	void HandleTagLost(FString TagName) { Calls.Add(TagName.Len()); }

	TArray<int32> Calls;
};
