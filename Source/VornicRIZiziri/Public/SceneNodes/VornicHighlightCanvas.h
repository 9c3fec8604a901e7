// The headset way of showing highlighted objects: one camera-facing quad over every highlighted
// object or cluster of overlapping objects, drawn with the canvas material that copies the
// outline material's parameters. The game state spawns it once and updates it every frame.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicHighlightCanvas.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UInstancedStaticMeshComponent;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicHighlightCanvas : public AActor
{
	GENERATED_BODY()

public:
	AVornicHighlightCanvas();

	// Rebuilds the quads over the visible primitives (an empty list hides them) and keeps the
	// canvas material's live parameters ("HiddenIntensity", "AngularScale") equal to the source's.
	void Update(const TArray<UPrimitiveComponent*>& Primitives, UMaterialInterface* SourceMaterial);

	// One world transform per quad, as the last update built them.
	const TArray<FTransform>& GetQuadTransforms() const { return QuadTransforms; }
	bool AreQuadsVisible() const;

	// The quads' component (root): one instance of the engine plane per cluster.
	UPROPERTY()
	UInstancedStaticMeshComponent* Quads = nullptr;
	UPROPERTY()
	UMaterialInterface* CanvasMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* CanvasMID = nullptr;

	// The cluster boxes of the primitives: each visible primitive's world box grown by a tenth of
	// its largest half-size (at least 2), overlapping boxes merged, in the order of their first box.
	static TArray<FBox> ClusterBoxes(const TArray<UPrimitiveComponent*>& Primitives);

private:
	void SetUpMaterial(UMaterialInterface* SourceMaterial);

	float LastHiddenIntensity = -1.0f;
	float LastAngularScale = -1.0f;
	TArray<FTransform> QuadTransforms;
};
