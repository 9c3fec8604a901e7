// Carries the scene once it is placed on an AR plane, and slides it to the point under a dragging
// finger (keeping its height).
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicARModelActor.generated.h"

class AVornicARPlaneActor;
class AVornicTransformNode;
class USplineMeshComponent;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicARModelActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicARModelActor();

	void BeginPlay() override;

	// Moves the scene to the point of the scene or of its plane under ScreenPos (within 10 m of the
	// camera), at the scene's own height. Anything else under the finger, or a HUD hit box, leaves it
	// where it is.
	void SetModelPosition(FVector2D ScreenPos, bool bUnused);
	void UpdateArrow();
	void ResetVisuals();

	// How far the finger's trace reaches (centimetres).
	static constexpr double TraceLength = 1000.0;

	UPROPERTY()
	USceneComponent* AROriginComp = nullptr;
	// The scene root is attached here.
	UPROPERTY()
	USceneComponent* ModelToBePlaced = nullptr;
	UPROPERTY()
	USplineMeshComponent* M_ArrowSpline = nullptr;
	UPROPERTY()
	UStaticMeshComponent* M_ArrowHead = nullptr;
	UPROPERTY()
	AVornicTransformNode* VornicModel = nullptr;
	// The plane the scene stands on, once placed.
	TWeakObjectPtr<AVornicARPlaneActor> PlaneActor;
};
