// The arrow that shows a user which way to turn to find a scene node. The user's controller spawns
// it on its own machine when asked to point at a node and destroys it when pointing is removed.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicDirectionArrowActor.generated.h"

class AVornicController;
class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicDirectionArrowActor : public AActor
{
	GENERATED_BODY()

public:
	// The node to point at; a node that simulates physics through a physics child is tracked by
	// that child.
	void SetTrackingActor(AVornicTransformNode* Node);
	void SetOwnerController(AVornicController* Controller) { OwnerController = Controller; }

	UPROPERTY()
	AVornicTransformNode* TrackingActor = nullptr;
	UPROPERTY()
	AVornicController* OwnerController = nullptr;
};
