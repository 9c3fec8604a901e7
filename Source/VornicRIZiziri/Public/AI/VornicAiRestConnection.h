// The agent's connection that answers each turn with separate web requests: a voice turn is
// transcribed (the agent's own speech-to-text request), the conversation goes to the chat
// completions endpoint, and a turn that wants a spoken answer has the reply spoken.
#pragma once

#include "AI/VornicAiConnection.h"
#include "CoreMinimal.h"
#include "VornicAiRestConnection.generated.h"

class UVornicOpenAiChatHttpRequest;
class UVornicOpenAiTtsHttpRequest;

UCLASS()
class VORNICRIZIZIRI_API UVornicAiRestConnection : public UVornicAiConnection
{
	GENERATED_BODY()

public:
	UPROPERTY()
	UVornicOpenAiChatHttpRequest* ChatManager = nullptr;
	UPROPERTY()
	UVornicOpenAiTtsHttpRequest* TextToSpeechManager = nullptr;
	// The active turn waits for the end of its spoken answer.
	bool bAwaitingSpeech = false;

	void Initialize(AVornicAiAgent* Agent) override;
	void AbortAll() override;
	void Shutdown() override;
	void SetVoiceName(const FString& VoiceName) override;
	void SetChatModel(const FString& Model) override;
	void SetChatURL(const FString& URL) override;
	void SetContextSize(int32 Size) override;
	void BeginNextTurn() override;

	void OnChatResponse(const FString& Reply, bool bSuccess);
	void OnTtsChunk(const TArray<uint8>& Bytes);
	void OnTtsFinished(bool bOk, const FString& Message);
	void OnSttTranscription(const FString& Text);
	// A failed transcription of the active voice turn fails the turn.
	void OnSttFailed(int64 RequestId, const FString& Reason);
};
