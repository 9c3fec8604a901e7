#include "AudioDeviceManager.h"

#include "AudioLog.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

FAudioDeviceManagerDelegates::FOnAudioDeviceCreated FAudioDeviceManagerDelegates::OnAudioDeviceCreated;
FAudioDeviceManagerDelegates::FOnAudioDeviceDestroyed FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed;

namespace
{
	// Whether this process makes sound at all.
	bool CanHaveAudio()
	{
		return !IsRunningDedicatedServer() && !FParse::Param(FCommandLine::Get(), TEXT("nosound"));
	}

	// Gives the engine its ways to the devices when this library loads.
	struct FInstallAudioDeviceHooks
	{
		FInstallAudioDeviceHooks()
		{
			FAudioDeviceHooks::GetManager = []() { return FAudioDeviceManager::Get(); };
			FAudioDeviceHooks::FindDevice = [](Audio::FDeviceId Id) { return FAudioDeviceManager::Get()->GetAudioDeviceRaw(Id); };
			FAudioDeviceHooks::GetMainDevice = []() { return FAudioDeviceManager::Get()->GetMainAudioDeviceHandle(); };
		}
	};
	FInstallAudioDeviceHooks InstallAudioDeviceHooks;
}

FAudioDeviceManager* FAudioDeviceManager::Get()
{
	// Kept until the process ends: devices hold objects that static destruction must not touch.
	static FAudioDeviceManager* Manager = new FAudioDeviceManager();
	return Manager;
}

FAudioDeviceHandle FAudioDeviceManager::GetMainAudioDeviceHandle()
{
	if (MainDeviceId != Audio::InvalidDeviceId && GetAudioDeviceRaw(MainDeviceId) != nullptr)
	{
		return FAudioDeviceHandle(MainDeviceId);
	}
	if (!CanHaveAudio())
	{
		return FAudioDeviceHandle();
	}
	FAudioDeviceParams Params;
	const FAudioDeviceHandle Main = RequestAudioDevice(Params);
	MainDeviceId = Main.GetDeviceID();
	return Main;
}

FAudioDeviceHandle FAudioDeviceManager::GetAudioDevice(Audio::FDeviceId DeviceId) const
{
	return GetAudioDeviceRaw(DeviceId) != nullptr ? FAudioDeviceHandle(DeviceId) : FAudioDeviceHandle();
}

FAudioDevice* FAudioDeviceManager::GetAudioDeviceRaw(Audio::FDeviceId DeviceId) const
{
	for (const TUniquePtr<FAudioDevice>& Device : Devices)
	{
		if (Device->GetDeviceID() == DeviceId)
		{
			return Device.Get();
		}
	}
	return nullptr;
}

FAudioDeviceHandle FAudioDeviceManager::RequestAudioDevice(const FAudioDeviceParams& Params)
{
	const Audio::FDeviceId Id = NextDeviceId++;
	Devices.Add(MakeUnique<FAudioDevice>(Id, Params));
	UE_LOG(LogAudio, Log, TEXT("Audio device %u: %s, %d Hz, %d channels"), Id, *Devices.Last()->GetDeviceName(), Devices.Last()->GetSampleRate(), Devices.Last()->GetDeviceOutputChannels());
	FAudioDeviceManagerDelegates::OnAudioDeviceCreated.Broadcast(Id);
	return FAudioDeviceHandle(Id);
}

bool FAudioDeviceManager::ShutdownAudioDevice(Audio::FDeviceId DeviceId)
{
	for (int32 Index = 0; Index < Devices.Num(); ++Index)
	{
		if (Devices[Index]->GetDeviceID() == DeviceId)
		{
			TUniquePtr<FAudioDevice> Device = MoveTemp(Devices[Index]);
			Devices.RemoveAt(Index);
			if (MainDeviceId == DeviceId)
			{
				MainDeviceId = Audio::InvalidDeviceId;
			}
			Device.Reset();
			FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed.Broadcast(DeviceId);
			return true;
		}
	}
	return false;
}

void FAudioDeviceManager::IterateOverAllDevices(TFunctionRef<void(Audio::FDeviceId, FAudioDevice*)> ForEachDevice) const
{
	for (FAudioDevice* Device : GetAudioDevices())
	{
		ForEachDevice(Device->GetDeviceID(), Device);
	}
}

TArray<FAudioDevice*> FAudioDeviceManager::GetAudioDevices() const
{
	TArray<FAudioDevice*> Out;
	for (const TUniquePtr<FAudioDevice>& Device : Devices)
	{
		Out.Add(Device.Get());
	}
	return Out;
}
