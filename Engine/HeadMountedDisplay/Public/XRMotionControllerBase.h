// FXRMotionControllerBase: a motion-controller source for the engine's standard motion sources.
#pragma once

#include "CoreMinimal.h"
#include "IMotionController.h"
#include "InputCoreTypes.h"

class HEADMOUNTEDDISPLAY_API FXRMotionControllerBase : public IMotionController
{
public:
	// The engine's motion sources: the hands' grip poses ("Left", "Right"), their aim poses
	// ("LeftAim", "RightAim"), explicit grips ("LeftGrip", "RightGrip") and the headset ("HMD").
	static const FName LeftHandSourceId;
	static const FName RightHandSourceId;
	static const FName LeftAimSourceId;
	static const FName RightAimSourceId;
	static const FName LeftGripSourceId;
	static const FName RightGripSourceId;
	static const FName HMDSourceId;

	// The hand a motion source belongs to; false for a source of no hand.
	static bool GetHandEnumForSourceName(const FName Source, EControllerHand& OutHand);
	// The grip source of a hand (Left, Right; the engine's name for other hands); None otherwise.
	static FName GetSourceNameForHand(EControllerHand Hand);
	// True for the aim sources.
	static bool IsAimSource(const FName Source);

	void EnumerateSources(TArray<FName>& OutSources) const override;
};
