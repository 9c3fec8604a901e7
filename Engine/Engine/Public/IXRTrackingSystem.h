// IXRTrackingSystem: the head-mounted display runtime the engine drives (tracking and the device's
// identity). The engine keeps one per process; none when no headset runtime is active.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class ENGINE_API IXRTrackingSystem
{
public:
	virtual ~IXRTrackingSystem() = default;
	// The type name of the runtime (for example "OpenXR").
	virtual FName GetSystemName() const = 0;
	// The version text of the runtime; empty when unknown.
	virtual FString GetVersionString() const { return FString(); }
	virtual bool IsHeadTrackingAllowed() const { return true; }
};

// The engine's active XR system (GEngine->XRSystem); null: no headset runtime.
ENGINE_API TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& GetEngineXRSystem();
