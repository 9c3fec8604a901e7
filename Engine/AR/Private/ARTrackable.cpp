#include "ARTrackable.h"

#include "ARLightEstimate.h"
#include "ARSystemSupport.h"
#include "CoreGlobals.h"

namespace
{
	FTransform TrackingToWorld()
	{
		const IARSystemSupport* AR = GetEngineARSystem().Get();
		return AR ? AR->GetAlignmentTransform() : FTransform::Identity;
	}
}

FTransform UARTrackedGeometry::GetLocalToWorldTransform() const
{
	return LocalToTrackingTransform * TrackingToWorld();
}

void UARTrackedGeometry::UpdateTrackedGeometry(const FTransform& InLocalToTracking, EARTrackingState InState, double InTimestamp)
{
	LocalToTrackingTransform = InLocalToTracking;
	TrackingState = InState;
	LastUpdateTimestamp = InTimestamp;
	LastUpdateFrameNumber = int32(GFrameCounter.load() & 0x7fffffff);
}

void UARPlaneGeometry::UpdatePlane(const FVector& InCenter, const FVector& InExtent, const TArray<FVector>& InBoundaryPolygon, EARPlaneOrientation InOrientation)
{
	Center = InCenter;
	Extent = FVector(InExtent.X, InExtent.Y, 0.0);
	Orientation = InOrientation;
	BoundaryPolygon = InBoundaryPolygon;
	if (BoundaryPolygon.Num() == 0)
	{
		// The extent's rectangle, counter-clockwise seen from the normal (local +Z).
		BoundaryPolygon = {Center + FVector(-Extent.X, -Extent.Y, 0.0), Center + FVector(Extent.X, -Extent.Y, 0.0),
			Center + FVector(Extent.X, Extent.Y, 0.0), Center + FVector(-Extent.X, Extent.Y, 0.0)};
	}
}

FTransform UARPin::GetLocalToWorldTransform() const
{
	return LocalToTrackingTransform * TrackingToWorld();
}

void UARPin::InitARPin(const FTransform& InLocalToTracking, UARTrackedGeometry* InGeometry, FName InDebugName)
{
	LocalToTrackingTransform = InLocalToTracking;
	TrackedGeometry = InGeometry;
	DebugName = InDebugName;
	TrackingState = EARTrackingState::Tracking;
}

void UARBasicLightEstimate::SetLightEstimate(float InAmbientIntensityLumens, float InColorTemperatureKelvin)
{
	AmbientIntensityLumens = InAmbientIntensityLumens;
	AmbientColorTemperatureKelvin = InColorTemperatureKelvin;
	AmbientColor = FLinearColor::MakeFromColorTemperature(InColorTemperatureKelvin);
}
