#include "Collab/VornicRelaySocket.h"

#include "Containers/Ticker.h"
#include "IWebSocket.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicLongWelcome.h"
#include "Modules/ModuleManager.h"
#include "WebSocketsModule.h"

namespace
{
	// The relay's welcome or join, cut as it was read: taken as any frame, what each of its peer
	// objects cost counted against that peer, and a peer object left out said in one line.
	void TakeCutText(FVornicRelayIntake& Intake, const FString& Label, FString&& Text, const TArray<FVornicPeerObjectCost>& Costs, int32 PeersLeftOut)
	{
		if (PeersLeftOut > 0)
		{
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": the relay's welcome or join holds a peer object that cannot be read: that peer is left out, with any listed after it"), *Label);
		}
		Intake.Take(MoveTemp(Text));
		Intake.CountPeerObjects(Costs);
	}

	// A whole frame, before it is made into text: the relay's own welcome or join is cut here, so
	// that what its peers' hellos said is bounded before anything of it is read (true: it was taken
	// so, or it cannot be read even cut and is dropped, and its text goes; either way nothing of it
	// is read uncut). A frame that opens with the relay's stamp of a sender is a peer's.
	bool TakeCut(FVornicRelayIntake& Intake, const FString& Label, FVornicLongWelcome& Cut, const char* Utf8, SIZE_T Size)
	{
		int32 From = -1;
		FString Text;
		TArray<FVornicPeerObjectCost> Costs;
		if (FVornicRelayIntake::StampOf(Utf8, Size, From))
		{
			return false;
		}
		if (!Cut.Cut(Utf8, Size, Text, &Costs))
		{
			if (Cut.WasPeerList())
			{
				UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": the relay's welcome or join of %llu bytes cannot be read even with its peers' fields cut: it is dropped"), *Label,
					static_cast<unsigned long long>(Size));
			}
			return Cut.WasPeerList();
		}
		TakeCutText(Intake, Label, MoveTemp(Text), Costs, Cut.NumPeersLeftOut());
		return true;
	}
}

FVornicRelaySocket::FVornicRelaySocket(const FString& InLabel) : Label(InLabel), Intake(MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(InLabel))
{
}

FVornicRelaySocket::~FVornicRelaySocket()
{
	OnOpened.Unbind();
	OnMessage.Unbind();
	OnClosed.Unbind();
	OnRawText.Unbind();
	Close();
	Intake->OnFrame = nullptr;
}

void FVornicRelaySocket::Open(const FString& InUrl, int32 InMaxRetries, float InMaxDelay)
{
	Close();
	Url = InUrl;
	MaxRetries = InMaxRetries;
	MaxDelay = FMath::IsFinite(InMaxDelay) ? FMath::Max(InMaxDelay, 1.0f) : 1.0f;
	Attempt = 0;
	bStopped = false;
	// Bound weakly: a frame handed over after the socket is gone does nothing.
	Intake->OnFrame = [Weak = TWeakPtr<FVornicRelaySocket, ESPMode::ThreadSafe>(AsShared())](FVornicRelayFrame& Frame) {
		if (const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->HandleFrame(Frame);
		}
	};
	Connect();
}

void FVornicRelaySocket::Close()
{
	bStopped = true;
	if (RetryTicker.IsValid())
	{
		FTSTicker::RemoveTicker(RetryTicker);
	}
	RetryTicker.Reset();
	ReleaseSocket();
	// Nothing that arrived is handed over after a close.
	Intake->Reset();
}

bool FVornicRelaySocket::Send(const TSharedRef<FJsonObject>& Message)
{
	if (!IsOpen())
	{
		return false;
	}
	Socket->Send(VornicCollab::ToJson(Message));
	return true;
}

bool FVornicRelaySocket::IsOpen() const
{
	return Socket.IsValid() && Socket->IsConnected();
}

void FVornicRelaySocket::Connect()
{
	if (bStopped || Url.IsEmpty())
	{
		return;
	}
	ReleaseSocket();
	LastCloseCode = 0;
	FModuleManager::Get().LoadModule(TEXT("WebSockets"));
	Socket = FWebSocketsModule::Get().CreateWebSocket(Url, FString(), TMap<FString, FString>());
	if (!Socket.IsValid())
	{
		ScheduleRetry(TEXT("could not create the socket"));
		return;
	}
	Socket->SetTextMessageMemoryLimit(MaxTextFrameBytes);
	// Whole frames go from the socket's network thread to the intake, which pays, caps and reads
	// them: nothing of them waits in the game thread's queue, uncounted.
	Socket->SetTextMessageSink([WeakIntake = TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe>(Intake)](FString&& Text) {
		if (const TSharedPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Taker = WeakIntake.Pin())
		{
			Taker->Take(MoveTemp(Text), IWebSocket::MessageBeganAt());
		}
	});
	// A peer's long frame goes to the intake as its UTF-8 bytes, made text on a reading thread, so
	// that the network thread reads on to what came behind it.
	Socket->SetUtf8MessageSink([WeakIntake = TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe>(Intake)](std::string& Utf8) {
		const TSharedPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Taker = WeakIntake.Pin();
		return Taker && Taker->TakeUtf8(Utf8, IWebSocket::MessageBeganAt());
	});
	// The peers a welcome keeps are those the owner lists now.
	const FVornicPeerListing Listing = WelcomeListing ? WelcomeListing() : FVornicPeerListing();
	const auto MakeCut = [&Listing] {
		return MakeShared<FVornicLongWelcome>(FVornicLongWelcome::FieldCharsFromSettings(), FVornicLongWelcome::PeerBytesFromSettings(), int64(MaxTextFrameBytes), Listing);
	};
	// A frame of a sender past its budget is dropped by its length, before it is made into text; the
	// relay's welcome or join is taken cut instead.
	Socket->SetTextMessageFilter([WeakIntake = TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe>(Intake), Label = Label, Cut = MakeCut()](const char* Utf8, SIZE_T Size) {
		const TSharedPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Taker = WeakIntake.Pin();
		return Taker.IsValid() && !Taker->RefusesUnread(Utf8, Size) && !TakeCut(*Taker, Label, *Cut, Utf8, Size);
	});
	// A welcome or join longer than that is long because of what the peers' hellos said of them: it
	// is read as it comes with their fields cut, and taken as any frame. Anything else that long
	// closes the connection (1009).
	Socket->SetOversizedTextReader([WeakIntake = TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe>(Intake), Label = Label, Welcome = MakeCut(), Bytes = MakeShared<uint64>(0)](
									   const char* Utf8, SIZE_T Size, bool bLast) {
		*Bytes += Size;
		FString Cut;
		TArray<FVornicPeerObjectCost> Costs;
		if (!Welcome->Read(Utf8, Size) || (bLast && !Welcome->Finish(Cut, &Costs)))
		{
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": a frame longer than %llu bytes that is no welcome or join, or one still that long with its peers' fields cut, is refused"),
				*Label, static_cast<unsigned long long>(MaxTextFrameBytes));
			return false;
		}
		if (bLast)
		{
			UE_LOG(LogTemp, Log, TEXT("Relay socket \"%s\": a welcome or join of %llu bytes is read with its peers' fields cut to %d characters and %lld bytes a peer (%d characters kept)"), *Label,
				static_cast<unsigned long long>(*Bytes), FVornicLongWelcome::FieldCharsFromSettings(), static_cast<long long>(FVornicLongWelcome::PeerBytesFromSettings()), Cut.Len());
			*Bytes = 0;
			if (const TSharedPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Taker = WeakIntake.Pin())
			{
				TakeCutText(*Taker, Label, MoveTemp(Cut), Costs, Welcome->NumPeersLeftOut());
			}
		}
		return true;
	});
	// Bound weakly: a handler that runs after the socket is gone does nothing.
	const TWeakPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Weak = AsShared();
	Socket->OnConnected().AddLambda([Weak] {
		if (const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->HandleConnected();
		}
	});
	Socket->OnConnectionError().AddLambda([Weak](const FString& Error) {
		if (const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->HandleConnectionError(Error);
		}
	});
	Socket->OnClosed().AddLambda([Weak](int32 Code, const FString& Reason, bool bClean) {
		if (const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->HandleClosed(Code, Reason, bClean);
		}
	});
	Socket->Connect();
}

void FVornicRelaySocket::ReleaseSocket()
{
	if (!Socket.IsValid())
	{
		return;
	}
	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Released = MoveTemp(Socket);
	Socket.Reset();
	Released->OnConnected().Clear();
	Released->OnConnectionError().Clear();
	Released->OnClosed().Clear();
	Released->OnMessage().Clear();
	// Once cleared, the sink, the filter and the reader are not running and take nothing more: the
	// filter takes the relay's welcome and join into the intake.
	Released->SetTextMessageSink(nullptr);
	Released->SetUtf8MessageSink(nullptr);
	Released->SetTextMessageFilter(nullptr);
	Released->SetOversizedTextReader(nullptr);
	if (Released->IsConnected())
	{
		Released->Close(1000, TEXT("bye"));
	}
	RetiredSocket = MoveTemp(Released);
}

void FVornicRelaySocket::ScheduleRetry(const FString& Reason)
{
	ReleaseSocket();
	if (bStopped)
	{
		return;
	}
	// Held while the owner is called: it may drop its socket inside the callback.
	const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Keep = AsShared();
	const int32 N = Attempt;
	Attempt = Attempt < MAX_int32 ? Attempt + 1 : Attempt;
	if (MaxRetries >= 0 && N >= MaxRetries)
	{
		bStopped = true;
		OnClosed.ExecuteIfBound(false, Reason);
		return;
	}
	const float Delay = FMath::Min(MaxDelay, static_cast<float>(1 << FMath::Min(N, 6)));
	OnClosed.ExecuteIfBound(true, Reason);
	if (bStopped)
	{
		return;
	}
	if (RetryTicker.IsValid())
	{
		FTSTicker::RemoveTicker(RetryTicker);
	}
	LastRetryDelay = Delay;
	const TWeakPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Weak = AsShared();
	RetryTicker = FTSTicker::GetCoreTicker().AddTicker(
		[Weak](float DeltaTime) {
			const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin();
			return Self ? Self->HandleRetryTick(DeltaTime) : false;
		},
		Delay);
}

void FVornicRelaySocket::HandleConnected()
{
	Attempt = 0;
	const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Keep = AsShared();
	OnOpened.ExecuteIfBound();
}

void FVornicRelaySocket::HandleConnectionError(const FString& Error)
{
	RetryAfterFrames(FString::Printf(TEXT("connection failed (%s)"), *Error));
}

void FVornicRelaySocket::HandleClosed(int32 StatusCode, const FString& Reason, bool bWasClean)
{
	LastCloseCode = StatusCode;
	RetryAfterFrames(FString::Printf(TEXT("closed (%d %s%s)"), StatusCode, *Reason, bWasClean ? TEXT("") : TEXT(", unclean")));
}

void FVornicRelaySocket::RetryAfterFrames(const FString& Reason)
{
	// The owner hears of the failure after the frames that came before it (a refusal, a leave).
	Intake->Post([Weak = TWeakPtr<FVornicRelaySocket, ESPMode::ThreadSafe>(AsShared()), Reason] {
		if (const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->ScheduleRetry(Reason);
		}
	});
}

void FVornicRelaySocket::HandleFrame(FVornicRelayFrame& Frame)
{
	const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Keep = AsShared();
	TGuardValue<const FVornicRelayFrame*> Handed(HandedFrame, &Frame);
	if (OnRawText.IsBound() && OnRawText.Execute(Frame.Text))
	{
		return;
	}
	// A frame that names a field twice (a sender's own "from" beside the relay's, spelt alike or
	// escaped) is dropped whole: its fields would mean one thing here and another to the next reader.
	if (!Frame.Message.IsValid())
	{
		if (Frame.bNamedTwice)
		{
			Intake->NoteNamedTwice();
		}
		return;
	}
	OnMessage.ExecuteIfBound(Frame.Message.ToSharedRef());
}

bool FVornicRelaySocket::HandleRetryTick(float /*DeltaTime*/)
{
	RetryTicker.Reset();
	Connect();
	return false;
}
