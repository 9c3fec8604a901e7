#include "AI/VornicAiAgent.h"

#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAiAgent, Log, All);

AVornicAiAgent::AVornicAiAgent()
{
	PrimaryActorTick.bCanEverTick = true;
	SpeechToTextManager = CreateDefaultSubobject<UVornicOpenAiSttHttpRequest>(TEXT("SpeechToTextManager"));
	SpeechToTextManager->OnTranscribedForRequest.AddUObject(this, &AVornicAiAgent::OnSpeechToTextAnswered);
	StreamingTTSComponent = CreateDefaultSubobject<UVornicStreamingTTSComponent>(TEXT("StreamingTTSComponent"));
	StreamingTTSComponent->OnPlaybackStarted.AddUObject(this, &AVornicAiAgent::AgentTalkStart);
	StreamingTTSComponent->OnPlaybackFinished.AddUObject(this, &AVornicAiAgent::AgentTalkEnd);
}

void AVornicAiAgent::HandleAudioChunk(const TArray<uint8>& Pcm)
{
	const UWorld* World = GetWorld();
	const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
	if (!bTalking)
	{
		bTalking = true;
		AudioCodec.ResetEncoder();
		if (Mode == NM_DedicatedServer)
		{
			AgentTalkStart();
		}
	}
	if (Mode != NM_DedicatedServer && StreamingTTSComponent)
	{
		// The player's start of playback is the agent's start of talking.
		if (bNewPlaybackStream)
		{
			bNewPlaybackStream = false;
			StreamingTTSComponent->InitializeStreaming();
		}
		StreamingTTSComponent->ProcessAudioChunk(Pcm);
	}
	if (Mode == NM_Standalone && !UVornicCollabSceneSession::GetActive(this))
	{
		// No other machine listens.
		return;
	}
	AudioCodec.EncodePcm(Pcm, OutgoingAudio);
}

void AVornicAiAgent::FinalizeLocalStream()
{
	if (!bNewPlaybackStream && StreamingTTSComponent)
	{
		StreamingTTSComponent->FinalizeStreaming();
	}
	bNewPlaybackStream = true;
	AudioCodec.ResetDecoder();
}

void AVornicAiAgent::HandleAudioFinished(bool bOk, const FString& Message)
{
	const UWorld* World = GetWorld();
	const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
	if (Mode != NM_DedicatedServer)
	{
		FinalizeLocalStream();
		if (Mode == NM_Standalone && !UVornicCollabSceneSession::GetActive(this))
		{
			bTalking = false;
			return;
		}
	}
	AudioCodec.FlushEncoder(OutgoingAudio);
	bOutgoingFinished = true;
	bOutgoingSuccess = bOk;
	OutgoingError = Message;
	if (bTalking)
	{
		bTalking = false;
		// Elsewhere the player's end of playback ends the talking.
		if (Mode == NM_DedicatedServer)
		{
			AgentTalkEnd();
		}
	}
}

void AVornicAiAgent::DropAnswerAudio()
{
	OutgoingAudio.Reset();
	OutgoingSent = 0;
	bOutgoingFinished = false;
	AudioCodec.ResetEncoder();
	AudioCodec.ResetDecoder();
}

void AVornicAiAgent::HandleConnError(const FString& /*Error*/)
{
	// The connection reports the error itself.
	DropAnswerAudio();
	if (bTalking)
	{
		bTalking = false;
		AgentTalkEnd();
	}
}

void AVornicAiAgent::ClientReceiveCompressedAudio(const TArray<uint8>& Chunk)
{
	TArray<uint8> Pcm;
	AudioCodec.DecodeFramed(Chunk, Pcm);
	if (Pcm.IsEmpty() || !StreamingTTSComponent)
	{
		return;
	}
	if (bNewPlaybackStream)
	{
		bNewPlaybackStream = false;
		StreamingTTSComponent->InitializeStreaming();
	}
	StreamingTTSComponent->ProcessAudioChunk(Pcm);
}

void AVornicAiAgent::LocalFinalizeAudio(bool /*bWasSuccessful*/, const FString& /*Message*/)
{
	FinalizeLocalStream();
}

void AVornicAiAgent::SetRoomSpeechKey(int64 RequestId, const FString& Key)
{
	RoomSpeechKeys.Add(RequestId, Key);
	RoomSpeechDeadlines.Add(RequestId, FPlatformTime::Seconds() + RoomSpeechSeconds);
}

void AVornicAiAgent::ExpireRoomSpeech()
{
	if (!UVornicCollabSceneSession::GetRoomResults(this))
	{
		RoomSpeechKeys.Reset();
		RoomSpeechDeadlines.Reset();
		return;
	}
	const double Now = FPlatformTime::Seconds();
	TArray<int64> Expired;
	for (const TPair<int64, double>& Entry : RoomSpeechDeadlines)
	{
		if (Entry.Value <= Now)
		{
			Expired.Add(Entry.Key);
		}
	}
	for (int64 RequestId : Expired)
	{
		// A recording or transcription that never came: the room goes on with an empty text.
		ReportTranscription(FString(), RequestId);
	}
}

void AVornicAiAgent::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!RoomSpeechDeadlines.IsEmpty())
	{
		ExpireRoomSpeech();
	}
	if (!bServerSide)
	{
		return;
	}
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		// Nothing leaves and nothing advances: the answer waits.
		return;
	}
	const FString AgentName = GetRegisteredName();
	if (OutgoingSent < OutgoingAudio.Num())
	{
		const int32 Size = FMath::Min(MaxAudioSliceBytes, OutgoingAudio.Num() - OutgoingSent);
		const TArray<uint8> Slice(OutgoingAudio.GetData() + OutgoingSent, Size);
		GameState->Clients_AIAudioChunk(AgentName, Slice);
		OutgoingSent += Size;
	}
	if (bOutgoingFinished && OutgoingSent >= OutgoingAudio.Num())
	{
		GameState->Clients_AIAudioFinished(AgentName, bOutgoingSuccess, OutgoingError);
		bOutgoingFinished = false;
		OutgoingAudio.Reset();
		OutgoingSent = 0;
	}
}

void AVornicAiAgent::SetApiKey(const FString& Key, const FString& InServiceUrl)
{
	ApiKey = Key;
	ServiceUrl = InServiceUrl;
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState && IsValid(GameState->ApiKeyManagerActor))
	{
		GameState->ApiKeyManagerActor->SetApiKeyForURL(InServiceUrl, Key);
	}
}

void AVornicAiAgent::SendMessage(const FString& Text, bool bNewTurn)
{
	if (bNewTurn || PendingTurns.IsEmpty())
	{
		PendingTurns.Add(Text);
	}
	else
	{
		PendingTurns.Last() += Text;
	}
}

void AVornicAiAgent::ServerReceiveAudioChunk(AVornicController* User, int64 ContextID, const TArray<uint8>& ChunkBytes, bool bIsFinal, bool bWithTTS)
{
	int32 Index = OpenUploads.IndexOfByPredicate(
		[User, ContextID](const FVornicAiAudioUpload& Upload) { return Upload.ContextID == ContextID && Upload.User.Get() == User; });
	if (Index == INDEX_NONE)
	{
		if (OpenUploads.Num() >= MaxOpenUploads)
		{
			UE_LOG(LogVornicAiAgent, Warning, TEXT("AI agent %s: audio refused, too many uploads are open"), *GetName());
			return;
		}
		FVornicAiAudioUpload Upload;
		Upload.User = User;
		Upload.ContextID = ContextID;
		Index = OpenUploads.Add(MoveTemp(Upload));
	}
	FVornicAiAudioUpload& Upload = OpenUploads[Index];
	if (ChunkBytes.Num() > MaxUploadBytes - Upload.Bytes.Num())
	{
		UE_LOG(LogVornicAiAgent, Warning, TEXT("AI agent %s: audio of context %lld dropped, it is too long"), *GetName(), static_cast<long long>(ContextID));
		OpenUploads.RemoveAt(Index);
		return;
	}
	Upload.Bytes.Append(ChunkBytes);
	Upload.bWithTTS = bWithTTS;
	if (bIsFinal)
	{
		AudioTurns.Add(MoveTemp(Upload));
		OpenUploads.RemoveAt(Index);
	}
}

FString AVornicAiAgent::GetRegisteredName() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState)
	{
		for (const auto& Entry : GameState->AiAgents)
		{
			if (Entry.Value.Get() == this)
			{
				return Entry.Key;
			}
		}
	}
	return AiName;
}

void AVornicAiAgent::StartListen(AVornicController* User)
{
	if (IsValid(User))
	{
		User->Client_LocallyStartAiListen(GetRegisteredName());
	}
}

void AVornicAiAgent::StopListen(AVornicController* Controller, int64 RequestId)
{
	if (!IsValid(Controller))
	{
		return;
	}
	StopRequests.Emplace(Controller, RequestId);
	// Runs on the user's own machine: at once for a user controlled here.
	Controller->Client_LocallyStopAiListen(GetRegisteredName(), RequestId);
}

void AVornicAiAgent::ReportTranscription(const FString& Text, int64 RequestId)
{
	if (const FString* Key = RoomSpeechKeys.Find(RequestId))
	{
		if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetRoomResults(this))
		{
			// Sent to the room, and taken here as well: this machine awaits the same key.
			Room->SendResult(*Key, [&Text](FJsonObject& Result) { Result.SetStringField(TEXT("text"), Text); });
			const TSharedRef<FJsonObject> Own = MakeShared<FJsonObject>();
			Own->SetStringField(TEXT("key"), *Key);
			Own->SetStringField(TEXT("text"), Text);
			Room->ApplyResult(Own);
		}
		RoomSpeechKeys.Remove(RequestId);
	}
	RoomSpeechDeadlines.Remove(RequestId);
	OnSpeechTranscribed.Broadcast(Text, RequestId);
}
