#include "ARBlueprintLibrary.h"

#include "ARLog.h"
#include "ARSystemSupport.h"
#include "ARTrackable.h"
#include "Math/Transform.h"
#include "Templates/Casts.h"

namespace
{
	IARSystemSupport* ARSystem()
	{
		return GetEngineARSystem().Get();
	}

	int32 Channels(bool bFeaturePoints, bool bGroundPlane, bool bExtents, bool bBoundary)
	{
		return (bFeaturePoints ? EARLineTraceChannels::FeaturePoint : 0) | (bGroundPlane ? EARLineTraceChannels::GroundPlane : 0)
			| (bExtents ? EARLineTraceChannels::PlaneUsingExtent : 0) | (bBoundary ? EARLineTraceChannels::PlaneUsingBoundaryPolygon : 0);
	}
}

TSharedPtr<IARSystemSupport, ESPMode::ThreadSafe>& GetEngineARSystem()
{
	static TSharedPtr<IARSystemSupport, ESPMode::ThreadSafe> System;
	return System;
}

void UARBlueprintLibrary::StartARSession(UARSessionConfig* SessionConfig)
{
	if (IARSystemSupport* AR = ARSystem())
	{
		AR->OnStartARSession(SessionConfig);
	}
	else
	{
		UE_LOG(LogAR, Warning, TEXT("StartARSession: this device has no AR"));
	}
}

void UARBlueprintLibrary::PauseARSession()
{
	if (IARSystemSupport* AR = ARSystem())
	{
		AR->OnPauseARSession();
	}
}

void UARBlueprintLibrary::StopARSession()
{
	if (IARSystemSupport* AR = ARSystem())
	{
		AR->OnStopARSession();
	}
}

FARSessionStatus UARBlueprintLibrary::GetARSessionStatus()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->OnGetARSessionStatus() : FARSessionStatus(EARSessionStatus::NotSupported, TEXT("This device has no AR."));
}

UARSessionConfig* UARBlueprintLibrary::GetSessionConfig()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->OnGetSessionConfig() : nullptr;
}

bool UARBlueprintLibrary::IsSessionTypeSupported(EARSessionType SessionType)
{
	const IARSystemSupport* AR = ARSystem();
	return AR != nullptr && AR->OnIsSessionTypeSupported(SessionType);
}

bool UARBlueprintLibrary::IsARSupported()
{
	return ARSystem() != nullptr;
}

TArray<UARTrackedGeometry*> UARBlueprintLibrary::GetAllGeometries()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->OnGetAllTrackedGeometries() : TArray<UARTrackedGeometry*>();
}

TArray<UARPlaneGeometry*> UARBlueprintLibrary::GetAllTrackedPlanes()
{
	TArray<UARPlaneGeometry*> Planes;
	for (UARTrackedGeometry* Geometry : GetAllGeometries())
	{
		if (UARPlaneGeometry* Plane = Cast<UARPlaneGeometry>(Geometry))
		{
			Planes.Add(Plane);
		}
	}
	return Planes;
}

TArray<FARTraceResult> UARBlueprintLibrary::LineTraceTrackedObjects(const FVector2D ScreenCoord, bool bTestFeaturePoints, bool bTestGroundPlane,
	bool bTestPlaneExtents, bool bTestPlaneBoundaryPolygon)
{
	IARSystemSupport* AR = ARSystem();
	if (AR == nullptr || ScreenCoord.ContainsNaN())
	{
		return TArray<FARTraceResult>();
	}
	return AR->OnLineTraceTrackedObjects(nullptr, ScreenCoord, Channels(bTestFeaturePoints, bTestGroundPlane, bTestPlaneExtents, bTestPlaneBoundaryPolygon));
}

TArray<FARTraceResult> UARBlueprintLibrary::LineTraceTrackedObjects3D(const FVector Start, const FVector End, bool bTestFeaturePoints,
	bool bTestGroundPlane, bool bTestPlaneExtents, bool bTestPlaneBoundaryPolygon)
{
	IARSystemSupport* AR = ARSystem();
	if (AR == nullptr || Start.ContainsNaN() || End.ContainsNaN())
	{
		return TArray<FARTraceResult>();
	}
	return AR->OnLineTraceTrackedObjects3D(Start, End, Channels(bTestFeaturePoints, bTestGroundPlane, bTestPlaneExtents, bTestPlaneBoundaryPolygon));
}

UARLightEstimate* UARBlueprintLibrary::GetCurrentLightEstimate()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->OnGetCurrentLightEstimate() : nullptr;
}

UARPin* UARBlueprintLibrary::PinComponent(const FTransform& PinToWorldTransform, UARTrackedGeometry* TrackedGeometry, FName DebugName)
{
	IARSystemSupport* AR = ARSystem();
	if (AR == nullptr || PinToWorldTransform.ContainsNaN())
	{
		return nullptr;
	}
	return AR->OnPinComponent(PinToWorldTransform, TrackedGeometry, DebugName);
}

TArray<UARPin*> UARBlueprintLibrary::GetAllPins()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->OnGetAllPins() : TArray<UARPin*>();
}

void UARBlueprintLibrary::RemovePin(UARPin* PinToRemove)
{
	if (IARSystemSupport* AR = ARSystem())
	{
		AR->OnRemovePin(PinToRemove);
	}
}

FTransform UARBlueprintLibrary::GetAlignmentTransform()
{
	const IARSystemSupport* AR = ARSystem();
	return AR ? AR->GetAlignmentTransform() : FTransform::Identity;
}

void UARBlueprintLibrary::SetAlignmentTransform(const FTransform& InAlignmentTransform)
{
	IARSystemSupport* AR = ARSystem();
	if (AR == nullptr)
	{
		return;
	}
	if (InAlignmentTransform.ContainsNaN())
	{
		UE_LOG(LogAR, Warning, TEXT("AR alignment transform refused: not finite"));
		return;
	}
	AR->SetAlignmentTransform(InAlignmentTransform);
}
