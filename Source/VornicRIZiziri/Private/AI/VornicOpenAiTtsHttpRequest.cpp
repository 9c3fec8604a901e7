/*
 * Speaks text through one of two OpenAI routes and hands listeners raw audio bytes followed by a
 * finish report. SendTtsRequest picks the route by model name: an HTTP download read from
 * ReceiveStream while it grows, or a realtime session whose audio gathers in SessionAudio.
 * CurrentRequest marks the one HTTP request whose callbacks still count, and ConsumedBytes tells
 * how much of its stream has been passed on. The session is built on first use and kept between
 * texts; PendingText holds a text until it is connected.
 */
#include "AI/VornicOpenAiTtsHttpRequest.h"
#include "AI/VornicAiLimits.h"
#include "UObject/UObjectGlobals.h"

#include "AI/VornicAiConnection.h"
#include "AI/VornicAiModels.h"
#include "AI/VornicAiTimings.h"
#include "AI/VornicOpenAiRealtimeSession.h"
#include "Dom/JsonObject.h"
#include "HttpModule.h"
#include "Interfaces/IHttpResponse.h"
#include "IWebSocket.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"


DEFINE_LOG_CATEGORY_STATIC(LogVornicTts, Log, All);

namespace
{
	const TCHAR* const VerbatimInstructions = TEXT(
		"You are a text-to-speech engine, not an assistant. Speak the user message aloud exactly as written, word for word, in the language it is "
		"written in. Never answer it, reply to it, translate it, summarise it, correct it, or add any word of your own.");
}

// Takes the body piece by piece as it arrives. Empty pieces are ignored; when Buffer refuses one,
// the archive's error flag is raised so that the writer can see the failure.
void FVornicTtsReceiveStream::Serialize(void* Data, int64 Length)
{
	if (!Data || Length < 1)
	{
		return;
	}
	if (!Buffer.Append(Data, Length))
	{
		SetError();
	}
}

int64 FVornicTtsReceiveStream::TotalSize()
{
	return Buffer.Num();
}

int64 FVornicTtsReceiveStream::ReadBytes(int64 Position, int64 Count, TArray<uint8>& Out)
{
	return Buffer.Read(Position, Count, Out);
}

UVornicOpenAiTtsHttpRequest::UVornicOpenAiTtsHttpRequest()
{
	LegacyVoices.Add(TEXT("Male 1"), TEXT("alloy"));
	LegacyVoices.Add(TEXT("Male 2"), TEXT("echo"));
	LegacyVoices.Add(TEXT("Male 3"), TEXT("onyx"));
	LegacyVoices.Add(TEXT("Male 4"), TEXT("fable"));
	LegacyVoices.Add(TEXT("Female 1"), TEXT("nova"));
	LegacyVoices.Add(TEXT("Female 2"), TEXT("shimmer"));
	// Both routes report through these two delegates, so one pair of listeners times them both.
	// The lambdas capture nothing and do not depend on this object's lifetime.
	OnAudioChunk.AddLambda([](const TArray<uint8>&) { VornicAi::NoteFirstAudio(); });
	OnSpeechFinished.AddLambda([](bool bOk, const FString&) { VornicAi::EndStep(VornicAi::EAiStep::TextToSpeech, bOk); });
}

void UVornicOpenAiTtsHttpRequest::BeginDestroy()
{
	CancelCurrentRequest();
	if (SpeechSession)
	{
		// The handlers come off before CloseSocket, so nothing raised by the closing reaches an
		// object that is being destroyed.
		SpeechSession->OnConnected.RemoveAll(this);
		SpeechSession->OnAudioChunk.RemoveAll(this);
		SpeechSession->OnAudioFinished.RemoveAll(this);
		SpeechSession->OnError.RemoveAll(this);
		SpeechSession->CloseSocket();
		SpeechSession = nullptr;
	}
	Super::BeginDestroy();
}

void UVornicOpenAiTtsHttpRequest::CancelCurrentRequest()
{
	if (CurrentRequest)
	{
		// CurrentRequest is cleared before the cancel, because cancelling can run the completion
		// callback. That callback then fails the comparison with CurrentRequest and reports
		// nothing for a request that was dropped on purpose.
		const FHttpRequestPtr Cancelled = CurrentRequest;
		CurrentRequest.Reset();
		Cancelled->CancelRequest();
	}
}

// Keeps the name for the session and maps it to Voice for the HTTP route. Case does not matter:
// "female 1" selects nova. A name outside the table leaves Voice as it was, though VoiceName and
// an existing session still receive it.
void UVornicOpenAiTtsHttpRequest::SetVoiceName(const FString& Name)
{
	VoiceName = Name;
	for (const TPair<FString, FString>& Entry : LegacyVoices)
	{
		if (Entry.Key.Equals(Name, ESearchCase::IgnoreCase))
		{
			Voice = Entry.Value;
		}
	}
	if (SpeechSession)
	{
		SpeechSession->UpdateVoice(Name);
	}
}

void UVornicOpenAiTtsHttpRequest::SendTtsRequest(const FString& Text)
{
	if (Text.TrimStartAndEnd().IsEmpty())
	{
		OnSpeechFinished.Broadcast(false, TEXT("Nothing to speak"));
		return;
	}
	const FString Model = VornicAi::ResolveSpeechModel(DefaultSpeechModel);
	VornicAi::BeginStep(VornicAi::EAiStep::TextToSpeech, Model);
	// Only the start of the name counts, so longer names with either prefix also take the session
	// route; everything else goes over HTTP.
	if (Model.StartsWith(TEXT("gpt-realtime"), ESearchCase::IgnoreCase) || Model.StartsWith(TEXT("gpt-audio"), ESearchCase::IgnoreCase))
	{
		SendRealtimeSpeechRequest(Text, Model);
	}
	else
	{
		SendLegacySpeechRequest(Text, Model);
	}
}

void UVornicOpenAiTtsHttpRequest::SendLegacySpeechRequest(const FString& Text, const FString& Model)
{
	CancelCurrentRequest();
	// A text still waiting for the session, and audio left from it, must not surface once this
	// route has taken over.
	PendingText.Empty();
	SessionAudio.Empty();
	// A secret: it goes into this request's header and nowhere else.
	const FString Key = GetSceneOpenAIKey();
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	CurrentRequest = Request;
	// Weak binding keeps the callback from running once this object is gone, which matters because
	// the request can outlive it.
	Request->OnRequestProgress64().BindWeakLambda(this, [this](FHttpRequestPtr Sent, uint64 Up, uint64 Down) { OnResponseProgress(Sent, Up, Down); });
	Request->OnProcessRequestComplete().BindWeakLambda(this, [this](FHttpRequestPtr Sent, FHttpResponsePtr Response, bool bConnected) {
		OnResponseReceived(Sent, Response, bConnected);
	});
	Request->SetURL(OfficialUrl(TEXT("/v1/audio/speech")));
	Request->SetVerb(TEXT("POST"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetStringField(TEXT("model"), Model);
	Payload->SetStringField(TEXT("voice"), Voice);
	Payload->SetStringField(TEXT("response_format"), TEXT("pcm"));
	Payload->SetStringField(TEXT("input"), Text);
	FString Body;
	FJsonSerializer::Serialize(Payload, TJsonWriterFactory<>::Create(&Body));
	// Counts from the start of the new stream; a value left from the previous answer would skip
	// the beginning of this one.
	ConsumedBytes = 0;
	const TSharedPtr<FVornicTtsReceiveStream, ESPMode::ThreadSafe> Stream = MakeShared<FVornicTtsReceiveStream, ESPMode::ThreadSafe>(VornicAiLimits::MaxSpeechAnswerBytes());
	ReceiveStream = Stream;
	// Written on the HTTP thread: the stream is shared, so it outlives this object if need be.
	Request->SetResponseBodyReceiveStream(Stream.ToSharedRef());
	Request->SetContentAsString(Body);
	Request->ProcessRequest();
}

// Passes on what has arrived since the last call. With bAll false the count is rounded down to an
// even number, as a sample takes two bytes: 4801 unread bytes give 4800, and the last one waits
// for its other half. ReceiveStream must be set.
void UVornicOpenAiTtsHttpRequest::HandOnStream(bool bAll)
{
	const int64 Available = ReceiveStream->TotalSize() - ConsumedBytes;
	const int64 Wanted = bAll ? Available : (Available / 2) * 2;
	TArray<uint8> Bytes;
	if (Wanted > 0 && ReceiveStream->ReadBytes(ConsumedBytes, Wanted, Bytes) > 0)
	{
		ConsumedBytes += Bytes.Num();
		OnAudioChunk.Broadcast(Bytes);
	}
}

void UVornicOpenAiTtsHttpRequest::OnResponseProgress(FHttpRequestPtr Request, uint64 /*BytesSent*/, uint64 /*BytesReceived*/)
{
	if (!Request || Request != CurrentRequest || !ReceiveStream)
	{
		return;
	}
	// Small arrivals are left to add up to ChunkBytes; whatever stays below that at the end is
	// delivered by OnResponseReceived.
	if (ReceiveStream->TotalSize() - ConsumedBytes < ChunkBytes)
	{
		return;
	}
	// Whole samples only while the download runs.
	HandOnStream(false);
}

void UVornicOpenAiTtsHttpRequest::OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	if (!Request || Request != CurrentRequest)
	{
		return;
	}
	const TSharedPtr<FVornicTtsReceiveStream, ESPMode::ThreadSafe> Stream = ReceiveStream;
	// The member is released first, so every early return below leaves no stream behind, while the
	// local pointer keeps the data readable.
	ReceiveStream.Reset();
	if (Stream && Stream->IsOverCap())
	{
		// Shifting by 20 divides by 1048576, turning bytes into MiB: 2097152 becomes 2.
		UE_LOG(LogVornicTts, Warning, TEXT("A speech answer larger than %lld MiB was stopped"), static_cast<long long>(Stream->GetMaxBytes() >> 20));
		OnSpeechFinished.Broadcast(false, TEXT("The speech answer was too large"));
		return;
	}
	if (!bConnectedSuccessfully || !Response)
	{
		OnSpeechFinished.Broadcast(false, TEXT("Failed to connect to TTS service or invalid response"));
		return;
	}
	const int32 Status = Response->GetResponseCode();
	if (Status == 200)
	{
		if (!Stream || Stream->TotalSize() == 0)
		{
			OnSpeechFinished.Broadcast(false, TEXT("Received empty audio data"));
			return;
		}
		// HandOnStream reads through the member, so the stream is put back just for the final
		// hand-over. The finish report comes after it, so listeners have the whole answer by then.
		ReceiveStream = Stream;
		HandOnStream(true);
		ReceiveStream.Reset();
		OnSpeechFinished.Broadcast(true, TEXT("Audio streaming finished successfully"));
		return;
	}
	TArray<uint8> Bytes;
	if (Stream)
	{
		Stream->ReadBytes(0, Stream->TotalSize(), Bytes);
	}
	// The conversion below expects a terminated string, and the body brings no terminator. With an
	// empty body this also leaves a valid empty string.
	Bytes.Add(0);
	const FString Text = UTF8_TO_TCHAR(reinterpret_cast<const char*>(Bytes.GetData()));
	OnSpeechFinished.Broadcast(false, FString::Printf(TEXT("HTTP Error %d: %s"), Status, *Text));
}

void UVornicOpenAiTtsHttpRequest::SendRealtimeSpeechRequest(const FString& Text, const FString& Model)
{
	CancelCurrentRequest();
	SessionAudio.Empty();
	if (!EnsureSession(Model))
	{
		// An empty key is the sole reason for EnsureSession to return false; a failed connection
		// is reported later, through the session's callbacks.
		OnSpeechFinished.Broadcast(false, TEXT("No OpenAI API key available for the speech session"));
		return;
	}
	if (SpeechSession->IsConnected())
	{
		SpeechSession->SendTextMessage(Text, true);
	}
	else
	{
		// The last text wins while the session connects.
		PendingText = Text;
	}
}

// Makes sure a session for this model is open or on its way. True does not mean connected: the
// caller must still check that and park its text if need be. The four handlers are bound once,
// when the session is created, so a change of model reuses the object without doubling them.
bool UVornicOpenAiTtsHttpRequest::EnsureSession(const FString& Model)
{
	const FString Key = GetSceneOpenAIKey();
	if (Key.IsEmpty())
	{
		return false;
	}
	if (!SpeechSession)
	{
		SpeechSession = NewObject<UVornicOpenAiRealtimeSession>(this, TEXT("SpeechSession"));
		SpeechSession->Label = TEXT("TTS");
		SpeechSession->OnConnected.AddUObject(this, &UVornicOpenAiTtsHttpRequest::OnSessionConnected);
		SpeechSession->OnAudioChunk.AddUObject(this, &UVornicOpenAiTtsHttpRequest::OnSessionAudioChunk);
		SpeechSession->OnAudioFinished.AddUObject(this, &UVornicOpenAiTtsHttpRequest::OnSessionAudioFinished);
		SpeechSession->OnError.AddUObject(this, &UVornicOpenAiTtsHttpRequest::OnSessionError);
	}
	else if (!SessionModel.Equals(Model, ESearchCase::IgnoreCase))
	{
		const bool bWasOpen = SpeechSession->IsConnected();
		if (bWasOpen)
		{
			SpeechSession->WebSocket->Close(1000, FString());
		}
		if (bWasOpen || bSessionConnecting)
		{
			// A connect under way is abandoned, not closed.
			SpeechSession->bConnected = false;
			bSessionConnecting = false;
		}
	}
	if (SpeechSession->IsConnected() || bSessionConnecting)
	{
		return true;
	}
	// Set before Connect, so that an answer arriving within that call can clear the flag again.
	// While it is set, further texts do not start a second connection.
	bSessionConnecting = true;
	SessionModel = Model;
	SpeechSession->Connect(Key, Model);
	return true;
}

void UVornicOpenAiTtsHttpRequest::OnSessionConnected(bool bOk)
{
	bSessionConnecting = false;
	if (bOk && SpeechSession)
	{
		// The instructions and voice go out before any text, otherwise the first text could be
		// answered under the session's defaults.
		SpeechSession->ConfigureSession(VerbatimInstructions, VoiceName, true);
		if (!PendingText.IsEmpty())
		{
			const FString Text = MoveTemp(PendingText);
			PendingText.Empty();
			SpeechSession->SendTextMessage(Text, true);
		}
		return;
	}
	// A connection that fails with no text waiting is not reported, since no caller is expecting
	// speech.
	const bool bHadText = !PendingText.IsEmpty();
	PendingText.Empty();
	if (bHadText)
	{
		OnSpeechFinished.Broadcast(false, TEXT("Could not open the speech session"));
	}
}

void UVornicOpenAiTtsHttpRequest::OnSessionAudioChunk(const TArray<uint8>& Bytes)
{
	SessionAudio.Append(Bytes);
	// Gathers small pieces into larger ones, so listeners are not called for every message of the
	// session.
	if (SessionAudio.Num() >= ChunkBytes)
	{
		FlushAccumAudio();
	}
}

void UVornicOpenAiTtsHttpRequest::FlushAccumAudio()
{
	const TArray<uint8> Piece = VornicAi::TakeWholeSamples(SessionAudio);
	if (!Piece.IsEmpty())
	{
		OnAudioChunk.Broadcast(Piece);
	}
}

void UVornicOpenAiTtsHttpRequest::OnSessionAudioFinished(bool bOk, const FString& Message)
{
	// The rest may be shorter than ChunkBytes and has not been sent yet; it has to go out before
	// the finish report.
	FlushAccumAudio();
	OnSpeechFinished.Broadcast(bOk, Message);
}

void UVornicOpenAiTtsHttpRequest::OnSessionError(const FString& Message)
{
	PendingText.Empty();
	SessionAudio.Empty();
	OnSpeechFinished.Broadcast(false, Message);
}
