// The common character's voice commands: microphone permission and capture, the speech
// component's listening windows, and the recognised sentences sent to the scene logic.
#include "Characters/VornicCommonCharacter.h"
#include "Managers/VornicCollabSceneSession.h"

#include "Async/Async.h"
#include "AudioCaptureExtended.h"
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "VavuveRoVedeComponent.h"
#include "VavuveRoVedeResult.h"
#include "VornicVoiceManager.h"

// Starts the chain of voice commands if the scene has any: permission leads to CreateAudioCapture,
// that to StartAudioCapture, and the speech component then reports to OnListenStart and
// OnFinalRecordResult. The handle checks keep a repeated call from binding twice.
void AVornicCommonCharacter::SetupVoiceCommands()
{
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!Data)
	{
		return;
	}
	const bool bHasCommands = Data->GetAllCommands().Num() > 0;
	if (bHasCommands)
	{
		// Bound before the permission is requested, so that an answer given at once is still
		// heard.
		if (FVornicHardwareManager* Hardware = FVornicHardwareManager::Get(); Hardware && !PermissionHandle.IsValid())
		{
			PermissionHandle = Hardware->OnAudioCapturePermissionGranted.AddUObject(this, &AVornicCommonCharacter::OnVornicAudioCapturePermissionGranted);
		}
		RequestAudioInputPermission();
		if (SpeechComponent && !FinalResultHandle.IsValid())
		{
			FinalResultHandle = SpeechComponent->OnFinalResult.AddUObject(this, &AVornicCommonCharacter::OnFinalRecordResult);
		}
	}
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		// Written in both cases, so a scene without commands clears what an earlier scene has left
		// in the game instance.
		GameInstance->bSceneUsesVoiceCommands = bHasCommands;
	}
}

void AVornicCommonCharacter::OnVornicAudioCapturePermissionGranted(bool bGranted)
{
	if (bGranted)
	{
		CreateAudioCapture();
		return;
	}
	UGameInstance* GameInstance = GetGameInstance();
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr)
	{
		FMessageCallbacks Buttons;
		Buttons.bBothButtons = true;
		UI->ShowMessage(TEXT("Permission Denied"),
			TEXT("To Access voice Commands, You Need to Enabler Mivrophone From Settings -> VornicRIZiziri->Enable Microphone Then Open The Model Again"),
			Buttons, false, TEXT("OK"), TEXT("Cancel"));
	}
}

// Only the first answer counts, and an empty list is taken as a refusal. Unlike the handler above,
// it shows no message on refusal.
void AVornicCommonCharacter::OnAndroidRecordPermissionsGranted(const TArray<FString>& /*Permissions*/, const TArray<bool>& Granted)
{
	if (Granted.Num() > 0 && Granted[0])
	{
		CreateAudioCapture();
	}
}

void AVornicCommonCharacter::CreateAudioCapture()
{
	// Permission can be reported more than once and through two handlers; the first grant creates
	// the capture and later ones change nothing.
	if (IsValid(AudioCapture))
	{
		return;
	}
	AudioCapture = NewObject<UAudioCaptureExtended>(this, TEXT("AudioCapture"));
	AudioCapture->SetUseMicrophoneLevelDetector(true);
	// Voice commands listen on voice chat's microphone; without a name, the default device.
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const FString DeviceName = Voice.ResolveInputDeviceName(Voice.GetActiveAudioInputDeviceId());
	if (!DeviceName.IsEmpty())
	{
		AudioCapture->SetCapturingDevice(FName(*DeviceName));
	}
	StartAudioCapture();
}

void AVornicCommonCharacter::StartAudioCapture()
{
	if (!IsValid(AudioCapture) || !SpeechComponent)
	{
		return;
	}
	// The generator is set before the component is activated, so that recognition has its audio
	// source from the beginning.
	SpeechComponent->SetAudioGenerator(AudioCapture);
	AudioCapture->StartCapturingAudio();
	// Listening may begin as soon as the component is active, so its notice is heard from the start.
	SpeechComponent->OnListenBegin.AddUniqueDynamic(this, &AVornicCommonCharacter::OnListenStart);
	SpeechComponent->Activate(false);
	// Takes off the handler that StopAudioCapture adds, so starting again ends the dropping of raw
	// blocks.
	AudioCapture->OnCapturedAudio.RemoveAll(this);
}

void AVornicCommonCharacter::StopAudioCapture()
{
	// Capturing goes on until the end of play; only the raw blocks are taken (and dropped).
	if (IsValid(AudioCapture))
	{
		AudioCapture->OnCapturedAudio.AddUObject(this, &AVornicCommonCharacter::OnCaptureAudioExecuted);
	}
}

void AVornicCommonCharacter::OnCaptureAudioExecuted(const uint8* /*AudioData*/, int32 /*NumFrames*/, int32 /*NumChannels*/,
	int32 /*SampleRate*/, bool /*bOverFlow*/)
{
}

// Undoes the setup. The permission binding goes first, so a late grant cannot create a new
// capture, and the timer next, so OnListenFinish no longer fires. Handles and the capture pointer
// are cleared at the end of their steps, which lets SetupVoiceCommands begin anew.
void AVornicCommonCharacter::StopVoiceCapture()
{
	if (FVornicHardwareManager* Hardware = FVornicHardwareManager::Get(); Hardware && PermissionHandle.IsValid())
	{
		Hardware->OnAudioCapturePermissionGranted.Remove(PermissionHandle);
	}
	PermissionHandle.Reset();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ListenWindowTimer);
	}
	if (IsValid(AudioCapture))
	{
		AudioCapture->StopCapturingAudio();
		AudioCapture->CloseCapturingAudio();
	}
	AudioCapture = nullptr;
	if (SpeechComponent)
	{
		SpeechComponent->OnFinalResult.Remove(FinalResultHandle);
		SpeechComponent->OnListenBegin.RemoveAll(this);
		// The component lets go of the capture, which has been closed above, before it is
		// deactivated.
		SpeechComponent->SetAudioGenerator(nullptr);
		SpeechComponent->Deactivate();
	}
	FinalResultHandle.Reset();
}

bool AVornicCommonCharacter::IsListenWindowRunning() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(ListenWindowTimer);
}

void AVornicCommonCharacter::OnListenStart()
{
	// The recogniser may tell from its own thread; the window's timer is the game thread's.
	TWeakObjectPtr<AVornicCommonCharacter> WeakThis(this);
	AsyncTask(ENamedThreads::GameThread, [WeakThis]() {
		// The character may be destroyed before the task runs; the weak pointer then gives null
		// and the task ends without touching it.
		AVornicCommonCharacter* Self = WeakThis.Get();
		UWorld* World = Self ? Self->GetWorld() : nullptr;
		// A notice during a running window is ignored, so the window keeps its first end and is
		// not extended.
		if (!World || Self->IsListenWindowRunning())
		{
			return;
		}
		World->GetTimerManager().SetTimer(Self->ListenWindowTimer, Self, &AVornicCommonCharacter::OnListenFinish, ListenWindowSeconds, false);
	});
}

// Runs when the listening window is over without a result having ended it first.
void AVornicCommonCharacter::OnListenFinish()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ListenWindowTimer);
	}
	// A component that is already inactive stays so; restarting it here would bring back listening
	// that was switched off elsewhere.
	if (SpeechComponent && SpeechComponent->IsActive())
	{
		// Recognition starts afresh.
		SpeechComponent->Deactivate();
		SpeechComponent->Activate(false);
	}
}

// Handles each result in two parts: first the window and the recogniser are reset, then a final
// sentence is matched against the commands and reported.
void AVornicCommonCharacter::OnFinalRecordResult(const FSTLSpeechResult& Result)
{
	AVornicController* Controller = GetSimController();
	// Leaves before the binding is touched, so results keep arriving and are handled once
	// interaction is enabled again.
	if (!Controller || !Controller->IsInteractionEnabled() || !SpeechComponent)
	{
		return;
	}
	// One binding stays; a running window ends and recognition restarts.
	SpeechComponent->OnFinalResult.Remove(FinalResultHandle);
	if (IsListenWindowRunning())
	{
		GetWorld()->GetTimerManager().ClearTimer(ListenWindowTimer);
		if (SpeechComponent->IsActive())
		{
			SpeechComponent->Deactivate();
			SpeechComponent->Activate(false);
		}
	}
	FinalResultHandle = SpeechComponent->OnFinalResult.AddUObject(this, &AVornicCommonCharacter::OnFinalRecordResult);
	// Results of other types have restarted recognition by now, but they are neither sent nor
	// matched.
	if (Result.Type != ESTLResultType::Final)
	{
		return;
	}
	const FString& Sentence = Result.Sentence;
	// Sent for each final sentence, whether or not it matches a command.
	Server_OnAnyVoiceRecognized(Sentence, Controller);
	const TMultiMap<FVornicGUID, FString> Commands = GetCheckSentences();
	TArray<FString> Phrases;
	// The phrases keep the map's order, and Best is an index into this list.
	for (const TPair<FVornicGUID, FString>& Command : Commands)
	{
		Phrases.Add(Command.Value);
	}
	int32 Best = -1;
	float Score = 0.0f;
	// Token sorting compares the words regardless of their order, so "door open" fits the phrase
	// "open door".
	UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(Sentence, Phrases, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, Best, Score);
	// Keeps its default value when no command fits, and is passed on like that below.
	FVornicGUID Matched;
	// The score has to exceed the threshold; one equal to it is no match. Best starts at -1, which
	// the index check turns away when nothing was found.
	if (Score > VoiceCommandThreshold && Phrases.IsValidIndex(Best))
	{
		// Two commands with the same phrase: the first in the map's order.
		for (const TPair<FVornicGUID, FString>& Command : Commands)
		{
			// Case is ignored, so phrases that differ only in case count as the same, and the
			// first of them wins even if Best points to a later one.
			if (Command.Value.Equals(Phrases[Best], ESearchCase::IgnoreCase))
			{
				Matched = Command.Key;
				Server_OnSentenceRecognized(Command.Key, Controller);
				break;
			}
		}
	}
	// The room's other machines raise the same recognition for this user.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyVoice(Sentence, Matched);
	}
}
