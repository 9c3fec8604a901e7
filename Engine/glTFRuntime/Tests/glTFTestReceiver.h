// Receives asynchronous glTF loads in the tests.
#pragma once

#include "CoreMinimal.h"
#include "Engine/SkeletalMesh.h"
#include "HAL/GameThread.h"
#include "UObject/Object.h"
#include "glTFTestReceiver.generated.h"

UCLASS()
class UglTFTestReceiver : public UObject
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void OnMesh(USkeletalMesh* InMesh)
	{
		++Calls;
		bGameThread = IsInGameThread();
		Mesh = InMesh;
	}

	int32 Calls = 0;
	bool bGameThread = false;
	USkeletalMesh* Mesh = nullptr;
};
