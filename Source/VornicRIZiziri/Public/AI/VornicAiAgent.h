// An AI agent of the scene: users talk to it by voice or text; each request (a turn) goes to a
// connection to an OpenAI-compatible service, and the answer comes back as text (the chat history,
// a scene variable, an on-screen line) and as speech played here and streamed to the session's
// other machines. Every machine that opens the scene has its own copy (it does not replicate); the
// copies find each other by name through the game state, and exactly one of them, on the
// turn-running side (the server, the room host, or a viewer alone), owns the connection.
#pragma once

#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicOpusAudioCodec.h"
#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicAiAgent.generated.h"

class AVornicAudioCaprtueActor;
class AVornicController;
class UEventsVariable;
class UVornicAiConnection;
class UVornicOpenAiSttHttpRequest;
class UVornicStreamingTTSComponent;
struct FAiTurn;

// The agent's name.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAiAgentTalk, const FString&);

// How the agent talks to its AI service: request by request, or over one realtime connection.
UENUM()
enum class EVornicAIConnectionType : uint8
{
	eREST = 0,
	eRealtime = 1,
};

UCLASS()
class VORNICRIZIZIRI_API AVornicAiAgent : public AActor
{
	GENERATED_BODY()

public:
	AVornicAiAgent();

	// A wait for a room result fed by a user's speech.
	struct FRoomSpeechWait
	{
		FString SpeechKey;
		// Platform seconds.
		double Deadline = 0.0;
	};

	// The agent stops and starts talking (its answer's audio).
	FVornicAiAgentTalk OnAgentTalkEnd;
	FVornicAiAgentTalk OnAgentTalkStart;
	// On the user's machine: the room-result key the next recording of the speech id feeds.
	TMap<int64, FRoomSpeechWait> PendingSpeechKeys;
	// On the turn-running side: the room-result key the speech id's transcript resolves.
	TMap<int64, FRoomSpeechWait> ExpectedTranscripts;
	// Speech ids of room members' speech count down from here.
	int64 NextRoomSpeechId = -1000000;
	// Made on first use (held weakly: the world may destroy it).
	TWeakObjectPtr<AVornicAudioCaprtueActor> VoiceRecordingActor;
	// The agent's speech-to-text requests (connections and event responses use it too).
	UPROPERTY()
	UVornicOpenAiSttHttpRequest* SpeechToTextManager = nullptr;
	// The current connection; only on the turn-running side.
	UPROPERTY()
	UVornicAiConnection* Connection = nullptr;
	// The conversation, its system message first; the others take at most MaxHistoryChars characters
	// together (VornicAiLimits::MaxHistoryChars), the oldest giving way (the newest always stays).
	TArray<FOpenAiChatMessage> ChatHistory;
	static constexpr int64 MaxHistoryChars = 1024 * 1024;
	void TrimChatHistory();
	bool bSaidHistoryTrimmed = false;
	bool bEnableTTS = false;
	// Receives every answer and every failure text (not owned).
	TWeakObjectPtr<UEventsVariable> OutputVariable;
	FString AiName;
	TSharedPtr<FVornicGUID> VariableGuid;
	UPROPERTY()
	UVornicStreamingTTSComponent* StreamingTTSComponent = nullptr;
	FString VoiceName;
	EVornicAIConnectionType ConnectionType = EVornicAIConnectionType::eREST;
	FString RealtimeModel = TEXT("gpt-realtime-1.5");
	FString ChatModel;
	FString ChatURL;
	int32 ContextSize = 1024;
	// Answer audio of the current turn is being produced.
	bool bTalking = false;
	// The next answer chunk starts a new local playback stream.
	bool bNewPlaybackStream = true;
	// Users' recordings being received in chunks, by "<controller index>_<speech id>" (ignoring case).
	TMap<FString, TArray<uint8>> IncomingAudio;
	// Whose each assembly is and when its last chunk came (platform seconds): a controller keeps at
	// most MaxAssembliesPerController at once (its oldest gives way) and an assembly whose chunks
	// stop expires after IncomingAudioLifetimeSeconds.
	struct FIncomingAudioInfo
	{
		uint32 ControllerIndex = 0;
		double LastChunkTime = 0.0;
	};
	TMap<FString, FIncomingAudioInfo> IncomingAudioInfo;
	static constexpr int32 MaxAssembliesPerController = 4;
	static constexpr double IncomingAudioLifetimeSeconds = 30.0;
	// Drops assemblies whose chunks stopped coming.
	void ExpireIncomingAudio();
	// Opus-framed answer audio not yet sent, how much of it went, and the answer's end.
	TArray<uint8> OutgoingAudio;
	int32 OutgoingSent = 0;
	bool bOutgoingFinished = false;
	bool bOutgoingSuccess = false;
	FString OutgoingError;
	FVornicOpusAudioCodec AudioCodec;

	// Recorded speech that travels to the turn-running side is cut to this.
	static constexpr int32 MaxSpeechBytes = 960000;
	// A network client sends its recording in chunks of at most this.
	static constexpr int32 MaxUploadChunkBytes = 32768;
	// Audio as a network client sends it: consecutive slices of at most MaxUploadChunkBytes in order,
	// the slice that reaches the end marked final; empty audio sends nothing.
	static void ForEachUploadSlice(const TArray<uint8>& Audio, TFunctionRef<void(TArray<uint8>&& Slice, bool bFinal)> Send);
	// At most one slice of answer audio of this size leaves per frame.
	static constexpr int32 MaxAudioSliceBytes = 16384;
	static constexpr double PendingSpeechSeconds = 20.0;
	static constexpr double ExpectedTranscriptSeconds = 60.0;

	// Life cycle -----------------------------------------------------------------------------------
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;
	// Shuts the old connection down and builds one of the configured kind, on the turn-running side.
	void BuildConnection();
	void OnOpenAIKeySet(const FString& Key);
	void PushConfigToConnection();
	// The copy that runs the turns: a world that is not a network client, alone or the room host.
	bool IsServerSide() const;

	// Configuration ----------------------------------------------------------------------------------
	UFUNCTION()
	void SetSystemContextMessage(FString Message);
	UFUNCTION()
	void SetEnableTTS(bool bEnable);
	// The scene variable that receives the answers (an unknown one keeps the previous).
	void SetVariableByGUID(const FVornicGUID& Guid);
	UFUNCTION()
	void SetVoiceName(FString InVornicVoiceName);
	UFUNCTION()
	void SetContextSize(int32 Size);
	void SetAiName(const FString& Name) { AiName = Name; }
	UFUNCTION()
	void SetConnectionType(EVornicAIConnectionType InMode);
	UFUNCTION()
	void SetChatModel(FString ModelName);
	UFUNCTION()
	void SetChatURL(FString NewURL);
	UFUNCTION()
	void SetRealtimeModel(FString InModel);
	// Registers the key for the address with the scene's key manager and hands it to the connection.
	UFUNCTION()
	void SetApiKey(FString ApiKey, FString AIURL);
	UFUNCTION(Server, Reliable)
	void Server_SetApiKey(const FString& ApiKey);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetApiKey(const FString& ApiKey);
	// The scripted silence check: the realtime connection loses its socket without notice.
	void DropConnectionSilentlyForTest();

	// Talk events and chat history ---------------------------------------------------------------
	void AgentTalkStart() { OnAgentTalkStart.Broadcast(FString(AiName)); }
	void AgentTalkEnd() { OnAgentTalkEnd.Broadcast(FString(AiName)); }
	// One system message, the earlier one or a placeholder; the connection forgets the conversation.
	UFUNCTION()
	void ResetChat();
	void AppendUserMessage(const FString& Text);
	// Trimmed into the history; written untrimmed to the output variable (and the room).
	void AppendAssistantMessage(const FString& Text);
	void HandleAssistantText(const FString& Text, const FAiTurn& Turn);

	// Turns -------------------------------------------------------------------------------------------
	// Where scene logic runs: the user's own machine starts or stops recording for this agent, or
	// sends a sound file of the resources as a turn. Nothing for no user.
	UFUNCTION()
	void StartListen(AVornicController* User);
	UFUNCTION()
	void StopListen(AVornicController* User, int64 InContextID);
	UFUNCTION()
	void SendVoiceMessage(AVornicController* User, FString InResourceFileName, bool bWithTTS);
	// A typed or scripted text turn; only the turn-running side has a connection to take it.
	UFUNCTION()
	void SendMessage(FString Message, bool bWithTTS);
	// On the user's machine.
	UFUNCTION()
	void StartListenLocally();
	UFUNCTION()
	void StopListenLocally(int64 InContextID);
	UFUNCTION()
	void SendVoiceMessageLocally(FString InResourceFileName, bool bWithTTS);
	// On the turn-running side: one chunk of a user's recording; the last one makes a voice turn.
	void ServerReceiveAudioChunk(AVornicController* Controller, int64 SpeechId, const TArray<uint8>& Chunk, bool bLast, bool bWithTTS);
	// The failure text goes to the output variable; a turn that wanted speech while the agent was
	// silent gets a talk window about as long as saying the text would take.
	void HandleTurnFailed(const FAiTurn& Turn, const FString& Reason);
	AVornicAudioCaprtueActor* GetVoiceRecordingActor();
	// From now on the user sees a kept screen line while this agent listens (a server's agent hears
	// nobody unseen); the recording's capture actor shows it.
	void ShowWhileListening();
	bool IsShownWhileListening() const { return bShowListening; }
	void OnVornicAudioCapturePermissionGranted(bool bGranted);
	// Only a grant that follows this agent's own request starts its recording.
	bool bAwaitingMicrophone = false;
	UFUNCTION()
	void OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& Granted);
	void StartVoiceRecording();
	void OnRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 SpeechId);
	void UploadRecordedPcm(const TArray<uint8>& Bytes, int64 SpeechId, bool bWithTTS);
	void FailTurnWithNoAudio(bool bWithTTS);
	// The failed turn's talk window: min(4, words x 0.055 + 0.3) seconds.
	static float TalkWindowSeconds(const FString& Text);

	// Room speech ---------------------------------------------------------------------------------
	void SetRoomSpeechKey(int64 SpeechId, const FString& SpeechKey);
	void ExpectRoomTranscript(int64 SpeechId, const FString& SpeechKey);
	// Resolves the room result the speech id's transcript is expected under ({"text": ...}).
	void ResolveRoomTranscript(int64 SpeechId, const FString& Transcript);
	// On the room host: a member's speech arrived over the relay.
	void ServerReceiveRoomSpeech(AVornicController* Controller, const FString& SpeechKey, bool bTurn, const TArray<uint8>& Audio);
	void OnRoomTranscript(FString Transcript, int64 SpeechId);
	// Waits whose time is up are answered empty; without a room every wait is dropped.
	void ExpireRoomSpeech();

	// Answer audio ----------------------------------------------------------------------------------
	// On the turn-running side: the connection's answer audio (16-bit mono PCM at 24 kHz), played here
	// (not on a dedicated server) and Opus-framed for the other machines; its end; an error, which
	// drops the answer without an end notice.
	void HandleAudioChunk(const TArray<uint8>& Pcm);
	void HandleAudioFinished(bool bOk, const FString& Message);
	void HandleConnError(const FString& Error);
	// Room waits expire; the turn-running side sends one slice of the framed answer per frame, the
	// end notice with the last, over the room or through the game state.
	void Tick(float DeltaSeconds) override;
	// On the machines that receive the answer: decoded and played as it comes; its end.
	void ClientReceiveCompressedAudio(const TArray<uint8>& Bytes);
	void LocalFinalizeAudio(bool bOk, const FString& Message);

private:
	// Drops the answer audio in progress and starts both codec halves afresh.
	void DropAnswerAudio();
	// Ends the open local playback stream, if any; the next chunk opens a new one.
	void FinalizeLocalStream();
	void QueueTurn(FAiTurn&& Turn);
	class AVornicViewerGameState* GetViewerGameState() const;
	FDelegateHandle PermissionHandle;
	FDelegateHandle KeyHandle;
	bool bShowListening = false;
};
