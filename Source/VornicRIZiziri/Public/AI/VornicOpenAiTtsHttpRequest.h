// Speaks a text for the agent: the reply becomes raw audio (16-bit mono PCM, 24 kHz), handed on in
// chunks of at least a second while it arrives, then the end of the utterance. The speech model
// picks the road: the speech endpoint whose body streams back as PCM, or a realtime session of its
// own that reads the text aloud verbatim. One utterance at a time: a new one drops the last.
#pragma once

#include "AI/VornicOpenAiHttpRequest.h"
#include "CoreMinimal.h"
#include "CappedResponseBody.h"
#include "Serialization/Archive.h"
#include "VornicOpenAiTtsHttpRequest.generated.h"

class UVornicOpenAiRealtimeSession;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicTtsOnAudioChunk, const TArray<uint8>& /*Pcm*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicTtsOnSpeechFinished, bool /*bOk*/, const FString& /*Message*/);

// The body of a speech request, written by the HTTP thread and read on the game thread. It keeps at
// most MaxBytes: a longer answer sets the archive's error, which stops the transfer.
class VORNICRIZIZIRI_API FVornicTtsReceiveStream : public FArchive
{
public:
	// 64 MiB: over 23 minutes of speech (the default of VornicAiLimits::MaxSpeechAnswerBytes).
	static constexpr int64 MaxBytes = 64ll * 1024 * 1024;

	explicit FVornicTtsReceiveStream(int64 InMaxBytes = MaxBytes) : Buffer(InMaxBytes) { SetIsSaving(true); }
	void Serialize(void* Data, int64 Length) override;
	int64 TotalSize() override;
	// Copies up to Count bytes from Position; the number copied.
	int64 ReadBytes(int64 Position, int64 Count, TArray<uint8>& Out);
	FString GetArchiveName() const override { return TEXT("FVornicTtsReceiveStream"); }
	// The answer passed the cap.
	bool IsOverCap() const { return Buffer.IsOverCap(); }
	int64 GetMaxBytes() const { return Buffer.GetMaxBytes(); }

private:
	FCappedResponseBody Buffer;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenAiTtsHttpRequest : public UVornicOpenAiHttpRequest
{
	GENERATED_BODY()

public:
	UVornicOpenAiTtsHttpRequest();
	void BeginDestroy() override;

	FVornicTtsOnAudioChunk OnAudioChunk;
	FVornicTtsOnSpeechFinished OnSpeechFinished;
	FString VoiceName = TEXT("Male 2");
	FString DefaultSpeechModel = TEXT("gpt-realtime-2.1-mini");
	// The speech endpoint's voice.
	FString Voice = TEXT("echo");
	TMap<FString, FString> LegacyVoices;
	int64 ConsumedBytes = 0;
	FHttpRequestPtr CurrentRequest;
	TSharedPtr<FVornicTtsReceiveStream, ESPMode::ThreadSafe> ReceiveStream;
	FString PendingText;
	bool bSessionConnecting = false;
	FString SessionModel;
	UPROPERTY()
	UVornicOpenAiRealtimeSession* SpeechSession = nullptr;
	TArray<uint8> SessionAudio;
	// Audio leaves in chunks of at least this many bytes (a second) while it arrives.
	static constexpr int64 ChunkBytes = 48000;

	void SetVoiceName(const FString& Name);
	void SendTtsRequest(const FString& Text);
	void SendRealtimeSpeechRequest(const FString& Text, const FString& Model);
	void SendLegacySpeechRequest(const FString& Text, const FString& Model);
	bool EnsureSession(const FString& Model);
	void OnSessionConnected(bool bOk);
	void OnSessionAudioChunk(const TArray<uint8>& Bytes);
	void OnSessionAudioFinished(bool bOk, const FString& Message);
	void OnSessionError(const FString& Message);
	void OnResponseProgress(FHttpRequestPtr Request, uint64 BytesSent, uint64 BytesReceived);
	using UVornicOpenAiHttpRequest::OnResponseReceived;
	void OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully) override;
	void FlushAccumAudio();

private:
	void CancelCurrentRequest();
public:
	// Hands on the even part of what the stream holds beyond ConsumedBytes (all of it when bAll).
	void HandOnStream(bool bAll);
};
