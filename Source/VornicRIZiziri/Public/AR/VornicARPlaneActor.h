// One real-world plane found by the AR session, shown as a flat coloured square that the user taps
// to put the scene on it.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicARPlaneActor.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicARPlaneActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicARPlaneActor();

	// Hides the square; it stays traceable, so the scene can still be dragged over it.
	void Hide();

	UPROPERTY()
	USceneComponent* PlaneOriginComp = nullptr;
	// 100 x 100 units in the actor's x-y plane.
	UPROPERTY()
	UStaticMeshComponent* Plane = nullptr;

	UPROPERTY()
	UMaterial* M_PlaneMat = nullptr;
	UPROPERTY()
	UMaterial* ScanMaterial01 = nullptr;
	UPROPERTY()
	UMaterial* ScanMaterial02 = nullptr;
	// The candidate's colour instance is made from this one.
	UPROPERTY()
	UMaterial* FallbackMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* PlaneMaterialInstance = nullptr;
};
