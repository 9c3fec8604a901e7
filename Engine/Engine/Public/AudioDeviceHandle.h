// FAudioDeviceHandle: names one audio device of the audio device manager (the Audio module). The
// device is looked up at every use, so a handle to a device that was shut down gives null.
#pragma once

#include "CoreMinimal.h"

class FAudioDevice;
class FAudioDeviceManager;
class UAudioComponent;
class USoundBase;
class UWorld;

namespace Audio
{
	using FDeviceId = uint32;
	constexpr FDeviceId InvalidDeviceId = 0;
}

class ENGINE_API FAudioDeviceHandle
{
public:
	FAudioDeviceHandle() = default;
	explicit FAudioDeviceHandle(Audio::FDeviceId InDeviceId) : DeviceId(InDeviceId) {}

	// The device, or null when there is none (any more).
	FAudioDevice* GetAudioDevice() const;
	FAudioDevice* operator->() const { return GetAudioDevice(); }
	bool IsValid() const { return GetAudioDevice() != nullptr; }
	explicit operator bool() const { return IsValid(); }
	Audio::FDeviceId GetDeviceID() const { return DeviceId; }
	void Reset() { DeviceId = Audio::InvalidDeviceId; }
	bool operator==(const FAudioDeviceHandle& Other) const { return DeviceId == Other.DeviceId; }
	bool operator!=(const FAudioDeviceHandle& Other) const { return DeviceId != Other.DeviceId; }

private:
	Audio::FDeviceId DeviceId = Audio::InvalidDeviceId;
};

// What the Audio module gives the engine when it loads; without it the engine has no audio devices.
struct ENGINE_API FAudioDeviceHooks
{
	// The process's device manager (made on first use).
	static FAudioDeviceManager* (*GetManager)();
	// The device of an id, or null.
	static FAudioDevice* (*FindDevice)(Audio::FDeviceId DeviceId);
	// The main device (made on first use), or an invalid handle where the process has no sound.
	static FAudioDeviceHandle (*GetMainDevice)();
	// A 2D sound of the world (not spatialised, not attenuated), played from StartTime when bPlay.
	static UAudioComponent* (*CreateSound2D)(UWorld* World, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier, float StartTime, bool bIsUISound, bool bAutoDestroy, bool bPlay);
};
