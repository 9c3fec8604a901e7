/*
 * Captures a microphone and hands OnFrame mono 16-bit blocks of FrameSamples at one fixed rate,
 * whatever the device delivers. Start closes the previous stream, clears the conversion state and
 * opens the new stream, whose callback feeds OnAudioCaptured. That method keeps two remainders
 * between callbacks: input samples still needed for interpolation in PendingMono, and converted
 * samples short of a full block in OutFrames.
 */
#include "LiveKitMicrophone.h"

#include "AudioCaptureCore.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicMicrophone, Log, All);

namespace LiveKitMicrophoneLocal
{
	FString KeyOf(const Audio::FCaptureDeviceInfo& Info)
	{
		// The name stands in for a missing id, which is why Start compares a requested device with
		// both.
		return Info.DeviceId.IsEmpty() ? Info.DeviceName : Info.DeviceId;
	}
}

FLiveKitMicrophone::FLiveKitMicrophone() : Capture(MakeUnique<Audio::FAudioCapture>()) {}

FLiveKitMicrophone::~FLiveKitMicrophone()
{
	Stop();
}

TArray<FVornicAudioDevice> FLiveKitMicrophone::EnumerateDevices()
{
	Audio::FAudioCapture Probe;
	TArray<Audio::FCaptureDeviceInfo> Devices;
	Probe.GetCaptureDevicesAvailable(Devices);
	TArray<FVornicAudioDevice> Out;
	for (const Audio::FCaptureDeviceInfo& Device : Devices)
	{
		Out.Add({Device.DeviceName, LiveKitMicrophoneLocal::KeyOf(Device)});
	}
	return Out;
}

FString FLiveKitMicrophone::GetDefaultDeviceId()
{
	Audio::FAudioCapture Probe;
	Audio::FCaptureDeviceInfo Default;
	return Probe.GetCaptureDeviceInfo(Default, INDEX_NONE) ? LiveKitMicrophoneLocal::KeyOf(Default) : FString();
}

bool FLiveKitMicrophone::Start(const FString& DeviceId)
{
	// An empty id is resolved to the current default first, so asking for the default again keeps
	// the running stream, but switches if the default has changed meanwhile.
	const FString Target = DeviceId.IsEmpty() ? GetDefaultDeviceId() : DeviceId;
	if (IsCapturing() && !Target.IsEmpty() && Target.Equals(CurrentDeviceId, ESearchCase::IgnoreCase))
	{
		return true;
	}
	Stop();
	int32 DeviceIndex = INDEX_NONE;
	if (!DeviceId.IsEmpty())
	{
		TArray<Audio::FCaptureDeviceInfo> Devices;
		Capture->GetCaptureDevicesAvailable(Devices);
		DeviceIndex = Devices.IndexOfByPredicate([&DeviceId](const Audio::FCaptureDeviceInfo& Device) {
			return Device.DeviceId.Equals(DeviceId, ESearchCase::IgnoreCase) || Device.DeviceName.Equals(DeviceId, ESearchCase::IgnoreCase);
		});
	}
	// Cleared while the stream is closed, so the new device neither continues the old one's
	// samples nor its fractional position.
	PendingMono.Reset();
	OutFrames.Reset();
	ReadPosition = 0.0;
	LastSampleRate = 0;

	Audio::FAudioCaptureDeviceParams Params;
	Params.bUseHardwareAEC = false;
	Params.DeviceIndex = DeviceIndex;
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::FLOATING_POINT_32;
	const bool bOpened = Capture->OpenAudioCaptureStream(
		Params,
		[this](const void* InAudio, int32 NumFrames, int32 NumChannels, int32 SampleRate, double, bool) {
			OnAudioCaptured(static_cast<const float*>(InAudio), NumFrames, NumChannels, SampleRate);
		},
		1024);
	if (!bOpened)
	{
		UE_LOG(LogVornicMicrophone, Warning, TEXT("The microphone %s cannot be opened"), *Target);
		return false;
	}
	if (!Capture->StartStream())
	{
		UE_LOG(LogVornicMicrophone, Warning, TEXT("The microphone %s cannot be started"), *Target);
		// The stream is open at this point although it did not start, so it is closed again.
		// CurrentDeviceId stays empty from the Stop above.
		Capture->CloseStream();
		return false;
	}
	CurrentDeviceId = Target;
	return true;
}

void FLiveKitMicrophone::Stop()
{
	if (Capture->IsStreamOpen())
	{
		Capture->StopStream();
		Capture->CloseStream();
	}
	CurrentDeviceId.Reset();
}

bool FLiveKitMicrophone::IsCapturing() const
{
	return Capture->IsCapturing();
}

void FLiveKitMicrophone::OnAudioCaptured(const float* Audio, int32 NumFrames, int32 NumChannels, int32 SampleRate)
{
	if (!Audio || NumFrames <= 0 || NumChannels <= 0 || SampleRate <= 0 || !OnFrame)
	{
		return;
	}
	if (bMuted.load(std::memory_order_relaxed))
	{
		// Nothing is kept, so unmuting never releases stale audio.
		PendingMono.Reset();
		OutFrames.Reset();
		ReadPosition = 0.0;
		return;
	}
	// Input of two rates cannot be interpolated together, so pending input goes. OutFrames stays,
	// because it is already at the output rate.
	if (SampleRate != LastSampleRate)
	{
		PendingMono.Reset();
		ReadPosition = 0.0;
		LastSampleRate = SampleRate;
	}
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		float Sum = 0.0f;
		for (int32 Channel = 0; Channel < NumChannels; ++Channel)
		{
			Sum += Audio[Frame * NumChannels + Channel];
		}
		PendingMono.Add(Sum / static_cast<float>(NumChannels) * Gain);
	}

	// Linear interpolation to 48 kHz; the fractional place carries over to the next block.
	const double Step = static_cast<double>(SampleRate) / static_cast<double>(FrameRate);
	const int32 Pending = PendingMono.Num();
	// Each output needs the sample after its position, so the last one waits for the next block.
	// Four samples at 24000 Hz (step 0.5) give six outputs at 0 to 2.5; three samples are then
	// consumed and one remains.
	while (static_cast<int64>(std::floor(ReadPosition)) + 1 < Pending)
	{
		const int32 I = static_cast<int32>(std::floor(ReadPosition));
		const float Fraction = static_cast<float>(ReadPosition - I);
		float Sample = PendingMono[I] + (PendingMono[I + 1] - PendingMono[I]) * Fraction;
		Sample = FMath::Min(Sample, 1.0f);
		OutFrames.Add(Sample > -1.0f ? static_cast<int16>(Sample * 32767.0f) : int16(-32767));
		ReadPosition += Step;
	}
	// A large step can jump past the end: at 192000 Hz the step is 4, and six samples leave the
	// position at 8. Six are removed and the remaining 2 skips into the next block.
	const int32 Consumed = FMath::Min(static_cast<int32>(std::floor(ReadPosition)), Pending);
	if (Consumed > 0)
	{
		PendingMono.RemoveAt(0, Consumed, false);
		ReadPosition -= Consumed;
	}

	int32 At = 0;
	for (; At + FrameSamples <= OutFrames.Num(); At += FrameSamples)
	{
		// The pointer leads into OutFrames, which is shifted after the loop, so a receiver that
		// needs the samples later must copy them.
		OnFrame(OutFrames.GetData() + At, FrameSamples);
	}
	if (At > 0)
	{
		OutFrames.RemoveAt(0, At, false);
	}
}
