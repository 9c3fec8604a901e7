#include "AI/VornicAiAgent.h"

#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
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

void AVornicAiAgent::QueueAnswerAudio(const TArray<uint8>& Chunk)
{
	// A playing answer is bounded like an upload; beyond it the rest is dropped.
	int64 Held = 0;
	for (const TArray<uint8>& Queued : OutgoingAudio)
	{
		Held += Queued.Num();
	}
	if (Held + Chunk.Num() > MaxUploadBytes)
	{
		UE_LOG(LogVornicAiAgent, Warning, TEXT("AI agent %s: answer audio dropped, too much is waiting"), *GetName());
		return;
	}
	OutgoingAudio.Add(Chunk);
}

void AVornicAiAgent::QueueAnswerFinished(bool bWasSuccessful, const FString& Message)
{
	OutgoingFinish.Emplace(bWasSuccessful, Message);
}

void AVornicAiAgent::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bServerSide || (OutgoingAudio.IsEmpty() && !OutgoingFinish.IsSet()))
	{
		return;
	}
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const FString* Name = nullptr;
	if (GameState)
	{
		for (const auto& Entry : GameState->AiAgents)
		{
			if (Entry.Value.Get() == this)
			{
				Name = &Entry.Key;
				break;
			}
		}
	}
	if (!Name)
	{
		// Not registered (yet): the audio waits for the registration.
		return;
	}
	const FString AgentName = *Name;
	TArray<TArray<uint8>> Chunks = MoveTemp(OutgoingAudio);
	OutgoingAudio.Reset();
	for (const TArray<uint8>& Chunk : Chunks)
	{
		GameState->Clients_AIAudioChunk(AgentName, Chunk);
	}
	if (OutgoingFinish.IsSet())
	{
		const TPair<bool, FString> Finish = OutgoingFinish.GetValue();
		OutgoingFinish.Reset();
		GameState->Clients_AIAudioFinished(AgentName, Finish.Key, Finish.Value);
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

void AVornicAiAgent::LocalFinalizeAudio(bool bWasSuccessful, const FString& Message)
{
	++NumFinalizedAnswers;
	bLastAnswerSucceeded = bWasSuccessful;
	LastAnswerMessage = Message;
	ReceivedAudio.Reset();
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

void AVornicAiAgent::StopListen(AVornicController* Controller, int64 RequestId)
{
	if (!IsValid(Controller))
	{
		return;
	}
	StopRequests.Emplace(Controller, RequestId);
	// The user's own machine stops its recording; other machines' users are told by their client.
	if (Controller->IsLocalController())
	{
		StopListenLocally(RequestId);
	}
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
	OnSpeechTranscribed.Broadcast(Text, RequestId);
}
