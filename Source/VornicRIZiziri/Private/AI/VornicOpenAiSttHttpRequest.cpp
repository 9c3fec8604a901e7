/*
 * Sends a recording to the official transcription service as a multipart form and broadcasts the
 * text under the caller's request id. TranscribeAudioFromData builds and sends the form; its
 * answer ends in HandleAnswer or in Fail. Both broadcast OnTranscribedForRequest, with an empty
 * text on failure, so a waiting caller is told either way. Ids in RoomTranscriptionIds are left
 * out of the general delegates.
 */
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicAiLimits.h"
#include "CappedResponseBody.h"

#include "AI/VornicAiModels.h"
#include "AI/VornicAiTimings.h"
#include "AI/VornicApiKeyManager.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "HttpModule.h"
#include "Interfaces/IHttpResponse.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSpeechToText, Log, All);

// The header and the body must carry the same boundary, and it must not occur inside the audio,
// where it would end the file part early.
const TCHAR* const UVornicOpenAiSttHttpRequest::Boundary = TEXT("----WebKitFormBoundary7MA4YWxkTrZu0gW");

namespace
{
	void AppendUtf8(TArray<uint8>& Out, const FString& Text)
	{
		// The length is given explicitly and only the converted bytes are copied, so no
		// terminating zero gets into the form.
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		Out.Append(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
	}
}

FString UVornicOpenAiSttHttpRequest::ResolveModel()
{
	return VornicAi::ResolveSttModel();
}

TArray<uint8> UVornicOpenAiSttHttpRequest::BuildBody(const TArray<uint8>& AudioData, const FString& Model)
{
	TArray<uint8> Body;
	// The extra 512 bytes are room for the text around the audio, to avoid copying it when the
	// array grows; a longer text still fits by growing.
	Body.Reserve(AudioData.Num() + 512);
	// Each part is a boundary line, its headers, an empty line and then the content. The model
	// goes first and the file second.
	AppendUtf8(Body, FString::Printf(TEXT("--%s\r\n"), Boundary) + TEXT("Content-Disposition: form-data; name=\"model\"\r\n\r\n") +
		FString::Printf(TEXT("%s\r\n--%s\r\n"), *Model, Boundary) + TEXT("Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n") +
		TEXT("Content-Type: audio/wav\r\n\r\n"));
	Body.Append(AudioData);
	// The leading line break belongs to the boundary, not to the audio, and the two closing dashes
	// mark the end of the form.
	AppendUtf8(Body, FString::Printf(TEXT("\r\n--%s--\r\n"), Boundary));
	return Body;
}

void UVornicOpenAiSttHttpRequest::TranscribeAudioFromData(const TArray<uint8>& AudioData, int64 RequestId)
{
	const FString Model = ResolveModel();
	// A form field with a line break could end its part and add others: such a model is refused.
	if (Model.Contains(TEXT("\r")) || Model.Contains(TEXT("\n")))
	{
		UE_LOG(LogVornicSpeechToText, Warning, TEXT("Transcription %lld refused: the model name has a line break"), static_cast<long long>(RequestId));
		Fail(RequestId, TEXT("the transcription model is not valid"));
		return;
	}
	// The key is the user's secret: it goes into this request's header and nowhere else.
	const FString Key = GetSceneOpenAIKey();

	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(OfficialUrl(TEXT("/v1/audio/transcriptions")));
	Request->SetVerb(TEXT("POST"));
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	Request->SetHeader(TEXT("Content-Type"), FString::Printf(TEXT("multipart/form-data; boundary=%s"), Boundary));
	Request->SetContent(BuildBody(AudioData, Model));
	// The answer is kept only up to its cap: a service that sends more has failed.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Answer = FCappedResponseBody::Attach(*Request, VornicAiLimits::MaxTranscriptionAnswerBytes());
	// The id is captured with each request, so answers that arrive in another order still go to
	// the right caller.
	Request->OnProcessRequestComplete().BindWeakLambda(this, [this, RequestId, Answer](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		// HandleAnswer is skipped here, so the timing step is ended on this path itself.
		if (Answer->IsOverCap())
		{
			VornicAi::EndStep(VornicAi::EAiStep::SpeechToText, false);
			Fail(RequestId, TEXT("the transcription answer was too large"));
			return;
		}
		HandleAnswer(Response, bConnected, RequestId, Answer->GetText());
	});
	VornicAi::BeginStep(VornicAi::EAiStep::SpeechToText, Model);
	Request->ProcessRequest();
}

void UVornicOpenAiSttHttpRequest::OnResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response, bool bConnectedSuccessfully, int64 RequestId)
{
	HandleAnswer(Response, bConnectedSuccessfully, RequestId, Response ? Response->GetContentAsString() : FString());
}

void UVornicOpenAiSttHttpRequest::HandleAnswer(const FHttpResponsePtr& Response, bool bConnectedSuccessfully, int64 RequestId, const FString& Text)
{
	TSharedPtr<FJsonObject> Answer;
	// Zero stands for no response at all, which lets the failure text below leave the status out;
	// a refusal with 401 reads "(status 401)".
	const int32 Status = Response ? Response->GetResponseCode() : 0;
	// An error answer is a failed transcription, not an empty one.
	const bool bRead = bConnectedSuccessfully && Response && Status >= 200 && Status < 300 &&
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Answer) && Answer.IsValid();
	VornicAi::EndStep(VornicAi::EAiStep::SpeechToText, bRead);
	if (!bRead)
	{
		UE_LOG(LogVornicSpeechToText, Warning, TEXT("Transcription %lld failed (status %d)"), static_cast<long long>(RequestId), Status);
		Fail(RequestId, Status > 0 ? FString::Printf(TEXT("the transcription request failed (status %d)"), Status) : FString(TEXT("the transcription request failed")));
		return;
	}
	// Removing the id both tells whether it was a room transcription and forgets it, so the set
	// does not keep finished requests.
	const bool bRoom = RoomTranscriptionIds.Remove(RequestId) > 0;
	FString Transcript;
	// An answer without "text" still counts as transcribed, with an empty transcript.
	Answer->TryGetStringField(TEXT("text"), Transcript);
	if (!bRoom)
	{
		OnTranscribed.Broadcast(Transcript);
	}
	OnTranscribedForRequest.Broadcast(Transcript, RequestId);
}

// Listeners for failures get the reason, unless the id is a room transcription. The per-request
// delegate has no reason to give: its empty text looks the same as silence.
void UVornicOpenAiSttHttpRequest::Fail(int64 RequestId, const FString& Reason)
{
	const bool bRoom = RoomTranscriptionIds.Remove(RequestId) > 0;
	if (!bRoom)
	{
		OnTranscriptionFailed.Broadcast(RequestId, Reason);
	}
	OnTranscribedForRequest.Broadcast(FString(), RequestId);
}
