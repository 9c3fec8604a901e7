// Where an audio device's mix goes once it is rendered on the engine clock: the null output, which
// keeps the last seconds of the mix and plays nothing, or a sound card through SDL2's audio (its
// PulseAudio, PipeWire or ALSA driver), fed from a bounded buffer.
#pragma once

#include "CoreMinimal.h"
#include "AudioOutputDevices.h"

namespace Audio
{
	class IAudioOutput
	{
	public:
		virtual ~IAudioOutput() = default;

		virtual bool IsNull() const = 0;
		// The SDL device name this output plays on; empty for the null output.
		virtual FString GetDeviceId() const = 0;
		virtual FString GetName() const = 0;
		// Takes the next NumFrames frames of the mix (interleaved, the device's channels and rate).
		virtual void Submit(const float* Interleaved, int32 NumFrames) = 0;
		// The sound card went away; the device then moves to another output.
		virtual bool IsLost() const { return false; }
		// Times the sound card asked for more mix than was there, since the first mix arrived.
		virtual int64 GetUnderruns() const { return 0; }
		// Frames left out because the bounded buffer was full.
		virtual int64 GetDroppedFrames() const { return 0; }
		// The newest frames of the mix, oldest first; empty when the output keeps none.
		virtual TArray<float> CopyRecent(int32 NumFrames) const { (void)NumFrames; return TArray<float>(); }
	};

	// The null output: keeps the last HistorySeconds of the mix.
	TUniquePtr<IAudioOutput> MakeNullOutput(int32 SampleRate, int32 NumChannels, double HistorySeconds);

	// A sound card's stream: DeviceId is an SDL device name, empty for the system default. Null,
	// with the reason in OutError, when SDL's audio cannot start or the device does not open.
	TUniquePtr<IAudioOutput> OpenDeviceOutput(const FString& DeviceId, int32 SampleRate, int32 NumChannels, int32 CallbackFrames, double BufferSeconds, FString& OutError);

	// The sound card devices SDL offers; empty (OutError set) without a sound server or card.
	TArray<FAudioOutputInfo> EnumerateSdlOutputs(FString* OutError = nullptr);

	// How often SDL's audio was started; 0 while it is not running.
	int32 GetSdlAudioStarts();

	// Whether a window is open (SDL's video runs): then the automatic choice is the sound card.
	bool IsWindowOpen();

	// Starts the watch that sends FAudioOutputDeviceNotices (once per process).
	void StartOutputDeviceWatch();
}
