// The agent's push-to-talk on the user's machine: the recording actor captures the user's speech,
// and a finished recording is transcribed under the id its stop was given.
#include "AI/VornicAiAgent.h"

#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Engine/World.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "VornicVoiceManager.h"

AVornicAudioCaprtueActor* AVornicAiAgent::GetVoiceRecordingActor()
{
	AVornicAudioCaprtueActor* Recorder = VoiceRecordingActor.Get();
	if (!IsValid(Recorder) || Recorder->IsActorBeingDestroyed())
	{
		UWorld* World = GetWorld();
		Recorder = World ? World->SpawnActor<AVornicAudioCaprtueActor>() : nullptr;
		VoiceRecordingActor = Recorder;
	}
	if (Recorder && !Recorder->OnRecordingExported.IsBoundToObject(this))
	{
		Recorder->OnRecordingExported.BindUObject(this, &AVornicAiAgent::OnRecordingDone);
	}
	return Recorder;
}

void AVornicAiAgent::BeginPlay()
{
	Super::BeginPlay();
	if (!PermissionHandle.IsValid())
	{
		PermissionHandle = FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.AddUObject(this, &AVornicAiAgent::OnVornicAudioCapturePermissionGranted);
	}
}

void AVornicAiAgent::EndPlay(const EEndPlayReason::Type Reason)
{
	FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Remove(PermissionHandle);
	PermissionHandle.Reset();
	Super::EndPlay(Reason);
}

void AVornicAiAgent::StartListenLocally()
{
	AVornicAudioCaprtueActor* Recorder = GetVoiceRecordingActor();
	if (!Recorder)
	{
		return;
	}
	Recorder->StopPlaying();
	Recorder->SetCurrentNote(nullptr);
	if (!PermissionHandle.IsValid())
	{
		PermissionHandle = FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.AddUObject(this, &AVornicAiAgent::OnVornicAudioCapturePermissionGranted);
	}
	// Desktop Linux has no per-application microphone permission: the request answers a grant.
	bAwaitingMicrophone = true;
	RequestAudioInputPermission();
}

void AVornicAiAgent::OnVornicAudioCapturePermissionGranted(bool bGranted)
{
	// A grant some other part of the viewer asked for records nothing here.
	if (!bAwaitingMicrophone)
	{
		return;
	}
	bAwaitingMicrophone = false;
	if (bGranted)
	{
		StartVoiceRecording();
		return;
	}
	const UWorld* World = GetWorld();
	const UVornicGameInstance* Game = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	if (UVornicUIManager* UI = Game ? Game->GetUIManager() : nullptr)
	{
		UI->ShowMessageBox(TEXT("Permission Denied\nTo Access AI voice Commands, You Need to Enable Microphone From Settings -> VornicRIZiziri->Enable "
								"Microphone Then Open The Model Again"));
	}
}

void AVornicAiAgent::StartVoiceRecording()
{
	AVornicAudioCaprtueActor* Recorder = GetVoiceRecordingActor();
	if (!Recorder)
	{
		return;
	}
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Recorder->StartRecording(Voice.ResolveInputDeviceName(Voice.GetActiveAudioInputDeviceId()), -1);
}

void AVornicAiAgent::StopListenLocally(int64 InContextID)
{
	if (AVornicAudioCaprtueActor* Recorder = GetVoiceRecordingActor())
	{
		// Answers through OnRecordingExported, at once when nothing is being recorded.
		Recorder->StopRecording(InContextID);
	}
}

void AVornicAiAgent::OnRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 SpeechId)
{
	// Recorded turns always ask for a spoken answer. Without a recording only a room that waits
	// for this speech hears of it (an empty text).
	if (bOk || RoomSpeechKeys.Contains(SpeechId))
	{
		UploadRecordedPcm(bOk ? Bytes : TArray<uint8>(), SpeechId, true);
	}
}

void AVornicAiAgent::UploadRecordedPcm(const TArray<uint8>& Bytes, int64 SpeechId, bool /*bWithTTS*/)
{
	if (Bytes.IsEmpty())
	{
		if (RoomSpeechKeys.Contains(SpeechId))
		{
			ReportTranscription(FString(), SpeechId);
		}
		return;
	}
	const TArray<uint8> Audio(Bytes.GetData(), FMath::Min(Bytes.Num(), MaxSpeechBytes));
	// The words are transcribed under the recording's id; the answer comes back as a transcription.
	if (SpeechToTextManager)
	{
		SpeechToTextManager->TranscribeAudioFromData(Audio, SpeechId);
	}
	else
	{
		ReportTranscription(FString(), SpeechId);
	}
}
