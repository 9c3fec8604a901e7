/*
 * Feeds microphone samples to a synth component's audio callback, buffering between the capture
 * device and the mixer. Init reads the default device's format and tries to open the stream,
 * capture starts with OnBeginGenerate, and OnGenerateAudio then drains SampleBuffer through
 * ReadIndex, refilling it from Synth when it runs short. OnEndGenerate closes the stream and hands
 * on whatever block the buffer last held. The destroy methods run the same stop path before the
 * object may go.
 */
#include "Tools/VornicAudioCaprtueActor.h"

#include "Misc/LimitSetting.h"

#include <cstring>

UVornicAudioCaptureComponent::UVornicAudioCaptureComponent()
{
	static const TLimitSetting<int32> BufferedSamples(TEXT("VornicRecording"), TEXT("MaxBufferedSamples"), MaxBufferedSamples, 1024, MAX_int32,
		ELimitIni::Game);
	BufferCap = BufferedSamples.Get();
	SampleBuffer.Reserve(BufferCap);
}

bool UVornicAudioCaptureComponent::Init(int32& SampleRate)
{
	NumChannels = 1;
	Audio::FCaptureDeviceInfo Info;
	// SampleRate is the caller's value and stays as it was when there is no device or the device
	// reports no positive rate.
	if (!Synth.GetDefaultCaptureDeviceInfo(Info))
	{
		return false;
	}
	if (Info.PreferredSampleRate > 0)
	{
		SampleRate = Info.PreferredSampleRate;
	}
	NumChannels = Info.InputChannels;
	if (NumChannels < 1 || NumChannels > 8)
	{
		return false;
	}
	// A failed open does not fail Init, because OnBeginGenerate tries again.
	bStreamOpen = Synth.OpenDefaultStream();
	// The usage event goes to engine analytics only where it runs; this build has none.
	return true;
}

void UVornicAudioCaptureComponent::OnBeginGenerate()
{
	SamplesDelivered = 0;
	ReadIndex = 0;
	SampleBuffer.Reset();
	if (!bStreamOpen)
	{
		bStreamOpen = Synth.OpenDefaultStream();
		if (!bStreamOpen)
		{
			return;
		}
	}
	Synth.StartCapturing();
	bHoldsStream = true;
}

void UVornicAudioCaptureComponent::OnEndGenerate()
{
	if (bStreamOpen)
	{
		Synth.StopCapturing();
		bStreamOpen = false;
		bHoldsStream = false;
	}
	OnEndGenerateAudio.Broadcast(SampleBuffer);
}

int32 UVornicAudioCaptureComponent::OnGenerateAudio(float* OutAudio, int32 NumSamples)
{
	if (!bStreamOpen || !Synth.IsStreamOpen() || !Synth.IsCapturing() || NumSamples <= 0)
	{
		return NumSamples;
	}
	// The mixer fell far behind: what waits is dropped.
	if (SampleBuffer.Num() > BufferCap)
	{
		TArray<float> Discarded;
		Synth.GetAudioData(Discarded);
		SampleBuffer.Reset();
		return NumSamples;
	}
	// Silence until the device has queued enough to keep up.
	if (SamplesDelivered <= 0 && Synth.GetNumSamplesEnqueued() <= StartUpSamples)
	{
		return NumSamples;
	}
	int32 Copied = 0;
	// With 1000 samples held, ReadIndex 900 and 480 wanted, the last 100 are copied first, the
	// buffer is refilled, and up to 380 more follow from index 0.
	if (ReadIndex + NumSamples > SampleBuffer.Num())
	{
		const int32 Remaining = SampleBuffer.Num() - ReadIndex;
		if (Remaining > 0)
		{
			if (ReadIndex + NumSamples > BufferCap - 1)
			{
				return NumSamples;
			}
			std::memcpy(OutAudio, SampleBuffer.GetData() + ReadIndex, sizeof(float) * Remaining);
			Copied = Remaining;
		}
		SampleBuffer.Reset();
		Synth.GetAudioData(SampleBuffer);
		ReadIndex = 0;
	}
	if (SampleBuffer.Num() > 0)
	{
		const int32 Count = FMath::Min(NumSamples - Copied, SampleBuffer.Num() - ReadIndex);
		if (ReadIndex + Count > BufferCap - 1)
		{
			return NumSamples;
		}
		if (Count > 0)
		{
			std::memcpy(OutAudio + Copied, SampleBuffer.GetData() + ReadIndex, sizeof(float) * Count);
			Copied += Count;
			ReadIndex += Count;
		}
	}
	SamplesDelivered += Copied;
	return Copied;
}

void UVornicAudioCaptureComponent::BeginDestroy()
{
	Super::BeginDestroy();
	Stop();
}

bool UVornicAudioCaptureComponent::IsReadyForFinishDestroy()
{
	// OnEndGenerate clears bHoldsStream along with bStreamOpen, so destruction waits only while
	// capture still holds the stream.
	OnEndGenerate();
	return !bHoldsStream;
}

void UVornicAudioCaptureComponent::FinishDestroy()
{
	if (Synth.IsStreamOpen())
	{
		Synth.AbortCapturing();
	}
	Super::FinishDestroy();
	bStreamOpen = false;
}
