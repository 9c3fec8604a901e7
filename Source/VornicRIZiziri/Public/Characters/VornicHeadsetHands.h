#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Templates/Function.h"

class APawn;
class AVornicVRActor;
class UMotionControllerComponent;
struct FDeviceData;

// The pointer hands of pawns that are not VR characters (the loading and the joining pawn).
namespace VornicHeadsetHands
{
	// Spawns each of the two hands that is not there yet, owned by the pawn, seated on its motion
	// controller, set up for the headset and given its controller's trim colour (green right, blue
	// left); the beam keeps its own colour.
	// The hand reports its set-up to VR characters only, so Done is called with each new hand and its side.
	void SpawnMissing(APawn& Owner, const FDeviceData& Device,
		AVornicVRActor* Right, UMotionControllerComponent* RightController,
		AVornicVRActor* Left, UMotionControllerComponent* LeftController,
		TFunctionRef<void(AVornicVRActor*, EControllerHand)> Done);
}
