/*
 * Numbers the commands sent to the browser, keeps their reply handlers in a map under those
 * numbers, and hands over a reply or a failure when it comes. Connect wires up the socket's
 * callbacks; a message that passes the intake's filter reaches HandleMessage, which takes it by id
 * to a pending command or by session to an event handler. A command leaves the map before its
 * handler runs, whichever comes first of reply, oversized drop, time-out or closing, and this
 * keeps it from being answered twice. Time-outs are noticed in Tick, so it has to be called
 * regularly.
 */
#include "DevToolsConnection.h"

#include "Dom/JsonObject.h"
#include "HAL/PlatformTime.h"
#include "IWebSocket.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "WebBrowserLog.h"
#include "WebSocketsModule.h"

FDevToolsConnection::~FDevToolsConnection()
{
	// The owner's callbacks must not run on a half-destroyed object; handlers of commands still
	// pending do run from Close.
	OnLost = nullptr;
	OnOpened = nullptr;
	Close();
}

void FDevToolsConnection::Connect(const FString& Url)
{
	Socket = FWebSocketsModule::Get().CreateWebSocket(Url);
	// One page's huge message (a console line, a call) must not end every page's connection.
	Socket->SetKeepOpenOnOversizedText(true);
	// Past what may wait for the game thread, what a page sends is dropped (one log line a burst), not
	// every page's connection closed.
	Socket->SetDropWhenBehind(true);
	// The filter holds its own reference to the intake, so it stays valid on the network thread
	// even if this connection goes first.
	Socket->SetTextMessageFilter([Intake = Intake](const char* Data, SIZE_T Size) { return Intake->Admit(Data, Size); });
	// Weak, so that the socket's callbacks do not keep the connection alive; a successful Pin
	// holds it through the call even if a handler lets go of the last other reference. AsShared
	// needs the connection to be owned by a shared pointer already.
	TWeakPtr<FDevToolsConnection> Weak = AsShared();
	Socket->OnConnected().AddLambda([Weak] {
		if (TSharedPtr<FDevToolsConnection> Self = Weak.Pin())
		{
			// Set first, because OnOpened may send at once and Send refuses while this is false.
			Self->bOpen = true;
			if (Self->OnOpened)
			{
				Self->OnOpened();
			}
		}
	});
	Socket->OnConnectionError().AddLambda([Weak](const FString& Error) {
		if (TSharedPtr<FDevToolsConnection> Self = Weak.Pin())
		{
			Self->bOpen = false;
			Self->FailAll(FString(TEXT("cannot connect: ")) + Error, true);
		}
	});
	Socket->OnClosed().AddLambda([Weak](int32 Code, const FString& Reason, bool) {
		if (TSharedPtr<FDevToolsConnection> Self = Weak.Pin())
		{
			Self->bOpen = false;
			Self->FailAll(FString::Printf(TEXT("connection closed (%d %s)"), Code, *Reason), true);
		}
	});
	Socket->OnMessage().AddLambda([Weak](const FString& Text) {
		if (TSharedPtr<FDevToolsConnection> Self = Weak.Pin())
		{
			// Takes the message off the intake's queue before parsing, so that text that is not
			// JSON gives its bytes back too.
			Self->Intake->Handled();
			Self->HandleMessage(Text);
		}
	});
	Socket->OnTextMessageDropped().AddLambda([Weak](uint64 Size, const FString& Start, const FString& End) {
		if (TSharedPtr<FDevToolsConnection> Self = Weak.Pin())
		{
			Self->HandleDropped(Size, Start, End);
		}
	});
	Socket->Connect();
}

void FDevToolsConnection::Close()
{
	if (Socket)
	{
		// Socket is empty from here on, and the callbacks are cleared before closing, so that a
		// deliberate close does not come back through OnClosed as a loss.
		TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Old = MoveTemp(Socket);
		Old->OnConnected().Clear();
		Old->OnConnectionError().Clear();
		Old->OnClosed().Clear();
		Old->OnMessage().Clear();
		Old->OnTextMessageDropped().Clear();
		Old->Close();
	}
	bOpen = false;
	// With bOpen already false, a handler that sends again is refused at once instead of adding to
	// Pending.
	FailAll(TEXT("connection closed"), false);
}

void FDevToolsConnection::Send(const FString& Method, const TSharedPtr<FJsonObject>& Params, const FString& SessionId, FReplyHandler OnReply)
{
	if (!Socket || !bOpen)
	{
		// This runs inside Send, so a caller must be ready for its handler to be called before
		// Send returns.
		if (OnReply)
		{
			FDevToolsReply Reply;
			Reply.Error = TEXT("not connected");
			OnReply(Reply);
		}
		return;
	}
	const int64 Id = NextId++;
	TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
	Message->SetNumberField(TEXT("id"), double(Id));
	Message->SetStringField(TEXT("method"), Method);
	Message->SetObjectField(TEXT("params"), Params ? Params : MakeShared<FJsonObject>());
	if (!SessionId.IsEmpty())
	{
		Message->SetStringField(TEXT("sessionId"), SessionId);
	}
	FString Text;
	TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	FJsonSerializer::Serialize(Message, Writer);
	FPending Entry;
	Entry.OnReply = MoveTemp(OnReply);
	// With the default of 30 seconds, a command sent at 100.0 fails at the first Tick whose Now is
	// past 130.0; Now must come from this same clock.
	Entry.Deadline = FPlatformTime::Seconds() + CommandTimeout;
	// Entered before the text goes out, so that the reply finds its entry.
	Pending.Add(Id, MoveTemp(Entry));
	Socket->Send(Text);
}

void FDevToolsConnection::SetEventHandler(const FString& SessionId, const TArray<FString>& Methods, FEventHandler Handler)
{
	// Replaces an earlier handler of the session, and is in place before Listen lets the first
	// event through.
	EventHandlers.Add(SessionId, MoveTemp(Handler));
	Intake->Listen(SessionId, Methods);
}

void FDevToolsConnection::RemoveEventHandler(const FString& SessionId)
{
	EventHandlers.Remove(SessionId);
	// Events already let through may still arrive; HandleMessage then finds no handler and ignores
	// them.
	Intake->Forget(SessionId);
}

void FDevToolsConnection::HandleDropped(uint64 Size, const FString& Start, const FString& End)
{
	// Both conversions must outlive Shape, whose views point into them.
	const FTCHARToUTF8 StartText(*Start);
	const FTCHARToUTF8 EndText(*End);
	const FDevToolsIntake::FShape Shape = FDevToolsIntake::ShapeOf(std::string_view(StartText.Get(), StartText.Length()), std::string_view(EndText.Get(), EndText.Length()));
	FPending Entry;
	if (Shape.ReplyId >= 0 && Pending.RemoveAndCopyValue(Shape.ReplyId, Entry))
	{
		// The command gets its failure now rather than at its time-out.
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: a reply of %llu bytes was dropped (more than the connection takes)"), static_cast<unsigned long long>(Size));
		if (Entry.OnReply)
		{
			FDevToolsReply Reply;
			Reply.Error = TEXT("the reply was too large");
			Entry.OnReply(Reply);
		}
		return;
	}
	// A reply whose command is no longer pending ends up here too, and counts against the session
	// read from its end.
	Intake->NoteOversized(FString(Shape.SessionId));
}

void FDevToolsConnection::HandleMessage(const FString& Text)
{
	TSharedPtr<FJsonObject> Message;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Message) || !Message)
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: the browser sent a message that is not JSON (%d characters)"), Text.Len());
		return;
	}
	double IdNumber = 0.0;
	if (Message->TryGetNumberField(TEXT("id"), IdNumber))
	{
		FPending Entry;
		// A reply that comes after its command timed out finds no entry and is ignored.
		if (!Pending.RemoveAndCopyValue(int64(IdNumber), Entry))
		{
			return;
		}
		FDevToolsReply Reply;
		const TSharedPtr<FJsonObject>* Error = nullptr;
		const TSharedPtr<FJsonObject>* Result = nullptr;
		if (Message->TryGetObjectField(TEXT("error"), Error) && Error && *Error)
		{
			FString ErrorText;
			(*Error)->TryGetStringField(TEXT("message"), ErrorText);
			// Must not be empty, since IsOk takes an empty Error as success.
			Reply.Error = ErrorText.IsEmpty() ? FString(TEXT("error")) : ErrorText;
		}
		else if (Message->TryGetObjectField(TEXT("result"), Result) && Result)
		{
			Reply.Result = *Result;
		}
		// Lets the handler of a successful reply use Result without a null check.
		if (!Reply.Result && Reply.IsOk())
		{
			Reply.Result = MakeShared<FJsonObject>();
		}
		if (Entry.OnReply)
		{
			Entry.OnReply(Reply);
		}
		return;
	}
	FString Method;
	if (!Message->TryGetStringField(TEXT("method"), Method))
	{
		return;
	}
	FString SessionId;
	Message->TryGetStringField(TEXT("sessionId"), SessionId);
	const TSharedPtr<FJsonObject>* Params = nullptr;
	TSharedPtr<FJsonObject> EventParams = Message->TryGetObjectField(TEXT("params"), Params) && Params && *Params ? *Params : MakeShared<FJsonObject>();
	if (FEventHandler* Handler = EventHandlers.Find(SessionId))
	{
		// The handler may remove itself: call a copy.
		FEventHandler Copy = *Handler;
		Copy(Method, EventParams);
	}
}

void FDevToolsConnection::Tick(double Now)
{
	// Ids are gathered first because a handler may send or close and so change Pending; an id that
	// an earlier handler already ended is skipped below.
	TArray<int64> Expired;
	for (const TPair<int64, FPending>& Entry : Pending)
	{
		if (Now > Entry.Value.Deadline)
		{
			Expired.Add(Entry.Key);
		}
	}
	for (int64 Id : Expired)
	{
		FPending Entry;
		if (Pending.RemoveAndCopyValue(Id, Entry) && Entry.OnReply)
		{
			FDevToolsReply Reply;
			Reply.Error = TEXT("no reply in time");
			Entry.OnReply(Reply);
		}
	}
}

void FDevToolsConnection::FailAll(const FString& Why, bool bNotifyLost)
{
	// Moved out so that handlers can touch Pending while this loop runs.
	TMap<int64, FPending> Failed = MoveTemp(Pending);
	Pending.Reset();
	for (TPair<int64, FPending>& Entry : Failed)
	{
		if (Entry.Value.OnReply)
		{
			FDevToolsReply Reply;
			Reply.Error = Why;
			Entry.Value.OnReply(Reply);
		}
	}
	if (OnLost && bNotifyLost)
	{
		// A copy, so that the handler may replace or clear OnLost while it runs.
		TFunction<void(const FString&)> Lost = OnLost;
		Lost(Why);
	}
}
