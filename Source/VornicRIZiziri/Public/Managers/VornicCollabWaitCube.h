// The translucent cube that stands, on the other machines of a room, for a model a user is placing
// from the catalog: sized like the placement box and filled from the bottom as the model loads.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicCollabWaitCube.generated.h"

class UMaterial;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicCollabWaitCube : public AActor
{
	GENERATED_BODY()

public:
	AVornicCollabWaitCube();
	void BeginPlay() override;
	// Scales the shell to the size and the fill to the progress, rising from the shell's bottom.
	void Pose();
	// The outer size in centimetres, at least 2 on each axis.
	void SetSize(const FVector& InSize);
	// The fill fraction, clamped to 0..1.
	void SetProgress(float Fraction);

	USceneComponent* Root = nullptr;
	UStaticMeshComponent* Shell = nullptr;
	UStaticMeshComponent* Fill = nullptr;
	UMaterial* HelperMaterial = nullptr;
	FVector Size = FVector(30.0, 30.0, 30.0);
	float Progress = 0.0f;
};
