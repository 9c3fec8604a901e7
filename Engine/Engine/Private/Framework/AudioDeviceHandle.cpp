/*
 * Finds audio devices for handles, the engine and worlds through function pointers that start
 * null, so a program without audio can leave them unset. A handle carries only a device id, which
 * GetAudioDevice looks up again on each call; the raw getters build on the handle getters. With
 * its hook unset, a lookup gives a null pointer or a default handle.
 */
#include "AudioDeviceHandle.h"

#include "Engine/Engine.h"
#include "Engine/World.h"

FAudioDeviceManager* (*FAudioDeviceHooks::GetManager)() = nullptr;
FAudioDevice* (*FAudioDeviceHooks::FindDevice)(Audio::FDeviceId) = nullptr;
FAudioDeviceHandle (*FAudioDeviceHooks::GetMainDevice)() = nullptr;
UAudioComponent* (*FAudioDeviceHooks::CreateSound2D)(UWorld*, USoundBase*, float, float, float, bool, bool, bool) = nullptr;

FAudioDevice* FAudioDeviceHandle::GetAudioDevice() const
{
	return DeviceId != Audio::InvalidDeviceId && FAudioDeviceHooks::FindDevice != nullptr ? FAudioDeviceHooks::FindDevice(DeviceId) : nullptr;
}

FAudioDeviceHandle UEngine::GetMainAudioDevice() const
{
	return FAudioDeviceHooks::GetMainDevice != nullptr ? FAudioDeviceHooks::GetMainDevice() : FAudioDeviceHandle();
}

FAudioDevice* UEngine::GetMainAudioDeviceRaw() const
{
	return GetMainAudioDevice().GetAudioDevice();
}

FAudioDeviceManager* UEngine::GetAudioDeviceManager() const
{
	return FAudioDeviceHooks::GetManager != nullptr ? FAudioDeviceHooks::GetManager() : nullptr;
}

FAudioDeviceHandle UWorld::GetAudioDevice() const
{
	// Dedicated servers make no sound.
	if (GetNetMode() == NM_DedicatedServer)
	{
		return FAudioDeviceHandle();
	}
	if (AudioDeviceHandle.IsValid())
	{
		return AudioDeviceHandle;
	}
	return FAudioDeviceHooks::GetMainDevice != nullptr ? FAudioDeviceHooks::GetMainDevice() : FAudioDeviceHandle();
}

FAudioDevice* UWorld::GetAudioDeviceRaw() const
{
	return GetAudioDevice().GetAudioDevice();
}

// Setting an invalid handle takes the world's own device away, so GetAudioDevice falls back to the
// main one.
void UWorld::SetAudioDevice(const FAudioDeviceHandle& InHandle)
{
	AudioDeviceHandle = InHandle;
}
