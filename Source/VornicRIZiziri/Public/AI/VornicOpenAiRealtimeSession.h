// One conversation with the AI service's realtime API over a WebSocket: opens the socket with the
// caller's key and model, configures the service session (instructions, voice, output modality,
// audio formats, input transcription), sends user text or audio and asks for responses, and turns
// the service's events into six reports, each posted to the game thread. It never retries,
// reconnects or times out by itself: its owner (the realtime connection, or the speech request)
// decides that.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/Object.h"
#include "VornicOpenAiRealtimeSession.generated.h"

class FJsonObject;
class IWebSocket;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRtOnAudioChunk, const TArray<uint8>& /*Pcm*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicRtOnAudioFinished, bool /*bOk*/, const FString& /*Message*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRtOnResponseText, const FString& /*Text*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicRtOnUserTranscript, FString /*Transcript*/, int64 /*SpeechId*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRtOnConnected, bool /*bOpened*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRtOnError, const FString& /*Error*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenAiRealtimeSession : public UObject
{
	GENERATED_BODY()

public:
	UVornicOpenAiRealtimeSession();
	void BeginDestroy() override;

	// The creator's name for it (the agent's name, or "TTS"); the protocol does not use it.
	FString Label;
	FVornicRtOnAudioChunk OnAudioChunk;
	FVornicRtOnAudioFinished OnAudioFinished;
	FVornicRtOnResponseText OnResponseText;
	FVornicRtOnUserTranscript OnUserTranscript;
	FVornicRtOnConnected OnConnected;
	FVornicRtOnError OnError;

	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> WebSocket;
	// Secret: sent only in the socket's upgrade header.
	FString ApiKey;
	FString Model;
	FString PendingInstructions;
	FString PendingVoiceName;
	bool bPendingAudioOutput = false;
	bool bConfigPending = false;
	bool bConnected = false;
	// Reported with the next user transcript; the connection sets it before each turn.
	int64 ActiveSpeechId = -1;
	FString ResponseText;
	// The response in progress had more text than an HTTP answer of the service may have bytes
	// (UVornicOpenAiChatHttpRequest::MaxAnswerBytes): it failed, and what is left of it up to its
	// "response.done" is dropped.
	bool bResponseOverCap = false;
	// Voice display names (compared ignoring case) and the service voices they select.
	TMap<FString, FString> VoiceIds;
	FString CurrentVoice;

	// Audio input leaves in events of at most this many raw bytes.
	static constexpr int32 MaxAppendBytes = 32768;

	// Stores both, makes a new socket and asks for the microphone; the socket opens on the grant.
	void Connect(const FString& InApiKey, const FString& InModel);
	void ConfigureSession(const FString& Instructions, const FString& VoiceName, bool bAudioOutput);
	void UpdateInstructions(const FString& Instructions);
	void UpdateVoice(const FString& VoiceName);
	void UpdateModalities(bool bAudioOutput);
	void ClearAudioInput();
	void AppendAudioInput(const TArray<uint8>& Pcm);
	void CommitAudioInput();
	void RequestResponse(bool bTextOnly);
	void SendTextMessage(const FString& Text, bool bSpeakReply);
	void SendJsonMessage(const TSharedRef<FJsonObject>& Event);
	// Stops hearing the socket and closes it, while still counting as connected.
	void DropSilentlyForTest();
	// bConnected and a socket.
	bool IsConnected() const;
	// Closes an open socket with status 1000 and marks the session closed.
	void CloseSocket();
	// The service voice of a display name; "echo" for any other name.
	FString ResolveVoice(const FString& VoiceName) const;
	// The realtime endpoint for the model ("wss://<OpenAiApiHost>/v1/realtime?model=<encoded model>").
	static FString RealtimeUrl(const FString& InModel);

	void OnWsConnected();
	void OnWsConnectionError(const FString& Error);
	void OnWsMessage(const FString& Text);
	void OnWsClosed(int32 StatusCode, const FString& Reason, bool bWasClean);

private:
	// Posts a report to the game thread; it runs only while the session lives.
	void Post(TUniqueFunction<void(UVornicOpenAiRealtimeSession&)> Report);
	void UnbindSocket();
	// True when a response text of Chars characters is within the answer cap; past it, the
	// response fails (OnError) and nothing of it is kept.
	bool WithinAnswerCap(int64 Chars);
	// Increases with every socket; events of an older one are ignored.
	int32 SocketGeneration = 0;
};
