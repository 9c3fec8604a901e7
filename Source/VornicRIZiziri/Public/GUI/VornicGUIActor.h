// The base of the in-world GUI panels: their brightness follows the view's exposure so that they
// read the same under any scene lighting.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicGUIActor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicGUIActor : public AActor
{
	GENERATED_BODY()

public:
	// Takes the view's current pre-exposure; the panel's brightness scale is its inverse.
	void UpdateExposureCompensation();
	float GetExposureCompensation() const { return ExposureCompensation; }

private:
	float ExposureCompensation = 1.0f;
};
