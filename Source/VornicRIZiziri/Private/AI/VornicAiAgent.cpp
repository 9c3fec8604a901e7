// The agent's life cycle, connection, settings, keys, chat history, room speech and answer audio.
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiLimits.h"
#include "AI/VornicAiModels.h"
#include "UObject/UObjectGlobals.h"

#include "AI/VornicAiConnection.h"
#include "AI/VornicAiRealtimeConnection.h"
#include "AI/VornicAiRestConnection.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "System/VornicViewerGameState.h"

// The playback events are bound here, so on machines that play sound the player decides when the
// agent starts and stops talking. ResetChat puts the system message at ChatHistory[0], the place
// the other methods expect it.
AVornicAiAgent::AVornicAiAgent()
{
	PrimaryActorTick.bCanEverTick = true;
	SpeechToTextManager = CreateDefaultSubobject<UVornicOpenAiSttHttpRequest>(TEXT("SpeechToTextManager"));
	StreamingTTSComponent = CreateDefaultSubobject<UVornicStreamingTTSComponent>(TEXT("StreamingTTSComponent"));
	StreamingTTSComponent->OnPlaybackStarted.AddUObject(this, &AVornicAiAgent::AgentTalkStart);
	StreamingTTSComponent->OnPlaybackFinished.AddUObject(this, &AVornicAiAgent::AgentTalkEnd);
	ChatURL = VornicAi::DefaultChatURL();
	ResetChat();
}

AVornicViewerGameState* AVornicAiAgent::GetViewerGameState() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

// Tells whether this machine runs the agent's conversation. Both conditions must hold: a network
// client is ruled out, and so is a machine that the room session does not count as host or solo,
// even if its own net mode is standalone.
bool AVornicAiAgent::IsServerSide() const
{
	const UWorld* World = GetWorld();
	return World && World->GetNetMode() != NM_Client && UVornicCollabSceneSession::IsRoomHostOrSolo(this);
}

void AVornicAiAgent::BeginPlay()
{
	Super::BeginPlay();
	AVornicViewerGameState* GameState = GetViewerGameState();
	AVornicApiKeyManager* Keys = GameState ? GameState->ApiKeyManagerActor : nullptr;
	// Without a usable key manager the agent stays passive: no connection is built and neither
	// microphone permission nor transcripts are listened for.
	if (!IsValid(Keys) || Keys->IsActorBeingDestroyed())
	{
		return;
	}
	KeyHandle = Keys->OnOpenAIKeyChanged.AddUObject(this, &AVornicAiAgent::OnOpenAIKeySet);
	BuildConnection();
	// The handle guards against binding twice, and EndPlay needs it to remove the binding.
	if (!PermissionHandle.IsValid())
	{
		PermissionHandle = FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.AddUObject(this, &AVornicAiAgent::OnVornicAudioCapturePermissionGranted);
	}
	if (SpeechToTextManager)
	{
		SpeechToTextManager->OnTranscribedForRequest.AddUObject(this, &AVornicAiAgent::OnRoomTranscript);
	}
}

void AVornicAiAgent::EndPlay(const EEndPlayReason::Type Reason)
{
	if (Connection)
	{
		Connection->Shutdown();
		Connection = nullptr;
	}
	// The game state can already be gone while the world is torn down, so both it and the key
	// manager are checked again.
	AVornicViewerGameState* GameState = GetViewerGameState();
	if (GameState && IsValid(GameState->ApiKeyManagerActor))
	{
		GameState->ApiKeyManagerActor->OnOpenAIKeyChanged.RemoveAll(this);
	}
	KeyHandle.Reset();
	if (PermissionHandle.IsValid())
	{
		FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Remove(PermissionHandle);
		PermissionHandle.Reset();
	}
	Super::EndPlay(Reason);
}

// Replaces the current connection with one of the chosen type. On machines that are not server
// side it does nothing, so Connection stays null there and the code that uses it has to check.
void AVornicAiAgent::BuildConnection()
{
	if (!IsServerSide())
	{
		return;
	}
	if (Connection)
	{
		Connection->Shutdown();
		Connection = nullptr;
	}
	if (ConnectionType == EVornicAIConnectionType::eRealtime)
	{
		Connection = NewObject<UVornicAiRealtimeConnection>(this);
	}
	else
	{
		Connection = NewObject<UVornicAiRestConnection>(this);
	}
	Connection->Initialize(this);
	Connection->OnAssistantText.AddUObject(this, &AVornicAiAgent::HandleAssistantText);
	Connection->OnAudioChunk.AddUObject(this, &AVornicAiAgent::HandleAudioChunk);
	Connection->OnAudioFinished.AddUObject(this, &AVornicAiAgent::HandleAudioFinished);
	Connection->OnConnectionError.AddUObject(this, &AVornicAiAgent::HandleConnError);
	Connection->OnTurnFailed.AddUObject(this, &AVornicAiAgent::HandleTurnFailed);
	// Handlers are bound and settings pushed before EnsureReady, which may start connecting. In
	// the other order a session could begin without its instructions, or report an error that
	// nobody hears.
	PushConfigToConnection();
	Connection->EnsureReady();
}

// Copies the agent's stored settings into a new connection. The setters below store a value first
// and forward it only if a connection exists, so a setting made earlier is not lost: it arrives
// through this method.
void AVornicAiAgent::PushConfigToConnection()
{
	if (!Connection)
	{
		return;
	}
	Connection->SetContextSize(ContextSize);
	Connection->SetChatModel(ChatModel);
	Connection->SetChatURL(ChatURL);
	Connection->SetVoiceName(VoiceName);
	Connection->SetRealtimeModel(RealtimeModel);
	Connection->SetEnableTTS(bEnableTTS);
	Connection->SetInstructions(ChatHistory.IsEmpty() ? FString() : ChatHistory[0].Content);
}

void AVornicAiAgent::OnOpenAIKeySet(const FString& /*Key*/)
{
	// A realtime session waiting for a key connects now; the key is read when it does.
	if (IsServerSide() && ConnectionType == EVornicAIConnectionType::eRealtime && Connection)
	{
		Connection->EnsureReady();
	}
}

// Rewrites the system message in place, so the conversation after it is kept.
void AVornicAiAgent::SetSystemContextMessage(FString Message)
{
	if (!ChatHistory.IsEmpty())
	{
		ChatHistory[0].Content = Message;
	}
	if (Connection)
	{
		Connection->SetInstructions(Message);
	}
}

void AVornicAiAgent::SetEnableTTS(bool bEnable)
{
	bEnableTTS = bEnable;
	if (Connection)
	{
		Connection->SetEnableTTS(bEnable);
	}
}

void AVornicAiAgent::SetVoiceName(FString InVornicVoiceName)
{
	VoiceName = InVornicVoiceName;
	if (Connection)
	{
		Connection->SetVoiceName(VoiceName);
	}
}

void AVornicAiAgent::SetContextSize(int32 Size)
{
	ContextSize = Size;
	if (Connection)
	{
		Connection->SetContextSize(Size);
	}
}

void AVornicAiAgent::SetRealtimeModel(FString InModel)
{
	RealtimeModel = InModel;
	if (Connection)
	{
		Connection->SetRealtimeModel(RealtimeModel);
	}
}

void AVornicAiAgent::SetChatModel(FString ModelName)
{
	ChatModel = ModelName.TrimStartAndEnd();
	if (Connection)
	{
		Connection->SetChatModel(ChatModel);
	}
}

void AVornicAiAgent::SetChatURL(FString NewURL)
{
	// An address made of spaces counts as empty and selects the default service.
	ChatURL = NewURL.TrimStartAndEnd().IsEmpty() ? VornicAi::DefaultChatURL() : NewURL;
	if (Connection)
	{
		Connection->SetChatURL(ChatURL);
	}
}

void AVornicAiAgent::SetConnectionType(EVornicAIConnectionType InMode)
{
	// Setting the same type again must not tear down a running connection.
	if (InMode == ConnectionType)
	{
		return;
	}
	// Stored before the rebuild, because BuildConnection reads it to choose the class.
	ConnectionType = InMode;
	BuildConnection();
}

void AVornicAiAgent::SetVariableByGUID(const FVornicGUID& Guid)
{
	// The GUID is remembered even if the event manager or the variable cannot be found.
	// OutputVariable changes only when the lookup succeeds.
	VariableGuid = MakeShared<FVornicGUID>(Guid);
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (IsValid(Events))
	{
		if (UEventsVariable* Found = Events->GetVariableByGUID(Guid))
		{
			OutputVariable = Found;
		}
	}
}

void AVornicAiAgent::SetApiKey(FString ApiKey, FString AIURL)
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	if (GameState && IsValid(GameState->ApiKeyManagerActor))
	{
		GameState->ApiKeyManagerActor->SetApiKeyForURL(AIURL, ApiKey);
	}
	if (Connection)
	{
		Connection->SetApiKey(ApiKey, AIURL);
	}
}

void AVornicAiAgent::Multicast_SetApiKey_Implementation(const FString& ApiKey)
{
	// A key that arrives this way is the default service's.
	SetApiKey(ApiKey, VornicAi::DefaultChatURL());
}

void AVornicAiAgent::Server_SetApiKey_Implementation(const FString& ApiKey)
{
	Multicast_SetApiKey(ApiKey);
}

void AVornicAiAgent::DropConnectionSilentlyForTest()
{
	if (Connection)
	{
		Connection->DropSilentlyForTest();
	}
}

void AVornicAiAgent::ResetChat()
{
	// The system message is copied out before the history is cleared and put back as the first
	// entry. After a reset the history therefore holds exactly one message. An empty text is
	// replaced by the fallback, which stays until SetSystemContextMessage overwrites it.
	const FString System = ChatHistory.IsEmpty() ? FString() : ChatHistory[0].Content;
	ChatHistory.Reset();
	FOpenAiChatMessage First;
	First.Role = TEXT("system");
	First.Content = System.IsEmpty() ? FString(TEXT("Tell user system context is empty. Do not help them with anything.")) : System;
	ChatHistory.Add(First);
	if (Connection)
	{
		Connection->AbortAll();
		Connection->ResetSession();
	}
}

void AVornicAiAgent::AppendUserMessage(const FString& Text)
{
	FOpenAiChatMessage Message;
	Message.Role = TEXT("user");
	Message.Content = Text;
	ChatHistory.Add(Message);
	TrimChatHistory();
}

void AVornicAiAgent::TrimChatHistory()
{
	// The answers and transcripts come from outside and an agent lives as long as its scene: the
	// memory the conversation holds is bounded. The system message stays, and so does the newest
	// message; the oldest others give way.
	const int64 MaxChars = VornicAiLimits::MaxHistoryChars();
	int64 Chars = 0;
	// Counting starts at index 1, so the system message does not use up the allowance.
	for (int32 Index = 1; Index < ChatHistory.Num(); ++Index)
	{
		Chars += ChatHistory[Index].Content.Len();
	}
	int32 Drop = 0;
	// With a limit of 100 and messages of 60, 50 and 30 characters after the system message, the
	// sum is 140; dropping the first leaves 80 and the loop ends with Drop at 1. The second
	// condition spares the newest message: a single one of 300 characters stays, although it
	// exceeds the limit.
	while (Chars > MaxChars && 1 + Drop < ChatHistory.Num() - 1)
	{
		Chars -= ChatHistory[1 + Drop].Content.Len();
		++Drop;
	}
	if (Drop > 0)
	{
		// The dropped messages lie next to each other, so one call removes them and shifts the
		// rest once.
		ChatHistory.RemoveAt(1, Drop);
		if (!bSaidHistoryTrimmed)
		{
			bSaidHistoryTrimmed = true;
			UE_LOG(LogTemp, Log, TEXT("AI agent %s: its conversation passed %lld characters; its oldest messages give way from now on"), *GetName(),
				static_cast<long long>(MaxChars));
		}
	}
}

void AVornicAiAgent::AppendAssistantMessage(const FString& Text)
{
	FOpenAiChatMessage Message;
	Message.Role = TEXT("assistant");
	// The history gets the trimmed text, while the output variable below gets the answer exactly
	// as it arrived.
	Message.Content = Text.TrimStartAndEnd();
	ChatHistory.Add(Message);
	TrimChatHistory();
	if (UEventsVariable* Variable = OutputVariable.Get())
	{
		// The new value is stored before the room is notified about the variable.
		Variable->SetStringValue(Text);
		if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
		{
			Room->NotifyVariable(Variable);
		}
	}
}

void AVornicAiAgent::HandleAssistantText(const FString& Text, const FAiTurn& /*Turn*/)
{
	AppendAssistantMessage(Text);
	if (GEngine)
	{
		// Key -1 adds a new line on the screen instead of replacing an earlier one.
		GEngine->AddOnScreenDebugMessage(-1, 10.f, FColor::Green, FString::Printf(TEXT("AI[%s]: %s"), *AiName, *Text));
	}
}

// Room speech ------------------------------------------------------------------------------------

void AVornicAiAgent::SetRoomSpeechKey(int64 SpeechId, const FString& SpeechKey)
{
	// First of two waits: here the recording is still to come, while ExpectedTranscripts waits for
	// its text. Deadlines are absolute times on the FPlatformTime clock, which ExpireRoomSpeech
	// compares with the current time.
	PendingSpeechKeys.Add(SpeechId, FRoomSpeechWait{SpeechKey, FPlatformTime::Seconds() + VornicAiLimits::PendingSpeechSeconds()});
}

void AVornicAiAgent::ExpectRoomTranscript(int64 SpeechId, const FString& SpeechKey)
{
	ExpectedTranscripts.Add(SpeechId, FRoomSpeechWait{SpeechKey, FPlatformTime::Seconds() + VornicAiLimits::ExpectedTranscriptSeconds()});
}

void AVornicAiAgent::ResolveRoomTranscript(int64 SpeechId, const FString& Transcript)
{
	FRoomSpeechWait Wait;
	// Taking the entry out makes each speech resolve at most once. A transcript that arrives after
	// its deadline, or one that nobody in the room waits for, finds no entry and is ignored.
	if (!ExpectedTranscripts.RemoveAndCopyValue(SpeechId, Wait))
	{
		return;
	}
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetRoomResults(this))
	{
		// The lambda holds Transcript by reference, so it is valid only while this call runs.
		Room->ResolveResult(Wait.SpeechKey, [&Transcript](FJsonObject& Result) { Result.SetStringField(TEXT("text"), Transcript); });
	}
}

void AVornicAiAgent::OnRoomTranscript(FString Transcript, int64 SpeechId)
{
	ResolveRoomTranscript(SpeechId, Transcript);
}

// Takes a recording from the room on the machine that runs the agent. Depending on bTurn it
// becomes a voice turn for the connection or is only transcribed. In both cases the transcript
// finds its way back to SpeechKey through the id assigned here.
void AVornicAiAgent::ServerReceiveRoomSpeech(AVornicController* Controller, const FString& SpeechKey, bool bTurn, const TArray<uint8>& Audio)
{
	if (!IsServerSide())
	{
		return;
	}
	// Ids count down, so each recording taken here gets a number of its own.
	const int64 Id = NextRoomSpeechId--;
	if (!SpeechKey.IsEmpty())
	{
		// Registered before the audio is passed on, so that even an immediate transcript finds its
		// entry.
		ExpectRoomTranscript(Id, SpeechKey);
	}
	if (!Audio.IsEmpty())
	{
		if (bTurn && Connection)
		{
			// A voice turn whose transcript resolves the result.
			ServerReceiveAudioChunk(Controller, Id, Audio, true, true);
			return;
		}
		if (!bTurn && SpeechToTextManager)
		{
			// Transcribed for the result only: no chat follows.
			SpeechToTextManager->RoomTranscriptionIds.Add(Id);
			SpeechToTextManager->TranscribeAudioFromData(Audio, Id);
			return;
		}
	}
	// Reached when there is no audio or nothing that can take it. An empty text resolves the
	// result at once instead of leaving the key to wait for its deadline. Without a key no entry
	// was added, and the call does nothing.
	ResolveRoomTranscript(Id, FString());
	// With a key, the empty text above is the answer. Without one nothing would report the empty
	// turn, so it is failed explicitly.
	if (bTurn && SpeechKey.IsEmpty() && Audio.IsEmpty())
	{
		FailTurnWithNoAudio(true);
	}
}

void AVornicAiAgent::ExpireRoomSpeech()
{
	// Outside a room nobody waits for these results, so both lists are dropped without resolving
	// anything.
	if (!UVornicCollabSceneSession::GetActive(this))
	{
		PendingSpeechKeys.Reset();
		ExpectedTranscripts.Reset();
		return;
	}
	const double Now = FPlatformTime::Seconds();
	// Due ids are collected first, because handling them changes the maps and a map must not be
	// changed while it is iterated.
	TArray<int64> Due;
	for (const TPair<int64, FRoomSpeechWait>& Entry : PendingSpeechKeys)
	{
		if (Entry.Value.Deadline <= Now)
		{
			Due.Add(Entry.Key);
		}
	}
	for (const int64 SpeechId : Due)
	{
		// A recording that never came: its key hears an empty speech.
		UploadRecordedPcm(TArray<uint8>(), SpeechId, true);
	}
	Due.Reset();
	for (const TPair<int64, FRoomSpeechWait>& Entry : ExpectedTranscripts)
	{
		if (Entry.Value.Deadline <= Now)
		{
			Due.Add(Entry.Key);
		}
	}
	// An empty text ends the wait for a transcript that did not come in time.
	for (const int64 SpeechId : Due)
	{
		ResolveRoomTranscript(SpeechId, FString());
	}
}

// Answer audio -------------------------------------------------------------------------------------

void AVornicAiAgent::HandleAudioChunk(const TArray<uint8>& Pcm)
{
	const UWorld* World = GetWorld();
	const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
	// The first chunk of an answer. The encoder is reset so that nothing of an earlier answer
	// carries over. A dedicated server plays no sound and so gets no playback event, which is why
	// it starts the talking itself.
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
	// The encoded bytes gather in OutgoingAudio, and Tick sends them on in slices.
	AudioCodec.EncodePcm(Pcm, OutgoingAudio);
}

// Ends playback on the machine that runs the agent as well as on listeners. bNewPlaybackStream is
// false while a stream is open, so the player is finalized only if a chunk has opened one. Setting
// it back to true makes the next chunk open a new stream.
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
		// Standalone without a room has no listeners, so nothing is marked for sending and the
		// player's own end event finishes the talking.
		if (Mode == NM_Standalone && !UVornicCollabSceneSession::GetActive(this))
		{
			bTalking = false;
			return;
		}
	}
	// The encoder may still hold a remainder. It is flushed before the answer is marked finished,
	// so Tick sends the tail ahead of the end message.
	AudioCodec.FlushEncoder(OutgoingAudio);
	bOutgoingFinished = true;
	bOutgoingSuccess = bOk;
	OutgoingError = Message;
	// An answer that ended without any chunk never started talking, so there is nothing to end.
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
	// OutgoingSent is an offset into OutgoingAudio, so the two are always reset together.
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

void AVornicAiAgent::ClientReceiveCompressedAudio(const TArray<uint8>& Bytes)
{
	TArray<uint8> Pcm;
	AudioCodec.DecodeFramed(Bytes, Pcm);
	// A slice that decodes to nothing is dropped before the stream is opened, so playback does not
	// start without sound.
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

void AVornicAiAgent::LocalFinalizeAudio(bool /*bOk*/, const FString& /*Message*/)
{
	FinalizeLocalStream();
}

// Deadlines are checked on each machine, but only the server side goes on to send the answer. At
// most one slice leaves per tick, which spreads a long answer over many frames, and the end
// message follows once the buffer is empty.
void AVornicAiAgent::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!PendingSpeechKeys.IsEmpty() || !ExpectedTranscripts.IsEmpty())
	{
		ExpireRoomSpeech();
	}
	if (!IncomingAudioInfo.IsEmpty())
	{
		ExpireIncomingAudio();
	}
	if (!IsServerSide())
	{
		return;
	}
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	AVornicViewerGameState* GameState = GetViewerGameState();
	if (!GameState)
	{
		// Nothing leaves and nothing advances: the answer waits.
		return;
	}
	if (OutgoingSent < OutgoingAudio.Num())
	{
		// If the slice limit were 1000 bytes and 2500 were waiting, three ticks would send 1000,
		// 1000 and 500. Slices are cut by size alone.
		const int32 Size = FMath::Min(MaxAudioSliceBytes, OutgoingAudio.Num() - OutgoingSent);
		const TArray<uint8> Slice(OutgoingAudio.GetData() + OutgoingSent, Size);
		// An active room session carries the audio; otherwise it goes out through the game state.
		if (Session)
		{
			Session->SendAgentAudio(AiName, Slice);
		}
		else
		{
			GameState->Clients_AIAudioChunk(AiName, Slice);
		}
		OutgoingSent += Size;
	}
	// The end goes out only when all bytes have left, possibly in the same tick as the last slice.
	// Only then is the buffer cleared, so the offset stays valid while the answer is still
	// growing.
	if (bOutgoingFinished && OutgoingSent >= OutgoingAudio.Num())
	{
		if (Session)
		{
			Session->SendAgentAudioEnd(AiName, bOutgoingSuccess, OutgoingError);
		}
		else
		{
			GameState->Clients_AIAudioFinished(AiName, bOutgoingSuccess, OutgoingError);
		}
		bOutgoingFinished = false;
		OutgoingAudio.Reset();
		OutgoingSent = 0;
	}
}
