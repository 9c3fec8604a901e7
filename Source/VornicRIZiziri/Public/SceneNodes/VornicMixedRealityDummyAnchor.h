// The marker of a node's mixed-reality anchor: a small hidden cube that stands where the anchored
// node must be. It does not collide; its mesh only overlaps pawns.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicMixedRealityDummyAnchor.generated.h"

class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicMixedRealityDummyAnchor : public AActor
{
	GENERATED_BODY()

public:
	AVornicMixedRealityDummyAnchor();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	// The root; without the cube asset it carries no mesh, but still the anchor's transform.
	UPROPERTY()
	UStaticMeshComponent* MeshComponent = nullptr;
};
