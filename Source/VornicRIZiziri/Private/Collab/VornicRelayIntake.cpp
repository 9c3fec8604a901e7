#include "Collab/VornicRelayIntake.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicSenderShares.h"
#include "CoreGlobals.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Misc/LimitSetting.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>

namespace
{
	using FSteadyClock = std::chrono::steady_clock;
	// The ways through the intake: the host's frames, and everything else (the relay's own frames and
	// posted work among it).
	constexpr int32 FirstWay = 0;
	constexpr int32 OtherWay = 1;
	constexpr int32 NumWays = 2;
}

FVornicRelayIntake::FLimits FVornicRelayIntake::FLimits::FromSettings()
{
	const TCHAR* const Section = TEXT("VornicRelayLimits");
	constexpr int64 MaxChars = 1ll << 40;
	static const TLimitSetting<double> BytesPerSecond(Section, TEXT("SenderBytesPerSecond"), FVornicRelayIntake::SenderBytesPerSecond, 1.0, 1e12);
	static const TLimitSetting<double> BurstBytes(Section, TEXT("SenderBurstBytes"), FVornicRelayIntake::SenderBurstBytes, 1.0, 1e15);
	static const TLimitSetting<int64> WaitingChars(Section, TEXT("MaxWaitingChars"), FVornicRelayIntake::MaxWaitingChars, 1, MaxChars);
	static const TLimitSetting<int64> SmallChars(Section, TEXT("SmallFrameChars"), FVornicRelayIntake::SmallFrameChars, 1, MaxChars);
	static const TLimitSetting<int64> ReserveChars(Section, TEXT("SmallFrameReserveChars"), FVornicRelayIntake::SmallFrameReserveChars, 1, MaxChars);
	static const TLimitSetting<int64> ReadAheadChars(Section, TEXT("MaxReadAheadChars"), FVornicRelayIntake::MaxReadAheadChars, 1, MaxChars);
	static const TLimitSetting<double> BudgetSeconds(Section, TEXT("FrameBudgetSeconds"), FVornicRelayIntake::FrameBudgetSeconds, 0.0001, 1.0);
	FLimits Limits;
	Limits.SenderBytesPerSecond = BytesPerSecond.Get();
	Limits.SenderBurstBytes = BurstBytes.Get();
	Limits.MaxWaitingChars = WaitingChars.Get();
	Limits.SmallFrameChars = SmallChars.Get();
	Limits.SmallFrameReserveChars = ReserveChars.Get();
	Limits.MaxReadAheadChars = ReadAheadChars.Get();
	Limits.FrameBudgetSeconds = BudgetSeconds.Get();
	return Limits;
}

// Everything below is guarded by Lock.
struct FVornicRelayIntake::FState
{
	// A frame taken, or work posted behind the frames.
	struct FEntry
	{
		FVornicRelayFrame Frame;
		TUniqueFunction<void()> Work;
		int64 Chars = 0;
		// The sender as the shares know it, and its peer id (-1: the relay).
		int64 Key = 0;
		int32 From = -1;
		// The order of taking, across both ways.
		uint64 Seq = 0;
		uint32 Generation = 0;
		// Read and left in its compact form, its owner keeping such frames unread: once the owner
		// stops, it is not handed over before its reading thread has made it whole.
		bool bCompact = false;
		// Taken before the owner listed its sender: paid for when it is handed over.
		bool bUnpaid = false;
	};

	// The frame a reading thread reads, out of its way's queues meanwhile; shed there, it is dropped
	// once read.
	struct FReading
	{
		bool bActive = false;
		bool bShed = false;
		int64 Key = 0;
		int32 From = -1;
		int64 Chars = 0;
		uint64 Seq = 0;
	};

	// One way: taken and not yet read, being read, read and not yet handed over; read by a thread
	// of its own.
	struct FWay
	{
		std::deque<FEntry> Taken;
		FReading Reading;
		std::deque<FEntry> Read;
		int64 ReadChars = 0;
		// The read frame this way's thread makes whole now (0: none); it is not handed over meanwhile.
		uint64 MakingSeq = 0;
		// This way's frames handed over or shed once read: their memory goes on its reading thread,
		// the thread that built their model.
		TArray<FVornicRelayFrame> Released;
		FEvent* Wake = FPlatformProcess::GetSynchEventFromPool(false);
		TUniquePtr<FReader> Runnable;
		FRunnableThread* Thread = nullptr;

		~FWay() { FPlatformProcess::ReturnSynchEventToPool(Wake); }

		// The order number of the oldest entry not yet handed over; false when none waits.
		bool Oldest(uint64& Out) const
		{
			if (!Read.empty())
			{
				Out = Read.front().Seq;
				return true;
			}
			if (Reading.bActive && !Reading.bShed)
			{
				Out = Reading.Seq;
				return true;
			}
			if (!Taken.empty())
			{
				Out = Taken.front().Seq;
				return true;
			}
			return false;
		}
	};

	explicit FState(const FLimits& Limits) : Shares(FVornicSenderShares::FSettings::FromSettings(Limits.SenderBytesPerSecond, Limits.SenderBurstBytes)) {}

	FCriticalSection Lock;
	FWay Ways[NumWays];
	// What each sender sent and holds (what may be shed: the other way's frames of peers; the host's
	// and the relay's own are never shed for another's), and its budget.
	FVornicSenderShares Shares;
	// Who sends, as the owner last said.
	FVornicRelaySenders Senders;
	// A hand-over stopped at a frame that its reading thread makes whole: that thread queues the
	// next hand-over.
	bool bHandOverWaits = false;
	// The frames taken and not yet handed over, and their characters.
	int32 WaitingFrames = 0;
	int64 WaitingChars = 0;
	int64 PeakWaitingChars = 0;
	uint64 NextSeq = 1;
	// The order numbers of the posted work not yet run, oldest first.
	std::deque<uint64> PendingWork;
	// A stretch of shedding is under way (said once).
	bool bShedding = false;
	TSet<int64> OverBudgetLogged;
	// Moves on at every reset: what was taken before is dropped wherever it is.
	uint32 Generation = 0;
	bool bStop = false;
	// A hand-over is queued on the game thread.
	bool bHandOverPosted = false;
	// The last hand-over spent its engine frame's budget: the next is queued at ResumeAt.
	bool bPaused = false;
	FSteadyClock::time_point ResumeAt;
	TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Owner;

	bool GoesFirst(int32 From) const { return Senders.HostPeerId != -1 && From == Senders.HostPeerId; }

	int64 KeyOf(int32 From) const
	{
		const int64* Account = Senders.Accounts.Find(From);
		return FVornicSenderShares::KeyOf(From, Account ? *Account : -1);
	}

	void Count(int32 Way, int64 Key, int64 Chars)
	{
		++WaitingFrames;
		WaitingChars += Chars;
		PeakWaitingChars = FMath::Max(PeakWaitingChars, WaitingChars);
		if (Way == OtherWay && Key != 0)
		{
			Shares.Hold(Key, Chars);
		}
	}

	void Uncount(int32 Way, int64 Key, int64 Chars)
	{
		--WaitingFrames;
		WaitingChars -= Chars;
		if (Way == OtherWay && Key != 0)
		{
			Shares.Release(Key, Chars);
		}
	}

	// Takes the frame's cost from its sender's budget (and counts it in what the sender sent, unless
	// bCounted); false (logged once per sender) when the budget cannot pay it.
	bool PaySenderBudget(const FString& Label, int32 From, int64 Key, int64 Chars, double Now, bool bCounted = false)
	{
		if (bCounted ? Shares.Pay(Key, double(Chars), Now) : Shares.Arrive(Key, double(Chars), Now))
		{
			return true;
		}
		if (!OverBudgetLogged.Contains(Key))
		{
			if (OverBudgetLogged.Num() >= Shares.Settings.MaxSenders)
			{
				OverBudgetLogged.Reset();
			}
			OverBudgetLogged.Add(Key);
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": peer %d sends more than its share; frames beyond it are dropped (said once per peer)"), *Label, From);
		}
		return false;
	}

	// Sheds the newest waiting frame of the sender (of the other way): an unread one's text goes to
	// Unread (to be let go outside the lock), a read one's to a reading thread.
	bool ShedNewestOf(int64 Key, TArray<FString>& Unread)
	{
		FWay& W = Ways[OtherWay];
		const auto IsFrom = [Key](const FEntry& Entry) { return !Entry.Work && Entry.Key == Key; };
		if (const auto It = std::find_if(W.Taken.rbegin(), W.Taken.rend(), IsFrom); It != W.Taken.rend())
		{
			Uncount(OtherWay, Key, It->Chars);
			Unread.Add(MoveTemp(It->Frame.Text));
			W.Taken.erase(std::next(It).base());
			return true;
		}
		if (W.Reading.bActive && !W.Reading.bShed && W.Reading.Key == Key)
		{
			W.Reading.bShed = true;
			Uncount(OtherWay, Key, W.Reading.Chars);
			return true;
		}
		if (const auto It = std::find_if(W.Read.rbegin(), W.Read.rend(), IsFrom); It != W.Read.rend())
		{
			Uncount(OtherWay, Key, It->Chars);
			W.ReadChars -= It->Chars;
			W.Released.Add(MoveTemp(It->Frame));
			W.Read.erase(std::next(It).base());
			return true;
		}
		return false;
	}

	// The other way's frames of the peer are the sender Key's from now on; what they hold moves with
	// them, but for those of Merged (whose record Key took over whole).
	void Rekey(int32 From, int64 Key, int64 Merged)
	{
		FWay& W = Ways[OtherWay];
		const auto Move = [this, From, Key, Merged](int64& EntryKey, int32 EntryFrom, int64 Chars) {
			if (EntryFrom == From && EntryKey != Key)
			{
				if (EntryKey != Merged)
				{
					Shares.Release(EntryKey, Chars);
					Shares.Hold(Key, Chars);
				}
				EntryKey = Key;
			}
		};
		for (FEntry& Entry : W.Taken)
		{
			Move(Entry.Key, Entry.Work ? -1 : Entry.From, Entry.Chars);
		}
		if (W.Reading.bActive && !W.Reading.bShed)
		{
			Move(W.Reading.Key, W.Reading.From, W.Reading.Chars);
		}
		for (FEntry& Entry : W.Read)
		{
			Move(Entry.Key, Entry.Work ? -1 : Entry.From, Entry.Chars);
		}
	}

	// The way whose read frame may be handed over next: the first way's, unless posted work taken
	// before it has not run; else the other way's, unless a first-way frame taken before it has not
	// been handed over. Null when neither may go yet.
	FWay* NextToHandOver()
	{
		FWay& First = Ways[FirstWay];
		FWay& Other = Ways[OtherWay];
		if (!First.Read.empty() && (PendingWork.empty() || PendingWork.front() > First.Read.front().Seq))
		{
			return &First;
		}
		uint64 FirstOldest = 0;
		if (!Other.Read.empty() && (!First.Oldest(FirstOldest) || FirstOldest > Other.Read.front().Seq))
		{
			return &Other;
		}
		return nullptr;
	}

	void NoteShed(const FString& Label, int64 Cap)
	{
		if (!bShedding)
		{
			bShedding = true;
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": more than %lld MiB waits to be read: frames are shed, the loudest senders' first, until it is read (said once each time)"),
				*Label, static_cast<long long>(Cap / (1024 * 1024)));
		}
	}
};

class FVornicRelayIntake::FReader : public FRunnable
{
public:
	FReader(FVornicRelayIntake& InIntake, int32 InWay) : Intake(InIntake), Way(InWay) {}
	uint32 Run() override
	{
		Intake.ReadFrames(Way);
		return 0;
	}

private:
	FVornicRelayIntake& Intake;
	const int32 Way;
};

FVornicRelayIntake::FVornicRelayIntake(const FString& InLabel) : Label(InLabel), Limits(FLimits::FromSettings()), State(MakeUnique<FState>(Limits))
{
}

FVornicRelayIntake::~FVornicRelayIntake()
{
	{
		FScopeLock Guard(&State->Lock);
		State->bStop = true;
	}
	for (FState::FWay& Way : State->Ways)
	{
		Way.Wake->Trigger();
	}
	for (FState::FWay& Way : State->Ways)
	{
		if (Way.Thread)
		{
			Way.Thread->WaitForCompletion();
			delete Way.Thread;
		}
	}
}

bool FVornicRelayIntake::Take(FString&& Text)
{
	// The sender is known before anything of the frame is read: a frame that is dropped or shed on
	// arrival costs the scan for its "from" and nothing more.
	int32 From = -1;
	bool bNamedTwice = false;
	if (!VornicCollab::RelaySenderOf(Text, From, &bNamedTwice))
	{
		if (bNamedTwice)
		{
			NoteNamedTwice();
		}
		return false;
	}
	const double Now = FPlatformTime::Seconds();
	const int64 Chars = FMath::Max(int64(Text.Len()), int64(MinFrameCost));
	// Texts shed unread are let go once the lock is released.
	TArray<FString> Unread;
	bool bTaken = false;
	bool bShedAny = false;
	int32 Way = OtherWay;
	{
		FState& S = *State;
		FScopeLock Guard(&S.Lock);
		const bool bFirst = S.GoesFirst(From);
		// The host's and the relay's own frames make others give way; the relay's cost no budget.
		const bool bProtected = bFirst || From == -1;
		Way = bFirst ? FirstWay : OtherWay;
		const int64 Key = From == -1 ? 0 : S.KeyOf(From);
		// A sender the owner has not listed yet (it just came, or this machine's welcome is not read
		// yet) is paid for once the owner has said which budget is its own: when the frame is handed
		// over, after the relay's frame that listed it.
		const bool bUnpaid = From != -1 && !S.Senders.Accounts.Contains(From);
		if (bUnpaid)
		{
			S.Shares.Count(Key, double(Chars), Now);
		}
		else if (From != -1 && !S.PaySenderBudget(Label, From, Key, Chars, Now))
		{
			++NumOverBudget;
			return false;
		}
		const bool bReserve = bProtected || Text.Len() <= Limits.SmallFrameChars;
		const int64 Cap = Limits.MaxWaitingChars + (bReserve ? Limits.SmallFrameReserveChars : 0);
		// Past the cap the loudest sender gives way, while it sent more than this one; the host's and
		// the relay's own frames make any other give way.
		bTaken = true;
		while (bTaken && S.WaitingChars + Chars > Cap)
		{
			int64 Loudest = 0;
			const bool bOther = S.Shares.FindLoudest(Now, Loudest) && (bProtected || (Loudest != Key && S.Shares.GivesWayBefore(Loudest, Key, Now)));
			bTaken = bOther && S.ShedNewestOf(Loudest, Unread);
			bShedAny = true;
			++NumShed;
			S.NoteShed(Label, Limits.MaxWaitingChars);
		}
		if (bTaken)
		{
			// A stretch of shedding ends once half of what waited has been handed over.
			S.bShedding = S.bShedding && S.WaitingChars > Limits.MaxWaitingChars / 2;
			FState::FEntry& Entry = S.Ways[Way].Taken.emplace_back();
			Entry.Frame.Text = MoveTemp(Text);
			Entry.Frame.TakenAt = Now;
			Entry.Chars = Chars;
			Entry.Key = Key;
			Entry.From = From;
			Entry.bUnpaid = bUnpaid;
			Entry.Seq = S.NextSeq++;
			Entry.Generation = S.Generation;
			S.Count(Way, Key, Chars);
		}
	}
	if (bTaken)
	{
		StartReaders();
	}
	// The reading threads read what was taken and let go of what was shed once read.
	State->Ways[Way].Wake->Trigger();
	if (bShedAny && Way != OtherWay)
	{
		State->Ways[OtherWay].Wake->Trigger();
	}
	return bTaken;
}

void FVornicRelayIntake::Post(TUniqueFunction<void()> Work)
{
	{
		FScopeLock Guard(&State->Lock);
		FState::FEntry& Entry = State->Ways[OtherWay].Taken.emplace_back();
		Entry.Work = MoveTemp(Work);
		Entry.Seq = State->NextSeq++;
		Entry.Generation = State->Generation;
		State->PendingWork.push_back(Entry.Seq);
	}
	StartReaders();
	State->Ways[OtherWay].Wake->Trigger();
}

void FVornicRelayIntake::Reset()
{
	FScopeLock Guard(&State->Lock);
	FState& S = *State;
	++S.Generation;
	for (FState::FWay& Way : S.Ways)
	{
		// What was taken goes with the way's other releases.
		for (std::deque<FState::FEntry>* Queue : {&Way.Taken, &Way.Read})
		{
			for (FState::FEntry& Entry : *Queue)
			{
				Way.Released.Add(MoveTemp(Entry.Frame));
			}
			Queue->clear();
		}
		Way.Reading.bShed = true;
		Way.ReadChars = 0;
	}
	S.WaitingFrames = 0;
	S.WaitingChars = 0;
	S.PendingWork.clear();
	// Budgets and claims outlive a reset; what is held does not, and the owner lists its peers again.
	S.Shares.ForgetHeld();
	S.Senders = FVornicRelaySenders();
	S.bPaused = false;
	S.bShedding = false;
	S.bHandOverWaits = false;
	for (FState::FWay& Way : S.Ways)
	{
		Way.Wake->Trigger();
	}
}

void FVornicRelayIntake::NoteNamedTwice()
{
	if (!bDuplicateLogged.exchange(true))
	{
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": a message naming a field twice is dropped (and every such message after it)"), *Label);
	}
}

void FVornicRelayIntake::SetSenders(FVornicRelaySenders Senders)
{
	FState& S = *State;
	FScopeLock Guard(&S.Lock);
	const double Now = FPlatformTime::Seconds();
	// Every peer of a new welcome's listing was here before this machine came; a peer first listed
	// later has just come.
	const bool bWelcome = Senders.Welcome != S.Senders.Welcome;
	for (const TPair<int32, int64>& Listed : Senders.Accounts)
	{
		const int32 Peer = Listed.Key;
		if (Peer < 0)
		{
			continue;
		}
		const bool bNew = bWelcome || !S.Senders.Accounts.Contains(Peer);
		// A peer not listed before was known by its peer id (its frames so far, not yet paid for).
		const int64 Before = bNew ? FVornicSenderShares::PeerKey(Peer) : S.KeyOf(Peer);
		const int64 After = FVornicSenderShares::KeyOf(Peer, Listed.Value);
		if (!bNew && Before == After)
		{
			continue;
		}
		const bool bVouched = Senders.bVouched && Listed.Value > 0;
		// Its frames taken before the listing began its connection's record.
		const bool bHeard = S.Shares.Has(Before);
		if (bNew && bVouched)
		{
			S.Shares.Admit(After, Now);
		}
		// The peer's record goes to its key: an account vouched for keeps its own budget; any other
		// key's budget is the connection's, and goes with it.
		S.Shares.Merge(Before, After, Now, !bVouched);
		if (bNew && !bVouched)
		{
			if (bWelcome)
			{
				S.Shares.Fill(After, Now);
			}
			else if (!bHeard)
			{
				S.Shares.Begin(After, Now);
			}
		}
		if (Before != After || bWelcome)
		{
			S.Rekey(Peer, After, Before);
		}
	}
	S.Senders = MoveTemp(Senders);
}

void FVornicRelayIntake::SetKeepsUnread(bool bKeeps)
{
	if (bKeepsUnread.exchange(bKeeps) && !bKeeps)
	{
		// The frames left compact meanwhile are made whole before they are handed over.
		for (FState::FWay& Way : State->Ways)
		{
			Way.Wake->Trigger();
		}
	}
}

bool FVornicRelayIntake::MakeWholeUnlessKept(const FJsonObject& Message) const
{
	if (bKeepsUnread.load() && MayKeepUnread && MayKeepUnread(Message))
	{
		return false;
	}
	VornicCollab::MakeWhole(Message);
	return true;
}

int32 FVornicRelayIntake::NumWaiting() const
{
	FScopeLock Guard(&State->Lock);
	return State->WaitingFrames;
}

int64 FVornicRelayIntake::GetWaitingChars() const
{
	FScopeLock Guard(&State->Lock);
	return State->WaitingChars;
}

int64 FVornicRelayIntake::GetPeakWaitingChars() const
{
	FScopeLock Guard(&State->Lock);
	return State->PeakWaitingChars;
}

int32 FVornicRelayIntake::NumReadFirst() const
{
	FScopeLock Guard(&State->Lock);
	return int32(State->Ways[FirstWay].Read.size());
}

void FVornicRelayIntake::StartReaders()
{
	FScopeLock Guard(&State->Lock);
	if (State->Ways[OtherWay].Runnable)
	{
		return;
	}
	State->Owner = AsShared();
	for (int32 Index = 0; Index < NumWays; ++Index)
	{
		FState::FWay& Way = State->Ways[Index];
		Way.Runnable = MakeUnique<FReader>(*this, Index);
		Way.Thread = FRunnableThread::Create(Way.Runnable.Get(), Index == FirstWay ? TEXT("VornicRelayIntakeFirst") : TEXT("VornicRelayIntake"));
		if (!Way.Thread)
		{
			UE_LOG(LogTemp, Error, TEXT("Relay socket \"%s\": no thread could be started to read its frames"), *Label);
		}
	}
}

void FVornicRelayIntake::ReadFrames(int32 WayIndex)
{
	FState& S = *State;
	FState::FWay& W = S.Ways[WayIndex];
	while (true)
	{
		TArray<FVornicRelayFrame> Free;
		FState::FEntry Next;
		bool bHaveNext = false;
		bool bPost = false;
		uint32 WaitMs = 0xFFFFFFFFu;
		// A read frame left compact that its owner keeps unread no longer, made whole first.
		TSharedPtr<FJsonObject> Unkept;
		{
			FScopeLock Guard(&S.Lock);
			if (S.bStop)
			{
				return;
			}
			Free = MoveTemp(W.Released);
			W.Released.Reset();
			if (S.bPaused)
			{
				const FSteadyClock::time_point Now = FSteadyClock::now();
				if (Now >= S.ResumeAt)
				{
					S.bPaused = false;
					bPost = (!S.Ways[FirstWay].Read.empty() || !S.Ways[OtherWay].Read.empty()) && !S.bHandOverPosted;
					S.bHandOverPosted = S.bHandOverPosted || bPost;
				}
				else
				{
					WaitMs = uint32(std::chrono::duration_cast<std::chrono::milliseconds>(S.ResumeAt - Now).count()) + 1;
				}
			}
			if (!bKeepsUnread.load())
			{
				const auto Compact = std::find_if(W.Read.begin(), W.Read.end(), [](const FState::FEntry& Entry) { return Entry.bCompact; });
				if (Compact != W.Read.end())
				{
					W.MakingSeq = Compact->Seq;
					Unkept = Compact->Frame.Message;
				}
			}
			if (!Unkept && !W.Taken.empty() && W.ReadChars < Limits.MaxReadAheadChars)
			{
				Next = MoveTemp(W.Taken.front());
				W.Taken.pop_front();
				bHaveNext = true;
				W.Reading = {!Next.Work, false, Next.Key, Next.From, Next.Chars, Next.Seq};
			}
		}
		if (bPost)
		{
			PostHandOver();
		}
		const bool bFreed = !Free.IsEmpty();
		Free.Reset();
		if (Unkept.IsValid())
		{
			VornicCollab::MakeWhole(*Unkept);
			bool bPostMade = false;
			{
				FScopeLock Guard(&S.Lock);
				const uint64 Made = W.MakingSeq;
				W.MakingSeq = 0;
				const auto It = std::find_if(W.Read.begin(), W.Read.end(), [Made](const FState::FEntry& Entry) { return Entry.Seq == Made; });
				if (It != W.Read.end())
				{
					It->bCompact = false;
				}
				if (S.bHandOverWaits)
				{
					S.bHandOverWaits = false;
					bPostMade = !S.bPaused && !S.bHandOverPosted;
					S.bHandOverPosted = S.bHandOverPosted || bPostMade;
				}
			}
			// Shed or reset meanwhile, the frame goes here.
			Unkept.Reset();
			if (bPostMade)
			{
				PostHandOver();
			}
			continue;
		}
		if (!bHaveNext)
		{
			if (!bPost && !bFreed)
			{
				W.Wake->Wait(WaitMs);
			}
			continue;
		}
		if (!Next.Work)
		{
			// Made whole here, off the game thread, unless its owner keeps it unread for now.
			Next.Frame.Message = VornicCollab::FromRelayText(Next.Frame.Text, &Next.Frame.bNamedTwice);
			Next.bCompact = Next.Frame.Message.IsValid() && !MakeWholeUnlessKept(*Next.Frame.Message);
		}
		bool bPostRead = false;
		{
			FScopeLock Guard(&S.Lock);
			const bool bShed = W.Reading.bActive && W.Reading.bShed;
			// Moved to another sender while it was read (the owner listed its account).
			Next.Key = W.Reading.Key;
			W.Reading.bActive = false;
			if (Next.Generation == S.Generation && !bShed)
			{
				W.ReadChars += Next.Chars;
				W.Read.push_back(MoveTemp(Next));
				bPostRead = !S.bPaused && !S.bHandOverPosted;
				S.bHandOverPosted = S.bHandOverPosted || bPostRead;
			}
		}
		if (bPostRead)
		{
			PostHandOver();
		}
		// A frame shed while it was read, or of a connection reset meanwhile, goes with Next, outside
		// the lock.
	}
}

void FVornicRelayIntake::PostHandOver()
{
	// One plain item on the game thread's queue for everything read meanwhile.
	FGameThreadQueue::Enqueue([Weak = State->Owner] {
		if (const TSharedPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->HandOver();
		}
	});
}

void FVornicRelayIntake::HandOver()
{
	FState& S = *State;
	{
		FScopeLock Guard(&S.Lock);
		S.bHandOverPosted = false;
	}
	// A new engine frame brings a new budget; so does a frame's time gone by, without one, since the
	// budget ran out.
	const uint64 Frame = GFrameCounter.load();
	const double Now = FPlatformTime::Seconds();
	if (!bWindowStarted || Frame != WindowFrame || (WindowSpent >= Limits.FrameBudgetSeconds && Now - SpentAt >= FrameGapSeconds))
	{
		bWindowStarted = true;
		WindowFrame = Frame;
		WindowSpent = 0.0;
	}
	// Held while the owner is called: it may drop the intake inside the callback.
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Keep = AsShared();
	while (true)
	{
		FState::FEntry Entry;
		int32 WayIndex = OtherWay;
		// A frame taken unpaid that its sender's budget cannot pay now.
		bool bDropped = false;
		{
			FScopeLock Guard(&S.Lock);
			FState::FWay* Way = S.NextToHandOver();
			if (!Way)
			{
				return;
			}
			const FState::FEntry& Front = Way->Read.front();
			if (Front.Seq == Way->MakingSeq || (Front.bCompact && !bKeepsUnread.load()))
			{
				// Its reading thread makes it whole and then queues the hand-over again.
				S.bHandOverWaits = true;
				return;
			}
			if (WindowSpent >= Limits.FrameBudgetSeconds)
			{
				SpentAt = FPlatformTime::Seconds();
				S.bPaused = true;
				S.ResumeAt = FSteadyClock::now() + std::chrono::duration_cast<FSteadyClock::duration>(std::chrono::duration<double>(FrameGapSeconds));
				for (FState::FWay& Wake : S.Ways)
				{
					Wake.Wake->Trigger();
				}
				return;
			}
			Entry = MoveTemp(Way->Read.front());
			Way->Read.pop_front();
			Way->ReadChars -= Entry.Chars;
			WayIndex = Way == &S.Ways[FirstWay] ? FirstWay : OtherWay;
			if (Entry.Work)
			{
				S.PendingWork.pop_front();
			}
			else
			{
				S.Uncount(WayIndex, Entry.Key, Entry.Chars);
				bDropped = Entry.bUnpaid && !S.PaySenderBudget(Label, Entry.From, Entry.Key, Entry.Chars, FPlatformTime::Seconds(), true);
				if (bDropped)
				{
					++NumOverBudget;
					S.Ways[WayIndex].Released.Add(MoveTemp(Entry.Frame));
				}
			}
		}
		if (bDropped)
		{
			S.Ways[WayIndex].Wake->Trigger();
			continue;
		}
		const double Start = FPlatformTime::Seconds();
		if (Entry.Work)
		{
			Entry.Work();
			WindowSpent += FMath::Max(0.0, FPlatformTime::Seconds() - Start);
			continue;
		}
		if (OnFrame)
		{
			OnFrame(Entry.Frame);
		}
		WindowSpent += FMath::Max(0.0, FPlatformTime::Seconds() - Start);
		// A long frame's text and message go on its way's reading thread.
		{
			FScopeLock Guard(&S.Lock);
			S.Ways[WayIndex].Released.Add(MoveTemp(Entry.Frame));
		}
		S.Ways[WayIndex].Wake->Trigger();
	}
}
