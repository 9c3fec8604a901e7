// The running places of every relay intake of this process (FVornicRelayIntake): a thread of an
// intake takes a place while it reads, makes or frees a frame (and one for each helper that makes
// or frees a long model with it), and gives it back before it waits, so that however many intakes
// and senders there are, the intake's threads that run together are never more than the
// processors this process may use, less one ("MaxIntakeThreads" lowers it): the game thread always
// finds one. The intake's threads run at their maker's niceness (never below other programs, so
// that no frame's reading, making or freeing waits behind them, nor a lock one of them holds), as
// batch work (SCHED_BATCH): the scheduler gives them their share of the processors but never lets
// them preempt a thread that wakes, so that the game thread, woken for its frame, goes ahead.
// Thread-safe.
#pragma once

#include "CoreMinimal.h"

#include <condition_variable>
#include <mutex>

class FRunnable;
class FRunnableThread;

class VORNICRIZIZIRI_API FVornicIntakePool
{
public:
	static FVornicIntakePool& Get();

	// The most places at once: the processors this process may use now, less one, at most the
	// setting (at least one).
	int32 MaxRunning() const;

	// A place taken by the calling thread, given back when it goes; Workers(): the places it holds
	// (1 and the helpers it was granted).
	class FPlace
	{
	public:
		FPlace(FPlace&& Other) : Pool(Other.Pool), Held(Other.Held) { Other.Held = 0; }
		~FPlace();
		FPlace(const FPlace&) = delete;
		FPlace& operator=(const FPlace&) = delete;
		FPlace& operator=(FPlace&&) = delete;
		int32 Workers() const { return Held; }
		// Up to Wanted places in all where the others are free at once (never waiting for them);
		// the places held then.
		int32 Grow(int32 Wanted);
		// Back to the one place.
		void Shrink();
		// Gives back what it holds and waits until Wanted places (at most MaxRunning) are free at once,
		// ahead of any thread that waits for one place (one such thread at a time): a long model made
		// by that many threads together, so that its making takes its share of the time; the places
		// held then.
		int32 WaitFor(int32 Wanted);

	private:
		friend class FVornicIntakePool;
		FPlace(FVornicIntakePool& InPool, int32 InHeld) : Pool(&InPool), Held(InHeld) {}
		FVornicIntakePool* Pool;
		int32 Held;
	};

	// Waits until a place is free and takes it, with up to Wanted - 1 more for helpers where they
	// are free at once (never waiting for them).
	FPlace Enter(int32 Wanted = 1);

	// The places taken now, and the most ever taken at once.
	int32 NumRunning() const;
	int32 PeakRunning() const;

	// Starts a thread of an intake (null when none could be started): it runs at its maker's
	// niceness, as batch work.
	static FRunnableThread* StartThread(FRunnable* Runnable, const TCHAR* Name);
	// The calling thread runs as batch work from now on (its niceness kept).
	static void RunAsBatch();

private:
	FVornicIntakePool() = default;
	void Leave(int32 Places);
	int32 TakeFree(int32 Wanted);
	int32 TakeAll(int32 Wanted);

	mutable std::mutex Lock;
	std::condition_variable Freed;
	int32 Running = 0;
	int32 Peak = 0;
	// The places a thread waiting for several at once has claimed (0: none waits so).
	int32 Claimed = 0;
};
