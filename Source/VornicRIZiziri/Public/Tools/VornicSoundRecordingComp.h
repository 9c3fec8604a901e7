// Records the microphone into a WAV file for scene logic: a start takes the microphone through a
// voice-capture actor of its own, a stop writes what was captured to the target path (16 kHz mono)
// and reports the path. Scenes with voice commands or an AI agent keep the microphone for those, so
// a recording cannot start there.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicSoundRecordingComp.generated.h"

class AVornicAudioCaprtueActor;

DECLARE_DELEGATE_TwoParams(FVornicOnVoiceRecordingFinished, const FString& /*Path*/, int64 /*ContextID*/);
DECLARE_DELEGATE_TwoParams(FVornicOnVoiceRecordingStarted, bool /*bStarted*/, int64 /*ContextID*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicSoundRecordingComp : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicSoundRecordingComp();

	// Takes the microphone for the context (answering through OnVoiceRecordingStarted).
	void StartRecording(int64 ContextID);
	void StartVoiceRecording(int64 ContextID);
	// The input device to capture from: "No Available Mics!" without any.
	FString GetRecordingDeviceName();
	// Ends the recording and writes it to the path (".wav" added without an extension); answers
	// through OnVoiceRecordingFinished.
	void StopRecording(const FString& TargetPath);
	void OnRecordingDone(const TArray<uint8>& Data, bool bSuccess, int64 ContextID);
	void OnVornicAudioCapturePermissionGranted(bool bGranted, int64 ContextID);
	// From now on the user sees a line on the screen while this recorder's capture runs (a server's
	// scene logic records nobody unseen): its capture actors show it (ShowWhileCapturing there).
	void ShowWhileCapturing();
	bool IsShownWhileCapturing() const { return bShowCapture; }

	// Held weakly: a destroyed actor is freed by the collector, and the next use spawns another.
	TWeakObjectPtr<AVornicAudioCaprtueActor> VoiceRecordingActor;
	TArray<uint8> RecordedData;
	FVornicOnVoiceRecordingFinished OnVoiceRecordingFinished;
	FVornicOnVoiceRecordingStarted OnVoiceRecordingStarted;
	FString RecordingDeviceName;

private:
	AVornicAudioCaprtueActor* EnsureCaptureActor();
	void Finish(const FString& TargetPath, int64 ContextID);

	// A stop waits for the capture's result under this path.
	FString PendingStopPath;
	bool bStopPending = false;
	// A capture that ended by itself (after 30 s) keeps its result for the next stop.
	TArray<uint8> EndedData;
	bool bEnded = false;
	// Files this component wrote: only those are deleted after a failed recording.
	TSet<FString> WrittenFiles;
	FDelegateHandle PermissionHandle;
	bool bShowCapture = false;
};

// Whether the scene's own listeners (voice commands, AI agents) hold the microphone, as the game
// instance of the context's world records it.
VORNICRIZIZIRI_API bool VornicSceneListensOnMicrophone(const UObject* Context);
