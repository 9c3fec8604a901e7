// Turns a recorded utterance (complete WAV data) into text through the AI service's transcription
// endpoint: one multipart form request per utterance, several in flight at once, each answered
// under the id it was asked with. The agent owns one.
#pragma once

#include "AI/VornicOpenAiHttpRequest.h"
#include "CoreMinimal.h"
#include "VornicOpenAiSttHttpRequest.generated.h"

// The text of one answer (empty when the request failed) with its request id.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnTranscribedForRequest, FString /*Text*/, int64 /*RequestId*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnTranscribed, const FString& /*Text*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnTranscriptionFailed, int64 /*RequestId*/, const FString& /*Reason*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenAiSttHttpRequest : public UVornicOpenAiHttpRequest
{
	GENERATED_BODY()

public:
	// Fired for every answer, with the id it was asked under.
	FVornicOnTranscribedForRequest OnTranscribedForRequest;
	// Fired for readable answers whose id is not one of RoomTranscriptionIds.
	FVornicOnTranscribed OnTranscribed;
	// Fired for failed requests (no answer, an error status, an unreadable answer or a refused
	// model) whose id is not one of RoomTranscriptionIds, before OnTranscribedForRequest.
	FVornicOnTranscriptionFailed OnTranscriptionFailed;
	// Ids whose text goes only to OnTranscribedForRequest; each answer takes its id out.
	TSet<int64> RoomTranscriptionIds;

	// Sends one transcription request and returns at once.
	void TranscribeAudioFromData(const TArray<uint8>& AudioData, int64 RequestId);
	using UVornicOpenAiHttpRequest::OnResponseReceived;
	void OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully, int64 RequestId) override;

	// The model asked for (the console may override it or pick the retiring stack).
	static FString ResolveModel();
	// The form body: the model part, then the file part holding the audio unchanged.
	static TArray<uint8> BuildBody(const TArray<uint8>& AudioData, const FString& Model);
	static const TCHAR* const Boundary;
	// The largest answer taken (a transcript is a few lines); a larger one fails the transcription.
	static constexpr int64 MaxAnswerBytes = 4ll * 1024 * 1024;

private:
	void Fail(int64 RequestId, const FString& Reason);
	void HandleAnswer(const FHttpResponsePtr& Response, bool bConnectedSuccessfully, int64 RequestId, const FString& Text);
};
