// Types shared by the XR tracking system, the head-mounted display queries and the motion controllers:
// tracking origins and states, device ids, the 26 hand joints and the per-hand query results.
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "HeadMountedDisplayTypes.generated.h"

// Where the tracking space's origin lies.
UENUM(BlueprintType)
enum class EHMDTrackingOrigin : uint8
{
	// At the headset's position when tracking started (eye level).
	View,
	// On the floor under the user's start position.
	LocalFloor,
	// At the user's start position, seated.
	Local,
	// At the centre of the room-scale play area, on the floor.
	Stage,
	CustomOpenXR,
};

// How well a device is tracked.
UENUM(BlueprintType)
enum class ETrackingStatus : uint8
{
	NotTracked,
	// Only orientation (from inertial sensors); the position is a guess.
	InertialOnly,
	Tracked,
};

// What kind of device a tracked device is.
UENUM(BlueprintType)
enum class EXRTrackedDeviceType : uint8
{
	HeadMountedDisplay,
	Controller,
	TrackingReference,
	Tracker,
	Other,
	// Any kind (for enumerations).
	Any = 254,
	Invalid = 255,
};

// Whether the headset is on the user's head.
UENUM(BlueprintType)
enum class EHMDWornState : uint8
{
	Unknown,
	Worn,
	NotWorn,
};

// The space a pose is given in.
UENUM(BlueprintType)
enum class EXRSpaceType : uint8
{
	// The tracking space of the XR system (centimetres, engine axes).
	UnrealTrackingSpace,
	// The world: tracking space carried by the tracking-to-world transform.
	UnrealWorldSpace,
};

// Flags describing the XR system (GetXRSystemFlags).
namespace EXRSystemFlags
{
	enum Type : int32
	{
		NoFlags = 0x00,
		IsAR = 0x01,
		IsTablet = 0x02,
		IsHeadMounted = 0x04,
		SupportsHandTracking = 0x08,
	};
}

// The joints of a tracked hand, in the OpenXR hand-joint order (index = the joint's number).
UENUM(BlueprintType)
enum class EHandKeypoint : uint8
{
	Palm,
	Wrist,
	ThumbMetacarpal,
	ThumbProximal,
	ThumbDistal,
	ThumbTip,
	IndexMetacarpal,
	IndexProximal,
	IndexIntermediate,
	IndexDistal,
	IndexTip,
	MiddleMetacarpal,
	MiddleProximal,
	MiddleIntermediate,
	MiddleDistal,
	MiddleTip,
	RingMetacarpal,
	RingProximal,
	RingIntermediate,
	RingDistal,
	RingTip,
	LittleMetacarpal,
	LittleProximal,
	LittleIntermediate,
	LittleDistal,
	LittleTip,
};

// Number of hand joints a tracked hand reports.
constexpr int32 EHandKeypointCount = 26;

// A device of an XR system: the system's id and the device's id inside it.
USTRUCT(BlueprintType)
struct ENGINE_API FXRDeviceId
{
	GENERATED_BODY()

	FXRDeviceId() = default;
	FXRDeviceId(FName InSystemName, int32 InDeviceId) : SystemName(InSystemName), DeviceId(InDeviceId) {}

	bool IsSet() const { return DeviceId >= 0; }
	bool operator==(const FXRDeviceId& Other) const { return SystemName == Other.SystemName && DeviceId == Other.DeviceId; }

	UPROPERTY(BlueprintReadOnly)
	FName SystemName;
	UPROPERTY(BlueprintReadOnly)
	int32 DeviceId = -1;
};

// A motion controller's state as one query reports it (world or tracking space, as asked).
USTRUCT(BlueprintType)
struct ENGINE_API FXRMotionControllerData
{
	GENERATED_BODY()

	// The data was filled (a controller for this hand exists).
	UPROPERTY(BlueprintReadOnly)
	bool bValid = false;
	UPROPERTY(BlueprintReadOnly)
	FName DeviceName;
	UPROPERTY(BlueprintReadOnly)
	EControllerHand HandIndex = EControllerHand::Left;
	UPROPERTY(BlueprintReadOnly)
	ETrackingStatus TrackingStatus = ETrackingStatus::NotTracked;
	UPROPERTY(BlueprintReadOnly)
	FVector GripPosition = FVector::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	FQuat GripRotation = FQuat::Identity;
	UPROPERTY(BlueprintReadOnly)
	FVector AimPosition = FVector::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	FQuat AimRotation = FQuat::Identity;
	// The hand's joints when the system tracks the hand itself (else empty).
	UPROPERTY(BlueprintReadOnly)
	TArray<FVector> HandKeyPositions;
	UPROPERTY(BlueprintReadOnly)
	TArray<FQuat> HandKeyRotations;
	UPROPERTY(BlueprintReadOnly)
	TArray<float> HandKeyRadii;
	UPROPERTY(BlueprintReadOnly)
	bool bIsGrasped = false;
};

// A tracked hand's joints as one query reports them (world or tracking space, as asked).
USTRUCT(BlueprintType)
struct ENGINE_API FXRHandTrackingState
{
	GENERATED_BODY()

	// The state was filled (the system offers hand tracking for this hand).
	UPROPERTY(BlueprintReadOnly)
	bool bValid = false;
	UPROPERTY(BlueprintReadOnly)
	FName DeviceName;
	UPROPERTY(BlueprintReadOnly)
	EControllerHand Handedness = EControllerHand::Left;
	UPROPERTY(BlueprintReadOnly)
	ETrackingStatus TrackingStatus = ETrackingStatus::NotTracked;
	// EHandKeypointCount entries while tracked, in EHandKeypoint order.
	UPROPERTY(BlueprintReadOnly)
	TArray<FVector> HandKeyLocations;
	UPROPERTY(BlueprintReadOnly)
	TArray<FQuat> HandKeyRotations;
	UPROPERTY(BlueprintReadOnly)
	TArray<float> HandKeyRadii;
};
