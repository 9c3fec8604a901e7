// The AR pawn used with a head-mounted display: the base camera rig with a large backdrop in front
// of the camera, the scene aligned to the game state's marker actor when there is one, and taps that
// reach node actions from the start. It runs no touch gestures; the AR bar's operations change the
// scene.
#pragma once

#include "Characters/AR/VornicARPawn.h"
#include "CoreMinimal.h"
#include "VornicMarkerARPawn.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicMarkerARPawn : public AVornicARPawn
{
	GENERATED_BODY()

public:
	AVornicMarkerARPawn();

	void BeginPlay() override;
	void ResetModelTransform() override;

	UFUNCTION()
	void OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& GrantResults);
	// Takes the model again, lays the ring around it and aligns it to the marker actor.
	void SetupModel();

	UPROPERTY()
	UStaticMeshComponent* Cube = nullptr;
};
