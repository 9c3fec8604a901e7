// UHeadMountedDisplayFunctionLibrary: the game's calls to the headset: enabling it, its identity,
// the head pose, the tracking origin, recentring, tracked devices and the per-hand controller and
// hand-tracking data. Every call answers neutral values (false, zero, identity, empty) when the
// engine has no XR system or it has no headset.
#pragma once

#include "CoreMinimal.h"
#include "HeadMountedDisplayTypes.h"
#include "Math/Transform.h"
#include "UObject/Object.h"
#include "HeadMountedDisplayFunctionLibrary.generated.h"

namespace EOrientPositionSelector
{
	enum Type
	{
		Orientation,
		Position,
		OrientationAndPosition,
	};
}

UCLASS()
class HEADMOUNTEDDISPLAY_API UHeadMountedDisplayFunctionLibrary : public UObject
{
	GENERATED_BODY()
public:
	static bool IsHeadMountedDisplayEnabled();
	static bool IsHeadMountedDisplayConnected();
	// Switches the headset's display on or off; false without a headset.
	static bool EnableHMD(bool bEnable);
	// The XR system's name ("OpenXR"); None without one.
	static FName GetHMDDeviceName();
	static FString GetVersionString();
	static EHMDWornState GetHMDWornState();
	// EXRSystemFlags of the XR system (0 without one).
	static int32 GetXRSystemFlags();

	// The headset's rotation and position in tracking space (zero without a tracked headset).
	static void GetOrientationAndPosition(FRotator& DeviceRotation, FVector& DevicePosition);
	static bool HasValidTrackingPosition();
	static void SetTrackingOrigin(EHMDTrackingOrigin Origin);
	static EHMDTrackingOrigin GetTrackingOrigin();
	// Recentres: the current head yaw becomes Yaw and/or the current head position the origin.
	static void ResetOrientationAndPosition(float Yaw = 0.0f, EOrientPositionSelector::Type Options = EOrientPositionSelector::OrientationAndPosition);
	// Tracking space to world (identity without an XR system).
	static FTransform GetTrackingToWorldTransform(const UObject* WorldContext);
	static float GetWorldToMetersScale(const UObject* WorldContext);

	// Devices.
	static TArray<FXRDeviceId> EnumerateTrackedDevices(const FName SystemId = NAME_None, EXRTrackedDeviceType DeviceType = EXRTrackedDeviceType::Any);
	static bool IsDeviceTracking(const FXRDeviceId& XRDeviceId);
	static void GetDevicePose(const FXRDeviceId& XRDeviceId, bool& bIsTracked, FRotator& Orientation, bool& bHasPositionalTracking, FVector& Position);

	// The hand's controller and tracked hand, in world space.
	static void GetMotionControllerData(UObject* WorldContext, const EControllerHand Hand, FXRMotionControllerData& MotionControllerData);
	static bool GetHandTrackingState(UObject* WorldContext, const EXRSpaceType XRSpaceType, const EControllerHand Hand, FXRHandTrackingState& HandTrackingState);
};
