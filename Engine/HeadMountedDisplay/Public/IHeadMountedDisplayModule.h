// IHeadMountedDisplayModule: a module that offers a headset runtime (the "HMD" modular feature). The
// engine asks the registered modules for the runtime's device name and for a tracking system.
#pragma once

#include "CoreMinimal.h"
#include "Features/IModularFeatures.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

class IXRTrackingSystem;

class HEADMOUNTEDDISPLAY_API IHeadMountedDisplayModule : public IModuleInterface, public IModularFeature
{
public:
	static FName GetModularFeatureName()
	{
		static const FName Name(TEXT("HMD"));
		return Name;
	}

	// The first registered module; IsAvailable must be true.
	static IHeadMountedDisplayModule& Get();
	static bool IsAvailable();

	// The module's key ("OpenXRHMD", ...).
	virtual FString GetModuleKeyName() const = 0;
	// The runtime and device as one text ("SteamVR/OpenXR : oculus"); empty when no device is there.
	virtual FString GetDeviceSystemName() { return FString(); }
	virtual bool IsHMDConnected() { return false; }
	// A tracking system for the device (null when there is none).
	virtual TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe> CreateTrackingSystem() = 0;
};
