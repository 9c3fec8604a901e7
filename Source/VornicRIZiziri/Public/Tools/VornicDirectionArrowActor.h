// A row of five animated arrows below and in front of the user's view, along a path that bends up to
// 45 degrees towards the node the user is asked to find.
#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "VornicDirectionArrowActor.generated.h"

class AVornicController;
class AVornicTransformNode;
class UMaterial;
class UMaterialParameterCollection;
class USplineComponent;
class UStaticMesh;

UCLASS()
class VORNICRIZIZIRI_API AVornicDirectionArrowActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicDirectionArrowActor();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	void SetTrackingActor(AVornicTransformNode* Node);
	void SetOwnerController(AVornicController* Controller) { OwnerController = Controller; }
	// The signed horizontal turn, in degrees, from the local user's facing to the way From to To
	// (positive to the right).
	float GetAngle(const FVector& From, const FVector& To) const;
	int32 GetSelectedIndex() const { return SelectedIndex; }

	UPROPERTY()
	USplineComponent* SplinePath = nullptr;
	UPROPERTY()
	UStaticMesh* ArrowMesh = nullptr;
	UPROPERTY()
	TArray<UStaticMeshComponent*> Arrows;
	UPROPERTY()
	AVornicTransformNode* TrackingActor = nullptr;
	UPROPERTY()
	UMaterialParameterCollection* MaterialParameterColl = nullptr;
	UPROPERTY()
	UMaterial* DirectionMat = nullptr;
	UPROPERTY()
	UMaterial* TrimMat = nullptr;
	UPROPERTY()
	AVornicController* OwnerController = nullptr;

private:
	void InitSpline(int32 Length);
	void InitArrows(int32 Count);
	void MaterialParamChanger();

	int32 SelectedIndex = -1;
	int32 SplineLength = 70;
	float MaxAngle = 90.f;
	FTimerHandle AnimationTimer;
};
