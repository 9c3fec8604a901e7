// Records what a tag placement actor announces, for the placement tests.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/Object.h"
#include "AprilTagEventListener.generated.h"

// Turns delegate broadcasts into text lines in one shared list, so a test can check their wording
// and order together.
UCLASS()
class UAprilTagEventListener : public UObject
{
	GENERATED_BODY()

public:
	// AddDynamic binds by reflected function name, so the handlers must stay UFUNCTIONs.
	UFUNCTION()
	void OnPlaced(int32 TagId, FTransform WorldTransform)
	{
		// Rotation and scale are dropped; a location of (100, 0, 0) reads X=100.000 Y=0.000
		// Z=0.000.
		Events.Add(FString::Printf(TEXT("placed %d at %s"), TagId, *WorldTransform.GetTranslation().ToString()));
	}
	UFUNCTION()
	void OnHidden(int32 TagId) { Events.Add(FString::Printf(TEXT("hidden %d"), TagId)); }
	// A null node is written as none.
	UFUNCTION()
	void OnReady(int32 TagId, AVornicTransformNode* Node) { Events.Add(FString::Printf(TEXT("ready %d %s"), TagId, Node ? *Node->GetName() : TEXT("none"))); }

	TArray<FString> Events;
};
