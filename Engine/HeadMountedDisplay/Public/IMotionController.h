// IMotionController: a source of motion-controller poses (the "MotionController" modular feature).
// Motion-controller components ask every registered source for their motion source's pose.
#pragma once

#include "CoreMinimal.h"
#include "Features/IModularFeatures.h"
#include "HeadMountedDisplayTypes.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"

class HEADMOUNTEDDISPLAY_API IMotionController : public IModularFeature
{
public:
	static FName GetModularFeatureName()
	{
		static const FName Name(TEXT("MotionController"));
		return Name;
	}

	virtual FName GetMotionControllerDeviceTypeName() const = 0;
	// The pose of MotionSource for the player ControllerIndex in tracking space; false when this
	// source does not know it or cannot track it now.
	virtual bool GetControllerOrientationAndPosition(const int32 ControllerIndex, const FName MotionSource, FRotator& OutOrientation, FVector& OutPosition, float WorldToMetersScale) const = 0;
	virtual ETrackingStatus GetControllerTrackingStatus(const int32 ControllerIndex, const FName MotionSource) const = 0;
	// The motion sources this device offers.
	virtual void EnumerateSources(TArray<FName>& OutSources) const { (void)OutSources; }
};
