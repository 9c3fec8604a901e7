// FAudioDevice: the audio mixer of one output device. There is no sound card: the device renders,
// on the engine clock, what its audio components play (sound waves, procedural waves, synth
// components) into its submixes at its own rate (48000 Hz stereo unless configured), and hands the
// submixes' output to their buffer listeners. Rendering runs on the game thread once per frame.
#pragma once

#include "CoreMinimal.h"
#include "AudioDeviceHandle.h"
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
	struct FSubmixBus;
}

struct FAudioDeviceParams
{
	// 0: the configured mixer rate.
	int32 SampleRate = 0;
	// Shown as the output device's name.
	FString Name;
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

	// Renders DeltaSeconds of audio (the audio clock calls this every frame).
	void Update(double DeltaSeconds);

private:
	struct FListenerEntry;

	void AddListener(TUniquePtr<FListenerEntry> Entry);
	void RenderChunk(int32 NumFrames);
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
	class FTickable;
	TUniquePtr<FTickable> Tickable;
};
