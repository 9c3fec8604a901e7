#include "AudioDeviceManager.h"

#include "AudioLog.h"
#include "AudioOutput.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"
#include "Containers/Ticker.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Modules/ModuleManager.h"

FAudioDeviceManagerDelegates::FOnAudioDeviceCreated FAudioDeviceManagerDelegates::OnAudioDeviceCreated;
FAudioDeviceManagerDelegates::FOnAudioDeviceDestroyed FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed;

namespace
{
	// Gives the engine its ways to the devices when this library loads.
	struct FInstallAudioDeviceHooks
	{
		FInstallAudioDeviceHooks()
		{
			FAudioDeviceHooks::GetManager = []() { return FAudioDeviceManager::Get(); };
			FAudioDeviceHooks::FindDevice = [](Audio::FDeviceId Id) { return FAudioDeviceManager::Get()->GetAudioDeviceRaw(Id); };
			FAudioDeviceHooks::GetMainDevice = []() { return FAudioDeviceManager::Get()->GetMainAudioDeviceHandle(); };
			FAudioDeviceHooks::CreateSound2D = &CreateSound2D;
		}

		// A component of the world itself, heard the same everywhere.
		static UAudioComponent* CreateSound2D(UWorld* World, USoundBase* Sound, float Volume, float Pitch, float StartTime, bool bIsUISound, bool bAutoDestroy, bool bPlay)
		{
			UAudioComponent* Component = NewObject<UAudioComponent>(World);
			if (Component == nullptr)
			{
				return nullptr;
			}
			Component->bAutoActivate = false;
			Component->bAllowSpatialization = false;
			Component->bIsUISound = bIsUISound;
			Component->bAutoDestroy = bAutoDestroy;
			// Whatever attenuation the sound carries, a 2D sound is not attenuated.
			FSoundAttenuationSettings Flat;
			Flat.bAttenuate = false;
			Component->AdjustAttenuation(Flat);
			Component->SetVolumeMultiplier(Volume);
			Component->SetPitchMultiplier(Pitch);
			Component->SetSound(Sound);
			Component->RegisterComponentWithWorld(World);
			// No actor begins its play: it begins at once, so that it ticks with the world and
			// ends (and is destroyed, with bAutoDestroy) when the sound ends.
			Component->BeginPlay();
			if (bPlay)
			{
				Component->Play(StartTime);
			}
			return Component;
		}
	};
	FInstallAudioDeviceHooks InstallAudioDeviceHooks;

	// In a program, the main device opens on the first frame, once a window (if any) is open, so
	// that its output is chosen for it and a recording covers the whole run. At exit the devices
	// close their sound cards and finish their recordings.
	class FAudioModule final : public IModuleInterface
	{
	public:
		void StartupModule() override
		{
			FirstFrame = FTSTicker::GetCoreTicker().AddTicker(TEXT("AudioMainDevice"), 0.f, [](float) {
				FAudioDeviceManager::Get()->GetMainAudioDeviceHandle();
				return false;
			});
		}
		void ShutdownModule() override
		{
			FTSTicker::RemoveTicker(FirstFrame);
			FAudioDeviceManager::Get()->ShutdownAllAudioDevices();
		}

	private:
		FTSTicker::FDelegateHandle FirstFrame;
	};
}

IMPLEMENT_MODULE(FAudioModule, Audio)

FAudioDeviceManager::FAudioDeviceManager()
{
	Audio::StartOutputDeviceWatch();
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
	if (!FApp::CanEverRenderAudio())
	{
		return FAudioDeviceHandle();
	}
	const Audio::FAudioOutputSettings Settings = Audio::FAudioOutputSettings::Read(FCommandLine::Get());
	FAudioDeviceParams Params;
	Params.Output = Settings.Choice;
	Params.OutputDeviceId = Settings.DeviceId;
	Params.RecordFile = Settings.RecordFile;
	Params.OutputBufferSeconds = Settings.BufferSeconds;
	Params.NullOutputHistorySeconds = Settings.HistorySeconds;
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
	const FAudioDevice& Made = *Devices.Last();
	UE_LOG(LogAudio, Log, TEXT("Audio device %u (%s): %d Hz, %d channels, on %s"), Id, *Made.GetDeviceName(), Made.GetSampleRate(), Made.GetDeviceOutputChannels(), *Made.GetOutputName());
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

void FAudioDeviceManager::ShutdownAllAudioDevices()
{
	while (Devices.Num() > 0)
	{
		ShutdownAudioDevice(Devices.Last()->GetDeviceID());
	}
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
