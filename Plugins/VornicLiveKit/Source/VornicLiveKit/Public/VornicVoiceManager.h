// The viewer's voice chat entry point, one for the process. Built so far: the audio input devices,
// the user's choice among them and which one is in use (also the microphone the AI agent records
// with). The devices are those the engine's audio capture lists, asked afresh on every query.
#pragma once

#include "CoreMinimal.h"

// One audio device: its identifier and the name shown to the user.
struct FVornicAudioDevice
{
	FString Id;
	FString Name;
};

class VORNICLIVEKIT_API FVornicVoiceManager
{
public:
	static FVornicVoiceManager& Get();

	// The input devices there are now.
	TArray<FVornicAudioDevice> GetAudioInputDevices();
	// The first of the user's choice and the system default that is a present device (letter case
	// ignored); else the first device; empty without devices.
	FString GetActiveAudioInputDeviceId();
	// The name of the device with that id (letter case ignored); for an empty or unknown id the
	// active device's name; empty when neither is found.
	FString ResolveInputDeviceName(const FString& Id);
	// The user's choice (empty: the system default), used by the next recording.
	void SetAudioInputDevice(const FString& Id) { PreferredInputDeviceId = Id; }

	FString PreferredInputDeviceId;
	// The system default at the last query.
	FString DefaultInputDeviceId;
	TArray<FVornicAudioDevice> InputDevices;

private:
	void RefreshInputDevices();
	const FVornicAudioDevice* FindInput(const FString& Id) const;
};
