// The level's 360 capture: while a director camera visits camera nodes in 360 mode, each place it
// takes is captured as an equirectangular panorama, written as that place's numbered PNG frame, and
// the camera is told that the capture is done so that it moves on.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicPanoramaCapture.generated.h"

class AVornicDirectorCameraCharacter;
class AVornicSceneCapture2D;

UCLASS()
class VORNICRIZIZIRI_API AVornicPanoramaCapture : public AActor
{
	GENERATED_BODY()

public:
	AVornicPanoramaCapture();

	void Tick(float DeltaSeconds) override;

	// The size of a panorama when the run names none.
	static constexpr int32 DefaultWidth = 2048;
	static constexpr int32 DefaultHeight = 1024;

	// Renders the panorama seen from Location (the image's centre looks along +X, up is +Z) into
	// Width x Height pixels, rows from the top; false when the scene cannot be captured.
	bool CapturePanorama(const FVector& Location, int32 Width, int32 Height, TArray<FColor>& OutPixels);

	int32 GetNumCaptures() const { return NumCaptures; }

private:
	// The scene manager's capture where the level has one, else one of this actor's own.
	AVornicSceneCapture2D* GetCapture();

	TWeakObjectPtr<AVornicDirectorCameraCharacter> Director;
	// Made on the first capture in a level whose scene manager has no capture of its own.
	TWeakObjectPtr<AVornicSceneCapture2D> OwnCapture;
	// The places of the current director camera already captured.
	int32 NumCaptures = 0;
};
