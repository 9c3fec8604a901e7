// The user's microphone as voice chat sends it: the engine's capture stream on a chosen device,
// turned into frames of 480 samples (10 ms) of 48 kHz mono signed 16-bit audio, handed to a frame
// sink on the capture thread.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"
#include "VornicAudioDevice.h"

#include <atomic>

namespace Audio
{
	class FAudioCapture;
}

class VORNICLIVEKIT_API FLiveKitMicrophone
{
public:
	static constexpr int32 FrameRate = 48000;
	static constexpr int32 FrameSamples = 480;
	// The samples stay valid only for the call: the sink consumes or copies them.
	using FFrameSink = TFunction<void(const int16* Samples, int32 Count)>;

	FLiveKitMicrophone();
	~FLiveKitMicrophone();
	FLiveKitMicrophone(const FLiveKitMicrophone&) = delete;
	FLiveKitMicrophone& operator=(const FLiveKitMicrophone&) = delete;

	// The capture devices (a device without an identifier goes by its name); empty on failure.
	static TArray<FVornicAudioDevice> EnumerateDevices();
	// The system default capture device's identifier, else its name; empty when there is none.
	static FString GetDefaultDeviceId();

	// Opens and starts capture on the device (identifier or name, letter case ignored; empty or
	// unknown: the system default). The device already being captured is kept as it is.
	bool Start(const FString& DeviceId);
	void Stop();
	bool IsCapturing() const;
	// Started and not stopped since (the stream itself ends when its device goes away).
	bool IsStarted() const { return !CurrentDeviceId.IsEmpty(); }
	const FString& GetCurrentDeviceId() const { return CurrentDeviceId; }

	// Capture thread: downmixes, applies the gain, resamples to 48 kHz and hands out whole frames.
	void OnAudioCaptured(const float* Audio, int32 NumFrames, int32 NumChannels, int32 SampleRate);

	// Set once by the owner, before the first start.
	FFrameSink OnFrame;
	// While set, captured audio is dropped (and nothing waits to be sent).
	std::atomic<bool> bMuted{false};
	// Linear gain after the downmix.
	float Gain = 1.0f;

private:
	TUniquePtr<Audio::FAudioCapture> Capture;
	FString CurrentDeviceId;
	// Downmixed samples at the device's rate waiting to be resampled, and the resampler's place.
	TArray<float> PendingMono;
	double ReadPosition = 0.0;
	int32 LastSampleRate = 0;
	// 48 kHz samples waiting to fill a frame.
	TArray<int16> OutFrames;
};
