// Virtual microphones: the capture devices of this machine. Each is fed by a sound file (WAV and
// the other formats libsndfile reads) or by a generated signal, and delivers at its own rate and
// channel count on the engine clock. A device's rate is the audio mixer's rate unless it sets one;
// a file at another rate is converted once, with libsamplerate, when the device is added.
// Devices also come from the engine ini, section [Audio.VirtualCaptureDevices]:
//   +Devices=(Name="Desk microphone",Id="desk",File="Sounds/Voice.wav",Loop=True,Default=True)
//   +Devices=(Name="Tone",Id="tone",Signal=Sine,Frequency=440,Amplitude=0.5)
// and from the command line: -AudioCaptureFile=<path> adds the default device "Virtual microphone".
#pragma once

#include "CoreMinimal.h"
#include "AudioCaptureCore.h"
#include "Templates/SharedPointer.h"

namespace Audio
{
	enum class EVirtualCaptureSignal : uint8
	{
		Silence,
		Sine,
		// A sine switched on for BurstOnSeconds and off for BurstOffSeconds, over and over.
		ToneBurst,
		// Uniform noise from a fixed seed (the same every time).
		WhiteNoise,
	};

	struct FVirtualCaptureSignal
	{
		EVirtualCaptureSignal Type = EVirtualCaptureSignal::Sine;
		float Frequency = 440.f;
		float Amplitude = 0.5f;
		float BurstOnSeconds = 0.1f;
		float BurstOffSeconds = 0.1f;
		uint32 Seed = 1;
	};

	struct FVirtualCaptureDeviceDesc
	{
		// Required.
		FString Name;
		// Empty: callers use the name.
		FString Id;
		// 0: the audio mixer's rate.
		int32 SampleRate = 0;
		// 0: the file's channel count (1 for signals).
		int32 NumChannels = 0;
		// Files: start again at the end (otherwise silence follows).
		bool bLoop = false;
		bool bSupportsHardwareAEC = false;
	};

	// The audio a device delivers: interleaved floats at the device's rate and channel count.
	class AUDIO_API FVirtualCaptureSource
	{
	public:
		FVirtualCaptureDeviceDesc Desc;
		int32 SampleRate = 0;
		int32 NumChannels = 0;
		// Files: the converted samples. Signals: empty.
		TArray<float> Samples;
		bool bIsSignal = false;
		FVirtualCaptureSignal Signal;

		int64 GetNumFrames() const { return NumChannels > 0 ? Samples.Num() / NumChannels : 0; }
		// Writes NumFrames frames starting at the device's frame Position.
		void Render(int64 Position, float* Out, int32 NumFrames) const;
	};

	class AUDIO_API FVirtualCaptureDevices
	{
	public:
		static FVirtualCaptureDevices& Get();

		// False (logged, nothing added) without a name, for an id or name already taken, for an
		// unreadable or damaged file, or for a rate or channel count out of range (8000..192000 Hz,
		// 1..8 channels).
		bool AddFileDevice(const FVirtualCaptureDeviceDesc& Desc, const FString& FilePath);
		bool AddSignalDevice(const FVirtualCaptureDeviceDesc& Desc, const FVirtualCaptureSignal& Signal);
		// By id, else by name (case ignored); streams open on it stop delivering.
		bool RemoveDevice(const FString& IdOrName);
		void RemoveAllDevices();
		// The default device (by id or name); the first device when none is set.
		bool SetDefaultDevice(const FString& IdOrName);

		TArray<FCaptureDeviceInfo> GetDevices() const;
		int32 Num() const;
		// INDEX_NONE when there are no devices.
		int32 GetDefaultDeviceIndex() const;
		// The device at Index (INDEX_NONE: the default); null when there is none.
		TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe> FindDevice(int32 Index) const;
		// Whether the device is still present (removed devices stop their streams).
		bool IsPresent(const TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe>& Device) const;

		// Reads the engine ini section and the command line (done once, on first use of Get()).
		void LoadFromConfig();

	private:
		FVirtualCaptureDevices() = default;
		bool Add(TSharedPtr<FVirtualCaptureSource, ESPMode::ThreadSafe> Device);
		int32 IndexOf(const FString& IdOrName) const;

		mutable FCriticalSection Lock;
		TArray<TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe>> Devices;
		FString DefaultId;
	};
}
