// The agent's turns: push-to-talk on the user's machine, the recording's way to the turn-running
// side (locally, over the room's relay, or in chunks through the controller's relay component),
// typed and scripted messages, and what happens when a turn fails.
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiLimits.h"
#include "Characters/VornicLocalPlayer.h"
#include "HAL/PlatformTime.h"

#include "AI/VornicAiConnection.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Optional.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicResourcesUtils.h"
#include "VornicVoiceManager.h"

// Hands out the cached recorder, or spawns a new one when it is gone or on its way out. The result
// is null without a world or when the spawn fails, so callers test it. A newly spawned recorder
// has no binding yet, which is why starting and stopping both go through BindRecordingDone.
AVornicAudioCaprtueActor* AVornicAiAgent::GetVoiceRecordingActor()
{
	AVornicAudioCaprtueActor* Recorder = VoiceRecordingActor.Get();
	if (!IsValid(Recorder) || Recorder->IsActorBeingDestroyed())
	{
		UWorld* World = GetWorld();
		Recorder = World ? World->SpawnActor<AVornicAudioCaprtueActor>() : nullptr;
		VoiceRecordingActor = Recorder;
		// ShowWhileListening may have been called for an earlier recorder, so the wish is carried
		// over to its replacement.
		if (Recorder && bShowListening)
		{
			Recorder->ShowWhileCapturing();
		}
	}
	return Recorder;
}

void AVornicAiAgent::ShowWhileListening()
{
	bShowListening = true;
	if (AVornicAudioCaprtueActor* Recorder = GetVoiceRecordingActor())
	{
		Recorder->ShowWhileCapturing();
	}
}

namespace
{
	// The delegate holds a single binding, so binding the agent here displaces whatever object was
	// bound before.
	void BindRecordingDone(AVornicAiAgent* Agent, AVornicAudioCaprtueActor* Recorder)
	{
		if (!Recorder->OnRecordingExported.IsBoundToObject(Agent))
		{
			Recorder->OnRecordingExported.BindUObject(Agent, &AVornicAiAgent::OnRecordingDone);
		}
	}

	AVornicController* FirstLocalController(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
}

void AVornicAiAgent::StartListen(AVornicController* User)
{
	if (IsValid(User))
	{
		User->Client_LocallyStartAiListen(AiName);
	}
}

void AVornicAiAgent::StopListen(AVornicController* User, int64 InContextID)
{
	if (IsValid(User))
	{
		User->Client_LocallyStopAiListen(AiName, InContextID);
	}
}

void AVornicAiAgent::SendVoiceMessage(AVornicController* User, FString InResourceFileName, bool bWithTTS)
{
	if (IsValid(User))
	{
		User->Client_LocallySendAiVoiceMessage(AiName, InResourceFileName, bWithTTS);
	}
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
	BindRecordingDone(this, Recorder);
	// Subscribed once and kept: a new subscription at each press would call the handler several
	// times for one answer.
	if (!PermissionHandle.IsValid())
	{
		PermissionHandle = FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.AddUObject(this, &AVornicAiAgent::OnVornicAudioCapturePermissionGranted);
	}
	// Raised before the request, because an answer that arrives inside the call would otherwise be
	// ignored and leave the flag standing for someone else's grant.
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
		// Both buttons, neither with anything to do.
		FMessageCallbacks Buttons;
		Buttons.bShowCancel = true;
		UI->ShowMessage(TEXT("Permission Denied"),
			TEXT("To Access AI voice Commands, You Need to Enable Microphone From Settings -> VornicRIZiziri->Enable Microphone Then Open The Model Again"),
			Buttons, false, TEXT("OK"), TEXT("Cancel"));
	}
}

// Looks at the first permission only. An empty answer counts as a refusal, and a refusal is silent
// here, unlike in the handler above.
void AVornicAiAgent::OnAndroidRecordPermissionsGranted(const TArray<FString>& /*Permissions*/, const TArray<bool>& Granted)
{
	if (!Granted.IsEmpty() && Granted[0])
	{
		StartVoiceRecording();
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
		// The recorder may have been spawned a moment ago, and the answer can come during the stop
		// call itself, so the binding has to be in place first.
		BindRecordingDone(this, Recorder);
		// Answers through OnRecordingExported, at once when nothing is being recorded.
		Recorder->StopRecording(InContextID);
	}
}

void AVornicAiAgent::OnRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 SpeechId)
{
	// Recorded turns always ask for a spoken answer. A failed recording is sent only when a room
	// result waits for it (as empty speech).
	if (bOk)
	{
		UploadRecordedPcm(Bytes, SpeechId, true);
	}
	else if (PendingSpeechKeys.Contains(SpeechId))
	{
		UploadRecordedPcm(TArray<uint8>(), SpeechId, true);
	}
}

// Picks the route from two facts: whether this machine runs the turns and whether a room is
// active. A non-server in a room uses the room relay, the server side takes the audio directly as
// one final chunk, and a client without a room sends slices through its controller. The server
// side also works without a local controller, while a client then drops the recording.
void AVornicAiAgent::UploadRecordedPcm(const TArray<uint8>& Bytes, int64 SpeechId, bool bWithTTS)
{
	UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this);
	TOptional<FRoomSpeechWait> Wait;
	FRoomSpeechWait Found;
	// Taking the key out means a wait is answered once at most. Without an active room the entry
	// is left where it is.
	if (Room && PendingSpeechKeys.RemoveAndCopyValue(SpeechId, Found))
	{
		Wait = Found;
	}
	// Silence is dropped unless a room result waits for it; then it must go on so that the wait
	// ends.
	if (!Wait && Bytes.IsEmpty())
	{
		return;
	}
	// An overlong recording keeps its beginning and loses its tail.
	const TArray<uint8> Audio(Bytes.GetData(), FMath::Min(Bytes.Num(), VornicAiLimits::MaxSpeechBytes()));
	const bool bServerSide = IsServerSide();
	if (!bServerSide && Room)
	{
		// The room host runs the turn and resolves the key with the transcript.
		Room->SendAgentSpeech(AiName, Wait ? Wait->SpeechKey : FString(), true, Audio);
		return;
	}
	// Only the server side gets here with a wait, since a wait needs a room and a non-server in a
	// room has already returned. The expectation is registered before the turn is queued. With no
	// audio or no connection there will be no transcript, so it is resolved as empty at once.
	if (Wait)
	{
		ExpectRoomTranscript(SpeechId, Wait->SpeechKey);
		if (Audio.IsEmpty() || !Connection)
		{
			ResolveRoomTranscript(SpeechId, FString());
			return;
		}
	}
	AVornicController* Local = FirstLocalController(GetWorld());
	if (bServerSide)
	{
		ServerReceiveAudioChunk(Local, SpeechId, Audio, true, bWithTTS);
		return;
	}
	// A network client: the recording goes to the server in chunks.
	UVornicGlobalRpcCaller* Relay = Local ? Local->GetGlobalRpcCaller() : nullptr;
	if (!Relay)
	{
		return;
	}
	ForEachUploadSlice(Audio, [&](TArray<uint8>&& Slice, bool bFinal) { Relay->Server_AIAgentAppendAudio(AiName, SpeechId, Slice, bFinal, bWithTTS); });
}

// Audio two and a half times MaxUploadChunkBytes long gives three slices, the last one half-sized
// and flagged final. An exact multiple ends on a full final slice. Empty audio sends nothing, not
// even a final flag, so the caller has to rule it out.
void AVornicAiAgent::ForEachUploadSlice(const TArray<uint8>& Audio, TFunctionRef<void(TArray<uint8>&& Slice, bool bFinal)> Send)
{
	for (int32 At = 0; At < Audio.Num(); At += MaxUploadChunkBytes)
	{
		const int32 Size = FMath::Min(MaxUploadChunkBytes, Audio.Num() - At);
		Send(TArray<uint8>(Audio.GetData() + At, Size), At + Size >= Audio.Num());
	}
}

void AVornicAiAgent::SendVoiceMessageLocally(FString InResourceFileName, bool bWithTTS)
{
	TArray<uint8> Bytes;
	const FString Path = AVornicResourcesUtils::GetResourcePath(InResourceFileName);
	if (!Path.IsEmpty() && FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		UploadRecordedPcm(Bytes, -1, bWithTTS);
		return;
	}
	UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this);
	if (IsServerSide() || !Room)
	{
		FailTurnWithNoAudio(bWithTTS);
		return;
	}
	// The host fails the turn.
	Room->SendAgentSpeech(AiName, FString(), true, TArray<uint8>());
}

// Connection is used unchecked, so callers test it first. The turn starts at once only if the
// connection is idle and ready; otherwise it waits behind the turns queued earlier.
void AVornicAiAgent::QueueTurn(FAiTurn&& Turn)
{
	Connection->PendingTurns.Add(MoveTemp(Turn));
	Connection->TryStartNext();
}

void AVornicAiAgent::SendMessage(FString Message, bool bWithTTS)
{
	if (!Connection)
	{
		return;
	}
	FAiTurn Turn;
	Turn.bSpeakReply = bWithTTS;
	Turn.Text = Message;
	QueueTurn(MoveTemp(Turn));
}

// Collects chunks under a key made of controller and speech id, for example "42_7", so that
// recordings from several users can arrive interleaved. The last chunk turns the assembly into a
// queued turn.
void AVornicAiAgent::ServerReceiveAudioChunk(AVornicController* Controller, int64 SpeechId, const TArray<uint8>& Chunk, bool bLast, bool bWithTTS)
{
	const uint32 ControllerIndex = Controller ? static_cast<uint32>(Controller->GetUniqueID()) : 0u;
	const FString Key = FString::Printf(TEXT("%u_%lld"), ControllerIndex, static_cast<long long>(SpeechId));
	if (!IncomingAudio.Contains(Key))
	{
		// A new assembly: the controller's oldest gives way when it has too many open.
		TArray<TPair<double, FString>> Open;
		for (const TPair<FString, FIncomingAudioInfo>& Info : IncomingAudioInfo)
		{
			if (Info.Value.ControllerIndex == ControllerIndex)
			{
				Open.Emplace(Info.Value.LastChunkTime, Info.Key);
			}
		}
		// Sorted by the time of the last chunk, so the assembly that has been quiet longest goes
		// first, not the one begun first.
		Open.Sort([](const TPair<double, FString>& A, const TPair<double, FString>& B) { return A.Key < B.Key; });
		// Makes room for the new one as well: with a limit of 4 and 4 open, index 0 is removed and
		// 3 remain; with 3 open the bound is -1 and nothing goes.
		for (int32 Index = 0; Index <= Open.Num() - VornicAiLimits::MaxAssembliesPerController(); ++Index)
		{
			IncomingAudio.Remove(Open[Index].Value);
			IncomingAudioInfo.Remove(Open[Index].Value);
		}
	}
	TArray<uint8>& Entry = IncomingAudio.FindOrAdd(Key);
	// With a limit of 1000 and 900 bytes held, a chunk of 300 adds 100 and later chunks add none.
	// The inner Max keeps the count from going negative if the limit is below what is already
	// held.
	Entry.Append(Chunk.GetData(), FMath::Min(Chunk.Num(), FMath::Max(0, VornicAiLimits::MaxSpeechBytes() - Entry.Num())));
	IncomingAudioInfo.FindOrAdd(Key) = FIncomingAudioInfo{ControllerIndex, FPlatformTime::Seconds()};
	if (!bLast)
	{
		return;
	}
	// Entry refers into the map, so its bytes are moved out before the key is removed.
	TArray<uint8> Bytes = MoveTemp(Entry);
	IncomingAudio.Remove(Key);
	IncomingAudioInfo.Remove(Key);
	if (!Connection)
	{
		return;
	}
	FAiTurn Turn;
	Turn.Requester = Controller;
	Turn.SpeechId = SpeechId;
	Turn.bSpeakReply = bWithTTS;
	Turn.bHasAudio = true;
	Turn.Audio = MoveTemp(Bytes);
	QueueTurn(MoveTemp(Turn));
}

// Drops assemblies whose last chunk never came. Age counts from the latest chunk, on the same
// clock that stamped it. Keys are gathered first because the map must not change while it is
// iterated, and both maps lose the key together.
void AVornicAiAgent::ExpireIncomingAudio()
{
	const double Now = FPlatformTime::Seconds();
	const double Lifetime = VornicAiLimits::IncomingAudioLifetimeSeconds();
	TArray<FString> Expired;
	for (const TPair<FString, FIncomingAudioInfo>& Info : IncomingAudioInfo)
	{
		if (Now - Info.Value.LastChunkTime >= Lifetime)
		{
			Expired.Add(Info.Key);
		}
	}
	for (const FString& Key : Expired)
	{
		IncomingAudio.Remove(Key);
		IncomingAudioInfo.Remove(Key);
	}
}

// Skips the queue and reports straight away, so it works without a connection too.
void AVornicAiAgent::FailTurnWithNoAudio(bool bWithTTS)
{
	FAiTurn Turn;
	Turn.SpeechId = -1;
	Turn.bSpeakReply = bWithTTS;
	Turn.bHasAudio = true;
	HandleTurnFailed(Turn, TEXT("nothing was recorded"));
}

// Six words give 6 * 0.055 + 0.3 = 0.63 seconds; from 68 words on the cap of 4 seconds holds. The
// fixed 0.3 keeps the result above zero even for empty text, as a timer set with a zero rate would
// not fire.
float AVornicAiAgent::TalkWindowSeconds(const FString& Text)
{
	TArray<FString> Words;
	Text.ParseIntoArrayWS(Words);
	return FMath::Min(4.0f, static_cast<float>(Words.Num()) * 0.055f + 0.3f);
}

void AVornicAiAgent::HandleTurnFailed(const FAiTurn& Turn, const FString& Reason)
{
	// Read before the flag is cleared below. An answer that was cut off has already had its talk
	// end and gets no second talk window.
	const bool bWasTalking = bTalking;
	DropAnswerAudio();
	if (bTalking)
	{
		bTalking = false;
		AgentTalkEnd();
	}
	const FString Text = FString::Printf(TEXT("AI request failed: %s"), *Reason);
	if (UEventsVariable* Variable = OutputVariable.Get())
	{
		Variable->SetStringValue(Text);
		if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
		{
			Room->NotifyVariable(Variable);
		}
	}
	UWorld* World = GetWorld();
	if (!bWasTalking && Turn.bSpeakReply && bEnableTTS && World)
	{
		// Not spoken: scene logic gets a talk window about as long as the sentence would take.
		AgentTalkStart();
		// The agent may be destroyed before the timer fires, so the lambda holds it weakly.
		const TWeakObjectPtr<AVornicAiAgent> Weak(this);
		FTimerHandle Window;
		World->GetTimerManager().SetTimer(Window, FTimerDelegate::CreateLambda([Weak] {
			if (AVornicAiAgent* Self = Weak.Get())
			{
				Self->AgentTalkEnd();
			}
		}), TalkWindowSeconds(Text), false);
	}
}
