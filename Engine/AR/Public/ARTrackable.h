// Geometries an AR session tracks: planes, feature points, and pins that hold a place. Each keeps
// its frame in the session's tracking space; the world frame adds the session's alignment.
#pragma once

#include "CoreMinimal.h"
#include "ARTypes.h"
#include "Math/Transform.h"
#include "UObject/Object.h"
#include "ARTrackable.generated.h"

UCLASS(BlueprintType)
class AR_API UARTrackedGeometry : public UObject
{
	GENERATED_BODY()
public:
	FTransform GetLocalToTrackingTransform() const { return LocalToTrackingTransform; }
	// Tracking space carried by the session's alignment transform.
	FTransform GetLocalToWorldTransform() const;
	EARTrackingState GetTrackingState() const { return TrackingState; }
	bool IsTracked() const { return TrackingState == EARTrackingState::Tracking; }
	FName GetDebugName() const { return DebugName; }
	int32 GetLastUpdateFrameNumber() const { return LastUpdateFrameNumber; }
	double GetLastUpdateTimestamp() const { return LastUpdateTimestamp; }

	// Set by the AR system.
	void UpdateTrackedGeometry(const FTransform& InLocalToTracking, EARTrackingState InState, double InTimestamp);
	void SetTrackingState(EARTrackingState InState) { TrackingState = InState; }
	void SetDebugName(FName InName) { DebugName = InName; }

protected:
	FTransform LocalToTrackingTransform = FTransform::Identity;
	EARTrackingState TrackingState = EARTrackingState::Unknown;
	FName DebugName;
	int32 LastUpdateFrameNumber = 0;
	double LastUpdateTimestamp = 0.0;
};

UCLASS(BlueprintType)
class AR_API UARPlaneGeometry : public UARTrackedGeometry
{
	GENERATED_BODY()
public:
	// The plane's centre in its local frame, and its half sizes along local X and Y (Z is 0; the
	// local Z axis is the plane's normal).
	FVector GetCenter() const { return Center; }
	FVector GetExtent() const { return Extent; }
	// The outline in the local frame, counter-clockwise seen from the normal.
	TArray<FVector> GetBoundaryPolygonInLocalSpace() const { return BoundaryPolygon; }
	EARPlaneOrientation GetOrientation() const { return Orientation; }
	// The plane that absorbed this one, or null.
	UARPlaneGeometry* GetSubsumedBy() const { return SubsumedBy; }

	// Set by the AR system. An empty polygon becomes the extent's rectangle.
	void UpdatePlane(const FVector& InCenter, const FVector& InExtent, const TArray<FVector>& InBoundaryPolygon, EARPlaneOrientation InOrientation);
	void SetSubsumedBy(UARPlaneGeometry* InSubsumedBy) { SubsumedBy = InSubsumedBy; }

private:
	FVector Center = FVector::ZeroVector;
	FVector Extent = FVector::ZeroVector;
	TArray<FVector> BoundaryPolygon;
	EARPlaneOrientation Orientation = EARPlaneOrientation::Horizontal;
	UPROPERTY()
	TObjectPtr<UARPlaneGeometry> SubsumedBy;
};

UCLASS(BlueprintType)
class AR_API UARTrackedPoint : public UARTrackedGeometry
{
	GENERATED_BODY()
};

// A place held in the tracked world (optionally on a geometry).
UCLASS(BlueprintType)
class AR_API UARPin : public UObject
{
	GENERATED_BODY()
public:
	FTransform GetLocalToTrackingTransform() const { return LocalToTrackingTransform; }
	FTransform GetLocalToWorldTransform() const;
	EARTrackingState GetTrackingState() const { return TrackingState; }
	UARTrackedGeometry* GetTrackedGeometry() const { return TrackedGeometry; }
	FName GetDebugName() const { return DebugName; }

	void InitARPin(const FTransform& InLocalToTracking, UARTrackedGeometry* InGeometry, FName InDebugName);
	void SetTrackingState(EARTrackingState InState) { TrackingState = InState; }

private:
	FTransform LocalToTrackingTransform = FTransform::Identity;
	EARTrackingState TrackingState = EARTrackingState::Tracking;
	UPROPERTY()
	TObjectPtr<UARTrackedGeometry> TrackedGeometry;
	FName DebugName;
};
