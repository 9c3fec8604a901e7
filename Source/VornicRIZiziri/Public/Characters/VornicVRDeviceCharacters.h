// The headset families' VR characters. Each family keeps the VR character's behaviour; what sets a
// family apart (recentring, turning, input) lives in its own class.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicVRCharacter.h"
#include "VornicVRDeviceCharacters.generated.h"

// Headsets tracked by base stations and HTC controllers.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRViveCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};

// Oculus and Meta headsets, Pico and every headset no other family claims.
UCLASS()
class VORNICRIZIZIRI_API AVornicVROculusCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};

// Windows mixed-reality headsets, directly or through SteamVR.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRWindowsMRCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};

// The first-person VR mode's character.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRFPSCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};

// A phone held in a viewer: the view follows the phone's orientation.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRMobileCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};

// Standalone headsets (Quest, Go, Pico, Vive XR) running the viewer themselves.
UCLASS()
class VORNICRIZIZIRI_API AVornicVROculusMobileCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()
};
