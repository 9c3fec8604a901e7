// A debugging actor for marker placement: per detected tag id the tag frame's axes, a plate, a corner
// marker and a label, hidden once a tag has not been updated for a while, and a status text panel in
// front of the local user's camera.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicAprilTagDebugVisualizer.generated.h"

class UArrowComponent;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UTextRenderComponent;

USTRUCT()
struct VORNICRIZIZIRI_API FVornicAprilTagDebugVisual
{
	GENERATED_BODY()

	UPROPERTY()
	UArrowComponent* AxisX = nullptr;
	UPROPERTY()
	UArrowComponent* AxisY = nullptr;
	UPROPERTY()
	UArrowComponent* AxisZ = nullptr;
	UPROPERTY()
	UStaticMeshComponent* Plate = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* PlateMaterial = nullptr;
	UPROPERTY()
	UStaticMeshComponent* CornerMarker = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* CornerMaterial = nullptr;
	UPROPERTY()
	UTextRenderComponent* Label = nullptr;
	// Platform time of the visual's last update (seconds).
	double LastUpdateSeconds = 0.0;
	// Per-tag sample state: samples taken since the tag was (re)acquired; a hide resets it.
	int32 SampleCount = 0;
	bool bLatched = false;
};

UCLASS(Config = AprilTag)
class VORNICRIZIZIRI_API AVornicAprilTagDebugVisualizer : public AActor
{
	GENERATED_BODY()

public:
	AVornicAprilTagDebugVisualizer();

	void Tick(float DeltaSeconds) override;
	// Hangs the status panel in front of the first local player's camera (once; retried each tick
	// until a camera is found).
	void EnsureStatusPanelAttached();

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bEnabled = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	float AxisLengthInTagWidths = 0.6f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	float VisualHoldSeconds = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	float SmoothingMinCutoffHz = 0.6f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	float SmoothingBeta = 0.02f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bDisableSmoothing = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bLatchAfterAcquire = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	int32 LatchAfterSamples = 10;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bShowStatusPanel = true;

	UPROPERTY(Transient)
	TMap<int32, FVornicAprilTagDebugVisual> Visuals;
	UPROPERTY(Transient)
	UTextRenderComponent* StatusPanel = nullptr;
	bool bStatusPanelAttached = false;
};
