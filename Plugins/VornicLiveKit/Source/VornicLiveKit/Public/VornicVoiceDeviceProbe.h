// The machine's sound outputs as the audio mixer lists them; refreshed by the voice manager's device
// watch (the answer comes later, on the game thread).
#pragma once

#include "CoreMinimal.h"
#include "AudioMixerBlueprintLibrary.h"
#include "UObject/Object.h"
#include "VornicVoiceDeviceProbe.generated.h"

UCLASS()
class VORNICLIVEKIT_API UVornicVoiceDeviceProbe : public UObject
{
	GENERATED_BODY()

public:
	// Asks the mixer of the context's world for its outputs; nothing for a null context.
	void Refresh(const UObject* WorldContextObject);
	UFUNCTION()
	void OnDevicesObtained(const TArray<FAudioOutputDeviceInfo>& InDevices);

	// The key of the current output, else of the system default, else of the first; empty without
	// outputs.
	FString GetCurrentDeviceId() const;
	// The device's identifier, else its name.
	static FString KeyOf(const FAudioOutputDeviceInfo& Info);
	// The first output with that key (letter case ignored); null for an empty or unknown key.
	const FAudioOutputDeviceInfo* FindDevice(const FString& Key) const;

	UPROPERTY()
	TArray<FAudioOutputDeviceInfo> Devices;
};
