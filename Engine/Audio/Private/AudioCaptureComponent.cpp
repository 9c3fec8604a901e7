#include "AudioCaptureComponent.h"

#include "AudioLog.h"

#include <cstring>

UAudioCaptureComponent::UAudioCaptureComponent() = default;

bool UAudioCaptureComponent::Init(int32& SampleRate)
{
	Audio::FCaptureDeviceInfo Info;
	if (!CaptureSynth.GetDefaultCaptureDeviceInfo(Info))
	{
		UE_LOG(LogAudio, Warning, TEXT("%s: there is no capture device"), *GetName());
		return false;
	}
	if (Info.PreferredSampleRate > 0)
	{
		SampleRate = Info.PreferredSampleRate;
	}
	NumChannels = Info.InputChannels;
	return NumChannels >= 1 && NumChannels <= 8 && CaptureSynth.OpenDefaultStream();
}

void UAudioCaptureComponent::OnBeginGenerate()
{
	CaptureAudioData.Reset();
	ReadSampleIndex = 0;
	bPrebuffering = true;
	if (!CaptureSynth.IsStreamOpen() && !CaptureSynth.OpenDefaultStream())
	{
		return;
	}
	CaptureSynth.StartCapturing();
}

void UAudioCaptureComponent::OnEndGenerate()
{
	CaptureSynth.StopCapturing();
}

int32 UAudioCaptureComponent::OnGenerateAudio(float* OutAudio, int32 NumSamples)
{
	if (ReadSampleIndex > 0)
	{
		CaptureAudioData.RemoveAt(0, ReadSampleIndex);
		ReadSampleIndex = 0;
	}
	CaptureSynth.GetAudioData(CaptureAudioData);
	if (bPrebuffering)
	{
		// The latency is kept beyond what this block takes, so the queue never runs dry while
		// capture and playback take their blocks at different moments.
		if (CaptureAudioData.Num() < FMath::Max(JitterLatencyFrames, 0) * NumChannels + NumSamples)
		{
			return NumSamples; // silence until enough is captured
		}
		bPrebuffering = false;
	}
	const int32 Copied = FMath::Min(NumSamples, CaptureAudioData.Num());
	if (Copied > 0)
	{
		std::memcpy(OutAudio, CaptureAudioData.GetData(), sizeof(float) * Copied);
	}
	ReadSampleIndex = Copied;
	return NumSamples;
}

void UAudioCaptureComponent::BeginDestroy()
{
	CaptureSynth.AbortCapturing();
	Super::BeginDestroy();
}
