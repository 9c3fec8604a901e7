// Records the microphone for the media tools: one capture at a time from a named input device,
// ended by a stop or after 30 seconds, handed back as a 16 kHz mono WAV recording. Callers name
// each recording by an id that comes back unchanged. Capture runs on the game thread with the
// engine's audio clock; the actor is local to its machine and never replicated.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"
#include "VornicAudioCaprtueActor.generated.h"

namespace Audio
{
	class FAudioCapture;
}

DECLARE_DELEGATE_TwoParams(FVornicOnCaptureStarted, bool /*bCapturing*/, int64 /*Id*/);
DECLARE_DELEGATE_ThreeParams(FVornicOnRecordingDone, const TArray<uint8>& /*WavBytes*/, bool /*bSuccess*/, int64 /*Id*/);

UCLASS()
class VORNICRIZIZIRI_API AVornicAudioCaprtueActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicAudioCaprtueActor();
	~AVornicAudioCaprtueActor() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	static constexpr float MaxRecordingSeconds = 30.0f;

	// Starts capturing the device of that display name (letter case ignored; an unknown name takes
	// the default device); a running capture is dropped. Reports the start through OnCaptureStarted.
	void StartRecording(const FString& DeviceName, int64 Id);
	// Ends the capture and hands its WAV bytes to OnRecordingDone; without a capture, at once with
	// no bytes and false.
	void StopRecording(int64 Id);
	bool IsRecordingActive() const { return bCapturing; }
	void StopPlaying() {}
	// Drops what was captured.
	void ClearPCMData() { Captured.Reset(); }
	// The display names of the input devices, known since begin play.
	const TArray<FString>& GetInputDeviceNames() const { return DeviceNames; }
	static TArray<FString> ListInputDevices();

	FVornicOnCaptureStarted OnCaptureStarted;
	FVornicOnRecordingDone OnRecordingDone;

private:
	void CloseCapture();

	TUniquePtr<Audio::FAudioCapture> Capture;
	TArray<float> Captured;
	int32 CapturedChannels = 0;
	int32 CapturedRate = 0;
	bool bCapturing = false;
	FTimerHandle StopTimer;
	TArray<FString> DeviceNames;
};
