// FAudioDevice: the audio mixer of one output device. The device renders, on the engine clock,
// what its audio components play (sound waves, procedural waves, synth components) into its
// submixes at its own rate (48000 Hz stereo unless configured), hands the submixes' output to their
// buffer listeners and the final mix to its output: a sound card through SDL2, or the null output
// that keeps the last seconds of the mix (AudioOutputDevices.h says which). Rendering runs on the
// game thread once per frame; a sound card plays from a bounded buffer behind it.
#pragma once

#include "CoreMinimal.h"
#include "AudioDeviceHandle.h"
#include "AudioOutputDevices.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

class ISubmixBufferListener;
class UAudioComponent;
class USoundBase;
class USoundSubmix;
class USoundSubmixBase;

namespace Audio
{
	class FMixerSource;
	class FWaveFileWriter;
	class IAudioOutput;
	struct FSubmixBus;
}

struct FAudioDeviceParams
{
	// 0: the configured mixer rate.
	int32 SampleRate = 0;
	// Shown as the output device's name.
	FString Name;
	// Where the mix goes: devices that users request mix into the null output unless told otherwise
	// (the main device follows the command line and the engine ini).
	Audio::EAudioOutputChoice Output = Audio::EAudioOutputChoice::Null;
	// The sound card to open (SDL's device name); empty for the system default.
	FString OutputDeviceId;
	// A WAV file that records the mix from the start; empty for none.
	FString RecordFile;
	double OutputBufferSeconds = 0.2;
	double NullOutputHistorySeconds = 10.0;
};

class AUDIO_API FAudioDevice
{
public:
	FAudioDevice(Audio::FDeviceId InDeviceId, const FAudioDeviceParams& Params);
	~FAudioDevice();
	FAudioDevice(const FAudioDevice&) = delete;
	FAudioDevice& operator=(const FAudioDevice&) = delete;

	Audio::FDeviceId GetDeviceID() const { return DeviceID; }
	int32 GetSampleRate() const { return SampleRate; }
	int32 GetDeviceOutputChannels() const;
	// Frames in each buffer a listener receives.
	int32 GetBufferLength() const { return CallbackFrames; }
	// Seconds of audio rendered so far.
	double GetAudioClock() const { return AudioClock; }
	bool IsAudioMixerEnabled() const { return true; }
	const FString& GetDeviceName() const { return DeviceName; }

	USoundSubmix& GetMainSubmixObject() const;

	// Listeners of a submix's output. Registering the same listener for the same submix twice keeps
	// it once. The shared form keeps the listener alive while it is registered.
	void RegisterSubmixBufferListener(TSharedRef<ISubmixBufferListener, ESPMode::ThreadSafe> InListener, USoundSubmix& SubmixToTrack);
	void UnregisterSubmixBufferListener(TSharedRef<ISubmixBufferListener, ESPMode::ThreadSafe> InListener, USoundSubmix& SubmixToTrack);
	// SubmixToTrack null: the main submix. The caller keeps the listener alive until it unregisters.
	void RegisterSubmixBufferListener(ISubmixBufferListener* InListener, USoundSubmix* SubmixToTrack = nullptr);
	void UnregisterSubmixBufferListener(ISubmixBufferListener* InListener, USoundSubmix* SubmixToTrack = nullptr);
	int32 GetNumSubmixBufferListeners() const;

	// Sources: called by audio components as they start and stop ------------------------------

	// Starts rendering the component's sound from StartTime seconds.
	void StartSource(UAudioComponent* Component, USoundBase* Sound, double StartTime);
	// Stops the component's sources at once.
	void StopSources(const UAudioComponent* Component);
	// Sources being rendered (those draining their last frames included).
	int32 GetNumActiveSources() const;

	// Output -------------------------------------------------------------------------------------

	// The mix goes to the null output (nothing is heard).
	bool IsNullOutput() const;
	// The sound card's SDL device name; empty for the null output and for the system default.
	FString GetOutputDeviceId() const;
	FString GetOutputName() const;
	// Moves the mix to that sound card (empty: the system default). False, the output unchanged and
	// one log line, when it does not open.
	bool SwapOutputDevice(const FString& DeviceId);
	void UseNullOutput();
	// Times a sound card found its buffer short of mix, over all outputs this device had.
	int64 GetOutputUnderruns() const;
	// Frames a sound card's full buffer left out.
	int64 GetOutputDroppedFrames() const;
	// The last Seconds of the mix as it went out (interleaved; at most the null output's history);
	// empty on a sound card.
	TArray<float> GetRecentOutput(double Seconds) const;

	// Records the mix to a WAV file from the next frame on, until StopRecording or the device's end.
	bool StartRecording(const FString& Path);
	bool StopRecording();
	bool IsRecording() const;

	// Renders DeltaSeconds of audio (the audio clock calls this every frame).
	void Update(double DeltaSeconds);

private:
	struct FListenerEntry;

	void AddListener(TUniquePtr<FListenerEntry> Entry);
	void RenderChunk(int32 NumFrames);
	void SendToOutput(const float* Mix, int32 NumFrames);
	void SetOutput(TUniquePtr<Audio::IAudioOutput> NewOutput);
	// A sound card, falling back to the null output (one log line) when it does not open.
	void OpenOutput(Audio::EAudioOutputChoice Choice, const FString& DeviceId);
	void CheckOutputLost();
	Audio::FSubmixBus& BusOf(USoundSubmixBase* Submix);

	Audio::FDeviceId DeviceID;
	FString DeviceName;
	int32 SampleRate = 48000;
	int32 CallbackFrames = 1024;
	double AudioClock = 0.0;
	double FramesDue = 0.0;
	USoundSubmix* MainSubmix = nullptr;
	TArray<TUniquePtr<Audio::FMixerSource>> Sources;
	TArray<TUniquePtr<FListenerEntry>> Listeners;
	TArray<TUniquePtr<Audio::FSubmixBus>> Buses;
	TArray<float> SourceScratch;
	TUniquePtr<Audio::IAudioOutput> Output;
	TUniquePtr<Audio::FWaveFileWriter> Recorder;
	double OutputBufferSeconds = 0.2;
	double NullOutputHistorySeconds = 10.0;
	// Underruns and dropped frames of the outputs this device had before its current one.
	int64 EarlierUnderruns = 0;
	int64 EarlierDropped = 0;
	class FTickable;
	TUniquePtr<FTickable> Tickable;
};
