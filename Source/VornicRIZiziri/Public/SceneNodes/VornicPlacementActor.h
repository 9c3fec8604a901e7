// Places a scene file in the world: made on the machine with authority, it holds the document
// being placed, where it goes and whether the document keeps its own transform.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicPlacementActor.generated.h"

class AVornicDocumentNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicPlacementActor : public AActor
{
	GENERATED_BODY()

public:
	// Spawns a placement actor for the scene file at the transform when the context actor has
	// authority; none otherwise.
	static AVornicPlacementActor* Spawn(AActor* WorldContext, const FString& ScenePath, const FTransform& Transform,
		bool bInNoTransform, bool bInSecondFlag);
	// Starts placing the document.
	void Start() { bStarted = true; }

	UPROPERTY(Replicated)
	AVornicDocumentNode* TheDocument = nullptr;
	UPROPERTY(Replicated)
	FString ItemLocation;
	FTransform PlacementTransform = FTransform::Identity;
	bool bNoTransform = false;
	bool bSecondFlag = false;
	bool bStarted = false;
};
