// Records the microphone for voice notes, the AI agent and scene logic: one capture at a time from a
// named input device, ended by a stop or after 30 seconds, handed back as a 16 kHz mono WAV
// recording. Callers name each recording by an id that comes back unchanged. Stored recordings play
// back on the actor's own audio component. Capture runs on the game thread with the engine's audio
// clock; the actor is local to its machine and never replicated.
#pragma once

#include "CoreMinimal.h"
#include "AudioCaptureCore.h"
#include "Components/SynthComponent.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"

#include <atomic>

#include "VornicAudioCaprtueActor.generated.h"

namespace Audio
{
	class FAudioCapture;
}

class UAudioComponent;
class UImportedSoundWave;
class URuntimeAudioImporterLibrary;
class UVoiceRecordings;
class UVornicNote;
enum class ERuntimeImportStatus : uint8;

DECLARE_DELEGATE_TwoParams(FVornicOnRecordingStarted, bool /*bCapturing*/, int64 /*Id*/);
DECLARE_DELEGATE_ThreeParams(FVornicOnRecordingExported, const TArray<uint8>& /*WavBytes*/, bool /*bSuccess*/, int64 /*Id*/);
DECLARE_MULTICAST_DELEGATE(FVornicOnPlaybackFinished);

UCLASS()
class VORNICRIZIZIRI_API AVornicAudioCaprtueActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicAudioCaprtueActor();
	~AVornicAudioCaprtueActor() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	// A recording ends after this many seconds and keeps at most MaxCapturedSamples (a fast device
	// may deliver more): defaults of the game ini's [VornicRecording] MaxRecordingSeconds and
	// MaxRecordedSamples, read as a recording starts.
	static constexpr float MaxRecordingSeconds = 30.0f;
	static constexpr int64 MaxCapturedSamples = int64(48000) * 8 * 40;

	// Starts capturing the device of that display name (letter case ignored; an unknown name takes
	// the default device); a running capture is ended first, without a result. Reports the start
	// through OnRecordingStarted.
	void StartRecording(const FString& DeviceName, int64 Id);
	// Ends the capture and hands its WAV bytes to OnRecordingExported; without a capture, at once
	// with no bytes and false.
	void StopRecording(int64 Id);
	bool IsRecordingActive() const { return bCapturing; }
	// Drops what was captured.
	void ClearPCMData() { Captured.Reset(); }
	// From now on this machine's user sees a kept screen line while the actor captures (a server's
	// scene logic, recording or listening for an agent, hears nobody unseen); it goes when the
	// capture ends.
	void ShowWhileCapturing();
	bool IsShownWhileCapturing() const { return bShowCapture; }
	// The line that says a capture runs (the zero GUID while none is shown).
	const FGuid& GetCaptureNotice() const { return CaptureNotice; }
	// The display names of the input devices, listed on demand.
	TArray<FString> GetInputDeviceNames() const;
	static TArray<FString> ListInputDevices();

	// Plays a stored recording (its WAV bytes) from the start; a playback going on stops first.
	// Bytes that do not import play nothing.
	void PlayRecording(UVoiceRecordings* Recording);
	void StopPlaying();
	// Seconds played and the recording's length while a recording plays; false otherwise (also
	// while it is still being imported).
	bool GetPlaybackProgress(float& Time, float& Duration) const;

	// The note new recordings belong to, kept for the notes tools.
	void SetCurrentNote(UVornicNote* Note);
	// Whatever note is named, the current one is cleared.
	void DeleteNote(UVornicNote* Note);
	UVornicNote* GetCurrentNote() const;

	// The end of a generated block of audio: the recording stops and its result is exported.
	UFUNCTION()
	void OnEndGenerateAction(TArray<float> GeneratedData);
	UFUNCTION()
	void OnPlayingFinished() {}
	// The synth's envelope follower may be bound here; a voice note has no use for its level.
	UFUNCTION()
	void OnEnvelopValueChanges(float Value) { (void)Value; }

	FVornicOnRecordingStarted OnRecordingStarted;
	FVornicOnRecordingExported OnRecordingExported;
	FVornicOnPlaybackFinished OnPlaybackFinished;

	UPROPERTY()
	TObjectPtr<UAudioComponent> AudioComponent;

private:
	void CloseCapture();
	// Shows the capture's line while a shown capture runs, and takes it away otherwise.
	void UpdateCaptureNotice();
	void OnSoundReadDone(URuntimeAudioImporterLibrary* Importer, UImportedSoundWave* Wave, ERuntimeImportStatus Status);
	void AudioFinishedNativeCall(UAudioComponent* Component);

	TUniquePtr<Audio::FAudioCapture> Capture;
	TArray<float> Captured;
	// The most samples the running capture keeps.
	int64 CaptureCap = MaxCapturedSamples;
	int32 CapturedChannels = 0;
	int32 CapturedRate = 0;
	bool bCapturing = false;
	bool bShowCapture = false;
	FGuid CaptureNotice;
	// The id the running capture was started with (a generated end exports under it).
	int64 RecordingId = -1;
	FTimerHandle StopTimer;
	// Device display names (compared without letter case) to their index in the device list.
	TMap<FString, int32> InputDevices;
	TWeakObjectPtr<UVornicNote> CurrentNote;
	// The import of the recording asked for last: an earlier one's result is dropped.
	UPROPERTY()
	TObjectPtr<URuntimeAudioImporterLibrary> PendingImport;
};

// A microphone synth: streams the default capture device into the audio mixer as a synth component
// and, when generation ends, reports the last block it fetched from the device.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnEndGenerateAudio, TArray<float> /*GeneratedData*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicAudioCaptureComponent : public USynthComponent
{
	GENERATED_BODY()

public:
	// At most this many samples are buffered; more means the mixer fell behind and they are dropped.
	// The default of the game ini's [VornicRecording] MaxBufferedSamples, read as the synth is made.
	static constexpr int32 MaxBufferedSamples = 480000;
	// Generation starts once the device has queued more than this many samples.
	static constexpr int32 StartUpSamples = 1024;

	UVornicAudioCaptureComponent();

	void BeginDestroy() override;
	bool IsReadyForFinishDestroy() override;
	void FinishDestroy() override;

	// Kept for content that sets a tone; the microphone has no frequency.
	UFUNCTION()
	void SetFrequency(float FrequencyHz = 440.f) { (void)FrequencyHz; }

	FOnEndGenerateAudio OnEndGenerateAudio;

	bool IsStreamOpen() const { return bStreamOpen; }
	int32 GetSamplesDelivered() const { return SamplesDelivered; }

protected:
	bool Init(int32& SampleRate) override;
	void OnBeginGenerate() override;
	void OnEndGenerate() override;
	int32 OnGenerateAudio(float* OutAudio, int32 NumSamples) override;

private:
	int32 BufferCap = MaxBufferedSamples;
	TArray<float> SampleBuffer;
	Audio::FAudioCaptureSynth Synth;
	int32 SamplesDelivered = 0;
	bool bStreamOpen = false;
	int32 ReadIndex = 0;
	// Set while generation runs, so that destruction waits for it to end.
	std::atomic<bool> bHoldsStream{false};
};
