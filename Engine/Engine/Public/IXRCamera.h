// IXRCamera: what a headset runtime does to the views of its local players: a player controller
// hands it its view rotation each frame to have the head-mounted display's rotation applied.
#pragma once

#include "CoreMinimal.h"

class APlayerController;
class IXRTrackingSystem;

class ENGINE_API IXRCamera
{
public:
	virtual ~IXRCamera() = default;
	// Replaces ViewRotation (the controller's rotation after this frame's look input) by the
	// headset's orientation turned by the yaw the player has added so far.
	virtual void ApplyHMDRotation(APlayerController* PC, FRotator& ViewRotation) = 0;
};

// The camera of a tracking system that follows one of its devices (the headset by default). Look
// input turns the view only about the vertical: pitch and roll are the headset's alone, so the
// horizon stays where the wearer's eyes see it.
class ENGINE_API FDefaultXRCamera : public IXRCamera
{
public:
	FDefaultXRCamera(IXRTrackingSystem& InTrackingSystem, int32 InDeviceId);

	void ApplyHMDRotation(APlayerController* PC, FRotator& ViewRotation) override;

	// The yaw the player's look input has added (degrees, normalised).
	const FRotator& GetDeltaControlRotation() const { return DeltaControlRotation; }
	// Back to the headset's own orientation.
	void ResetDeltaControlRotation() { DeltaControlRotation = FRotator::ZeroRotator; }

private:
	IXRTrackingSystem& TrackingSystem;
	int32 DeviceId = 0;
	FRotator DeltaControlRotation = FRotator::ZeroRotator;
};
