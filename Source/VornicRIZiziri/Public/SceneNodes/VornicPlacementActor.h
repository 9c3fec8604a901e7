// Places a scene file in the world: a scene node made on the machine with authority, it holds the
// document being placed, where it goes and whether the document keeps its own transform.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicPlacementActor.generated.h"

class AVornicController;
class AVornicDocumentNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicPlacementActor : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// Spawns a placement actor for the scene file at the transform when the context actor has
	// authority; none otherwise.
	static AVornicPlacementActor* Spawn(AActor* WorldContext, const FString& ScenePath, const FTransform& Transform,
		bool bInNoTransform, bool bInSecondFlag);
	// Starts placing the document.
	void Start() { bStarted = true; }
	// Sets up the placement of a catalog item for the controller's player and starts it.
	void CatalogItemSetup(const FVornicSetTargetInfo& Info, AVornicController* Controller);

	UPROPERTY(ReplicatedUsing = OnRep_TheDocument)
	AVornicDocumentNode* TheDocument = nullptr;
	// A client's copy learns the document being placed.
	UFUNCTION()
	virtual void OnRep_TheDocument();
	UPROPERTY(Replicated)
	FString ItemLocation;
	FTransform PlacementTransform = FTransform::Identity;
	bool bNoTransform = false;
	bool bSecondFlag = false;
	bool bStarted = false;
	// The catalog placement's target information and player.
	FVornicSetTargetInfo CatalogTargetInfo;
	TWeakObjectPtr<AVornicController> CatalogController;
};
