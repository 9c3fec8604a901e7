/*
 * Holds a realtime conversation with the AI service over a WebSocket, sending JSON events and
 * turning the service's events into delegate broadcasts. Connect opens the socket, and a
 * configuration given before it is open is kept and sent on opening. For a spoken turn the owner
 * appends audio, commits it and requests a response; SendTextMessage does the whole of a text
 * turn. OnWsMessage gathers answer text in ResponseText until the response is done, but passes
 * audio on as it arrives. Broadcasts go through Post to the game thread, and SocketGeneration
 * keeps events of replaced sockets out.
 */
#include "AI/VornicOpenAiRealtimeSession.h"
#include "AI/VornicAiLimits.h"

#include "AI/VornicAiModels.h"
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "Async/Async.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "IWebSocket.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Misc/Base64.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicViewerGameState.h"
#include "WebSocketsModule.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRealtime, Log, All);


namespace
{
	TSharedRef<FJsonObject> Event(const TCHAR* Type)
	{
		const TSharedRef<FJsonObject> Made = MakeShared<FJsonObject>();
		Made->SetStringField(TEXT("type"), Type);
		return Made;
	}

	// "session.update" with a "session" object whose first key is "type": "realtime".
	TSharedRef<FJsonObject> SessionUpdate(TSharedRef<FJsonObject>& OutSession)
	{
		const TSharedRef<FJsonObject> Update = Event(TEXT("session.update"));
		OutSession = MakeShared<FJsonObject>();
		OutSession->SetStringField(TEXT("type"), TEXT("realtime"));
		// The update and the caller share this object, so fields added through OutSession
		// afterwards are part of the message that is sent.
		Update->SetObjectField(TEXT("session"), OutSession);
		return Update;
	}

	TArray<TSharedPtr<FJsonValue>> OneString(const TCHAR* Text)
	{
		return {MakeShared<FJsonValueString>(Text)};
	}

	// Declared for both input and output: the audio given to AppendAudioInput must be PCM at 24000
	// samples a second, and chunks from OnAudioChunk arrive the same way.
	TSharedRef<FJsonObject> PcmFormat()
	{
		const TSharedRef<FJsonObject> Format = MakeShared<FJsonObject>();
		Format->SetStringField(TEXT("type"), TEXT("audio/pcm"));
		Format->SetNumberField(TEXT("rate"), 24000);
		return Format;
	}

	// A missing object or field gives an empty string, so callers need not check each level first.
	FString StringOf(const TSharedPtr<FJsonObject>& Object, const TCHAR* Field)
	{
		FString Value;
		if (Object.IsValid())
		{
			Object->TryGetStringField(Field, Value);
		}
		return Value;
	}

	// Returns null for a missing object or field and accepts null itself, so that lookups can be
	// nested.
	TSharedPtr<FJsonObject> ObjectOf(const TSharedPtr<FJsonObject>& Object, const TCHAR* Field)
	{
		const TSharedPtr<FJsonObject>* Found = nullptr;
		return Object.IsValid() && Object->TryGetObjectField(Field, Found) && Found ? *Found : nullptr;
	}

	// The first element of an array field when it is an object, otherwise null. It accepts null
	// too, which lets "output" and then "content" be read in one expression.
	TSharedPtr<FJsonObject> FirstOf(const TSharedPtr<FJsonObject>& Object, const TCHAR* Field)
	{
		const TArray<TSharedPtr<FJsonValue>>* Items = nullptr;
		const TSharedPtr<FJsonObject>* First = nullptr;
		if (Object.IsValid() && Object->TryGetArrayField(Field, Items) && Items && !Items->IsEmpty() && (*Items)[0].IsValid() &&
			(*Items)[0]->TryGetObject(First) && First)
		{
			return *First;
		}
		return nullptr;
	}
}

UVornicOpenAiRealtimeSession::UVornicOpenAiRealtimeSession()
{
	// The keys are the voice names callers use, the values are the service's own ids; ResolveVoice
	// translates between them.
	VoiceIds.Add(TEXT("Male 1"), TEXT("alloy"));
	VoiceIds.Add(TEXT("Male 2"), TEXT("echo"));
	VoiceIds.Add(TEXT("Male 3"), TEXT("ash"));
	VoiceIds.Add(TEXT("Male 4"), TEXT("sage"));
	VoiceIds.Add(TEXT("Female 1"), TEXT("marin"));
	VoiceIds.Add(TEXT("Female 2"), TEXT("shimmer"));
}

void UVornicOpenAiRealtimeSession::BeginDestroy()
{
	if (WebSocket && bConnected)
	{
		WebSocket->Close(1000, FString());
	}
	bConnected = false;
	// Raising the generation after the close makes events that still arrive from the socket count
	// as old.
	UnbindSocket();
	Super::BeginDestroy();
}

FString UVornicOpenAiRealtimeSession::ResolveVoice(const FString& VoiceName) const
{
	for (const TPair<FString, FString>& Entry : VoiceIds)
	{
		if (Entry.Key.Equals(VoiceName, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	// An unknown name gets a voice too: "echo", the same as "Male 2".
	return TEXT("echo");
}

FString UVornicOpenAiRealtimeSession::RealtimeUrl(const FString& InModel)
{
	// The model is a value of the query: encoded, so that it cannot add parameters or change the path.
	return TEXT("wss://") + VornicAi::OpenAiApiHost() + TEXT("/v1/realtime?model=") + FGenericPlatformHttp::UrlEncode(InModel);
}

// The socket object exists from Connect on, before it is open, so the flag set by its opening
// event is needed as well.
bool UVornicOpenAiRealtimeSession::IsConnected() const
{
	return bConnected && WebSocket.IsValid();
}

// Runs Report later on the game thread, and not at all if the session is gone by then. Callers
// copy the values they report into the lambda, because the members may have changed when it runs.
void UVornicOpenAiRealtimeSession::Post(TUniqueFunction<void(UVornicOpenAiRealtimeSession&)> Report)
{
	const TWeakObjectPtr<UVornicOpenAiRealtimeSession> Weak(this);
	AsyncTask(ENamedThreads::GameThread, [Weak, Report = MoveTemp(Report)]() mutable {
		if (UVornicOpenAiRealtimeSession* Self = Weak.Get())
		{
			Report(*Self);
		}
	});
}

void UVornicOpenAiRealtimeSession::UnbindSocket()
{
	// Events of earlier sockets are told apart by their generation and ignored.
	++SocketGeneration;
}

// Chars is the length the text would have with the new piece. Exactly the cap is still allowed;
// one character more drops the whole answer, not just the piece.
bool UVornicOpenAiRealtimeSession::WithinAnswerCap(int64 Chars)
{
	// An answer's text holds at most as many characters as an HTTP answer holds bytes, by default.
	const int64 MaxAnswerChars = VornicAiLimits::MaxRealtimeAnswerChars();
	if (Chars <= MaxAnswerChars)
	{
		return true;
	}
	ResponseText.Empty();
	// Keeps the rest of this answer out, so the error is told once and not for each further piece.
	// It is cleared when the response is done or by a new Connect.
	bResponseOverCap = true;
	UE_LOG(LogVornicRealtime, Warning, TEXT("A realtime answer passed %lld MiB and is dropped"), static_cast<long long>(MaxAnswerChars >> 20));
	const FString Error = FString::Printf(TEXT("the response was larger than %lld MiB"), static_cast<long long>(MaxAnswerChars >> 20));
	Post([Error](UVornicOpenAiRealtimeSession& Self) { Self.OnError.Broadcast(Error); });
	return false;
}

// Starts a new connection in place of any earlier one. The result comes later through OnConnected,
// with OnError as well when it fails.
void UVornicOpenAiRealtimeSession::Connect(const FString& InApiKey, const FString& InModel)
{
	bResponseOverCap = false;
	ApiKey = InApiKey;
	Model = InModel;
	if (Model.Contains(TEXT("\r")) || Model.Contains(TEXT("\n")))
	{
		UE_LOG(LogVornicRealtime, Warning, TEXT("A realtime model name with a line break is refused"));
		const FString Error = TEXT("The realtime model name is not valid.");
		// Told by the same two delegates as a failed connection, and also through Post, so
		// listeners handle both alike.
		Post([Error](UVornicOpenAiRealtimeSession& Self) {
			Self.OnConnected.Broadcast(false);
			Self.OnError.Broadcast(Error);
		});
		return;
	}
	TMap<FString, FString> Headers;
	Headers.Add(TEXT("Authorization"), FString::Printf(TEXT("Bearer %s"), *ApiKey));
	if (WebSocket && bConnected)
	{
		WebSocket->Close(1000, FString());
	}
	// Must come before the generation is copied below. If the old socket's handlers hold 3, the
	// count is now 4 and their events are ignored, while the new socket's handlers hold 4.
	UnbindSocket();
	bConnected = false;
	WebSocket = FWebSocketsModule::Get().CreateWebSocket(RealtimeUrl(Model), FString(), Headers);
	const int32 Generation = SocketGeneration;
	// The handlers are bound before the socket's Connect is called, so that no event comes too
	// early for them.
	WebSocket->OnConnected().AddWeakLambda(this, [this, Generation] {
		if (Generation == SocketGeneration)
		{
			OnWsConnected();
		}
	});
	WebSocket->OnConnectionError().AddWeakLambda(this, [this, Generation](const FString& Error) {
		if (Generation == SocketGeneration)
		{
			OnWsConnectionError(Error);
		}
	});
	WebSocket->OnMessage().AddWeakLambda(this, [this, Generation](const FString& Text) {
		if (Generation == SocketGeneration)
		{
			OnWsMessage(Text);
		}
	});
	WebSocket->OnClosed().AddWeakLambda(this, [this, Generation](int32 Code, const FString& Reason, bool bClean) {
		if (Generation == SocketGeneration)
		{
			OnWsClosed(Code, Reason, bClean);
		}
	});
	// The socket needs no microphone: text turns run without one, and recordings are made (and
	// their permission asked for) by the agent.
	WebSocket->Connect();
}

void UVornicOpenAiRealtimeSession::OnWsConnected()
{
	// Set before the waiting configuration is sent: otherwise ConfigureSession would find no
	// connection and only store it again.
	bConnected = true;
	if (bConfigPending)
	{
		ConfigureSession(PendingInstructions, PendingVoiceName, bPendingAudioOutput);
		bConfigPending = false;
		PendingInstructions.Empty();
		PendingVoiceName.Empty();
	}
	// Reported after the configuration is sent, so whatever listeners send on connecting follows
	// it.
	Post([](UVornicOpenAiRealtimeSession& Self) { Self.OnConnected.Broadcast(true); });
}

void UVornicOpenAiRealtimeSession::OnWsConnectionError(const FString& Error)
{
	Post([Error](UVornicOpenAiRealtimeSession& Self) {
		Self.OnConnected.Broadcast(false);
		Self.OnError.Broadcast(Error);
	});
}

void UVornicOpenAiRealtimeSession::OnWsClosed(int32 StatusCode, const FString& Reason, bool bWasClean)
{
	bConnected = false;
	// A clean close is silent; only an unexpected one reaches the listeners, as an error.
	if (!bWasClean)
	{
		const FString Error = FString::Printf(TEXT("WebSocket closed unexpectedly (code=%d, reason=%s)"), StatusCode, *Reason);
		Post([Error](UVornicOpenAiRealtimeSession& Self) { Self.OnError.Broadcast(Error); });
	}
}

// Unlike Connect and BeginDestroy, this keeps the generation, so the socket's closing event still
// reaches OnWsClosed. With the flag cleared, further sends are dropped at once.
void UVornicOpenAiRealtimeSession::CloseSocket()
{
	if (WebSocket && bConnected)
	{
		WebSocket->Close(1000, FString());
	}
	bConnected = false;
}

void UVornicOpenAiRealtimeSession::DropSilentlyForTest()
{
	if (!WebSocket)
	{
		return;
	}
	// Nothing more is heard from this socket; the session still counts as connected.
	UnbindSocket();
	WebSocket->Close(1000, FString());
}

// Every outgoing event passes here. Without a connection it is dropped, not queued, so anything
// needed later must be stored by its sender, as ConfigureSession does.
void UVornicOpenAiRealtimeSession::SendJsonMessage(const TSharedRef<FJsonObject>& Ev)
{
	if (!IsConnected())
	{
		return;
	}
	FString Text;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	FJsonSerializer::Serialize(Ev, Writer);
	WebSocket->Send(Text);
}

void UVornicOpenAiRealtimeSession::ConfigureSession(const FString& Instructions, const FString& VoiceName, bool bAudioOutput)
{
	if (!IsConnected())
	{
		// Only the latest configuration is kept: a second call before the connection opens
		// replaces the first completely.
		PendingInstructions = Instructions;
		PendingVoiceName = VoiceName;
		bPendingAudioOutput = bAudioOutput;
		bConfigPending = true;
		return;
	}
	CurrentVoice = ResolveVoice(VoiceName);
	// Only a placeholder, because a TSharedRef cannot be empty; SessionUpdate puts the real
	// session object in its place.
	TSharedRef<FJsonObject> Session = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Update = SessionUpdate(Session);
	Session->SetArrayField(TEXT("output_modalities"), OneString(bAudioOutput ? TEXT("audio") : TEXT("text")));
	Session->SetStringField(TEXT("instructions"), Instructions);
	const TSharedRef<FJsonObject> Audio = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Input = MakeShared<FJsonObject>();
	Input->SetObjectField(TEXT("format"), PcmFormat());
	// Asks the service to write down the user's speech too; the result comes back as a
	// transcription event and leaves through OnUserTranscript.
	const TSharedRef<FJsonObject> Transcription = MakeShared<FJsonObject>();
	Transcription->SetStringField(TEXT("model"), VornicAi::ResolveRealtimeTranscribeModel());
	Input->SetObjectField(TEXT("transcription"), Transcription);
	// The service detects no turns itself: the owner commits audio and asks for responses.
	Input->SetField(TEXT("turn_detection"), MakeShared<FJsonValueNull>());
	Audio->SetObjectField(TEXT("input"), Input);
	const TSharedRef<FJsonObject> Output = MakeShared<FJsonObject>();
	Output->SetObjectField(TEXT("format"), PcmFormat());
	Output->SetStringField(TEXT("voice"), CurrentVoice);
	Audio->SetObjectField(TEXT("output"), Output);
	Session->SetObjectField(TEXT("audio"), Audio);
	SendJsonMessage(Update);
}

// Sends the instructions alone, so voice, formats and modalities stay as configured. Without a
// connection the call has no effect and nothing is kept.
void UVornicOpenAiRealtimeSession::UpdateInstructions(const FString& Instructions)
{
	if (!IsConnected())
	{
		return;
	}
	TSharedRef<FJsonObject> Session = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Update = SessionUpdate(Session);
	Session->SetStringField(TEXT("instructions"), Instructions);
	SendJsonMessage(Update);
}

void UVornicOpenAiRealtimeSession::UpdateVoice(const FString& VoiceName)
{
	if (!IsConnected())
	{
		// Changes the voice in a configuration that is still waiting; OnWsConnected then sends it
		// with the rest.
		PendingVoiceName = VoiceName;
		return;
	}
	CurrentVoice = ResolveVoice(VoiceName);
	TSharedRef<FJsonObject> Session = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Update = SessionUpdate(Session);
	const TSharedRef<FJsonObject> Audio = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Output = MakeShared<FJsonObject>();
	Output->SetStringField(TEXT("voice"), CurrentVoice);
	Audio->SetObjectField(TEXT("output"), Output);
	Session->SetObjectField(TEXT("audio"), Audio);
	SendJsonMessage(Update);
}

// Changes the default for the responses that follow. RequestResponse can still ask for text only
// in a single one.
void UVornicOpenAiRealtimeSession::UpdateModalities(bool bAudioOutput)
{
	if (!IsConnected())
	{
		return;
	}
	TSharedRef<FJsonObject> Session = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Update = SessionUpdate(Session);
	Session->SetArrayField(TEXT("output_modalities"), OneString(bAudioOutput ? TEXT("audio") : TEXT("text")));
	SendJsonMessage(Update);
}

// Empties the service's input buffer, so audio left uncommitted does not become part of the next
// recording.
void UVornicOpenAiRealtimeSession::ClearAudioInput()
{
	SendJsonMessage(Event(TEXT("input_audio_buffer.clear")));
}

void UVornicOpenAiRealtimeSession::AppendAudioInput(const TArray<uint8>& Pcm)
{
	if (!IsConnected())
	{
		return;
	}
	// Long audio is split to keep each message small: if MaxAppendBytes were 100, 250 bytes would
	// go out as 100, 100 and 50. Each piece is encoded separately and can be decoded without the
	// others. An empty array sends nothing.
	for (int32 At = 0; At < Pcm.Num(); At += MaxAppendBytes)
	{
		const int32 Size = FMath::Min(MaxAppendBytes, Pcm.Num() - At);
		const TSharedRef<FJsonObject> Append = Event(TEXT("input_audio_buffer.append"));
		Append->SetStringField(TEXT("audio"), FBase64::Encode(Pcm.GetData() + At, static_cast<uint32>(Size)));
		SendJsonMessage(Append);
	}
}

// Makes the buffered audio a user message. It brings no answer, since turn detection is off;
// RequestResponse has to follow.
void UVornicOpenAiRealtimeSession::CommitAudioInput()
{
	SendJsonMessage(Event(TEXT("input_audio_buffer.commit")));
}

void UVornicOpenAiRealtimeSession::RequestResponse(bool bTextOnly)
{
	const TSharedRef<FJsonObject> Create = Event(TEXT("response.create"));
	// The override holds for this response only. Without it the session's modalities apply, so
	// false does not force speech.
	if (bTextOnly)
	{
		const TSharedRef<FJsonObject> Response = MakeShared<FJsonObject>();
		Response->SetArrayField(TEXT("output_modalities"), OneString(TEXT("text")));
		Create->SetObjectField(TEXT("response"), Response);
	}
	SendJsonMessage(Create);
}

void UVornicOpenAiRealtimeSession::SendTextMessage(const FString& Text, bool bSpeakReply)
{
	if (!IsConnected())
	{
		return;
	}
	const TSharedRef<FJsonObject> Create = Event(TEXT("conversation.item.create"));
	const TSharedRef<FJsonObject> Item = MakeShared<FJsonObject>();
	Item->SetStringField(TEXT("type"), TEXT("message"));
	Item->SetStringField(TEXT("role"), TEXT("user"));
	const TSharedRef<FJsonObject> Content = MakeShared<FJsonObject>();
	Content->SetStringField(TEXT("type"), TEXT("input_text"));
	Content->SetStringField(TEXT("text"), Text);
	Item->SetArrayField(TEXT("content"), {MakeShared<FJsonValueObject>(Content)});
	Create->SetObjectField(TEXT("item"), Item);
	SendJsonMessage(Create);
	// The item has to be sent first, so that the response can answer it. A spoken reply also needs
	// a session configured for audio output.
	RequestResponse(!bSpeakReply);
}

void UVornicOpenAiRealtimeSession::OnWsMessage(const FString& Text)
{
	TSharedPtr<FJsonObject> Ev;
	FString Type;
	// Messages that are not JSON objects or have no type are ignored without an error.
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Ev) || !Ev.IsValid() || !Ev->TryGetStringField(TEXT("type"), Type))
	{
		return;
	}
	Type.ToLowerInline();
	if (Type == TEXT("response.output_audio.delta"))
	{
		FString Delta;
		TArray<uint8> Bytes;
		// Audio is handed on chunk by chunk and does not count towards the text cap; a chunk that
		// cannot be decoded is skipped.
		if (Ev->TryGetStringField(TEXT("delta"), Delta) && FBase64::Decode(Delta, Bytes))
		{
			Post([Bytes = MoveTemp(Bytes)](UVornicOpenAiRealtimeSession& Self) { Self.OnAudioChunk.Broadcast(Bytes); });
		}
	}
	else if (Type == TEXT("response.output_text.delta"))
	{
		FString Delta;
		// The length is tested before the piece is added, in 64 bits so that the sum cannot
		// overflow. With a cap of 10, a text of 8 and a piece of 3 make 11, and the 8 are dropped
		// too.
		if (!bResponseOverCap && Ev->TryGetStringField(TEXT("delta"), Delta) && WithinAnswerCap(int64(ResponseText.Len()) + Delta.Len()))
		{
			ResponseText += Delta;
		}
	}
	else if (Type == TEXT("response.output_text.done"))
	{
		FString Done;
		// The complete text is taken only when no pieces were gathered; otherwise it would repeat
		// them.
		if (!bResponseOverCap && Ev->TryGetStringField(TEXT("text"), Done) && ResponseText.IsEmpty() && WithinAnswerCap(Done.Len()))
		{
			ResponseText = MoveTemp(Done);
		}
	}
	else if (Type == TEXT("response.done"))
	{
		if (bResponseOverCap)
		{
			// Its failure was told when it passed the cap.
			bResponseOverCap = false;
			return;
		}
		const TSharedPtr<FJsonObject> Response = ObjectOf(Ev, TEXT("response"));
		const FString Status = StringOf(Response, TEXT("status"));
		// A missing status is treated as completed; any other one, such as "failed", ends the
		// answer as an error.
		if (!Status.IsEmpty() && !Status.Equals(TEXT("completed"), ESearchCase::IgnoreCase))
		{
			// The error's message is preferred, then the reason, then the bare status: "failed"
			// with the message "no quota" reads "the response failed: no quota".
			FString Detail = Status;
			if (const TSharedPtr<FJsonObject> Details = ObjectOf(Response, TEXT("status_details")))
			{
				const TSharedPtr<FJsonObject> Error = ObjectOf(Details, TEXT("error"));
				FString Message;
				FString Reason;
				if (Error.IsValid() && Error->TryGetStringField(TEXT("message"), Message))
				{
					Detail = Status + TEXT(": ") + Message;
				}
				else if (Details->TryGetStringField(TEXT("reason"), Reason))
				{
					Detail = Status + TEXT(": ") + Reason;
				}
			}
			ResponseText.Empty();
			const FString Error = FString::Printf(TEXT("the response %s"), *Detail);
			Post([Error](UVornicOpenAiRealtimeSession& Self) { Self.OnError.Broadcast(Error); });
			return;
		}
		FString Answer = ResponseText;
		// A spoken answer streams no output text, so the words come from the first content part of
		// the first output: its transcript, or its text if it has none. If neither is there, an
		// empty answer is broadcast.
		if (Answer.IsEmpty())
		{
			const TSharedPtr<FJsonObject> Part = FirstOf(FirstOf(Response, TEXT("output")), TEXT("content"));
			if (Part.IsValid() && !Part->TryGetStringField(TEXT("transcript"), Answer))
			{
				Part->TryGetStringField(TEXT("text"), Answer);
			}
		}
		ResponseText.Empty();
		// The text is broadcast before the end of the audio, so listeners have the words when they
		// hear that the response is complete.
		Post([Answer](UVornicOpenAiRealtimeSession& Self) {
			Self.OnResponseText.Broadcast(Answer);
			Self.OnAudioFinished.Broadcast(true, TEXT("Response complete"));
		});
	}
	else if (Type == TEXT("conversation.item.input_audio_transcription.completed") || Type == TEXT("conversation.item.input_audio_transcription.failed"))
	{
		FString Transcript;
		// A failed transcription is reported with an empty transcript, so whoever waits for this
		// speech is not left waiting.
		if (Type.EndsWith(TEXT("completed")))
		{
			Ev->TryGetStringField(TEXT("transcript"), Transcript);
		}
		// Read now and not in the posted lambda, since another speech may be active by the time
		// that runs.
		const int64 Id = ActiveSpeechId;
		Post([Transcript, Id](UVornicOpenAiRealtimeSession& Self) { Self.OnUserTranscript.Broadcast(Transcript, Id); });
	}
	else if (Type == TEXT("error"))
	{
		// The string "message" of the object "error"; without either, "Unknown error".
		const TSharedPtr<FJsonObject> ErrorObject = ObjectOf(Ev, TEXT("error"));
		FString Message;
		if (!ErrorObject.IsValid() || !ErrorObject->TryGetStringField(TEXT("message"), Message))
		{
			Message = TEXT("Unknown error");
		}
		Post([Message](UVornicOpenAiRealtimeSession& Self) { Self.OnError.Broadcast(Message); });
	}
}
