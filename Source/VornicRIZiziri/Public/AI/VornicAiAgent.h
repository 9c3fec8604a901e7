// An AI agent of the scene: takes text turns, gets its provider key from the game state, and on
// the machines that do not run its turns plays the answer's audio as it arrives.
#pragma once

#include "CoreMinimal.h"
#include "AI/VornicOpusAudioCodec.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicAiAgent.generated.h"

class AVornicAudioCaprtueActor;
class AVornicController;
class UVornicStreamingTTSComponent;
class UVornicOpenAiSttHttpRequest;

// The agent's name, as set by SetAiName.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAiAgentTalk, const FString&);

// How the agent talks to its AI service: request by request, or over one realtime connection.
UENUM()
enum class EVornicAIConnectionType : uint8
{
	eREST,
	eRealtime,
};

// A user's recorded audio for one AI turn.
struct FVornicAiAudioUpload
{
	TWeakObjectPtr<AVornicController> User;
	int64 ContextID = 0;
	TArray<uint8> Bytes;
	bool bWithTTS = false;
};

// A transcription of a user's speech for one request (empty text when transcription failed).
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnSpeechTranscribed, const FString& /*Text*/, int64 /*RequestId*/);

UCLASS()
class VORNICRIZIZIRI_API AVornicAiAgent : public AActor
{
	GENERATED_BODY()

public:
	AVornicAiAgent();

	// What a document gives an agent.
	void SetSystemContextMessage(const FString& Message) { SystemContextMessage = Message; }
	void SetEnableTTS(bool bEnable) { bEnableTTS = bEnable; }
	// The scene variable that receives the agent's answers.
	void SetVariableByGUID(const FVornicGUID& Key) { VariableGUID = Key; }
	void SetVoiceName(const FString& Name) { VoiceName = Name; }
	void SetContextSize(int32 Size) { ContextSize = Size; }
	void SetAiName(const FString& Name) { AiName = Name; }

	// The agent's speech player; its playback starting and ending are the agent's talking.
	UPROPERTY()
	UVornicStreamingTTSComponent* StreamingTTSComponent = nullptr;
	// The agent's spoken answer starts and stops.
	FVornicAiAgentTalk OnAgentTalkStart;
	FVornicAiAgentTalk OnAgentTalkEnd;
	void AgentTalkStart() { OnAgentTalkStart.Broadcast(FString(AiName)); }
	void AgentTalkEnd() { OnAgentTalkEnd.Broadcast(FString(AiName)); }
	// Rebuilds the connection of the new type.
	void SetConnectionType(EVornicAIConnectionType Type) { ConnectionType = Type; ++NumConnectionBuilds; }
	// The chat model and the chat completions address that the agent's turns use.
	void SetChatModel(const FString& Name) { ChatModel = Name; }
	void SetChatURL(const FString& Url) { ChatURL = Url; }
	FString ChatModel;
	FString ChatURL;
	// Drops the realtime connection without any notice to the user (the scripted silence check).
	void DropConnectionSilentlyForTest() { ++NumSilentDrops; }
	int32 NumSilentDrops = 0;
	// The key of the AI service for the current user (standalone reads only).
	void Server_SetApiKey(const FString& Key) { ApiKey = Key; }

	FString SystemContextMessage;
	bool bEnableTTS = false;
	FVornicGUID VariableGUID;
	FString VoiceName;
	int32 ContextSize = 0;
	FString AiName;
	EVornicAIConnectionType ConnectionType = EVornicAIConnectionType::eREST;
	int32 NumConnectionBuilds = 0;

	// Sets the agent's key for that service address through the scene's API key manager.
	void SetApiKey(const FString& Key, const FString& ServiceUrl);
	// True when this instance runs the AI turns (server or room host).
	bool IsServerSide() const { return bServerSide; }
	// Queues the text as a new AI turn.
	void SendMessage(const FString& Text, bool bNewTurn);
	// On the machines that receive the answer: one chunk of Opus-framed answer audio, decoded and
	// played as it comes; and the answer's end, after which the player plays out what it holds.
	void ClientReceiveCompressedAudio(const TArray<uint8>& Chunk);
	void LocalFinalizeAudio(bool bWasSuccessful, const FString& Message);
	// Collects a user's recorded audio chunks of one context; the last chunk starts a turn from them.
	void ServerReceiveAudioChunk(AVornicController* User, int64 ContextID, const TArray<uint8>& ChunkBytes, bool bIsFinal, bool bWithTTS);

	// On the instance that runs the turns, the connection's answer audio: 16-bit mono PCM at
	// 24000 Hz, played here (not on a dedicated server) and Opus-framed for the other machines; its
	// end; and a connection error, which drops the answer without an end notice.
	void HandleAudioChunk(const TArray<uint8>& Pcm);
	void HandleAudioFinished(bool bOk, const FString& Message);
	void HandleConnError(const FString& Error);
	// On the instance that runs the turns: sends at most one slice of the framed answer audio per
	// frame through the game state to every machine, and the end notice with the last slice.
	virtual void Tick(float DeltaSeconds) override;
	static constexpr int32 MaxAudioSliceBytes = 16384;

	// Push-to-talk, called where the scene logic runs: the user's own machine starts, and stops,
	// recording for this agent (the controller's client calls); the recording is transcribed under
	// the request id. Nothing for a null controller.
	void StartListen(AVornicController* User);
	// The name the game state knows this agent by (machines find each other's copies by it); the
	// agent's own name when it is not registered.
	FString GetRegisteredName() const;
	void StopListen(AVornicController* Controller, int64 RequestId);

	// On the user's machine: recording the user's speech for the agent once the microphone may be
	// used, on the voice manager's input device, and its end, after which the recording is
	// transcribed under the context id (an empty text when nothing was recorded).
	void StartListenLocally();
	void StopListenLocally(int64 InContextID);
	// The platform's answer to the microphone request; only the one that follows this agent's own
	// request starts its recording.
	void OnVornicAudioCapturePermissionGranted(bool bGranted);
	void StartVoiceRecording();
	bool bAwaitingMicrophone = false;
	FDelegateHandle PermissionHandle;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;
	AVornicAudioCaprtueActor* GetVoiceRecordingActor();
	void OnRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 SpeechId);
	void UploadRecordedPcm(const TArray<uint8>& Bytes, int64 SpeechId, bool bWithTTS);
	// Recorded speech beyond this is cut.
	static constexpr int32 MaxSpeechBytes = 960000;
	// The agent's transcription requests; every answer is reported as a transcription.
	UPROPERTY()
	UVornicOpenAiSttHttpRequest* SpeechToTextManager = nullptr;
	// The agent's recording actor, made on first use (held weakly: the world may destroy it).
	TWeakObjectPtr<AVornicAudioCaprtueActor> VoiceRecordingActor;
	// The room-result key under which the transcription of the request is published to the room.
	// The room waits on it for at most RoomSpeechSeconds: then it hears an empty text.
	void SetRoomSpeechKey(int64 RequestId, const FString& Key);
	static constexpr double RoomSpeechSeconds = 60.0;
	// Answers the room's waits whose time is up with an empty text; without a room drops them all.
	void ExpireRoomSpeech();
	TMap<int64, double> RoomSpeechDeadlines;
	// A transcription came back: listeners are told, and a request with a room key publishes the
	// text to the room under it ({"text": ...}).
	void ReportTranscription(const FString& Text, int64 RequestId);
	void OnSpeechToTextAnswered(FString Text, int64 RequestId) { ReportTranscription(Text, RequestId); }
	FVornicOnSpeechTranscribed OnSpeechTranscribed;
	TMap<int64, FString> RoomSpeechKeys;
	// The stop requests made, with the user they stopped.
	TArray<TPair<TWeakObjectPtr<AVornicController>, int64>> StopRequests;

	// Bounds of the audio held for uploads that have not finished.
	static constexpr int32 MaxUploadBytes = 32 * 1024 * 1024;
	static constexpr int32 MaxOpenUploads = 64;

	bool bServerSide = false;
	FString ApiKey;
	FString ServiceUrl;
	TArray<FString> PendingTurns;
	// Uploads still receiving chunks, and the turns started from finished ones.
	TArray<FVornicAiAudioUpload> OpenUploads;
	TArray<FVornicAiAudioUpload> AudioTurns;
	// Answer audio of the current turn is being produced.
	bool bTalking = false;
	// The next answer chunk starts a new local playback stream.
	bool bNewPlaybackStream = true;
	// Opus-framed answer audio not yet sent, how much of it went, and the answer's end.
	TArray<uint8> OutgoingAudio;
	int32 OutgoingSent = 0;
	bool bOutgoingFinished = false;
	bool bOutgoingSuccess = false;
	FString OutgoingError;
	// Encodes outgoing and decodes incoming answer audio.
	FVornicOpusAudioCodec AudioCodec;

private:
	// Drops the answer audio in progress and starts both codec halves afresh.
	void DropAnswerAudio();
	// Ends the open local playback stream, if any; the next chunk opens a new one.
	void FinalizeLocalStream();
};
