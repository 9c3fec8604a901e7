#include "Collab/VornicRelayIntake.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "CoreGlobals.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>

namespace
{
	using FSteadyClock = std::chrono::steady_clock;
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
		int32 From = -1;
		uint32 Generation = 0;
	};

	struct FSenderBudget
	{
		double Bytes = SenderBurstBytes;
		double At = 0.0;
	};

	FCriticalSection Lock;
	FEvent* Wake = FPlatformProcess::GetSynchEventFromPool(false);
	// Taken and not yet read; read and not yet handed over.
	std::deque<FEntry> Taken;
	std::deque<FEntry> Read;
	// The frame the reading thread reads, out of both queues meanwhile; shed there, it is dropped
	// once read.
	struct
	{
		bool bActive = false;
		bool bShed = false;
		int32 From = -1;
		int64 Chars = 0;
	} Reading;
	// Handed over or shed once read: their memory goes on the reading thread.
	TArray<FVornicRelayFrame> Released;
	// The frames taken and not yet handed over, their characters, each sender's part of them, and
	// what of them is read.
	int32 WaitingFrames = 0;
	int64 WaitingChars = 0;
	int64 PeakWaitingChars = 0;
	TMap<int32, int64> SenderChars;
	int64 ReadChars = 0;
	// A stretch of shedding is under way (said once).
	bool bShedding = false;
	TMap<int32, FSenderBudget> SenderBudgets;
	TSet<int32> OverBudgetLogged;
	// Moves on at every reset: what was taken before is dropped wherever it is.
	uint32 Generation = 0;
	bool bStop = false;
	// A hand-over is queued on the game thread.
	bool bHandOverPosted = false;
	// The last hand-over spent its engine frame's budget: the next is queued at ResumeAt.
	bool bPaused = false;
	FSteadyClock::time_point ResumeAt;
	TWeakPtr<FVornicRelayIntake, ESPMode::ThreadSafe> Owner;
	TUniquePtr<FReader> Runnable;
	FRunnableThread* Thread = nullptr;

	~FState() { FPlatformProcess::ReturnSynchEventToPool(Wake); }

	void Count(int32 From, int64 Chars)
	{
		++WaitingFrames;
		WaitingChars += Chars;
		SenderChars.FindOrAdd(From) += Chars;
		PeakWaitingChars = FMath::Max(PeakWaitingChars, WaitingChars);
	}

	void Uncount(int32 From, int64 Chars)
	{
		--WaitingFrames;
		WaitingChars -= Chars;
		int64* Part = SenderChars.Find(From);
		if (Part && (*Part -= Chars) <= 0)
		{
			SenderChars.Remove(From);
		}
	}

	// Takes the frame's cost from its sender's budget; false (logged once per sender) when the
	// budget cannot pay it.
	bool PaySenderBudget(const FString& Label, int32 From, int32 Length)
	{
		if (From == -1)
		{
			return true;
		}
		const double Now = FPlatformTime::Seconds();
		FSenderBudget* Budget = SenderBudgets.Find(From);
		if (!Budget)
		{
			// Peer ids come from the relay; a long session's leavers are forgotten together.
			if (SenderBudgets.Num() >= 4096)
			{
				SenderBudgets.Reset();
				OverBudgetLogged.Reset();
			}
			Budget = &SenderBudgets.Add(From, FSenderBudget{SenderBurstBytes, Now});
		}
		Budget->Bytes = FMath::Min(SenderBurstBytes, Budget->Bytes + FMath::Max(0.0, Now - Budget->At) * SenderBytesPerSecond);
		Budget->At = Now;
		const double Cost = FMath::Max(MinFrameCost, double(Length));
		if (Budget->Bytes < Cost)
		{
			if (!OverBudgetLogged.Contains(From))
			{
				OverBudgetLogged.Add(From);
				UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": peer %d sends more than its share; frames beyond it are dropped (said once per peer)"), *Label, From);
			}
			return false;
		}
		Budget->Bytes -= Cost;
		return true;
	}

	// The sender that holds more than the newcomer's sender would with Chars more; false when none.
	bool LoudestAbove(int32 From, int64 Chars, int32& OutLoudest) const
	{
		int64 Most = SenderChars.FindRef(From) + Chars;
		bool bFound = false;
		for (const TPair<int32, int64>& Part : SenderChars)
		{
			if (Part.Key != From && Part.Value > Most)
			{
				Most = Part.Value;
				OutLoudest = Part.Key;
				bFound = true;
			}
		}
		return bFound;
	}

	// Sheds the newest waiting frame of the sender: an unread one's text goes to Unread (to be let
	// go outside the lock), a read one's to the reading thread.
	bool ShedNewestOf(int32 From, TArray<FString>& Unread)
	{
		const auto IsFrom = [From](const FEntry& Entry) { return !Entry.Work && Entry.From == From; };
		if (const auto It = std::find_if(Taken.rbegin(), Taken.rend(), IsFrom); It != Taken.rend())
		{
			Uncount(From, It->Chars);
			Unread.Add(MoveTemp(It->Frame.Text));
			Taken.erase(std::next(It).base());
			return true;
		}
		if (Reading.bActive && !Reading.bShed && Reading.From == From)
		{
			Reading.bShed = true;
			Uncount(From, Reading.Chars);
			return true;
		}
		if (const auto It = std::find_if(Read.rbegin(), Read.rend(), IsFrom); It != Read.rend())
		{
			Uncount(From, It->Chars);
			ReadChars -= It->Chars;
			Released.Add(MoveTemp(It->Frame));
			Read.erase(std::next(It).base());
			return true;
		}
		return false;
	}

	void NoteShed(const FString& Label)
	{
		if (!bShedding)
		{
			bShedding = true;
			UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": more than %lld MiB waits to be read: frames are shed, the loudest senders' first, until it is read (said once each time)"),
				*Label, static_cast<long long>(MaxWaitingChars / (1024 * 1024)));
		}
	}
};

class FVornicRelayIntake::FReader : public FRunnable
{
public:
	explicit FReader(FVornicRelayIntake& InIntake) : Intake(InIntake) {}
	uint32 Run() override
	{
		Intake.ReadFrames();
		return 0;
	}

private:
	FVornicRelayIntake& Intake;
};

FVornicRelayIntake::FVornicRelayIntake(const FString& InLabel) : Label(InLabel), State(MakeUnique<FState>())
{
}

FVornicRelayIntake::~FVornicRelayIntake()
{
	{
		FScopeLock Guard(&State->Lock);
		State->bStop = true;
	}
	State->Wake->Trigger();
	if (State->Thread)
	{
		State->Thread->WaitForCompletion();
		delete State->Thread;
	}
}

bool FVornicRelayIntake::Take(FString&& Text)
{
	// The sender is known before anything of the frame is read: a frame its sender's budget cannot
	// pay costs the scan for its "from" and nothing more.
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
	const int64 Chars = FMath::Max(int64(Text.Len()), int64(MinFrameCost));
	const int64 Cap = Text.Len() <= SmallFrameChars ? MaxWaitingChars + SmallFrameReserveChars : MaxWaitingChars;
	// Texts shed unread are let go once the lock is released.
	TArray<FString> Unread;
	bool bTaken = false;
	{
		FState& S = *State;
		FScopeLock Guard(&S.Lock);
		if (!S.PaySenderBudget(Label, From, Text.Len()))
		{
			++NumOverBudget;
			return false;
		}
		// Past the cap the loudest sender gives way, while it holds more than this one would.
		bTaken = true;
		while (bTaken && S.WaitingChars + Chars > Cap)
		{
			int32 Loudest = -1;
			bTaken = S.LoudestAbove(From, Chars, Loudest) && S.ShedNewestOf(Loudest, Unread);
			++NumShed;
			S.NoteShed(Label);
		}
		if (bTaken)
		{
			// A stretch of shedding ends once half of what waited has been handed over.
			S.bShedding = S.bShedding && S.WaitingChars > MaxWaitingChars / 2;
			FState::FEntry& Entry = S.Taken.emplace_back();
			Entry.Frame.Text = MoveTemp(Text);
			Entry.Chars = Chars;
			Entry.From = From;
			Entry.Generation = S.Generation;
			S.Count(From, Chars);
		}
	}
	if (bTaken)
	{
		StartReader();
	}
	// The reading thread reads what was taken and lets go of what was shed once read.
	State->Wake->Trigger();
	return bTaken;
}

void FVornicRelayIntake::Post(TUniqueFunction<void()> Work)
{
	{
		FScopeLock Guard(&State->Lock);
		FState::FEntry& Entry = State->Taken.emplace_back();
		Entry.Work = MoveTemp(Work);
		Entry.Generation = State->Generation;
	}
	StartReader();
	State->Wake->Trigger();
}

void FVornicRelayIntake::Reset()
{
	std::deque<FState::FEntry> Dropped;
	FScopeLock Guard(&State->Lock);
	FState& S = *State;
	++S.Generation;
	Dropped.swap(S.Taken);
	for (FState::FEntry& Entry : S.Read)
	{
		Dropped.push_back(MoveTemp(Entry));
	}
	S.Read.clear();
	S.Reading.bShed = true;
	S.WaitingFrames = 0;
	S.WaitingChars = 0;
	S.SenderChars.Reset();
	S.ReadChars = 0;
	S.bPaused = false;
	S.bShedding = false;
	// What was taken goes with the reading thread's other releases.
	for (FState::FEntry& Entry : Dropped)
	{
		S.Released.Add(MoveTemp(Entry.Frame));
	}
	S.Wake->Trigger();
}

void FVornicRelayIntake::NoteNamedTwice()
{
	if (!bDuplicateLogged.exchange(true))
	{
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": a message naming a field twice is dropped (and every such message after it)"), *Label);
	}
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

void FVornicRelayIntake::StartReader()
{
	FScopeLock Guard(&State->Lock);
	if (State->Runnable)
	{
		return;
	}
	State->Owner = AsShared();
	State->Runnable = MakeUnique<FReader>(*this);
	State->Thread = FRunnableThread::Create(State->Runnable.Get(), TEXT("VornicRelayIntake"));
	if (!State->Thread)
	{
		UE_LOG(LogTemp, Error, TEXT("Relay socket \"%s\": no thread could be started to read its frames"), *Label);
	}
}

void FVornicRelayIntake::ReadFrames()
{
	FState& S = *State;
	while (true)
	{
		TArray<FVornicRelayFrame> Free;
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
			Free = MoveTemp(S.Released);
			S.Released.Reset();
			if (S.bPaused)
			{
				const FSteadyClock::time_point Now = FSteadyClock::now();
				if (Now >= S.ResumeAt)
				{
					S.bPaused = false;
					bPost = !S.Read.empty() && !S.bHandOverPosted;
					S.bHandOverPosted = S.bHandOverPosted || bPost;
				}
				else
				{
					WaitMs = uint32(std::chrono::duration_cast<std::chrono::milliseconds>(S.ResumeAt - Now).count()) + 1;
				}
			}
			if (!S.Taken.empty() && S.ReadChars < MaxReadAheadChars)
			{
				Next = MoveTemp(S.Taken.front());
				S.Taken.pop_front();
				bHaveNext = true;
				S.Reading = {!Next.Work, false, Next.From, Next.Chars};
			}
		}
		if (bPost)
		{
			PostHandOver();
		}
		const bool bFreed = !Free.IsEmpty();
		Free.Reset();
		if (!bHaveNext)
		{
			if (!bPost && !bFreed)
			{
				S.Wake->Wait(WaitMs);
			}
			continue;
		}
		if (!Next.Work)
		{
			Next.Frame.Message = VornicCollab::FromRelayText(Next.Frame.Text, &Next.Frame.bNamedTwice);
		}
		bool bPostRead = false;
		{
			FScopeLock Guard(&S.Lock);
			const bool bShed = S.Reading.bActive && S.Reading.bShed;
			S.Reading.bActive = false;
			if (Next.Generation == S.Generation && !bShed)
			{
				S.ReadChars += Next.Chars;
				S.Read.push_back(MoveTemp(Next));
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
	if (!bWindowStarted || Frame != WindowFrame || (WindowSpent >= FrameBudgetSeconds && Now - SpentAt >= FrameGapSeconds))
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
		{
			FScopeLock Guard(&S.Lock);
			if (S.Read.empty())
			{
				return;
			}
			if (WindowSpent >= FrameBudgetSeconds)
			{
				SpentAt = FPlatformTime::Seconds();
				S.bPaused = true;
				S.ResumeAt = FSteadyClock::now() + std::chrono::duration_cast<FSteadyClock::duration>(std::chrono::duration<double>(FrameGapSeconds));
				S.Wake->Trigger();
				return;
			}
			Entry = MoveTemp(S.Read.front());
			S.Read.pop_front();
			S.ReadChars -= Entry.Chars;
			if (!Entry.Work)
			{
				S.Uncount(Entry.From, Entry.Chars);
			}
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
		// A long frame's text and message go on the reading thread.
		{
			FScopeLock Guard(&S.Lock);
			S.Released.Add(MoveTemp(Entry.Frame));
		}
		S.Wake->Trigger();
	}
}
