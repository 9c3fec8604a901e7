// FXRScript: the timeline a scripted headset plays: the device's identity and, keyed by time in
// seconds, the headset's pose, each hand's controller (status and grip and aim poses), each tracked
// hand's 26 joints, controller buttons and axes, and headset state changes (connected, worn).
//
// Poses are in the raw tracking space of the device: centimetres on the engine's axes (X forward,
// Y right, Z up) measured from the floor under the start point; rotations are pitch, yaw and roll
// in degrees. Between two pose keys of the same device the pose is interpolated (positions linearly,
// rotations by slerp); after the last key it holds. Statuses, buttons and state changes take effect
// at their time.
//
// JSON form (every member optional):
//   { "system": "OpenXR", "device": "SteamVR/OpenXR : oculus", "version": "...",
//     "flags": ["HeadMounted", "HandTracking"] (or a number), "connected": true, "enabled": true,
//     "worn": "Worn", "trackingOrigin": "LocalFloor", "eyeHeight": 170,
//     "profiles": { "left": "/interaction_profiles/oculus/touch_controller", "right": "..." },
//     "timeline": [
//       { "time": 0, "hmd": { "location": [0, 0, 170], "rotation": [0, 90, 0], "status": "Tracked" } },
//       { "time": 0, "controller": { "hand": "right", "status": "Tracked", "location": [...],
//                                    "rotation": [...], "aimLocation": [...], "aimRotation": [...] } },
//       { "time": 1, "hand": { "hand": "left", "status": "Tracked", "gesture": "pinch_index",
//                              "wrist": { "location": [...], "rotation": [...] }, "scale": 1 } },
//       { "time": 1, "hand": { "hand": "left", "joints": [ { "location": [...], "rotation": [...] }, ... 26 ] } },
//       { "time": 2, "input": { "hand": "right", "button": "trigger", "value": 1, "controller": 0 } },
//       { "time": 3, "headset": { "connected": false, "worn": "NotWorn" } } ] }
//
// Buttons are named by the controller's component ("trigger", "squeeze", "thumbstick",
// "thumbstick_x", "thumbstick_y", "a", "b", "x", "y", "menu", "select", "trackpad", "trackpad_x",
// "trackpad_y"), which the hand's interaction profile must have, or by an engine key name
// ("MotionController_Right_Trigger").
#pragma once

#include "CoreMinimal.h"
#include "HeadMountedDisplayTypes.h"
#include "InputCoreTypes.h"
#include "Math/Transform.h"

// The largest script accepted: file size and number of timeline entries.
constexpr int64 XRScriptMaxFileBytes = 16 * 1024 * 1024;
constexpr int32 XRScriptMaxEntries = 200000;

struct XR_API FXRScriptPoseKey
{
	double Time = 0.0;
	ETrackingStatus Status = ETrackingStatus::Tracked;
	FVector Location = FVector::ZeroVector;
	FQuat Rotation = FQuat::Identity;
	// Controllers: the aim pose (the grip pose when not given).
	FVector AimLocation = FVector::ZeroVector;
	FQuat AimRotation = FQuat::Identity;
};

struct XR_API FXRScriptHandKey
{
	double Time = 0.0;
	ETrackingStatus Status = ETrackingStatus::Tracked;
	// EHandKeypointCount joints in raw tracking space while tracked; empty otherwise.
	TArray<FTransform> Joints;
};

struct XR_API FXRScriptInputKey
{
	double Time = 0.0;
	int32 ControllerId = 0;
	EControllerHand Hand = EControllerHand::Right;
	// The engine key the value drives.
	FKey Key;
	float Value = 0.0f;
};

struct XR_API FXRScriptHeadsetKey
{
	double Time = 0.0;
	// -1: unchanged; 0 or 1: the new value.
	int8 Connected = -1;
	EHMDWornState Worn = EHMDWornState::Unknown;
	bool bSetWorn = false;
};

class XR_API FXRScript
{
public:
	// Identity and start state.
	FName SystemName = FName(TEXT("OpenXR"));
	// The runtime and device as one text (what the display module reports), for example
	// "SteamVR/OpenXR : oculus".
	FString DeviceSystemName = TEXT("OpenXR : scripted");
	FString VersionString = TEXT("OpenXR 1.0 (scripted)");
	int32 SystemFlags = EXRSystemFlags::IsHeadMounted | EXRSystemFlags::SupportsHandTracking;
	bool bConnected = true;
	bool bEnabled = true;
	EHMDWornState WornState = EHMDWornState::Worn;
	EHMDTrackingOrigin TrackingOrigin = EHMDTrackingOrigin::LocalFloor;
	// Height of the eyes above the floor at the start; the eye-level origins (View, Local) report
	// heights relative to it. Negative: the height of the first headset key.
	double EyeHeight = -1.0;
	// Interaction profile per hand (index 0 left, 1 right).
	FString Profiles[2] = {TEXT("/interaction_profiles/khr/simple_controller"), TEXT("/interaction_profiles/khr/simple_controller")};

	// Tracks, each sorted by time (the builders and the parser keep them so).
	TArray<FXRScriptPoseKey> HMDKeys;
	TArray<FXRScriptPoseKey> ControllerKeys[2];
	TArray<FXRScriptHandKey> HandKeys[2];
	TArray<FXRScriptInputKey> InputKeys;
	TArray<FXRScriptHeadsetKey> HeadsetKeys;

	// Reads a script; false with OutError (nothing half-read is kept).
	static bool ParseJson(const FString& Text, FXRScript& OutScript, FString& OutError);
	static bool LoadFile(const FString& Path, FXRScript& OutScript, FString& OutError);

	// Building from code. Each refuses (false, one log line) non-finite values, hands other than
	// Left and Right, unknown statuses, buttons the hand's profile lacks and wrong joint counts.
	bool AddHMDPose(double Time, const FVector& Location, const FRotator& Rotation, ETrackingStatus Status = ETrackingStatus::Tracked);
	bool AddControllerPose(double Time, EControllerHand Hand, ETrackingStatus Status, const FVector& Location, const FRotator& Rotation);
	bool AddControllerPose(double Time, EControllerHand Hand, ETrackingStatus Status, const FVector& Location, const FRotator& Rotation,
		const FVector& AimLocation, const FRotator& AimRotation);
	bool AddHandJoints(double Time, EControllerHand Hand, ETrackingStatus Status, const TArray<FTransform>& Joints);
	// A tracked hand in one of the built-in shapes (see MakeHandJoints).
	bool AddHandGesture(double Time, EControllerHand Hand, FName Gesture, const FTransform& Wrist, float Scale = 1.0f);
	bool AddHandLost(double Time, EControllerHand Hand);
	// A button or axis value of the hand's controller (Button: a component or an engine key name).
	bool AddInput(double Time, EControllerHand Hand, const FString& Button, float Value, int32 ControllerId = 0);
	bool AddHeadsetState(double Time, int8 Connected, EHMDWornState Worn, bool bSetWorn);

	// The 26 joints of a hand in a built-in shape, placed at the wrist transform and scaled: "open",
	// "fist", "point", "pinch_index", "pinch_middle", "pinch_ring", "pinch_little". Joint rotations
	// have X along the bone towards the fingertip and Z out of the back of the hand; the wrist frame
	// has X towards the fingers and Z out of the back of the hand (a right hand's thumb on -Y, a left
	// hand's on +Y). False for an unknown shape, a hand other than Left and Right, or a bad scale.
	static bool MakeHandJoints(FName Gesture, EControllerHand Hand, const FTransform& Wrist, float Scale, TArray<FTransform>& OutJoints);

	// The engine key of a controller component of the hand under the hand's profile; false when the
	// profile has no such component. An engine key name is taken as it is.
	bool ResolveButton(EControllerHand Hand, const FString& Button, FKey& OutKey) const;

	static int32 HandIndex(EControllerHand Hand) { return Hand == EControllerHand::Left ? 0 : (Hand == EControllerHand::Right ? 1 : -1); }
};
