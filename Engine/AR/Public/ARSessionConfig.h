// UARSessionConfig: what an AR session detects and estimates. Project content describes it
// ("Type = ARSessionConfig"; keys SessionType, PlaneDetection (Horizontal, Vertical, Both or None),
// LightEstimationMode, FeaturePoints).
#pragma once

#include "CoreMinimal.h"
#include "ARTypes.h"
#include "UObject/Object.h"
#include "ARSessionConfig.generated.h"

UCLASS(BlueprintType)
class AR_API UARSessionConfig : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EARSessionType SessionType = EARSessionType::World;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bHorizontalPlaneDetection = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bVerticalPlaneDetection = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EARLightEstimationMode LightEstimationMode = EARLightEstimationMode::AmbientLightEstimate;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bGenerateFeaturePoints = true;

	EARSessionType GetSessionType() const { return SessionType; }
	bool ShouldDetectHorizontalPlanes() const { return bHorizontalPlaneDetection; }
	bool ShouldDetectVerticalPlanes() const { return bVerticalPlaneDetection; }
	EARLightEstimationMode GetLightEstimationMode() const { return LightEstimationMode; }
};
