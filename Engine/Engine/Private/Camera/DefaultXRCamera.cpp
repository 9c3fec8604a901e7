#include "IXRCamera.h"

#include "GameFramework/PlayerController.h"
#include "IXRTrackingSystem.h"

FDefaultXRCamera::FDefaultXRCamera(IXRTrackingSystem& InTrackingSystem, int32 InDeviceId) : TrackingSystem(InTrackingSystem), DeviceId(InDeviceId)
{
}

void FDefaultXRCamera::ApplyHMDRotation(APlayerController* PC, FRotator& ViewRotation)
{
	if (PC == nullptr || ViewRotation.ContainsNaN())
	{
		return;
	}
	ViewRotation.Normalize();
	FQuat DeviceOrientation = FQuat::Identity;
	FVector DevicePosition = FVector::ZeroVector;
	// An untracked headset reports the identity: the view keeps the player's yaw alone.
	TrackingSystem.GetCurrentPose(DeviceId, DeviceOrientation, DevicePosition);
	// What the player's input changed since the control rotation was last set.
	const FRotator DeltaRot = (ViewRotation - PC->GetControlRotation()).GetNormalized();
	DeltaControlRotation = (DeltaControlRotation + DeltaRot).GetNormalized();
	DeltaControlRotation.Pitch = 0.0;
	DeltaControlRotation.Roll = 0.0;
	ViewRotation = FRotator(DeltaControlRotation.Quaternion() * DeviceOrientation);
}
