#include "VornicVoiceManager.h"

#include "AudioCaptureCore.h"

FVornicVoiceManager& FVornicVoiceManager::Get()
{
	static FVornicVoiceManager Instance;
	return Instance;
}

void FVornicVoiceManager::RefreshInputDevices()
{
	Audio::FAudioCapture Capture;
	TArray<Audio::FCaptureDeviceInfo> Devices;
	Capture.GetCaptureDevicesAvailable(Devices);
	InputDevices.Reset();
	for (const Audio::FCaptureDeviceInfo& Device : Devices)
	{
		// A device without an id of its own goes by its name.
		InputDevices.Add({Device.DeviceId.IsEmpty() ? Device.DeviceName : Device.DeviceId, Device.DeviceName});
	}
	Audio::FCaptureDeviceInfo Default;
	DefaultInputDeviceId = Capture.GetCaptureDeviceInfo(Default, INDEX_NONE) ? (Default.DeviceId.IsEmpty() ? Default.DeviceName : Default.DeviceId) : FString();
}

const FVornicAudioDevice* FVornicVoiceManager::FindInput(const FString& Id) const
{
	if (Id.IsEmpty())
	{
		return nullptr;
	}
	return InputDevices.FindByPredicate([&Id](const FVornicAudioDevice& Device) { return Device.Id.Equals(Id, ESearchCase::IgnoreCase); });
}

TArray<FVornicAudioDevice> FVornicVoiceManager::GetAudioInputDevices()
{
	RefreshInputDevices();
	return InputDevices;
}

FString FVornicVoiceManager::GetActiveAudioInputDeviceId()
{
	RefreshInputDevices();
	for (const FString* Candidate : {&PreferredInputDeviceId, &DefaultInputDeviceId})
	{
		if (const FVornicAudioDevice* Device = FindInput(*Candidate))
		{
			return Device->Id;
		}
	}
	return InputDevices.IsEmpty() ? FString() : InputDevices[0].Id;
}

FString FVornicVoiceManager::ResolveInputDeviceName(const FString& Id)
{
	RefreshInputDevices();
	if (const FVornicAudioDevice* Device = FindInput(Id))
	{
		return Device->Name;
	}
	const FVornicAudioDevice* Active = FindInput(GetActiveAudioInputDeviceId());
	return Active ? Active->Name : FString();
}
