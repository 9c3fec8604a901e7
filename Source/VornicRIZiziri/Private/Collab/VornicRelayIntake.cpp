#include "Collab/VornicRelayIntake.h"

#include "Async/Async.h"
#include "Collab/VornicCollab.h"
#include "CoreGlobals.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"

#include <chrono>
#include <deque>

namespace
{
	using FSteadyClock = std::chrono::steady_clock;
}

struct FVornicRelayIntake::FState
{
	// A frame taken, or work posted behind the frames.
	struct FEntry
	{
		FVornicRelayFrame Frame;
		TUniqueFunction<void()> Work;
		int64 Chars = 0;
		uint32 Generation = 0;
	};

	FCriticalSection Lock;
	FEvent* Wake = FPlatformProcess::GetSynchEventFromPool(false);
	// Taken and not yet read; read and not yet handed over.
	std::deque<FEntry> Taken;
	std::deque<FEntry> Read;
	// Handed over: their memory goes on the reading thread.
	TArray<FVornicRelayFrame> Released;
	// Everything taken and not yet handed over, and what of it is read.
	int64 WaitingChars = 0;
	int64 ReadChars = 0;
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

bool FVornicRelayIntake::Take(const FString& Text)
{
	const int64 Chars = Text.Len();
	const int64 Cap = Chars <= SmallFrameChars ? MaxWaitingChars + SmallFrameReserveChars : MaxWaitingChars;
	{
		FScopeLock Guard(&State->Lock);
		if (State->WaitingChars + Chars > Cap)
		{
			++NumShed;
			if (!bShedding)
			{
				bShedding = true;
				UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": more than %lld MiB waits to be read: frames are shed until it is read (said once each time)"), *Label,
					static_cast<long long>(MaxWaitingChars / (1024 * 1024)));
			}
			return false;
		}
		// A shedding ends once half of what waited has been handed over.
		bShedding = bShedding && State->WaitingChars > MaxWaitingChars / 2;
		State->WaitingChars += Chars;
	}
	// The copy is made outside the lock, which the reading thread may want meanwhile (only the game
	// thread takes and resets).
	FState::FEntry Entry;
	Entry.Frame.Text = Text;
	Entry.Chars = Chars;
	{
		FScopeLock Guard(&State->Lock);
		Entry.Generation = State->Generation;
		State->Taken.push_back(MoveTemp(Entry));
	}
	StartReader();
	State->Wake->Trigger();
	return true;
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
	{
		FScopeLock Guard(&State->Lock);
		++State->Generation;
		Dropped.swap(State->Taken);
		for (FState::FEntry& Entry : State->Read)
		{
			Dropped.push_back(MoveTemp(Entry));
		}
		State->Read.clear();
		State->WaitingChars = 0;
		State->ReadChars = 0;
		State->bPaused = false;
	}
	bShedding = false;
	// What was read goes with the reading thread's other releases.
	FScopeLock Guard(&State->Lock);
	for (FState::FEntry& Entry : Dropped)
	{
		State->Released.Add(MoveTemp(Entry.Frame));
	}
	State->Wake->Trigger();
}

void FVornicRelayIntake::StartReader()
{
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
			if (Next.Generation == S.Generation)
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
		// A frame of a connection reset meanwhile goes with Next, outside the lock.
	}
}

void FVornicRelayIntake::PostHandOver()
{
	AsyncTask(ENamedThreads::GameThread, [Weak = State->Owner] {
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
			S.WaitingChars -= Entry.Chars;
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
