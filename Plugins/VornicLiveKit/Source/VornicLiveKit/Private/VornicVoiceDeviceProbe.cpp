/*
 * Keeps the audio mixer's latest list of output devices and answers lookups from it. Refresh only
 * asks; OnDevicesObtained stores the reply, so until that arrives the lookups work on the previous
 * list.
 */
#include "VornicVoiceDeviceProbe.h"

void UVornicVoiceDeviceProbe::Refresh(const UObject* WorldContextObject)
{
	if (!WorldContextObject)
	{
		return;
	}
	FOnAudioOutputDevicesObtained Done;
	// Bound by name, so this text must match the handler's UFUNCTION name.
	Done.BindUFunction(this, TEXT("OnDevicesObtained"));
	UAudioMixerBlueprintLibrary::GetAvailableAudioOutputDevices(WorldContextObject, Done);
}

void UVornicVoiceDeviceProbe::OnDevicesObtained(const TArray<FAudioOutputDeviceInfo>& InDevices)
{
	Devices = InDevices;
}

// A device without an id goes by its name, so compare keys, not raw DeviceId values.
FString UVornicVoiceDeviceProbe::KeyOf(const FAudioOutputDeviceInfo& Info)
{
	return Info.DeviceId.IsEmpty() ? Info.Name : Info.DeviceId;
}

FString UVornicVoiceDeviceProbe::GetCurrentDeviceId() const
{
	// Two passes: a current device anywhere in the list wins over a system default listed before
	// it.
	for (bool FAudioOutputDeviceInfo::*Flag : {&FAudioOutputDeviceInfo::bIsCurrentDevice, &FAudioOutputDeviceInfo::bIsSystemDefault})
	{
		if (const FAudioOutputDeviceInfo* Found = Devices.FindByPredicate([Flag](const FAudioOutputDeviceInfo& Info) { return Info.*Flag; }))
		{
			return KeyOf(*Found);
		}
	}
	return Devices.IsEmpty() ? FString() : KeyOf(Devices[0]);
}

const FAudioOutputDeviceInfo* UVornicVoiceDeviceProbe::FindDevice(const FString& Key) const
{
	if (Key.IsEmpty())
	{
		return nullptr;
	}
	return Devices.FindByPredicate([&Key](const FAudioOutputDeviceInfo& Info) { return KeyOf(Info).Equals(Key, ESearchCase::IgnoreCase); });
}
