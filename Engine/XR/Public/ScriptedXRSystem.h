// FScriptedXRSystem: a headset runtime that plays an FXRScript on the engine clock. It is the
// engine's XR tracking system (headset pose, tracking origin, base rotation and position,
// recentring, tracked devices, interaction profiles, controller and hand-tracking queries), the head-
// mounted display (connected, enabled, worn), a motion-controller source for motion-controller
// components, and an input device whose controllers send the script's buttons and axes to the
// local players and record the haptic values they are given.
//
// Reported poses: the raw script pose, lowered by the eye height for the eye-level origins (View,
// Local), then carried by the base: position = inverse(base orientation) * (raw - base position),
// rotation = inverse(base orientation) * raw rotation. World space adds the tracking-to-world
// transform that a camera locked to the headset reports each frame.
#pragma once

#include "CoreMinimal.h"
#include "IHeadMountedDisplay.h"
#include "IInputDevice.h"
#include "IXRTrackingSystem.h"
#include "XRMotionControllerBase.h"
#include "XRScript.h"

class FScriptedXRInputDevice;

// One haptic value a player controller set, as the device received it.
struct FScriptedXRHapticEvent
{
	double Time = 0.0;
	int32 ControllerId = 0;
	EControllerHand Hand = EControllerHand::Left;
	float Frequency = 0.0f;
	float Amplitude = 0.0f;
};

class XR_API FScriptedXRSystem final : public IXRTrackingSystem, public IHeadMountedDisplay, public FXRMotionControllerBase
{
public:
	// Device ids: the headset, the left and the right controller.
	static constexpr int32 LeftControllerDeviceId = 1;
	static constexpr int32 RightControllerDeviceId = 2;
	// The haptic log keeps at most this many entries (oldest dropped).
	static constexpr int32 MaxHapticLog = 4096;

	explicit FScriptedXRSystem(const FXRScript& InScript);
	~FScriptedXRSystem() override;
	FScriptedXRSystem(const FScriptedXRSystem&) = delete;
	FScriptedXRSystem& operator=(const FScriptedXRSystem&) = delete;

	// Makes a system for the script the engine's XR system, motion-controller source and input
	// device (replacing an installed scripted system).
	static TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> Install(const FXRScript& Script);
	// The installed scripted system, if the engine's XR system is one.
	static FScriptedXRSystem* GetInstalled();
	// Stops being the engine's XR system, source and device.
	void Uninstall();

	// The script (keys may be added while it plays, at the current time or later).
	FXRScript& GetScript() { return Script; }
	const FXRScript& GetScript() const { return Script; }
	// Script time in seconds; the engine advances it by each frame's delta.
	double GetTime() const { return Time; }
	void SetTime(double NewTime);
	void AdvanceTime(double DeltaSeconds);
	// A button or axis value of the hand's controller from now on (the script's AddInput at the
	// current time).
	bool SetInput(EControllerHand Hand, const FString& Button, float Value, int32 ControllerId = 0);

	// Haptics as the controllers received them.
	FHapticFeedbackValues GetHapticValues(EControllerHand Hand) const;
	const TArray<FScriptedXRHapticEvent>& GetHapticLog() const { return HapticLog; }
	void ClearHapticLog() { HapticLog.Reset(); }

	// IXRTrackingSystem
	FName GetSystemName() const override { return Script.SystemName; }
	FString GetVersionString() const override { return Script.VersionString; }
	int32 GetXRSystemFlags() const override { return Script.SystemFlags; }
	bool IsHeadTrackingAllowed() const override { return bConnected && bEnabled; }
	bool DoesSupportPositionalTracking() const override { return true; }
	bool EnumerateTrackedDevices(TArray<int32>& OutDevices, EXRTrackedDeviceType Type = EXRTrackedDeviceType::Any) override;
	bool GetCurrentPose(int32 DeviceId, FQuat& OutOrientation, FVector& OutPosition) override;
	bool IsTracking(int32 DeviceId) override;
	IHeadMountedDisplay* GetHMDDevice() override { return this; }
	// The headset's camera (one per system, made on first use); null for other devices.
	TSharedPtr<IXRCamera, ESPMode::ThreadSafe> GetXRCamera(int32 DeviceId = HMDDeviceId) override;
	void SetTrackingOrigin(EHMDTrackingOrigin NewOrigin) override;
	EHMDTrackingOrigin GetTrackingOrigin() const override { return TrackingOrigin; }
	FTransform GetTrackingToWorldTransform() const override { return TrackingToWorld; }
	void UpdateTrackingToWorldTransform(const FTransform& NewTrackingToWorld) override;
	void ResetOrientationAndPosition(float Yaw = 0.0f) override;
	void ResetOrientation(float Yaw = 0.0f) override;
	void ResetPosition() override;
	void SetBaseRotation(const FRotator& BaseRot) override;
	FRotator GetBaseRotation() const override { return BaseOrientation.Rotator(); }
	void SetBaseOrientation(const FQuat& BaseOrient) override;
	FQuat GetBaseOrientation() const override { return BaseOrientation; }
	void SetBasePosition(const FVector& NewBasePosition) override;
	FVector GetBasePosition() const override { return BasePosition; }
	bool GetCurrentInteractionProfile(EControllerHand Hand, FString& OutProfile) override;
	bool GetMotionControllerData(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRMotionControllerData& OutData) override;
	bool GetHandTrackingState(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRHandTrackingState& OutState) override;
	bool OnStartGameFrame(FWorldContext& WorldContext) override;

	// IHeadMountedDisplay
	bool IsHMDConnected() override { return bConnected; }
	bool IsHMDEnabled() const override { return bEnabled; }
	void EnableHMD(bool bEnable = true) override { bEnabled = bEnable; }
	EHMDWornState GetHMDWornState() override { return WornState; }
	void GetFieldOfView(float& OutHFOVInDegrees, float& OutVFOVInDegrees) const override;

	// IMotionController
	FName GetMotionControllerDeviceTypeName() const override;
	bool GetControllerOrientationAndPosition(const int32 ControllerIndex, const FName MotionSource, FRotator& OutOrientation, FVector& OutPosition, float WorldToMetersScale) const override;
	ETrackingStatus GetControllerTrackingStatus(const int32 ControllerIndex, const FName MotionSource) const override;

private:
	friend class FScriptedXRInputDevice;

	struct FHandState
	{
		// Controller (grip and aim) in raw tracking space.
		ETrackingStatus ControllerStatus = ETrackingStatus::NotTracked;
		FTransform Grip = FTransform::Identity;
		FTransform Aim = FTransform::Identity;
		bool bControllerSeen = false;
		// Tracked hand joints in raw tracking space.
		ETrackingStatus HandStatus = ETrackingStatus::NotTracked;
		TArray<FTransform> Joints;
	};

	// Samples every track at the current time.
	void Evaluate();
	// Raw tracking space (eye-level shift applied) to the reported tracking space.
	FTransform ToTracking(const FTransform& Raw) const;
	FTransform ToSpace(const FTransform& Raw, EXRSpaceType Space) const;
	// A tracked hand's joints in the space, with their radii (nothing while the hand is not tracked).
	void AppendJoints(const FHandState& State, EXRSpaceType Space, TArray<FVector>& OutLocations, TArray<FQuat>& OutRotations, TArray<float>& OutRadii) const;
	// The raw pose after the eye-level shift of the current origin.
	FTransform ShiftForOrigin(const FTransform& Raw) const;
	double GetEyeHeight() const;
	// The hand a motion source belongs to, for player ControllerIndex; false when it has none here.
	bool ResolveSource(int32 ControllerIndex, FName MotionSource, EControllerHand& OutHand, bool& bOutAim) const;

	// Input device side.
	void SendControllerEvents(FGenericApplicationMessageHandler& Handler);
	void SetHapticFeedbackValues(int32 ControllerId, int32 Hand, const FHapticFeedbackValues& Values);

	FXRScript Script;
	double Time = 0.0;
	bool bConnected = true;
	bool bEnabled = true;
	EHMDWornState WornState = EHMDWornState::Worn;
	EHMDTrackingOrigin TrackingOrigin = EHMDTrackingOrigin::LocalFloor;
	FQuat BaseOrientation = FQuat::Identity;
	FVector BasePosition = FVector::ZeroVector;
	FTransform TrackingToWorld = FTransform::Identity;

	ETrackingStatus HMDStatus = ETrackingStatus::Tracked;
	FTransform HMDRaw = FTransform::Identity;
	FHandState Hands[2];
	int32 NextHeadsetKey = 0;

	// Controller values by controller id and key; buttons last sent as pressed.
	int32 NextInputKey = 0;
	TMap<int32, TMap<FKey, float>> InputValues;
	TSet<FString> ChangedInputs;
	TSet<FString> PressedButtons;
	TSet<int32> RefusedControllers;

	FHapticFeedbackValues Haptics[2];
	TArray<FScriptedXRHapticEvent> HapticLog;

	TSharedPtr<FScriptedXRInputDevice> InputDevice;
	bool bRegistered = false;
	TSharedPtr<FDefaultXRCamera, ESPMode::ThreadSafe> XRCamera;
};
