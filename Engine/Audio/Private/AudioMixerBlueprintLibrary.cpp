#include "AudioMixerBlueprintLibrary.h"

#include "Async/Async.h"
#include "AudioDevice.h"
#include "AudioOutputDevices.h"
#include "Engine/Engine.h"
#include "Engine/World.h"

namespace
{
	FAudioDevice* DeviceOf(const UObject* WorldContextObject)
	{
		UWorld* World = GEngine != nullptr && WorldContextObject != nullptr ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull) : nullptr;
		return World != nullptr ? World->GetAudioDeviceRaw() : nullptr;
	}

	// Answers on a later frame, as a driver's answer would come.
	template <typename FuncType>
	void AnswerLater(FuncType&& Func)
	{
		AsyncTask(ENamedThreads::GameThread, std::forward<FuncType>(Func));
	}

	FAudioOutputDeviceInfo ToDeviceInfo(const Audio::FAudioOutputInfo& Info, const FAudioDevice& Device)
	{
		FAudioOutputDeviceInfo Out;
		Out.Name = Info.Name;
		Out.DeviceId = Info.DeviceId;
		Out.NumChannels = Info.NumChannels;
		Out.SampleRate = Info.SampleRate;
		Out.Format = EAudioMixerStreamDataFormat::Float;
		static const EAudioMixerChannel Layout[] = {EAudioMixerChannel::FrontLeft, EAudioMixerChannel::FrontRight, EAudioMixerChannel::FrontCenter,
			EAudioMixerChannel::LowFrequency, EAudioMixerChannel::BackLeft, EAudioMixerChannel::BackRight, EAudioMixerChannel::SideLeft,
			EAudioMixerChannel::SideRight};
		for (int32 Channel = 0; Channel < Info.NumChannels; ++Channel)
		{
			Out.OutputChannelArray.Add(Channel < int32(UE_ARRAY_COUNT(Layout)) ? Layout[Channel] : EAudioMixerChannel::Unknown);
		}
		Out.bIsSystemDefault = Info.bIsSystemDefault;
		// A device opened on the system default plays on the default output.
		const FString Current = Device.GetOutputDeviceId();
		Out.bIsCurrentDevice = !Device.IsNullOutput() && (Current.IsEmpty() ? Info.bIsSystemDefault : Current == Info.DeviceId);
		return Out;
	}
}

void UAudioMixerBlueprintLibrary::GetAvailableAudioOutputDevices(const UObject* WorldContextObject, const FOnAudioOutputDevicesObtained& OnObtainDevicesEvent)
{
	TArray<FAudioOutputDeviceInfo> Devices;
	if (FAudioDevice* Device = DeviceOf(WorldContextObject))
	{
		for (const Audio::FAudioOutputInfo& Info : Audio::GetAvailableOutputDevices())
		{
			Devices.Add(ToDeviceInfo(Info, *Device));
		}
	}
	AnswerLater([OnObtainDevicesEvent, Devices = MoveTemp(Devices)]() { OnObtainDevicesEvent.ExecuteIfBound(Devices); });
}

void UAudioMixerBlueprintLibrary::GetCurrentAudioOutputDeviceName(const UObject* WorldContextObject, const FOnMainAudioOutputDeviceObtained& OnObtainCurrentDeviceEvent)
{
	FString Name;
	if (FAudioDevice* Device = DeviceOf(WorldContextObject))
	{
		Name = Device->GetOutputName();
	}
	AnswerLater([OnObtainCurrentDeviceEvent, Name = MoveTemp(Name)]() { OnObtainCurrentDeviceEvent.ExecuteIfBound(Name); });
}

void UAudioMixerBlueprintLibrary::SwapAudioOutputDevice(const UObject* WorldContextObject, const FString& NewDeviceId, const FOnCompletedDeviceSwap& OnCompletedDeviceSwap)
{
	FSwapAudioOutputResult Result;
	Result.RequestedDeviceId = NewDeviceId;
	if (FAudioDevice* Device = DeviceOf(WorldContextObject))
	{
		Result.Result = Device->SwapOutputDevice(NewDeviceId) ? ESwapAudioOutputDeviceResultState::Success : ESwapAudioOutputDeviceResultState::Failure;
		Result.CurrentDeviceId = Device->GetOutputDeviceId();
	}
	AnswerLater([OnCompletedDeviceSwap, Result = MoveTemp(Result)]() { OnCompletedDeviceSwap.ExecuteIfBound(Result); });
}
