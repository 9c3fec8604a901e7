// IARSystemSupport: the platform's AR layer behind the AR function library: the session, what it
// tracks, traces against it and its light estimate. The engine keeps one per process; none where
// the device has no AR.
#pragma once

#include "CoreMinimal.h"
#include "ARTypes.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"

class UARLightEstimate;
class UARPin;
class UARSessionConfig;
class UARTrackedGeometry;
class UObject;

class AR_API IARSystemSupport
{
public:
	virtual ~IARSystemSupport() = default;

	virtual void OnStartARSession(UARSessionConfig* SessionConfig) = 0;
	virtual void OnPauseARSession() = 0;
	virtual void OnStopARSession() = 0;
	virtual FARSessionStatus OnGetARSessionStatus() const = 0;
	virtual UARSessionConfig* OnGetSessionConfig() const = 0;
	virtual bool OnIsSessionTypeSupported(EARSessionType SessionType) const = 0;
	virtual TArray<UARTrackedGeometry*> OnGetAllTrackedGeometries() const = 0;
	// A ray from the screen point through the AR camera (the world's first local player's view).
	virtual TArray<FARTraceResult> OnLineTraceTrackedObjects(const UObject* WorldContext, const FVector2D ScreenCoord, int32 TraceChannels) = 0;
	virtual TArray<FARTraceResult> OnLineTraceTrackedObjects3D(const FVector& Start, const FVector& End, int32 TraceChannels) = 0;
	virtual UARLightEstimate* OnGetCurrentLightEstimate() const = 0;
	virtual UARPin* OnPinComponent(const FTransform& PinToWorld, UARTrackedGeometry* TrackedGeometry, FName DebugName) = 0;
	virtual TArray<UARPin*> OnGetAllPins() const = 0;
	virtual void OnRemovePin(UARPin* Pin) = 0;

	// Tracking space to world.
	virtual FTransform GetAlignmentTransform() const = 0;
	virtual void SetAlignmentTransform(const FTransform& InAlignmentTransform) = 0;
};

// The engine's AR system; null without AR.
AR_API TSharedPtr<IARSystemSupport, ESPMode::ThreadSafe>& GetEngineARSystem();
