// Two straight beam lines from one point in the world to two mirrored points on a component: they join
// a place in the scene to the preview picture shown for it.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicPreviewLinesActor.generated.h"

class USceneComponent;
class USplineMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicPreviewLinesActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicPreviewLinesActor();

	void Tick(float DeltaSeconds) override;

	void ShowLines(bool bShow);
	void SetLinesTargetA(const FVector& Location, const FVector& Offset);
	void SetLinesTargetB(USceneComponent* Component, const FVector& Offset);
	void SetLinesFlipAxis(const FVector& Flip) { FlipAxis = Flip; }
	void SetLinesScale(const FVector2D& Scale);
	// The offset along the component's own (normalised) axes, each axis scaled by Flip.
	static FVector ComputeLocalOffset(const USceneComponent* Component, const FVector& Offset, const FVector& Flip);

	UPROPERTY()
	USplineMeshComponent* Line1 = nullptr;
	UPROPERTY()
	USplineMeshComponent* Line2 = nullptr;

private:
	void UpdateLinesWithTargets();

	FVector FlipAxis = FVector(1.0);
	FVector LocationA = FVector::ZeroVector;
	TWeakObjectPtr<USceneComponent> ComponentA;
	FVector OffsetA = FVector::ZeroVector;
	FVector LocationB = FVector::ZeroVector;
	TWeakObjectPtr<USceneComponent> ComponentB;
	FVector OffsetB = FVector::ZeroVector;
};
