/*
 * Helpers that create a capture object, list the capture devices and bring audio into the form the
 * recogniser takes: one channel, the target rate and 16-bit range values held as floats.
 */
#include "VavuveRoVedeFunctionLibrary.h"

#include "AudioCaptureCore.h"
#include "AudioCaptureExtended.h"
#include "DSP/SampleRateConverter.h"
#include "Misc/ScopeLock.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VavuveRoVedeSession.h"

UAudioCaptureExtended* UVavuveRoVedeFunctionLibrary::CreateAudioCaptureExtended()
{
	return NewObject<UAudioCaptureExtended>(GetTransientPackage());
}

void UVavuveRoVedeFunctionLibrary::GetAudioCaptureDeviceList(TArray<FSTUCaptureDeviceInfo>& OutAudioCaptureDevices)
{
	OutAudioCaptureDevices.Empty();
	// One stream, made on first use, only lists the devices.
	static FCriticalSection StreamLock;
	static TUniquePtr<Audio::FAudioCapture> CaptureStream;
	FScopeLock Lock(&StreamLock);
	if (!CaptureStream)
	{
		CaptureStream = MakeUnique<Audio::FAudioCapture>();
	}
	TArray<Audio::FCaptureDeviceInfo> Devices;
	CaptureStream->GetCaptureDevicesAvailable(Devices);
	for (const Audio::FCaptureDeviceInfo& Device : Devices)
	{
		FSTUCaptureDeviceInfo& Info = OutAudioCaptureDevices.AddDefaulted_GetRef();
		Info.DeviceName = Device.DeviceName;
		Info.DeviceId = Device.DeviceId;
		Info.InputChannels = Device.InputChannels;
		Info.PreferredSampleRate = Device.PreferredSampleRate;
		Info.SupportsHardwareAEC = Device.bSupportsHardwareAEC;
	}
}

// Works in place and returns a view, not a copy. The view points into Buffer.Samples, MonoScratch
// or ResampleScratch, depending on which steps ran, so all three must stay alive and unchanged
// while it is used.
TArrayView<float> UVavuveRoVedeFunctionLibrary::ConvertAudioBufferToVoiceAPIRequirement(FSessionAudioBuffer& Buffer, TArray<float>& MonoScratch,
	TArray<float>& ResampleScratch, float TargetSampleRate)
{
	// Reset keeps the allocations, so a caller that passes the same arrays again avoids new ones.
	MonoScratch.Reset();
	ResampleScratch.Reset();
	float* Data = Buffer.Samples.GetData();
	int32 Count = Buffer.Samples.Num();
	if (Buffer.NumChannels >= 2)
	{
		if (Buffer.bInterleaved)
		{
			const int32 Frames = Count / Buffer.NumChannels;
			MonoScratch.Reserve(Frames);
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				// Takes the first channel and does not mix: six stereo samples give those at 0, 2
				// and 4.
				MonoScratch.Add(Data[Frame * Buffer.NumChannels]);
			}
			Data = MonoScratch.GetData();
			Count = MonoScratch.Num();
		}
		else
		{
			// Two-channel planar layout: the first half is the first channel.
			Count /= 2;
		}
	}
	if (Count > 0 && TargetSampleRate > 0.0f && static_cast<float>(Buffer.SampleRate) != TargetSampleRate && Buffer.SampleRate > 0)
	{
		TUniquePtr<Audio::ISampleRateConverter> Converter(Audio::ISampleRateConverter::CreateSampleRateConverter());
		Converter->Init(static_cast<float>(static_cast<double>(Buffer.SampleRate) / TargetSampleRate), 1);
		Converter->ProcessFullbuffer(Data, Count, ResampleScratch);
		Data = ResampleScratch.GetData();
		Count = ResampleScratch.Num();
	}
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Limits to -1..1 before scaling, so 0.5 becomes 16383.5 and -2.0 becomes -32767.
		const float Clamped = FMath::Min(Data[Index], 1.0f);
		Data[Index] = Clamped > -1.0f ? Clamped * 32767.0f : -32767.0f;
	}
	return TArrayView<float>(Data, Count);
}
