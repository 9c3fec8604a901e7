#include "AudioCaptureExtended.h"

#include "Async/Async.h"
#include "UObject/WeakObjectPtr.h"

DEFINE_LOG_CATEGORY_STATIC(LogAudioCaptureExtended, Log, All);

void UAudioCaptureExtended::SetCapturingDevice(const FName& DeviceName)
{
	if (CapturingDevice == DeviceName)
	{
		return;
	}
	CapturingDevice = DeviceName;
	// A stream already open moves to the new device.
	if (AudioCapture.IsStreamOpen())
	{
		const bool bWasCapturing = AudioCapture.IsCapturing();
		AudioCapture.AbortStream();
		if (OpenStream() && bWasCapturing)
		{
			AudioCapture.StartStream();
		}
	}
}

bool UAudioCaptureExtended::OpenStream()
{
	Audio::FAudioCaptureDeviceParams Params;
	Params.bUseHardwareAEC = false;
	if (!CapturingDevice.IsNone())
	{
		TArray<Audio::FCaptureDeviceInfo> Devices;
		AudioCapture.GetCaptureDevicesAvailable(Devices);
		const FString Wanted = CapturingDevice.ToString();
		Params.DeviceIndex = Devices.IndexOfByPredicate([&Wanted](const Audio::FCaptureDeviceInfo& Info) { return Info.DeviceName == Wanted; });
	}
	TWeakObjectPtr<UAudioCaptureExtended> WeakThis(this);
	const bool bOpened = AudioCapture.OpenAudioCaptureStream(Params,
		[this, WeakThis](const void* InAudio, int32 NumFrames, int32 InNumChannels, int32 InSampleRate, double, bool bOverFlow)
		{
			if (!InAudio || NumFrames <= 0 || InNumChannels <= 0)
			{
				return;
			}
			const int32 NumSamples = NumFrames * InNumChannels;
			// The stream is aborted before this object goes, so the generator's listeners are safe here.
			OnGeneratedAudio(static_cast<const float*>(InAudio), NumSamples);
			TArray<uint8> Bytes;
			Bytes.Append(static_cast<const uint8*>(InAudio), NumSamples * int32(sizeof(float)));
			AsyncTask(ENamedThreads::GameThread, [WeakThis, Bytes = MoveTemp(Bytes), NumFrames, InNumChannels, InSampleRate, bOverFlow]() {
				if (UAudioCaptureExtended* Self = WeakThis.Get())
				{
					Self->OnAudioCaptureRaw.Broadcast(Bytes, NumFrames, InNumChannels, InSampleRate, bOverFlow);
				}
			});
		},
		1024);
	if (!bOpened)
	{
		UE_LOG(LogAudioCaptureExtended, Warning, TEXT("No capture from the input device \"%s\""), *CapturingDevice.ToString());
		return false;
	}
	Init(AudioCapture.GetSampleRate(), AudioCapture.GetNumChannels());
	return true;
}

bool UAudioCaptureExtended::StartCapturingAudio()
{
	if (!AudioCapture.IsStreamOpen() && !OpenStream())
	{
		return false;
	}
	return AudioCapture.IsCapturing() || AudioCapture.StartStream();
}

void UAudioCaptureExtended::StopCapturingAudio()
{
	if (AudioCapture.IsCapturing())
	{
		AudioCapture.StopStream();
	}
}

void UAudioCaptureExtended::CloseCapturingAudio()
{
	AudioCapture.AbortStream();
}
