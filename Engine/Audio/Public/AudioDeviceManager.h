// FAudioDeviceManager: the process's audio devices. The main device is made on first use where the
// process can render audio (FApp::CanEverRenderAudio: not on dedicated servers, not with -nosound),
// its output chosen as AudioOutputDevices.h says; further devices are requested and shut down by
// their users. All of them are shut down when the Audio module shuts down at exit.
#pragma once

#include "CoreMinimal.h"
#include "AudioDevice.h"
#include "Delegates/Delegate.h"
#include "Templates/Function.h"

struct AUDIO_API FAudioDeviceManagerDelegates
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnAudioDeviceCreated, Audio::FDeviceId);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnAudioDeviceDestroyed, Audio::FDeviceId);
	static FOnAudioDeviceCreated OnAudioDeviceCreated;
	static FOnAudioDeviceDestroyed OnAudioDeviceDestroyed;
};

class AUDIO_API FAudioDeviceManager
{
public:
	static FAudioDeviceManager* Get();

	FAudioDeviceHandle GetMainAudioDeviceHandle();
	FAudioDevice* GetMainAudioDeviceRaw() { return GetMainAudioDeviceHandle().GetAudioDevice(); }
	Audio::FDeviceId GetMainAudioDeviceID() const { return MainDeviceId; }
	FAudioDeviceHandle GetAudioDevice(Audio::FDeviceId DeviceId) const;
	FAudioDevice* GetAudioDeviceRaw(Audio::FDeviceId DeviceId) const;

	// A new device; it lives until ShutdownAudioDevice.
	FAudioDeviceHandle RequestAudioDevice(const FAudioDeviceParams& Params);
	// False for an unknown id. Shutting the main device down makes a new one on next use.
	bool ShutdownAudioDevice(Audio::FDeviceId DeviceId);
	void ShutdownAllAudioDevices();

	void IterateOverAllDevices(TFunctionRef<void(Audio::FDeviceId, FAudioDevice*)> ForEachDevice) const;
	TArray<FAudioDevice*> GetAudioDevices() const;
	int32 GetNumActiveAudioDevices() const { return Devices.Num(); }

private:
	FAudioDeviceManager();

	TArray<TUniquePtr<FAudioDevice>> Devices;
	Audio::FDeviceId MainDeviceId = Audio::InvalidDeviceId;
	Audio::FDeviceId NextDeviceId = 1;
};
