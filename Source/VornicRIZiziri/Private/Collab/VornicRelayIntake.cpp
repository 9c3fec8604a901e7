#include "Collab/VornicRelayIntake.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicHandOverChoice.h"
#include "Collab/VornicIntakeLedger.h"
#include "Collab/VornicIntakePool.h"
#include "Collab/VornicIntakeReadAhead.h"
#include "Collab/VornicIntakeShedding.h"
#include "Collab/VornicIntakeWays.h"
#include "Collab/VornicLongWelcome.h"
#include "Collab/VornicRelayPeerList.h"
#include "Misc/SaidOnce.h"
#include "Collab/VornicSenderShares.h"
#include "CoreGlobals.h"
#include "Dom/JsonCompactDocument.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformMemory.h"
#include "HAL/PlatformMisc.h"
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

	// The reading threads of a way: the small and the longer frames are each read by several at once
	// (and handed over in the order they were taken all the same), so that what waits behind them is
	// read and made in a share of the time one thread would take; the host's by one. Each reads,
	// makes and frees in a place of the intakes' pool (FVornicIntakePool).
	using namespace VornicIntakeWays;
	int32 ReadersFor(int32 Way)
	{
		return Way == FirstWay ? 1 : FMath::Clamp(FVornicIntakePool::Get().MaxRunning() - 1, 1, MaxReaders);
	}

	// A long model is made by as many threads together as it takes for each to make at most a
	// thread's work of the room's order (WorkPerThread, as its bytes count in its price), up to eight
	// (the frames behind it in the room's order wait for it); it is let go by as many as are free.
	constexpr int32 MaxMakers = 8;

	int32 MakersFor(int64 WholeBytes, int64 WorkPerThread)
	{
		const int64 Threads = (WholeBytes + FMath::Max<int64>(1, WorkPerThread) - 1) / FMath::Max<int64>(1, WorkPerThread);
		return int32(FMath::Clamp<int64>(Threads, 1, FMath::Min(MaxMakers, FVornicIntakePool::Get().MaxRunning())));
	}

	// The sender a frame's opening names, read from at most its first MaxStampChars characters: the
	// relay stamps its sender first ({"from":<id>,...), so a frame that opens with a "from" naming a
	// peer by a plain whole number is that peer's, or is refused once scanned (it names "from" twice,
	// or is no JSON object). False when the opening says nothing that plain (the full scan decides).
	constexpr SIZE_T MaxStampChars = 64;
	template <typename CharT>
	bool StampedSender(const CharT* Text, SIZE_T Len, int32& OutFrom)
	{
		const SIZE_T End = FMath::Min(Len, MaxStampChars);
		SIZE_T At = 0;
		const auto SkipSpace = [&] {
			while (At < End && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
			{
				++At;
			}
		};
		const auto Expect = [&](const char* Literal) {
			SkipSpace();
			for (; *Literal; ++Literal, ++At)
			{
				if (At >= End || Text[At] != CharT(*Literal))
				{
					return false;
				}
			}
			return true;
		};
		if (!Expect("{") || !Expect("\"from\"") || !Expect(":"))
		{
			return false;
		}
		SkipSpace();
		const SIZE_T First = At;
		int64 Value = 0;
		for (; At < End && At - First < 10 && Text[At] >= '0' && Text[At] <= '9'; ++At)
		{
			Value = Value * 10 + int64(Text[At] - '0');
		}
		const SIZE_T Digits = At - First;
		SkipSpace();
		if (Digits == 0 || (Digits > 1 && Text[First] == '0') || Value > MAX_int32 || At >= End || (Text[At] != ',' && Text[At] != '}'))
		{
			return false;
		}
		OutFrom = int32(Value);
		return true;
	}
}

FVornicRelayIntake::FLimits FVornicRelayIntake::FLimits::FromSettings()
{
	const TCHAR* const Section = TEXT("VornicRelayLimits");
	constexpr int64 MaxChars = 1ll << 40;
	constexpr int64 MaxBytes = 1ll << 44;
	static const TLimitSetting<double> BytesPerSecond(Section, TEXT("SenderBytesPerSecond"), FVornicRelayIntake::SenderBytesPerSecond, 1.0, 1e12);
	static const TLimitSetting<double> BurstBytes(Section, TEXT("SenderBurstBytes"), FVornicRelayIntake::SenderBurstBytes, 1.0, 1e15);
	static const TLimitSetting<int64> WaitingBytes(Section, TEXT("MaxWaitingBytes"), FVornicRelayIntake::MaxWaitingBytes, 1, MaxBytes);
	static const TLimitSetting<int64> SmallChars(Section, TEXT("SmallFrameChars"), FVornicRelayIntake::SmallFrameChars, 1, MaxChars);
	static const TLimitSetting<int64> ReserveBytes(Section, TEXT("SmallFrameReserveBytes"), FVornicRelayIntake::SmallFrameReserveBytes, 1, MaxBytes);
	static const TLimitSetting<int64> ReadAheadBytes(Section, TEXT("MaxReadAheadBytes"), FVornicRelayIntake::MaxReadAheadBytes, 1, MaxBytes);
	static const TLimitSetting<double> BudgetSeconds(Section, TEXT("FrameBudgetSeconds"), FVornicRelayIntake::FrameBudgetSeconds, 0.0001, 1.0);
	static const TLimitSetting<double> ModelPerChar(Section, TEXT("MaxModelBytesPerChar"), FVornicRelayIntake::MaxModelBytesPerChar, 1.0, 1e6);
	static const TLimitSetting<int64> OrderWork(Section, TEXT("MaxOrderWorkPerThread"), FVornicRelayIntake::MaxOrderWorkPerThread, 1, MaxBytes);
	static const TLimitSetting<int64> TrimAfter(Section, TEXT("TrimAfterFreedBytes"), FVornicRelayIntake::TrimAfterFreedBytes, 1, MaxBytes);
	FLimits Limits;
	Limits.SenderBytesPerSecond = BytesPerSecond.Get();
	Limits.SenderBurstBytes = BurstBytes.Get();
	Limits.MaxWaitingBytes = WaitingBytes.Get();
	Limits.SmallFrameChars = SmallChars.Get();
	Limits.SmallFrameReserveBytes = ReserveBytes.Get();
	Limits.MaxReadAheadBytes = ReadAheadBytes.Get();
	Limits.FrameBudgetSeconds = BudgetSeconds.Get();
	Limits.MaxModelBytesPerChar = ModelPerChar.Get();
	Limits.MaxOrderWorkPerThread = OrderWork.Get();
	Limits.TrimAfterFreedBytes = TrimAfter.Get();
	return Limits;
}

// Everything below is guarded by Lock: the ways and the parts that count, shed and choose among
// their frames (each of one job: VornicIntakeLedger.h, VornicIntakeShedding.h,
// VornicIntakeReadAhead.h, VornicHandOverChoice.h), and the glue's own flags.
struct FVornicRelayIntake::FState
{
	using FEntry = FVornicIntakeEntry;
	using FReading = FVornicIntakeReading;
	using FLetGo = FVornicIntakeLetGo;
	using FWay = FVornicIntakeWay;

	explicit FState(FVornicRelayIntake& Intake)
		: Limits(Intake.Limits), Shares(FVornicSenderShares::FSettings::FromSettings(Limits.SenderBytesPerSecond, Limits.SenderBurstBytes)),
		  Ledger(Shares, FVornicIntakeMemory(Limits.MaxWaitingBytes, Limits.SmallFrameReserveBytes, Limits.TrimAfterFreedBytes),
			  FVornicRoomOrder(Limits.MaxOrderWorkPerThread, ReadersFor(LongWay))),
		  ReadAhead(Limits.MaxReadAheadBytes), Shedding(Ways, Ledger, Shares, Intake.Label, Intake.NumShed), OverBudgetSaid(FMath::Max(1, Shares.Settings.MaxSenders), ESaidOnceWhenFull::ForgetAll),
		  TooHeavySaid(FMath::Max(1, Shares.Settings.MaxSenders), ESaidOnceWhenFull::ForgetAll)
	{
		for (int32 Way = 0; Way < NumWays; ++Way)
		{
			Ways[Way].NumReaders = ReadersFor(Way);
		}
	}

	const FLimits Limits;
	FCriticalSection Lock;
	FWay Ways[NumWays];
	// What each sender sent and holds (what may be shed: the other ways' frames of peers; the host's
	// and the relay's own are never shed for another's), and its budget.
	FVornicSenderShares Shares;
	// Who sends, as the owner last said.
	FVornicRelaySenders Senders;
	// What the frames hold and cost, waiting and let go until freed, and the room's order.
	FVornicIntakeLedger Ledger;
	FVornicIntakeReadAhead ReadAhead;
	FVornicIntakeShedding Shedding;
	TSaidOnce<int64> OverBudgetSaid;
	TSaidOnce<int64> TooHeavySaid;
	// A hand-over stopped at a frame that its reading thread makes whole: that thread queues the
	// next hand-over.
	bool bHandOverWaits = false;
	uint64 NextSeq = 1;
	// The order numbers of the posted work not yet run, oldest first.
	std::deque<uint64> PendingWork;
	// Moves on at every reset: what was taken before is dropped wherever it is.
	uint32 Generation = 0;
	bool bStop = false;
	// A hand-over is queued on the game thread.
	bool bHandOverPosted = false;
	// The last hand-over spent its engine frame's budget, or stopped at a frame that waits for its
	// sender's earnings: the next is queued at ResumeAt.
	bool bPaused = false;
	FSteadyClock::time_point ResumeAt;
	// The reading threads have been started.
	bool bStarted = false;
	TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Owner;

	bool GoesFirst(int32 From) const { return Senders.HostPeerId != -1 && From == Senders.HostPeerId; }

	int64 KeyOf(int32 From) const
	{
		const int64* Account = Senders.Accounts.Find(From);
		return FVornicSenderShares::KeyOf(From, Account ? *Account : -1);
	}

	// The way a frame goes: the host's; the relay's own, posted work and small frames; longer ones.
	int32 WayOf(int32 From, int64 Chars) const { return GoesFirst(From) ? FirstWay : From == -1 || Chars <= Limits.SmallFrameChars ? SmallWay : LongWay; }

	// A frame taken (FEntry) or let go while it waits (FEntry, FReading) counts, or no more counts,
	// in what is held, in what its sender holds and in the room's order.
	template <typename FWaiting>
	void Count(int32 Way, const FWaiting& Frame)
	{
		Ledger.Count(Way == FirstWay, Frame.Key, {Frame.Bytes, Frame.Ordered, Frame.Serial});
	}
	template <typename FWaiting>
	void Uncount(int32 Way, const FWaiting& Frame)
	{
		Ledger.Uncount(Way == FirstWay, Frame.Key, {Frame.Bytes, Frame.Ordered, Frame.Serial});
	}

	// The lengths the sender's frames taken after Seq, not read yet, paid when they were taken.
	double PaidAfter(int64 Key, uint64 Seq) const
	{
		double Paid = 0.0;
		for (const FWay& W : Ways)
		{
			for (const FEntry& Entry : W.Taken)
			{
				Paid += !Entry.Work && Entry.Key == Key && Entry.Seq > Seq && Entry.Due <= 0.0 ? double(Entry.Chars) : 0.0;
			}
		}
		return Paid;
	}

	// Whether a sender's frame may be read beside its frames being read: it and they are of a sender
	// listed, with nothing owed, whose budget pays the most any of them may still cost (their lengths
	// were paid as they were taken; what a model may hold at most beyond that, for each character),
	// so that whichever is read first, none is refused for what the others paid.
	bool PaysBeside(const FWay& W, const FEntry& Entry, double Now)
	{
		if (Entry.Work || Entry.Due > 0.0 || !Entry.bStamped || Entry.From == -1)
		{
			return false;
		}
		double Chars = double(Entry.Chars);
		W.ForEachReading([&](const FReading& Reading, int32) { Chars += Reading.Key == Entry.Key ? Reading.Counted : 0.0; });
		return Shares.LevelOf(Entry.Key, Now) >= Chars * (Limits.MaxModelBytesPerChar - 1.0);
	}

	void NoteOverBudget(const FString& Label, int32 From, int64 Key)
	{
		if (OverBudgetSaid.First(Key))
		{
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": peer %d sends more than its share; frames beyond it are dropped (said once per peer)"), *Label, From);
		}
	}

	// A read frame whose model would hold more than MaxModelBytesPerChar for each character of its
	// text (at least MinFrameCost of them) is no honest peer's: it is dropped before it is made
	// (said once per sender). The relay's own frames are never.
	bool IsTooHeavy(const FString& Label, const FEntry& Entry, int64 ModelBytes)
	{
		if (Entry.From == -1 || double(ModelBytes) <= Limits.MaxModelBytesPerChar * double(Entry.Chars))
		{
			return false;
		}
		if (TooHeavySaid.First(Entry.Key))
		{
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": peer %d sent a message of %lld characters whose parts would hold %lld bytes, more than %.0f for each: it is dropped, and any such message of that peer after it (said once per peer)"),
				*Label, Entry.From, static_cast<long long>(Entry.Frame.Text.Len()), static_cast<long long>(ModelBytes), Limits.MaxModelBytesPerChar);
		}
		return true;
	}

	// What of the sender's frames waiting in the room's order may give way there: those not being
	// read or made.
	int64 YieldableOf(int64 Key) const
	{
		int64 Work = 0;
		for (const int32 Way : OtherWays)
		{
			const FWay& W = Ways[Way];
			for (const FEntry& Entry : W.Taken)
			{
				Work += !Entry.Work && Entry.Key == Key ? Entry.Ordered : 0;
			}
			for (const FEntry& Entry : W.Read)
			{
				Work += !Entry.Work && Entry.Key == Key && Entry.Seq != W.MakingSeq ? Entry.Ordered : 0;
			}
		}
		return Work;
	}

	// Whether the sender of the frame being read (Entry, as it was taken) could pay Beyond its
	// length once it is read, as its reading thread would have it pay then: it owes it anyway where
	// it was due when handed over, or where its budget with what its frames taken after it paid
	// holds that much, or soon will (a new connection's earnings).
	bool CouldPay(const FEntry& Entry, const FReading& Reading, double Beyond, double Now)
	{
		return Beyond <= 0.0 || Entry.Due > 0.0 || Shares.CouldPay(Reading.Key, Beyond, Now) || Shares.LevelOf(Reading.Key, Now) + PaidAfter(Reading.Key, Reading.Seq) >= Beyond
			|| Shares.PaysAt(Reading.Key, Beyond, Now) >= 0.0;
	}

	// Whether the frame being read could still be taken into the room's order at Price
	// (FVornicRoomOrder::CouldTake); false once it was shed meanwhile.
	bool CouldOrder(const FReading& Reading, int64 Price)
	{
		if (!Reading.bActive || Reading.bShed)
		{
			return false;
		}
		Shedding.EndLingering();
		return Ledger.Order.CouldTake(Reading.Key, Reading.Ordered, Price, [this](int64 Sender) { return YieldableOf(Sender); });
	}

	// The reading and making threads whose read-ahead counts the way's (room was made in it).
	void WakeReadersOf(int32 Way)
	{
		Ways[Way].WakeReaders();
		if (Way == SmallWay)
		{
			Ways[LongWay].WakeReaders();
		}
	}

	// The thread that makes the way's read frames left compact whole, to make one.
	void WakeMaking(int32 Way) { Ways[Way].Wakes[0]->Trigger(); }

	// The others' frames of the peer are the sender Key's from now on; what they hold moves with
	// them, but for those of Merged (whose record Key took over whole).
	void Rekey(int32 From, int64 Key, int64 Merged)
	{
		const auto Move = [this, From, Key, Merged](int64& EntryKey, int32 EntryFrom, int64 Bytes, int64 InOrder, int64 Serial) {
			if (EntryFrom == From && EntryKey != Key)
			{
				Ledger.Move(EntryKey, Key, {Bytes, InOrder, Serial}, EntryKey == Merged);
				EntryKey = Key;
			}
		};
		for (const int32 Way : OtherWays)
		{
			FWay& W = Ways[Way];
			for (std::deque<FEntry>* Queue : {&W.Taken, &W.Read})
			{
				for (FEntry& Entry : *Queue)
				{
					Move(Entry.Key, Entry.Work ? -1 : Entry.From, Entry.Bytes, Entry.Ordered, Entry.Serial);
				}
			}
			for (FReading& Reading : W.Readings)
			{
				if (Reading.bActive && !Reading.bShed)
				{
					Move(Reading.Key, Reading.From, Reading.Bytes, Reading.Ordered, Reading.Serial);
				}
			}
		}
		Ledger.Order.Rekey(From, Key);
	}
};

class FVornicRelayIntake::FReader : public FRunnable
{
public:
	// One of a way's reading threads (Slot).
	FReader(FVornicRelayIntake& InIntake, int32 InWay, int32 InSlot) : Intake(InIntake), Way(InWay), Slot(InSlot) {}
	uint32 Run() override
	{
		Intake.ReadFrames(Way, Slot);
		return 0;
	}

private:
	FVornicRelayIntake& Intake;
	const int32 Way;
	const int32 Slot;
};

FVornicRelayIntake::FVornicRelayIntake(const FString& InLabel) : Label(InLabel), Limits(FLimits::FromSettings()), State(MakeUnique<FState>(*this))
{
}

FVornicRelayIntake::~FVornicRelayIntake()
{
	{
		FScopeLock Guard(&State->Lock);
		State->bStop = true;
	}
	for (int32 Way = 0; Way < NumWays; ++Way)
	{
		State->Ways[Way].WakeReaders();
	}
	for (FState::FWay& Way : State->Ways)
	{
		for (FRunnableThread* Thread : Way.Threads)
		{
			if (Thread)
			{
				Thread->WaitForCompletion();
				delete Thread;
			}
		}
		// What was let go and not freed yet goes here.
		for (FState::FLetGo& Frame : Way.Released)
		{
			VornicCollab::LetGoWhole(Frame.Frame.Message, 1);
		}
		Way.Released.Reset();
	}
	// And what the allocator keeps of what its threads freed goes back to the system.
	FPlatformMemory::Trim();
}

bool FVornicRelayIntake::Take(FString&& Text, double ArrivedAt)
{
	const int64 Chars = FMath::Max(int64(Text.Len()), int64(MinFrameCost));
	// The relay writes its stamp first: the sender it names pays for the frame's length before its
	// text is scanned, and keeps the charge if the scan refuses it. Past its budget the frame is
	// refused by its length alone.
	int32 Stamped = -1;
	const EStampPaid StampPaid = StampOf(*Text, SIZE_T(Text.Len()), Stamped) ? PayStamped(Stamped, Chars) : EStampPaid::NotYet;
	if (StampPaid == EStampPaid::Refused)
	{
		return false;
	}
	// The sender is known before anything of the frame is read: from a scan of the frame for its
	// "from", so that a frame dropped or shed on arrival costs that scan and nothing more; for a long
	// frame of the relay's stamp, from the stamp, its reading checking the rest of it (on a reading
	// thread, off the socket's).
	const bool bScanned = Stamped == -1 || Text.Len() <= Limits.SmallFrameChars;
	int32 From = Stamped;
	bool bNamedTwice = false;
	// The relay's welcome or join that lists a peer's refused field is taken without that field.
	bool bPeerList = false;
	if (bScanned && !VornicCollab::RelaySenderOf(Text, From, &bNamedTwice) && !VornicRelayPeerList::TakeMended(Label, Text, bPeerList))
	{
		if (bNamedTwice && !bPeerList)
		{
			NoteNamedTwice();
		}
		if (Stamped != -1 && StampPaid == EStampPaid::NotYet)
		{
			// Not paid yet, owed: a sender not listed yet owes it to the budget it is listed under.
			FScopeLock Guard(&State->Lock);
			State->Shares.Owe(State->KeyOf(Stamped), double(Chars), FPlatformTime::Seconds());
		}
		return false;
	}
	const int64 Len = Text.Len();
	return TakeRead(MoveTemp(Text), std::string(), Len, From, Stamped, StampPaid, !bScanned, ArrivedAt);
}

bool FVornicRelayIntake::TakeUtf8(std::string& Utf8, double ArrivedAt)
{
	int32 Stamped = -1;
	if (Utf8.size() <= size_t(Limits.SmallFrameChars) || !StampOf(Utf8.data(), Utf8.size(), Stamped))
	{
		return false;
	}
	// Its length as text, as its text will count it.
	const int64 Len = Utf16Length(Utf8.data(), Utf8.size());
	if (Len <= Limits.SmallFrameChars)
	{
		return false;
	}
	const EStampPaid StampPaid = PayStamped(Stamped, FMath::Max(Len, int64(MinFrameCost)));
	if (StampPaid != EStampPaid::Refused)
	{
		TakeRead(FString(), std::move(Utf8), Len, Stamped, Stamped, StampPaid, true, ArrivedAt);
	}
	return true;
}

int64 FVornicRelayIntake::Utf16Length(const char* Utf8, SIZE_T Size)
{
	// Each byte but a continuation begins a letter; one of four bytes makes two units.
	int64 Units = 0;
	for (SIZE_T At = 0; At < Size; ++At)
	{
		const uint8 Byte = uint8(Utf8[At]);
		Units += int64((Byte & 0xC0) != 0x80) + int64(Byte >= 0xF0);
	}
	return Units;
}

bool FVornicRelayIntake::TakeRead(FString&& Text, std::string&& Utf8, int64 Len, int32 From, int32 Stamped, EStampPaid StampPaid, bool bStamped, double ArrivedAt)
{
	const int64 Chars = FMath::Max(Len, int64(MinFrameCost));
	const double Now = FPlatformTime::Seconds();
	// Texts shed unread are let go once the lock is released.
	TArray<FString> Unread;
	bool bTaken = false;
	bool bShedAny = false;
	int32 Way = SmallWay;
	{
		FState& S = *State;
		FScopeLock Guard(&S.Lock);
		const bool bFirst = S.GoesFirst(From);
		// The host's and the relay's own frames make others give way; the relay's cost no budget.
		const bool bProtected = bFirst || From == -1;
		Way = S.WayOf(From, Len);
		const int64 Key = From == -1 ? 0 : S.KeyOf(From);
		// A sender the owner has not listed yet (it just came, or this machine's welcome is not read
		// yet) is paid for once the owner has said which budget is its own: when the frame is handed
		// over, after the relay's frame that listed it. So is a new connection's frame that its budget
		// pays only once it has earned it, soon.
		const bool bListed = From != -1 && S.Senders.Accounts.Contains(From);
		double Due = From != -1 && !bListed ? double(Chars) : 0.0;
		if (bListed && !(StampPaid == EStampPaid::Paid && Stamped == From) && !S.Shares.Pay(Key, double(Chars), Now))
		{
			if (S.Shares.PaysAt(Key, double(Chars), Now) < 0.0)
			{
				S.NoteOverBudget(Label, From, Key);
				++NumOverBudget;
				return false;
			}
			Due = double(Chars);
		}
		const bool bReserve = bProtected || Len <= Limits.SmallFrameChars;
		// Counted at the most it may hold once read, until it is.
		const int64 Bytes = Chars * ReadBytesPerChar;
		// Past the cap the loudest sender gives way, while it kept more than this one; the host's and
		// the relay's own frames make any other give way. A frame kept counts in its sender's claim.
		const int32 ShedBefore = NumShed;
		bTaken = S.Shedding.MakeRoom(Key, bProtected, Bytes, S.Ledger.Memory.CapFor(bReserve), Now, Unread);
		bShedAny = NumShed != ShedBefore;
		if (bTaken)
		{
			// A stretch of shedding ends once half of what waited has been handed over.
			S.Shedding.EndStretchBelow(Limits.MaxWaitingBytes / 2);
			FState::FEntry& Entry = S.Ways[Way].Taken.emplace_back();
			Entry.Frame.Text = MoveTemp(Text);
			Entry.Utf8 = std::move(Utf8);
			Entry.Frame.TakenAt = Now;
			Entry.Frame.ArrivedAt = ArrivedAt > 0.0 && ArrivedAt <= Now ? ArrivedAt : Now;
			Entry.Chars = Chars;
			Entry.Counted = Key != 0 ? double(Chars) : 0.0;
			Entry.Due = Due;
			Entry.Bytes = Bytes;
			// A peer's frame of the room's order counts there at its length until it is read.
			Entry.Ordered = Way != FirstWay && Key != 0 ? Chars : 0;
			Entry.Serial = Entry.Ordered;
			Entry.Key = Key;
			Entry.From = From;
			Entry.Seq = S.NextSeq++;
			Entry.Generation = S.Generation;
			Entry.bReserve = bReserve;
			Entry.bStamped = bStamped;
			// Counted in the claim first: a sender first heard of here is a new connection.
			if (Key != 0)
			{
				S.Shares.Count(Key, double(Chars), Now);
			}
			S.Count(Way, Entry);
		}
	}
	if (bTaken)
	{
		StartReaders();
	}
	// The reading threads read what was taken, and free what was shed once read.
	if (bShedAny)
	{
		for (const int32 Other : OtherWays)
		{
			State->Ways[Other].WakeReaders();
		}
	}
	State->Ways[Way].WakeReaders();
	return bTaken;
}

void FVornicRelayIntake::Post(TUniqueFunction<void()> Work)
{
	{
		FScopeLock Guard(&State->Lock);
		FState::FEntry& Entry = State->Ways[SmallWay].Taken.emplace_back();
		Entry.Work = MoveTemp(Work);
		Entry.Seq = State->NextSeq++;
		Entry.Generation = State->Generation;
		State->PendingWork.push_back(Entry.Seq);
	}
	StartReaders();
	State->Ways[SmallWay].WakeReaders();
}

void FVornicRelayIntake::LetGo(TArray<TSharedRef<FJsonObject>>&& Messages)
{
	if (Messages.IsEmpty())
	{
		return;
	}
	{
		FScopeLock Guard(&State->Lock);
		for (TSharedRef<FJsonObject>& Message : Messages)
		{
			FVornicRelayFrame Kept;
			Kept.Message = MoveTemp(Message);
			State->Ledger.LetGo(State->Ways[SmallWay], MoveTemp(Kept), 0);
		}
		// A shared reference is copied, not moved: the caller's go here, under the lock, before the
		// freeing thread can take its own, so that the last is never the caller's.
		Messages.Empty();
	}
	StartReaders();
	State->Ways[SmallWay].WakeReaders();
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
				S.Ledger.LetGo(Way, MoveTemp(Entry.Frame), Entry.Held);
			}
			Queue->clear();
		}
		for (FState::FReading& Reading : Way.Readings)
		{
			Reading.bShed = true;
		}
		Way.ReadBytes = 0;
	}
	S.Ledger.Memory.Reset();
	S.Ledger.Order.Reset();
	S.PendingWork.clear();
	// What is held does not outlive a reset, and the owner lists its peers again; only the records of
	// accounts the relay vouched for do: any other ended with this connection.
	S.Shares.ForgetHeld();
	TSet<int64> Vouched;
	for (const TPair<int32, int64>& Listed : S.Senders.Accounts)
	{
		if (S.Senders.bVouched && Listed.Value > 0)
		{
			Vouched.Add(Listed.Value);
		}
	}
	S.Shares.KeepOnly(Vouched);
	S.Senders = FVornicRelaySenders();
	S.bPaused = false;
	S.Shedding.Reset();
	S.bHandOverWaits = false;
	for (int32 Way = 0; Way < NumWays; ++Way)
	{
		S.Ways[Way].WakeReaders();
	}
}

bool FVornicRelayIntake::RefusesUnread(const char* Utf8, SIZE_T Size)
{
	int32 Stamped = -1;
	if (!StampOf(Utf8, Size, Stamped))
	{
		return false;
	}
	// Charged by the characters its bytes make as text, as its text will be: at most one a byte, at
	// least one for three; counted only where the budget pays the fewest and not the most (a
	// four-byte letter makes two; a stray byte that makes one counts nothing here).
	const int64 Most = FMath::Max(int64(Size), int64(MinFrameCost));
	const int64 Fewest = FMath::Max(int64((Size + 2) / 3), int64(MinFrameCost));
	if (PaysLength(Stamped, Most))
	{
		return false;
	}
	if (!PaysLength(Stamped, Fewest))
	{
		return RefusedByLength(Stamped, Fewest);
	}
	return RefusedByLength(Stamped, FMath::Max(Utf16Length(Utf8, Size), int64(MinFrameCost)));
}

bool FVornicRelayIntake::PaysLength(int32 From, int64 Chars)
{
	FState& S = *State;
	FScopeLock Guard(&S.Lock);
	return !S.Senders.Accounts.Contains(From) || S.Shares.PaysAt(S.KeyOf(From), double(Chars), FPlatformTime::Seconds()) >= 0.0;
}

double FVornicRelayIntake::PriceOf(int64 Chars, const VornicCollab::FRelayFrameBytes& Held, bool bMadeWhole)
{
	return double(FMath::Max3(FMath::Max(Chars, int64(MinFrameCost)), Held.Steps, bMadeWhole ? Held.Whole : Held.Compact));
}

double FVornicRelayIntake::PriceOf(const FString& Text)
{
	VornicCollab::FRelayFrameBytes Held;
	VornicCollab::FromRelayText(Text, nullptr, &Held);
	return PriceOf(Text.Len(), Held, true);
}

double FVornicRelayIntake::BudgetOf(int32 PeerId) const
{
	FScopeLock Guard(&State->Lock);
	return State->Shares.LevelOf(State->KeyOf(PeerId), FPlatformTime::Seconds());
}

bool FVornicRelayIntake::StampOf(const TCHAR* Text, SIZE_T Len, int32& OutFrom)
{
	return StampedSender(Text, Len, OutFrom);
}

bool FVornicRelayIntake::StampOf(const char* Utf8, SIZE_T Size, int32& OutFrom)
{
	return StampedSender(Utf8, Size, OutFrom);
}

FVornicRelayIntake::EStampPaid FVornicRelayIntake::PayStamped(int32 From, int64 Chars)
{
	FState& S = *State;
	FScopeLock Guard(&S.Lock);
	if (!S.Senders.Accounts.Contains(From))
	{
		return EStampPaid::NotYet;
	}
	const int64 Key = S.KeyOf(From);
	const double Now = FPlatformTime::Seconds();
	if (S.Shares.Pay(Key, double(Chars), Now))
	{
		return EStampPaid::Paid;
	}
	// A new connection's frame its earnings pay soon is paid when it is handed over.
	if (S.Shares.PaysAt(Key, double(Chars), Now) >= 0.0)
	{
		return EStampPaid::NotYet;
	}
	S.NoteOverBudget(Label, From, Key);
	++NumOverBudget;
	return EStampPaid::Refused;
}

bool FVornicRelayIntake::RefusedByLength(int32 From, int64 Chars)
{
	FState& S = *State;
	FScopeLock Guard(&S.Lock);
	// A sender the owner has not listed is paid for once it is (its budget is not known yet).
	if (!S.Senders.Accounts.Contains(From))
	{
		return false;
	}
	const int64 Key = S.KeyOf(From);
	// A new connection's frame its earnings pay soon waits for them (PaysAt).
	if (S.Shares.PaysAt(Key, double(Chars), FPlatformTime::Seconds()) >= 0.0)
	{
		return false;
	}
	// Nothing is paid or counted: a frame lying about its sender here costs that sender nothing.
	S.NoteOverBudget(Label, From, Key);
	++NumOverBudget;
	return true;
}

void FVornicRelayIntake::NoteNamedTwice()
{
	if (!bDuplicateLogged.exchange(true))
	{
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": a message naming a field twice is dropped (and every such message after it)"), *Label);
	}
}

void FVornicRelayIntake::CountPeerObjects(const TArray<FVornicPeerObjectCost>& Costs)
{
	FState& S = *State;
	FScopeLock Guard(&S.Lock);
	const double Now = FPlatformTime::Seconds();
	for (const FVornicPeerObjectCost& Cost : Costs)
	{
		if (Cost.PeerId >= 0)
		{
			const int64 Key = S.KeyOf(Cost.PeerId);
			// Owed whatever its budget holds: the relay's frame was read for this peer's words.
			S.Shares.Count(Key, double(Cost.Bytes), Now);
			S.Shares.Owe(Key, double(Cost.Bytes), Now);
		}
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
	// A record the relay does not vouch for ends with its last peer (such a key is one peer's alone):
	// the record of a peer gone goes to its own key with its frames still waiting, so that the next
	// peer to name its account starts afresh, and is forgotten once they are gone. A new welcome
	// lists afresh: every peer of the listing before it has gone from this machine's view.
	for (const TPair<int32, int64>& Was : S.Senders.Accounts)
	{
		const int32 Peer = Was.Key;
		const int64 Key = S.KeyOf(Peer);
		if (Peer < 0 || (!bWelcome && Senders.Accounts.Contains(Peer)) || (S.Senders.bVouched && Was.Value > 0))
		{
			continue;
		}
		const int64 Own = FVornicSenderShares::PeerKey(Peer);
		if (Key != Own)
		{
			S.Shares.Merge(Key, Own, Now, true);
			S.Rekey(Peer, Own, Key);
		}
		S.Shares.End(Own);
	}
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
		for (int32 Way = 0; Way < NumWays; ++Way)
		{
			State->WakeMaking(Way);
		}
	}
}

bool FVornicRelayIntake::KeptUnread(const FJsonObject& Message) const
{
	return bKeepsUnread.load() && MayKeepUnread && MayKeepUnread(Message);
}

int32 FVornicRelayIntake::NumWaiting() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Memory.NumWaiting();
}

int64 FVornicRelayIntake::GetWaitingBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Memory.Waiting();
}

int64 FVornicRelayIntake::GetPeakWaitingBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Memory.PeakWaiting();
}

int64 FVornicRelayIntake::GetPeakReadAheadBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->ReadAhead.Peak();
}

int64 FVornicRelayIntake::GetOrderedBytes() const
{
	FScopeLock Guard(&State->Lock);
	State->Shedding.EndLingering();
	return State->Ledger.Order.Total();
}

int64 FVornicRelayIntake::GetPeakOrderedBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Order.Peak();
}

int64 FVornicRelayIntake::GetOrderBound() const
{
	return State->Ledger.Order.Bound();
}

int64 FVornicRelayIntake::GetHeldBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Memory.Held();
}

int64 FVornicRelayIntake::GetPeakHeldBytes() const
{
	FScopeLock Guard(&State->Lock);
	return State->Ledger.Memory.PeakHeld();
}

int32 FVornicRelayIntake::NumReadFirst() const
{
	FScopeLock Guard(&State->Lock);
	return int32(State->Ways[FirstWay].Read.size());
}

void FVornicRelayIntake::StartReaders()
{
	FScopeLock Guard(&State->Lock);
	if (State->bStarted)
	{
		return;
	}
	State->bStarted = true;
	State->Owner = AsShared();
	// The reading threads serve every peer: they run as their maker does, never below other programs,
	// as batch work in the intakes' pool (FVornicIntakePool), so that the game thread goes ahead.
	const TCHAR* const Names[NumWays] = {TEXT("IntakeHost"), TEXT("IntakeSmall"), TEXT("IntakeLong")};
	for (int32 Index = 0; Index < NumWays; ++Index)
	{
		FState::FWay& Way = State->Ways[Index];
		bool bStarted = true;
		for (int32 Slot = 0; Slot < Way.NumReaders; ++Slot)
		{
			Way.Runnables[Slot] = MakeUnique<FReader>(*this, Index, Slot);
			Way.Threads[Slot] = FVornicIntakePool::StartThread(Way.Runnables[Slot].Get(), Names[Index]);
			bStarted = bStarted && Way.Threads[Slot];
		}
		if (!bStarted)
		{
			UE_LOG(LogTemp, Error, TEXT("Relay socket \"%s\": no thread could be started to read its frames"), *Label);
		}
	}
}

bool FVornicRelayIntake::FreeReleased(int32 WayIndex)
{
	FState& S = *State;
	FState::FWay& W = S.Ways[WayIndex];
	TArray<FState::FLetGo> Frames;
	int64 Bytes = 0;
	{
		FScopeLock Guard(&S.Lock);
		if (W.Released.IsEmpty())
		{
			return false;
		}
		Frames = MoveTemp(W.Released);
		Bytes = W.ReleasedBytes;
		W.Released.Reset();
		W.ReleasedBytes = 0;
	}
	// Freed here, outside the lock, in a place of the pool; a long model by as many threads as it
	// grants.
	FVornicIntakePool::FPlace Place = FVornicIntakePool::Get().Enter();
	for (FState::FLetGo& Frame : Frames)
	{
		VornicCollab::LetGoWhole(Frame.Frame.Message, Place.Grow(MakersFor(Frame.Bytes, Limits.MaxOrderWorkPerThread)));
		Place.Shrink();
		Frame.Frame = FVornicRelayFrame();
	}
	Frames.Reset();
	int64 GiveBack = 0;
	{
		FScopeLock Guard(&S.Lock);
		W.ReleasingBytes -= Bytes;
		GiveBack = S.Ledger.Memory.Freed(Bytes);
	}
	// What the allocator keeps of what was freed goes back to the system now (an arena keeps it for
	// its own thread otherwise); it is held until then.
	if (GiveBack > 0)
	{
		FPlatformMemory::Trim();
		FScopeLock Guard(&S.Lock);
		S.Ledger.Memory.GaveBack(GiveBack);
	}
	// A frame that waits to be made alone may be now.
	S.WakeReadersOf(WayIndex);
	return true;
}

bool FVornicRelayIntake::MakeRead(int32 WayIndex)
{
	FState& S = *State;
	FState::FWay& W = S.Ways[WayIndex];
	TSharedPtr<FJsonObject> Making;
	int32 Makers = 1;
	bool bPost = false;
	{
		FScopeLock Guard(&S.Lock);
		const bool bKeeps = bKeepsUnread.load();
		const auto Made = std::find_if(W.Read.begin(), W.Read.end(), [&](const FState::FEntry& Entry) { return S.ReadAhead.WillMake(S.Ways, WayIndex, Entry, bKeeps); });
		if (Made != W.Read.end())
		{
			// Counted whole from now on, so that what is read meanwhile finds the room taken.
			W.MakingSeq = Made->Seq;
			W.ReadBytes += Made->WholeBytes - Made->Held;
			S.ReadAhead.NotePeak(S.Ways, WayIndex);
			Made->Held = Made->WholeBytes;
			Making = Made->Frame.Message;
			Makers = MakersFor(Made->WholeBytes, Limits.MaxOrderWorkPerThread);
		}
		else if (S.bHandOverWaits && !S.bPaused && !S.bHandOverPosted && !(!W.Read.empty() && W.Read.front().IsToBeMade(bKeeps)))
		{
			// The frame the hand-over waits for is not to be made any more (it was shed, or is kept
			// unread again): the hand-over goes on.
			S.bHandOverWaits = false;
			S.bHandOverPosted = true;
			bPost = true;
		}
	}
	if (bPost)
	{
		PostHandOver();
	}
	if (!Making.IsValid())
	{
		return false;
	}
	{
		FVornicIntakePool::FPlace Place = FVornicIntakePool::Get().Enter();
		VornicCollab::MakeWhole(*Making, Makers > 1 ? Place.WaitFor(Makers) : 1);
	}
	bool bPostMade = false;
	{
		FScopeLock Guard(&S.Lock);
		const uint64 MadeSeq = W.MakingSeq;
		W.MakingSeq = 0;
		const auto It = std::find_if(W.Read.begin(), W.Read.end(), [MadeSeq](const FState::FEntry& Entry) { return Entry.Seq == MadeSeq; });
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
	Making.Reset();
	if (bPostMade)
	{
		PostHandOver();
	}
	return true;
}

void FVornicRelayIntake::ReadFrames(int32 WayIndex, int32 Slot)
{
	FState& S = *State;
	FState::FWay& W = S.Ways[WayIndex];
	FState::FReading& Reading = W.Readings[Slot];
	// The first reading thread makes whole what was left compact, once it is to be made.
	const bool bMakesLeft = Slot == 0;
	while (true)
	{
		// What was let go is freed first (it is counted until it is); then a read frame left compact
		// that now is to be made whole: its owner keeps it unread no longer, or its model fits now.
		if (FreeReleased(WayIndex) || (bMakesLeft && MakeRead(WayIndex)))
		{
			continue;
		}
		TArray<FString> Unread;
		FState::FEntry Next;
		bool bHaveNext = false;
		bool bPost = false;
		uint32 WaitMs = 0xFFFFFFFFu;
		{
			FScopeLock Guard(&S.Lock);
			if (S.bStop)
			{
				return;
			}
			if (S.bPaused)
			{
				const FSteadyClock::time_point Now = FSteadyClock::now();
				if (Now >= S.ResumeAt)
				{
					S.bPaused = false;
					bPost = std::any_of(std::begin(S.Ways), std::end(S.Ways), [](const FState::FWay& Way) { return !Way.Read.empty(); }) && !S.bHandOverPosted;
					S.bHandOverPosted = S.bHandOverPosted || bPost;
				}
				else
				{
					WaitMs = uint32(std::chrono::duration_cast<std::chrono::milliseconds>(S.ResumeAt - Now).count()) + 1;
				}
			}
			// A frame is read beside the way's other readings while what they and it may hold at most
			// fits the read-ahead with what is read ahead, so that one thread alone reads as far ahead
			// as before; a sender's frames are read one at a time, so that each is paid for and judged
			// in the order they were taken, unless its budget pays the most they all may cost, so that
			// none of them can be refused for what another paid first.
			const int64 Beside = W.ReadingBytes();
			const bool bBeside = !W.Taken.empty() && W.Reads(W.Taken.front().Key);
			if (!W.Taken.empty() && FVornicIntakeReadAhead::Of(S.Ways, WayIndex) + Beside + (Beside > 0 ? W.Taken.front().Bytes : 0) < Limits.MaxReadAheadBytes
				&& (!bBeside || S.PaysBeside(W, W.Taken.front(), FPlatformTime::Seconds())))
			{
				Next = MoveTemp(W.Taken.front());
				W.Taken.pop_front();
				bHaveNext = true;
				Reading = {!Next.Work, false, Next.Key, Next.From, Next.Bytes, Next.Seq, Next.Counted, Next.Frame.TakenAt, Next.Ordered, Next.Serial, bBeside};
				// Another of the way's threads reads what is left.
				if (!W.Taken.empty() && W.NumReaders > 1)
				{
					W.WakeReaders(Slot);
				}
			}
		}
		if (bPost)
		{
			PostHandOver();
		}
		if (!bHaveNext)
		{
			if (!bPost)
			{
				W.Wakes[Slot]->Wait(WaitMs);
			}
			continue;
		}
		// Read into its compact form here, off the game thread, in a place of the pool, and counted at
		// what it holds then.
		FVornicIntakePool::FPlace Place = FVornicIntakePool::Get().Enter();
		bool bMake = false;
		// Frames were shed for it in the room's order: the freeing thread lets them go.
		bool bShedOthers = false;
		if (!Next.Work)
		{
			// A frame taken as its UTF-8 bytes is made text here, off the socket's thread.
			if (!Next.Utf8.empty())
			{
				Next.Frame.Text = FString(std::string_view(Next.Utf8));
				std::string().swap(Next.Utf8);
			}
			VornicCollab::FRelayFrameBytes Held;
			// A peer's long frame is asked as it is read whether its sender's budget could still pay
			// what its reading found so far, and the room's order still take it: one that could not is
			// refused there, having cost only what its reading did, so that a quiet frame taken behind
			// it waits for that and no more.
			bool bPastBudget = false;
			const auto GoesOn = [&](int64 Built) {
				const int64 Price = FMath::Max(Next.Chars, Built);
				FScopeLock Guard(&S.Lock);
				bPastBudget = Reading.bActive && !Reading.bShed && !S.CouldPay(Next, Reading, double(Price - Next.Chars), FPlatformTime::Seconds());
				return !bPastBudget && S.CouldOrder(Reading, Price);
			};
			const FJsonReadCheck Check{FMath::Max<int64>(1 << 20, Limits.MaxOrderWorkPerThread / 16), GoesOn};
			const bool bChecked = WayIndex == LongWay && Next.Ordered > 0;
			Next.Frame.Message = VornicCollab::FromRelayText(Next.Frame.Text, &Next.Frame.bNamedTwice, &Held, bChecked ? &Check : nullptr);
			const int64 TextBytes = int64(Next.Frame.Text.GetAllocatedSize());
			const bool bRead = Next.Frame.Message.IsValid();
			const int64 Bytes = TextBytes + (bRead ? Held.Compact : 0);
			Next.WholeBytes = TextBytes + (bRead ? Held.Whole : 0);
			Next.bCompact = bRead && Held.Whole != Held.Compact;
			Next.bKept = Next.bCompact && KeptUnread(*Next.Frame.Message);
			Next.bUnread = Next.bCompact && ReadsFields && !ReadsFields(*Next.Frame.Message);
			Next.bStandsAlone = bRead && StandsAlone && StandsAlone(*Next.Frame.Message);
			const double Now = FPlatformTime::Seconds();
			FScopeLock Guard(&S.Lock);
			const bool bLive = Reading.bActive && !Reading.bShed && Next.Generation == S.Generation;
			if (bLive && bRead && S.IsTooHeavy(Label, Next, Held.Whole))
			{
				++NumTooHeavy;
				Reading.bShed = true;
				S.Uncount(WayIndex, Reading);
			}
			if (bLive && Held.bStopped && !Reading.bShed)
			{
				// Stopped midway: its sender's budget could not pay what its reading found (dropped as a
				// frame its budget cannot pay once read is: its length paid, nothing more owed), or the
				// room's order could not take it (it costs what the reading did beyond its length, as a
				// frame refused there once read).
				if (bPastBudget)
				{
					S.NoteOverBudget(Label, Next.From, Reading.Key);
					++NumOverBudget;
				}
				else
				{
					S.Shedding.NotePastOrder(Next.From, Reading.Key);
					S.Shares.Owe(Reading.Key, Next.Due + FMath::Max(0.0, PriceOf(Next.Chars, Held, false) - double(Next.Chars)), Now);
				}
				Reading.bShed = true;
				S.Uncount(WayIndex, Reading);
			}
			if (bLive && !bRead && Next.bStamped && !Reading.bShed)
			{
				// Its reading refuses it (no JSON object, a name given twice): dropped here, as the scan
				// on arrival drops such a frame of no stamp. What its length cost is not given back;
				// where it was not paid yet (its sender not listed then), it is owed; and so is what its
				// reading did beyond its length (its steps, what it built), refused or not.
				if (Next.Frame.bNamedTwice)
				{
					NoteNamedTwice();
				}
				const double Beyond = Next.From != -1 ? PriceOf(Next.Chars, Held, false) - double(Next.Chars) : 0.0;
				S.Shares.Owe(Reading.Key, Next.Due + FMath::Max(0.0, Beyond), Now);
				Reading.bShed = true;
				S.Uncount(WayIndex, Reading);
			}
			// What its price is beyond its length (the steps of its reading, what its model holds made
			// whole unless its owner reads nothing of it) is paid now, as it would have been had the
			// sender's frames taken after it not paid their lengths yet; a sender whose budget cannot pay
			// it loses the frame before it is made, and what it took is not given back. A frame taken
			// before its sender was listed, or that its sender pays only once it has earned it, pays all
			// of it when it is handed over.
			const double Price = bRead && Next.From != -1 ? PriceOf(Next.Chars, Held, !Next.bUnread) : 0.0;
			const double Beyond = Price > 0.0 ? Price - double(Next.Chars) : 0.0;
			if (bLive && !Reading.bShed && Beyond > 0.0)
			{
				bool bDue = Next.Due > 0.0;
				bool bPaid = !bDue && S.Shares.Pay(Reading.Key, Beyond, Now);
				if (!bDue && !bPaid && S.Shares.LevelOf(Reading.Key, Now) + S.PaidAfter(Reading.Key, Reading.Seq) >= Beyond)
				{
					S.Shares.Owe(Reading.Key, Beyond, Now);
					bPaid = true;
				}
				bDue = bDue || (!bPaid && S.Shares.PaysAt(Reading.Key, Beyond, Now) >= 0.0);
				if (!bPaid && !bDue)
				{
					// Dropped before it is made; what it paid it counts in its sender's claim, as a
					// frame too heavy for its length does.
					S.NoteOverBudget(Label, Next.From, Reading.Key);
					++NumOverBudget;
					Reading.bShed = true;
					S.Uncount(WayIndex, Reading);
				}
				else
				{
					Next.Due += bDue ? Beyond : 0.0;
				}
			}
			// A peer's frame waits in the room's order at its price, or is refused there past its
			// sender's share: what it paid is not given back and what it owes stays owed, so that a frame
			// costs its sender the same whatever else waits; it counts in its sender's claim.
			const int32 ShedBefore = NumShed;
			// What of it one thread does: its price over the threads that make it, and over the way's
			// reading threads where it is read beside its sender's other frames (they are spread over
			// them, so a sender's share of one thread still bounds what they take of each).
			const int32 Makers = Next.bUnread ? 1 : MakersFor(Next.WholeBytes, Limits.MaxOrderWorkPerThread);
			const int32 Spread = Makers * (Reading.bBeside ? W.NumReaders : 1);
			if (bLive && !Reading.bShed && bRead && Reading.Ordered > 0 && !S.Shedding.TakeIntoOrder(Reading, int64(Price), Spread, Now, Unread))
			{
				S.Shares.Owe(Reading.Key, Next.Due, Now);
				Reading.bShed = true;
				S.Uncount(WayIndex, Reading);
			}
			bShedOthers = NumShed != ShedBefore;
			if (bLive && !Reading.bShed)
			{
				const bool bProtected = WayIndex == FirstWay || Next.From == -1;
				const int64 Grown = Bytes - Reading.Bytes;
				S.Ledger.Recount(WayIndex == FirstWay, Reading.Key, Reading.Bytes, Bytes);
				// It holds more than it was counted at (a wide top level is made at once): others give
				// way as on its arrival, or it goes.
				if (Grown > 0 && S.Ledger.Memory.Held() > S.Ledger.Memory.CapFor(Next.bReserve) && !S.Shedding.MakeRoom(Reading.Key, bProtected, 0, S.Ledger.Memory.CapFor(Next.bReserve), Now, Unread))
				{
					Reading.bShed = true;
					S.Uncount(WayIndex, Reading);
					S.Shares.Uncount(Reading.Key, Reading.Counted, Reading.TakenAt, Now);
				}
				// Made whole here when its model fits the read-ahead, by the thread that read it.
				Next.Held = Bytes;
				bool bOlderReading = false;
				W.ForEachReading([&](const FState::FReading& Other, int32) { bOlderReading = bOlderReading || Other.Seq < Next.Seq; });
				if (!Reading.bShed && Next.IsToBeMade(true) && S.ReadAhead.Fits(S.Ways, WayIndex, Next.Held, Next.WholeBytes, false, W.Read.empty() && !bOlderReading))
				{
					Next.Held = Next.WholeBytes;
					bMake = true;
				}
			}
		}
		if (bMake)
		{
			const int32 Makers = MakersFor(Next.WholeBytes, Limits.MaxOrderWorkPerThread);
			VornicCollab::MakeWhole(*Next.Frame.Message, Makers > 1 ? Place.WaitFor(Makers) : 1);
			Place.Shrink();
			Next.bCompact = false;
		}
		bool bPostRead = false;
		{
			FScopeLock Guard(&S.Lock);
			const bool bShed = Reading.bActive && Reading.bShed;
			// Moved to another sender while it was read (the owner listed its account).
			Next.Key = Reading.Key;
			Next.Bytes = Reading.Bytes;
			Next.Counted = Reading.Counted;
			Next.Ordered = Reading.Ordered;
			Next.Serial = Reading.Serial;
			Reading.bActive = false;
			if (Next.Generation == S.Generation && !bShed)
			{
				W.ReadBytes += Next.Work ? 0 : Next.Held;
				S.ReadAhead.NotePeak(S.Ways, WayIndex);
				if (Next.IsToBeMade(bKeepsUnread.load()))
				{
					S.WakeMaking(WayIndex);
				}
				// In the order they were taken: another thread may have read a later one first.
				const auto Behind = std::upper_bound(W.Read.begin(), W.Read.end(), Next.Seq, [](uint64 Seq, const FState::FEntry& Entry) { return Seq < Entry.Seq; });
				W.Read.insert(Behind, MoveTemp(Next));
				bPostRead = !S.bPaused && !S.bHandOverPosted;
				S.bHandOverPosted = S.bHandOverPosted || bPostRead;
			}
			else if (!Next.Work)
			{
				// Shed while it was read, or of a connection reset meanwhile: it is freed next; what was
				// read behind it may go now.
				S.Ledger.LetGo(W, MoveTemp(Next.Frame), Next.Held);
				bPostRead = !S.bPaused && !S.bHandOverPosted && std::any_of(std::begin(S.Ways), std::end(S.Ways), [](const FState::FWay& Way) { return !Way.Read.empty(); });
				S.bHandOverPosted = S.bHandOverPosted || bPostRead;
			}
		}
		if (bPostRead)
		{
			PostHandOver();
		}
		if (bShedOthers)
		{
			for (const int32 Other : OtherWays)
			{
				S.Ways[Other].WakeReaders();
			}
		}
		// The texts shed unread go with Unread, outside the lock, in the place the reading held.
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
	const auto PauseUntil = [&S](double Seconds) {
		S.bPaused = true;
		S.ResumeAt = FSteadyClock::now() + std::chrono::duration_cast<FSteadyClock::duration>(std::chrono::duration<double>(Seconds));
		for (FState::FWay& Wake : S.Ways)
		{
			Wake.WakeReaders();
		}
	};
	while (true)
	{
		FState::FEntry Entry;
		int32 WayIndex = SmallWay;
		// A frame whose sender cannot pay what it still owed: dropped.
		bool bDropped = false;
		{
			FScopeLock Guard(&S.Lock);
			const double PaidAt = FPlatformTime::Seconds();
			// What a frame's sender still owed is paid as it goes; a sender listed no more (it left)
			// earns nothing to wait for.
			const auto PaysNow = [&](const FState::FEntry& Owing) { return S.Shares.Pay(Owing.Key, Owing.Due, PaidAt); };
			const auto PaysAt = [&](const FState::FEntry& Owing) { return S.Senders.Accounts.Contains(Owing.From) ? S.Shares.PaysAt(Owing.Key, Owing.Due, PaidAt) : -1.0; };
			const VornicHandOverChoice::FNext Next = VornicHandOverChoice::Next(S.Ways, S.PendingWork, bKeepsUnread.load(), {PaysNow, PaysAt});
			FState::FWay* const Way = Next.Go ? Next.Go : Next.Refused;
			if (!Way)
			{
				for (int32 Index = 0; Index < NumWays; ++Index)
				{
					if (Next.MakingWays & (1u << Index))
					{
						// Its making thread makes it whole and then queues the hand-over again.
						S.bHandOverWaits = true;
						S.WakeMaking(Index);
					}
				}
				if (Next.EarningAt >= 0.0 && !S.bPaused)
				{
					// Its sender will have earned it then (on this machine's clock).
					PauseUntil(FMath::Max(Next.EarningAt - PaidAt, 0.001));
				}
				return;
			}
			if (Next.Go && WindowSpent >= Limits.FrameBudgetSeconds)
			{
				SpentAt = PaidAt;
				PauseUntil(FrameGapSeconds);
				return;
			}
			WayIndex = int32(Way - S.Ways);
			Entry = MoveTemp(Way->Read[Next.Index]);
			Way->Read.erase(Way->Read.begin() + std::ptrdiff_t(Next.Index));
			Way->ReadBytes -= Entry.Held;
			if (Entry.Work)
			{
				S.PendingWork.pop_front();
			}
			else
			{
				bDropped = Way == Next.Refused;
				// What a frame handed over cost stays in the room's order while a frame that came
				// before it was handed over still waits: that frame waited for it.
				if (!bDropped)
				{
					S.Ledger.Order.Linger(Entry.Key, Entry.From, Entry.Ordered, S.NextSeq);
					Entry.Ordered = 0;
				}
				S.Uncount(WayIndex, Entry);
				if (bDropped)
				{
					// Not kept after all: it counts nothing in its sender's claim.
					S.NoteOverBudget(Label, Entry.From, Entry.Key);
					S.Shares.Uncount(Entry.Key, Entry.Counted, Entry.Frame.TakenAt, PaidAt);
					++NumOverBudget;
					S.Ledger.Release(S.Ways[WayIndex], MoveTemp(Entry), true);
				}
			}
		}
		if (bDropped)
		{
			S.WakeReadersOf(WayIndex);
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
		// A frame's text and message go to be freed by the way's reading threads; what it held leaves
		// the read-ahead, and stays counted until it is freed.
		{
			FScopeLock Guard(&S.Lock);
			S.Ledger.Release(S.Ways[WayIndex], MoveTemp(Entry), true);
		}
		S.WakeReadersOf(WayIndex);
	}
}
