// The agent's connection that runs every turn over one realtime session kept open between turns:
// a typed message becomes a user message, a recording committed input audio (16 kHz recordings
// are resampled to the service's 24 kHz), and the answer comes back as text and, when spoken
// answers are on, speech handed to the agent in pieces of at least a second. The session connects
// lazily on the next tick with the scene's OpenAI key, and again on demand after it closed.
#pragma once

#include "AI/VornicAiConnection.h"
#include "CoreMinimal.h"
#include "VornicAiRealtimeConnection.generated.h"

class UVornicOpenAiRealtimeSession;

UCLASS()
class VORNICRIZIZIRI_API UVornicAiRealtimeConnection : public UVornicAiConnection
{
	GENERATED_BODY()

public:
	UPROPERTY()
	UVornicOpenAiRealtimeSession* RealtimeSession = nullptr;
	FString RealtimeModel = TEXT("gpt-realtime-1.5");
	FString Instructions;
	FString VoiceName;
	bool bEnableTTS = false;
	// Answer speech not yet handed to the agent.
	TArray<uint8> AccumAudio;
	bool bConnectScheduled = false;
	static constexpr int32 AccumChunkBytes = 48000;

	void AbortAll() override;
	void Shutdown() override;
	void DropSilentlyForTest() override;
	void ResetSession() override;
	bool EnsureReady() override;
	void SetInstructions(const FString& InInstructions) override;
	void SetVoiceName(const FString& InVoiceName) override;
	void SetEnableTTS(bool bEnable) override;
	void SetRealtimeModel(const FString& Model) override;
	void SetApiKey(const FString& ApiKey, const FString& URL) override;
	void BeginNextTurn() override;
	void OnTurnTimedOut() override;

	void ConnectNextTick();
	bool ConnectSession();
	void FlushAccumAudio();
	void OnRtConnected(bool bConnected);
	void OnRtStt(FString Transcript, int64 SpeechId);
	void OnRtText(const FString& Text);
	void OnRtAudioChunk(const TArray<uint8>& Bytes);
	void OnRtAudioFinished(bool bOk, const FString& Message);
	void OnRtError(const FString& Error);

	// The PCM of a recording: the "data" chunk of a WAV file, else all of it.
	static TArray<uint8> ExtractPcm(const TArray<uint8>& Recording);
	// 16-bit mono PCM from 16000 Hz to 24000 Hz by linear interpolation.
	static TArray<uint8> Resample16kTo24k(const TArray<uint8>& Pcm);
};
