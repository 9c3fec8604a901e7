// Events, locks, counters and runnable threads.
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "HAL/ThreadManager.h"
#include "HAL/ThreadSafeBool.h"
#include "HAL/ThreadSafeCounter.h"
#include "HAL/ThreadSafeCounter64.h"
#include "Misc/ScopeLock.h"
#include "Misc/ScopeRWLock.h"
#include "Misc/Timespan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

TEST(EventTest, TimesOutWhenNotTriggered)
{
	// Both modes take the same path to a timeout, so one loop covers them. The flag picks the
	// mode, and the event must then report that mode back.
	for (bool bManual : {false, true})
	{
		FEventRef Event(bManual ? EEventMode::ManualReset : EEventMode::AutoReset);
		EXPECT_EQ(Event->IsManualReset(), bManual);
		EXPECT_FALSE(Event->Wait(10u));
		EXPECT_FALSE(Event->Wait(FTimespan::FromMilliseconds(10)));
		// A wait of zero milliseconds is a poll: it gives the present state without blocking.
		// Later tests use it to look at the signal.
		EXPECT_FALSE(Event->Wait(0u));
	}
}

TEST(EventTest, AutoResetReleasesOneWaitThenResets)
{
	FEventRef Event(EEventMode::AutoReset);
	Event->Trigger();
	EXPECT_TRUE(Event->Wait(0u));
	// The first wait used up the signal. With no second trigger this one has to run its full 10 ms
	// and report failure.
	EXPECT_FALSE(Event->Wait(10u));
}

TEST(EventTest, ManualResetStaysSignalledUntilReset)
{
	FEventRef Event(EEventMode::ManualReset);
	Event->Trigger();
	EXPECT_TRUE(Event->Wait(0u));
	EXPECT_TRUE(Event->Wait(FTimespan::FromMilliseconds(10)));
	Event->Reset();
	EXPECT_FALSE(Event->Wait(10u));
}

TEST(EventTest, ManualResetReleasesEveryWaiter)
{
	FEventRef Event(EEventMode::ManualReset);
	std::atomic<int> Released{0};
	std::vector<std::thread> Waiters;
	for (int Index = 0; Index < 4; ++Index)
	{
		Waiters.emplace_back([&] {
			// A thread that gets here after the trigger still passes, because a manual-reset event
			// stays signalled. That is why the test need not check that all four are blocked
			// first. With an auto-reset event a single trigger would let one thread through and
			// the joins below would hang.
			Event->Wait();
			++Released;
		});
	}
	Event->Trigger();
	for (std::thread& Waiter : Waiters)
	{
		Waiter.join();
	}
	EXPECT_EQ(Released.load(), 4);
}

TEST(EventTest, TriggerFromAnotherThreadWakesWaiter)
{
	FEventRef Event;
	std::thread Trigger([&] { Event->Trigger(); });
	// Either thread may get there first: a trigger that comes before the wait is kept, so the wait
	// without a timeout still returns.
	EXPECT_TRUE(Event->Wait());
	Trigger.join();
}

TEST(EventTest, ScopedEventWaitsForTheTriggerAtScopeEnd)
{
	std::atomic<bool> bDone{false};
	// Declared outside the block so that the thread object outlives the scoped event. Destroying a
	// std::thread that has not been joined ends the process.
	std::thread Worker;
	{
		FScopedEvent Scoped;
		EXPECT_FALSE(Scoped.IsReady());
		// The event pointer is copied into the closure, so the worker does not reach through
		// Scoped. It sets bDone before the trigger; in the other order the scope could end with
		// the flag still false.
		Worker = std::thread([&bDone, Event = Scoped.Get()] {
			bDone = true;
			Event->Trigger();
		});
	}
	// Read before the join, so it is the end of the scope, and not the join, that shows the worker
	// got this far.
	EXPECT_TRUE(bDone);
	Worker.join();
}

TEST(EventTest, PoolReturnsEventsInTheNonSignalledState)
{
	FEvent* Event = FEventPool::GetSynchEventFromPool(true);
	Event->Trigger();
	// The event goes back while still signalled. The one taken next has to be clear, whether or
	// not it is the same object.
	FEventPool::ReturnSynchEventToPool(Event);
	FEvent* Again = FEventPool::GetSynchEventFromPool(true);
	EXPECT_TRUE(Again->IsManualReset());
	EXPECT_FALSE(Again->Wait(0u));
	FEventPool::ReturnSynchEventToPool(Again);
	FEventPool::ReturnSynchEventToPool(nullptr);
}

TEST(LockTest, CriticalSectionIsRecursiveAndScopeUnlockReleases)
{
	FCriticalSection Section;
	{
		FScopeLock Outer(&Section);
		// A second lock by the same thread would block here for good if the section were not
		// recursive.
		FScopeLock Inner(&Section);
		bool bOtherGotIt = true;
		// The attempt needs another thread: the owner could take a recursive lock again, which
		// would prove nothing. Joining in the same statement settles bOtherGotIt before it is
		// read.
		std::thread([&] { bOtherGotIt = Section.TryLock(); }).join();
		EXPECT_FALSE(bOtherGotIt);
		{
			FScopeUnlock Inner1(&Section);
			// The section is held two deep, so it takes two unlocks to free it; after one the
			// depth would be 1 and the other thread would still be refused. Both are locked again
			// when this block ends, which gives Outer and Inner something to release.
			FScopeUnlock Inner2(&Section);
			std::thread([&] {
				bOtherGotIt = Section.TryLock();
				if (bOtherGotIt)
				{
					// The thread that took the lock has to give it back before it ends, or
					// relocking at the end of the block would wait for an owner that is gone.
					Section.Unlock();
				}
			}).join();
			EXPECT_TRUE(bOtherGotIt);
		}
	}
	EXPECT_TRUE(Section.TryLock());
	Section.Unlock();
}

TEST(LockTest, ReadersShareWritersExclude)
{
	FRWLock Lock;
	{
		FReadScopeLock Read(Lock);
		bool bReadOk = false, bWriteOk = true;
		std::thread([&] {
			bReadOk = Lock.TryReadLock();
			if (bReadOk)
			{
				// The thread drops its own read lock first, so that the write attempt is refused
				// because of the outer reader alone.
				Lock.ReadUnlock();
			}
			bWriteOk = Lock.TryWriteLock();
		}).join();
		EXPECT_TRUE(bReadOk);
		EXPECT_FALSE(bWriteOk);
	}
	{
		FWriteScopeLock Write(Lock);
		bool bReadOk = true;
		std::thread([&] { bReadOk = Lock.TryReadLock(); }).join();
		EXPECT_FALSE(bReadOk);
	}
	// A write lock needs the lock to be free of readers and writers, so success shows that both
	// scopes above let go.
	EXPECT_TRUE(Lock.TryWriteLock());
	Lock.WriteUnlock();
}

TEST(LockTest, ScopeLockSerialisesCounting)
{
	FCriticalSection Section;
	int64 Total = 0;
	std::vector<std::thread> Threads;
	for (int Index = 0; Index < 4; ++Index)
	{
		Threads.emplace_back([&] {
			for (int Step = 0; Step < 10000; ++Step)
			{
				// Total is a plain integer, so the lock is what keeps the additions of the four
				// threads from overwriting each other: 4 threads of 10000 steps give 40000.
				FScopeLock Lock(&Section);
				++Total;
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Total, 40000);
}

TEST(CounterTest, ReturnValuesFollowTheEngine)
{
	FThreadSafeCounter Counter(5);
	EXPECT_EQ(Counter.Increment(), 6);   // new value
	EXPECT_EQ(Counter.Decrement(), 5);   // new value
	// The counter goes from 5 to 15 here while 5 is returned; the next call then shows the 15. In
	// the same way Subtract leaves 12 and Set leaves 42 for the call after it to report.
	EXPECT_EQ(Counter.Add(10), 5);       // old value
	EXPECT_EQ(Counter.Subtract(3), 15);  // old value
	EXPECT_EQ(Counter.Set(42), 12);      // old value
	EXPECT_EQ(Counter.Reset(), 42);      // old value
	EXPECT_EQ(Counter.GetValue(), 0);

	// Two to the power of 40 does not fit in 32 bits, so a step that cut the value short would
	// show.
	FThreadSafeCounter64 Big(int64(1) << 40);
	EXPECT_EQ(Big.Increment(), (int64(1) << 40) + 1);
	EXPECT_EQ(Big.Add(1), (int64(1) << 40) + 1);
	EXPECT_EQ(Big.GetValue(), (int64(1) << 40) + 2);
}

TEST(CounterTest, ConcurrentIncrementsAreNotLost)
{
	FThreadSafeCounter Counter;
	std::vector<std::thread> Threads;
	for (int Index = 0; Index < 4; ++Index)
	{
		Threads.emplace_back([&] {
			for (int Step = 0; Step < 10000; ++Step)
			{
				Counter.Increment();
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Counter.GetValue(), 40000);
}

TEST(CounterTest, ThreadSafeBoolAtomicSetReturnsOldValue)
{
	FThreadSafeBool Flag;
	EXPECT_FALSE(Flag);
	EXPECT_FALSE(Flag.AtomicSet(true));
	EXPECT_TRUE(Flag.AtomicSet(true));
	EXPECT_TRUE(Flag == true);
	Flag = false;
	EXPECT_FALSE(static_cast<bool>(Flag));
}

namespace
{
	// Notes down what happens to it on its thread. The flags are atomic because a test may read
	// them while the thread runs; SystemName, RunThreadId and Niceness are plain, so read them
	// after the thread has ended.
	class FRecordingRunnable : public FRunnable
	{
	public:
		explicit FRecordingRunnable(bool bInInitResult = true) : bInitResult(bInInitResult) {}

		bool Init() override
		{
			bInitDone = true;
			return bInitResult;
		}
		uint32 Run() override
		{
			char Buffer[32] = {};
			pthread_getname_np(pthread_self(), Buffer, sizeof(Buffer));
			SystemName = Buffer;
			RunThreadId = FPlatformTLS::GetCurrentThreadId();
			// On Linux the nice value belongs to the single thread, and 0 means the calling one,
			// so this has to be asked from inside Run.
			Niceness = getpriority(PRIO_PROCESS, 0);
			bRan = true;
			// Keeps the thread alive until Stop, so that a test can look at it while it runs.
			StopEvent->Wait();
			return 0;
		}
		void Stop() override
		{
			bStopCalled = true;
			StopEvent->Trigger();
		}
		void Exit() override { bExited = true; }

		const bool bInitResult;
		std::atomic<bool> bInitDone{false};
		std::atomic<bool> bRan{false};
		std::atomic<bool> bStopCalled{false};
		std::atomic<bool> bExited{false};
		std::string SystemName;
		uint32 RunThreadId = 0;
		int Niceness = 0;
		// The signal stays set, so a Stop that comes before Run reaches its wait still lets Run
		// through.
		FEventRef StopEvent{EEventMode::ManualReset};
	};
}

TEST(RunnableThreadTest, CreateWaitsForInitAndKillStopsAndJoins)
{
	FRecordingRunnable Runnable;
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("AsyncTestWorkerThreadName"), 128 * 1024);
	ASSERT_NE(Thread, nullptr);
	EXPECT_TRUE(Runnable.bInitDone);
	EXPECT_EQ(Thread->GetThreadName(), FString(TEXT("AsyncTestWorkerThreadName")));
	EXPECT_NE(Thread->GetThreadID(), 0u);
	EXPECT_NE(Thread->GetThreadID(), FPlatformTLS::GetCurrentThreadId());

	// Runs Stop, which frees Run from its wait, and then waits for the thread to end. The thread
	// object itself lives on until the delete, so its id can still be compared.
	Thread->Kill(true);
	EXPECT_TRUE(Runnable.bStopCalled);
	EXPECT_TRUE(Runnable.bExited);
	EXPECT_EQ(Runnable.RunThreadId, Thread->GetThreadID());
	// The system keeps the first 15 bytes of the name.
	EXPECT_EQ(Runnable.SystemName, "AsyncTestWorker");
	delete Thread;
}

TEST(RunnableThreadTest, FailedInitSkipsRunAndExit)
{
	FRecordingRunnable Runnable(false);
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("NoInit"));
	ASSERT_NE(Thread, nullptr);
	// Returns without a Stop, because after a failed Init the thread does not enter Run and its
	// wait.
	Thread->WaitForCompletion();
	EXPECT_TRUE(Runnable.bInitDone);
	EXPECT_FALSE(Runnable.bRan);
	EXPECT_FALSE(Runnable.bExited);
	delete Thread;
	EXPECT_EQ(FRunnableThread::Create(nullptr, TEXT("Null")), nullptr);
}

// A thread of a priority below normal is nicer than the thread that made it, the lower the nicer (so
// the scheduler serves the game thread first); one of normal priority or above runs as its maker.
TEST(RunnableThreadTest, APriorityBelowNormalRunsNicerThanItsMaker)
{
	const int Maker = getpriority(PRIO_PROCESS, 0);
	struct FCase
	{
		EThreadPriority Priority;
		int Nicer;
	};
	const FCase Cases[] = {{TPri_Normal, 0}, {TPri_AboveNormal, 0}, {TPri_SlightlyBelowNormal, 1}, {TPri_BelowNormal, 5}, {TPri_Lowest, 10}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int(Case.Priority));
		FRecordingRunnable Runnable;
		FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("Nice"), 0, Case.Priority);
		ASSERT_NE(Thread, nullptr);
		Thread->Kill(true);
		// Linux stops at a nice value of 19: a maker at 12 with 10 more would give 22, so 19 is
		// expected.
		EXPECT_EQ(Runnable.Niceness, std::min(19, Maker + Case.Nicer));
		EXPECT_EQ(Thread->GetThreadPriority(), Case.Priority);
		delete Thread;
	}
}

TEST(RunnableThreadTest, ThreadManagerKnowsRunningThreadsAndTheGameThread)
{
	FRecordingRunnable Runnable;
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("Registered"));
	ASSERT_NE(Thread, nullptr);
	EXPECT_EQ(FThreadManager::GetThreadName(Thread->GetThreadID()), FString(TEXT("Registered")));
	EXPECT_EQ(FThreadManager::GetThreadName(GGameThreadId), FString(TEXT("GameThread")));
	// Copied first, since the thread object cannot be asked after the delete.
	const uint32 Id = Thread->GetThreadID();
	delete Thread; // kills and joins
	EXPECT_TRUE(FThreadManager::GetThreadName(Id).IsEmpty());
}

TEST(GameThreadTest, MainThreadIsTheGameThread)
{
	EXPECT_TRUE(IsInGameThread());
	EXPECT_FALSE(IsInActualRenderingThread());
	bool bOtherIsGame = true;
	std::thread([&] { bOtherIsGame = IsInGameThread(); }).join();
	EXPECT_FALSE(bOtherIsGame);
}
