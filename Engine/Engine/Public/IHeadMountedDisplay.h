// IHeadMountedDisplay: the display side of a headset runtime: whether a headset is connected, whether
// the engine uses it (enabled), whether it is worn, its field of view.
#pragma once

#include "CoreMinimal.h"
#include "HeadMountedDisplayTypes.h"

class ENGINE_API IHeadMountedDisplay
{
public:
	virtual ~IHeadMountedDisplay() = default;
	virtual bool IsHMDConnected() = 0;
	virtual bool IsHMDEnabled() const = 0;
	virtual void EnableHMD(bool bEnable = true) = 0;
	virtual EHMDWornState GetHMDWornState() { return EHMDWornState::Unknown; }
	virtual void GetFieldOfView(float& OutHFOVInDegrees, float& OutVFOVInDegrees) const
	{
		OutHFOVInDegrees = 0.0f;
		OutVFOVInDegrees = 0.0f;
	}
};
