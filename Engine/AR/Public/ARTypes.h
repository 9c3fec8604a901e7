// Types of the AR framework: the session's status, tracking states, plane orientations, trace
// channels and results, and the session's detection settings.
#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "UObject/ObjectPtr.h"
#include "ARTypes.generated.h"

class UARTrackedGeometry;

UENUM(BlueprintType)
enum class EARSessionStatus : uint8
{
	NotStarted,
	Running,
	NotSupported,
	FatalError,
	PermissionNotGranted,
	UnsupportedConfiguration,
	Other,
};

USTRUCT(BlueprintType)
struct AR_API FARSessionStatus
{
	GENERATED_BODY()

	FARSessionStatus() = default;
	FARSessionStatus(EARSessionStatus InStatus, const FString& InInfo = FString()) : AdditionalInfo(InInfo), Status(InStatus) {}

	UPROPERTY(BlueprintReadOnly)
	FString AdditionalInfo;
	UPROPERTY(BlueprintReadOnly)
	EARSessionStatus Status = EARSessionStatus::NotStarted;
};

UENUM(BlueprintType)
enum class EARTrackingState : uint8
{
	Unknown,
	Tracking,
	NotTracking,
	StoppedTracking,
};

UENUM(BlueprintType)
enum class EARPlaneOrientation : uint8
{
	Horizontal,
	Vertical,
	Diagonal,
};

UENUM(BlueprintType)
enum class EARSessionType : uint8
{
	None,
	Orientation,
	World,
	Face,
	Image,
	ObjectScanning,
	PoseTracking,
	GeoTracking,
};

UENUM(BlueprintType)
enum class EARLightEstimationMode : uint8
{
	None,
	AmbientLightEstimate,
	DirectionalLightEstimate,
};

// What a trace tests (flags).
namespace EARLineTraceChannels
{
	enum Type : int32
	{
		None = 0,
		FeaturePoint = 1,
		GroundPlane = 2,
		PlaneUsingExtent = 4,
		PlaneUsingBoundaryPolygon = 8,
	};
}

// One hit of a trace against what the session tracks, nearest first.
USTRUCT(BlueprintType)
struct AR_API FARTraceResult
{
	GENERATED_BODY()

	FARTraceResult() = default;
	FARTraceResult(float InDistance, EARLineTraceChannels::Type InChannel, const FTransform& InLocalToWorld, UARTrackedGeometry* InGeometry)
		: DistanceFromCamera(InDistance), TraceChannel(InChannel), LocalToWorldTransform(InLocalToWorld), TrackedGeometry(InGeometry)
	{
	}

	float GetDistanceFromCamera() const { return DistanceFromCamera; }
	EARLineTraceChannels::Type GetTraceChannel() const { return TraceChannel; }
	// The hit point's frame in the world (the geometry's rotation at the hit location).
	FTransform GetLocalToWorldTransform() const { return LocalToWorldTransform; }
	FTransform GetLocalToTrackingTransform() const { return LocalToTrackingTransform; }
	// The hit geometry; null for feature points and the estimated ground.
	UARTrackedGeometry* GetTrackedGeometry() const { return TrackedGeometry; }

	float DistanceFromCamera = 0.0f;
	EARLineTraceChannels::Type TraceChannel = EARLineTraceChannels::None;
	FTransform LocalToWorldTransform = FTransform::Identity;
	FTransform LocalToTrackingTransform = FTransform::Identity;
	UPROPERTY()
	TObjectPtr<UARTrackedGeometry> TrackedGeometry;
};
