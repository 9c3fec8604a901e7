// IXRTrackingSystem: the head-mounted display runtime the engine drives: the device's identity, the
// tracked devices and their poses, the tracking space (origin, base rotation and position, the
// transform that carries it into the world), recentring, the controllers' interaction profiles and
// the per-hand controller and hand-tracking queries. The engine keeps one per process; none when no
// headset runtime is active. Positions are centimetres on the engine's axes (X forward, Y right,
// Z up); rotations are the engine's.
#pragma once

#include "CoreMinimal.h"
#include "HeadMountedDisplayTypes.h"
#include "IXRCamera.h"
#include "Math/Transform.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class IHeadMountedDisplay;
class UObject;
struct FWorldContext;

class ENGINE_API IXRTrackingSystem
{
public:
	// The device id of the head-mounted display in every system.
	static constexpr int32 HMDDeviceId = 0;

	virtual ~IXRTrackingSystem() = default;
	// The type name of the runtime (for example "OpenXR").
	virtual FName GetSystemName() const = 0;
	// The version text of the runtime; empty when unknown.
	virtual FString GetVersionString() const { return FString(); }
	// EXRSystemFlags of the system.
	virtual int32 GetXRSystemFlags() const { return EXRSystemFlags::NoFlags; }
	// Whether poses from the headset may drive cameras now (a runtime allows it while its display is
	// enabled).
	virtual bool IsHeadTrackingAllowed() const { return false; }
	virtual bool DoesSupportPositionalTracking() const { return false; }

	// Devices --------------------------------------------------------------------------------------

	// The ids of the tracked devices of Type (any type for Any); false when the system has none.
	virtual bool EnumerateTrackedDevices(TArray<int32>& OutDevices, EXRTrackedDeviceType Type = EXRTrackedDeviceType::Any)
	{
		(void)OutDevices;
		(void)Type;
		return false;
	}
	// The device's pose in tracking space; false for an unknown or untracked device.
	virtual bool GetCurrentPose(int32 DeviceId, FQuat& OutOrientation, FVector& OutPosition)
	{
		(void)DeviceId;
		OutOrientation = FQuat::Identity;
		OutPosition = FVector::ZeroVector;
		return false;
	}
	virtual bool IsTracking(int32 DeviceId)
	{
		(void)DeviceId;
		return false;
	}
	// The headset as a head-mounted display (enable, connected, worn); null when the system has none.
	virtual IHeadMountedDisplay* GetHMDDevice() { return nullptr; }
	// The camera that applies the device's pose to player views; null when the system has none.
	virtual TSharedPtr<IXRCamera, ESPMode::ThreadSafe> GetXRCamera(int32 DeviceId = HMDDeviceId)
	{
		(void)DeviceId;
		return nullptr;
	}

	// Tracking space -------------------------------------------------------------------------------

	virtual void SetTrackingOrigin(EHMDTrackingOrigin NewOrigin) { (void)NewOrigin; }
	virtual EHMDTrackingOrigin GetTrackingOrigin() const { return EHMDTrackingOrigin::Local; }
	// Tracking space to world: the frame of the camera's parent that a locked camera last reported.
	virtual FTransform GetTrackingToWorldTransform() const { return FTransform::Identity; }
	virtual void UpdateTrackingToWorldTransform(const FTransform& TrackingToWorld) { (void)TrackingToWorld; }
	virtual float GetWorldToMetersScale() const { return 100.0f; }

	// Recentring: the current head yaw becomes Yaw, the current head position the origin.
	virtual void ResetOrientationAndPosition(float Yaw = 0.0f)
	{
		ResetOrientation(Yaw);
		ResetPosition();
	}
	virtual void ResetOrientation(float Yaw = 0.0f) { (void)Yaw; }
	virtual void ResetPosition() {}
	// The base rotation turns the raw tracking space: reported = inverse(base) * raw.
	virtual void SetBaseRotation(const FRotator& BaseRot) { (void)BaseRot; }
	virtual FRotator GetBaseRotation() const { return FRotator::ZeroRotator; }
	virtual void SetBaseOrientation(const FQuat& BaseOrient) { (void)BaseOrient; }
	virtual FQuat GetBaseOrientation() const { return FQuat::Identity; }
	// The base position is the raw point that reports as the origin.
	virtual void SetBasePosition(const FVector& BasePosition) { (void)BasePosition; }
	virtual FVector GetBasePosition() const { return FVector::ZeroVector; }

	// Controllers and hands ------------------------------------------------------------------------

	// The interaction profile path of the hand's controller ("/interaction_profiles/...").
	virtual bool GetCurrentInteractionProfile(EControllerHand Hand, FString& OutProfile)
	{
		(void)Hand;
		OutProfile.Empty();
		return false;
	}
	// The hand's controller in the given space; false (OutData.bValid false) when there is none.
	virtual bool GetMotionControllerData(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRMotionControllerData& OutData)
	{
		(void)WorldContext;
		(void)Space;
		(void)Hand;
		OutData = FXRMotionControllerData();
		return false;
	}
	// The hand's tracked joints in the given space; false (OutState.bValid false) without hand tracking.
	virtual bool GetHandTrackingState(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRHandTrackingState& OutState)
	{
		(void)WorldContext;
		(void)Space;
		(void)Hand;
		OutState = FXRHandTrackingState();
		return false;
	}

	// Frame ----------------------------------------------------------------------------------------

	// Called by the engine at the start of every frame, before the worlds tick.
	virtual bool OnStartGameFrame(FWorldContext& WorldContext)
	{
		(void)WorldContext;
		return false;
	}
};

// The engine's active XR system (GEngine->XRSystem); null: no headset runtime.
ENGINE_API TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& GetEngineXRSystem();
