#include "Tools/VornicSoundRecordingComp.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicWaveManager.h"
#include "VornicVoiceManager.h"

namespace
{
	const TCHAR* const NoMicrophones = TEXT("No Available Mics!");
}

bool VornicSceneListensOnMicrophone(const UObject* Context)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	return GameInstance && (GameInstance->bSceneUsesVoiceCommands || GameInstance->bSceneHasAIAgent);
}

UVornicSoundRecordingComp::UVornicSoundRecordingComp()
	: RecordingDeviceName(TEXT("Default"))
{
}

AVornicAudioCaprtueActor* UVornicSoundRecordingComp::EnsureCaptureActor()
{
	AVornicAudioCaprtueActor* Actor = VoiceRecordingActor.Get();
	if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
	{
		UWorld* World = GetWorld();
		Actor = World ? World->SpawnActor<AVornicAudioCaprtueActor>() : nullptr;
		VoiceRecordingActor = Actor;
		if (!Actor)
		{
			return nullptr;
		}
		// Every result of the actor comes here: a capture that ends by itself is kept for the next stop.
		Actor->OnRecordingExported.BindUObject(this, &UVornicSoundRecordingComp::OnRecordingDone);
		if (bShowCapture)
		{
			Actor->ShowWhileCapturing();
		}
	}
	return Actor;
}

void UVornicSoundRecordingComp::StartRecording(int64 ContextID)
{
	// A permission answer starts this recording once.
	if (FVornicHardwareManager* Hardware = FVornicHardwareManager::Get())
	{
		Hardware->OnAudioCapturePermissionGranted.Remove(PermissionHandle);
		TWeakObjectPtr<UVornicSoundRecordingComp> WeakThis(this);
		PermissionHandle = Hardware->OnAudioCapturePermissionGranted.AddLambda([WeakThis, ContextID](bool bGranted) {
			if (UVornicSoundRecordingComp* Self = WeakThis.Get())
			{
				if (FVornicHardwareManager* Manager = FVornicHardwareManager::Get())
				{
					Manager->OnAudioCapturePermissionGranted.Remove(Self->PermissionHandle);
				}
				Self->PermissionHandle.Reset();
				Self->OnVornicAudioCapturePermissionGranted(bGranted, ContextID);
			}
		});
	}
	StartVoiceRecording(ContextID);
	// In a scene whose listeners hold the microphone, the local character lets go of its capture.
	if (VornicSceneListensOnMicrophone(this))
	{
		const UWorld* World = GetWorld();
		const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		if (AVornicCommonCharacter* Character = Controller ? Cast<AVornicCommonCharacter>(Controller->GetPawn()) : nullptr; IsValid(Character))
		{
			Character->StopAudioCapture();
		}
	}
}

void UVornicSoundRecordingComp::OnVornicAudioCapturePermissionGranted(bool bGranted, int64 ContextID)
{
	if (bGranted)
	{
		StartVoiceRecording(ContextID);
	}
}

void UVornicSoundRecordingComp::StartVoiceRecording(int64 ContextID)
{
	AVornicAudioCaprtueActor* Capture = EnsureCaptureActor();
	if (VornicSceneListensOnMicrophone(this) || !Capture)
	{
		// The scene's listeners keep the microphone: nothing is captured, and the start says so.
		RecordedData.Reset();
		if (Capture)
		{
			Capture->StopPlaying();
			Capture->SetCurrentNote(nullptr);
			Capture->ClearPCMData();
		}
		OnVoiceRecordingStarted.ExecuteIfBound(false, ContextID);
		return;
	}
	Capture->StopPlaying();
	if (Capture->IsRecordingActive())
	{
		// A capture is running already: the start is answered at once.
		OnVoiceRecordingStarted.ExecuteIfBound(true, ContextID);
	}
	bEnded = false;
	EndedData.Reset();
	TWeakObjectPtr<UVornicSoundRecordingComp> WeakThis(this);
	Capture->OnRecordingStarted.BindLambda([WeakThis](bool bStarted, int64 Id) {
		if (UVornicSoundRecordingComp* Self = WeakThis.Get())
		{
			Self->OnVoiceRecordingStarted.ExecuteIfBound(bStarted, Id);
		}
	});
	Capture->StartRecording(GetRecordingDeviceName(), ContextID);
}

FString UVornicSoundRecordingComp::GetRecordingDeviceName()
{
	// The game instance's default microphone, else the voice manager's active input device.
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const UWorld* World = GetWorld();
	const UVornicGameInstance* Game = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	RecordingDeviceName = Voice.GetAudioInputDevices().IsEmpty() ? FString(NoMicrophones) : Voice.ResolveInputDeviceName(Game ? Game->GetDefaultMicName() : FString());
	return RecordingDeviceName;
}

void UVornicSoundRecordingComp::StopRecording(const FString& TargetPath)
{
	AVornicAudioCaprtueActor* Capture = EnsureCaptureActor();
	if (!Capture)
	{
		Finish(TargetPath, -1);
		return;
	}
	Capture->StopPlaying();
	if (!bStopPending)
	{
		PendingStopPath = TargetPath;
		bStopPending = true;
	}
	if (bEnded && !Capture->IsRecordingActive())
	{
		// The capture ended by itself: its result is this stop's.
		bEnded = false;
		const TArray<uint8> Data = MoveTemp(EndedData);
		OnRecordingDone(Data, Data.Num() > 0, -1);
		return;
	}
	Capture->StopRecording(-1);
}

void UVornicSoundRecordingComp::OnRecordingDone(const TArray<uint8>& Data, bool bSuccess, int64 ContextID)
{
	// Every result comes once its capture has ended (stopped, or ended by itself).
	if (!bStopPending)
	{
		// No stop asked for it: the automatic end of a capture, kept for the next stop.
		EndedData = Data;
		bEnded = bSuccess;
		return;
	}
	bStopPending = false;
	FString TargetPath = PendingStopPath;
	if (FPaths::GetExtension(TargetPath).IsEmpty())
	{
		TargetPath += TEXT(".wav");
	}
	if (!bSuccess)
	{
		// Only a file this component wrote itself is removed.
		if (WrittenFiles.Contains(TargetPath))
		{
			IFileManager::Get().Delete(*TargetPath, false, false, true);
			WrittenFiles.Remove(TargetPath);
		}
		Finish(TargetPath, ContextID);
		return;
	}
	RecordedData = Data;
	TWeakObjectPtr<UVornicSoundRecordingComp> WeakThis(this);
	FVornicWaveManager::Get().WriteWaveFile(TargetPath, Data, FVornicOnWaveFileWritten::CreateLambda([WeakThis, TargetPath, ContextID](bool bWritten) {
		if (UVornicSoundRecordingComp* Self = WeakThis.Get())
		{
			if (bWritten)
			{
				Self->WrittenFiles.Add(TargetPath);
			}
			Self->Finish(TargetPath, ContextID);
		}
	}));
}

void UVornicSoundRecordingComp::Finish(const FString& TargetPath, int64 ContextID)
{
	OnVoiceRecordingFinished.ExecuteIfBound(TargetPath, ContextID);
}

void UVornicSoundRecordingComp::ShowWhileCapturing()
{
	bShowCapture = true;
	if (AVornicAudioCaprtueActor* Capture = VoiceRecordingActor.Get(); IsValid(Capture))
	{
		Capture->ShowWhileCapturing();
	}
}
