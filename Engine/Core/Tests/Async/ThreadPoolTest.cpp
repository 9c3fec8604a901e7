// The queued thread pool and the background tasks that run on it.
#include "Async/AsyncWork.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
	// Records its index when run; optionally blocks until released.
	class FOrderedWork final : public IQueuedWork
	{
	public:
		// Keeps references to the log and mutex and a bare pointer to the gate, so the test must
		// keep all three alive until the work has finished or been abandoned.
		FOrderedWork(int32 InIndex, std::vector<int32>& InLog, std::mutex& InMutex, FEvent* InGate = nullptr)
			: Index(InIndex), Log(InLog), Mutex(InMutex), Gate(InGate)
		{
		}
		void DoThreadedWork() override
		{
			// Started tells the test that a worker is now occupied. The wait comes before the
			// mutex is taken, so a blocked work does not stop others from logging.
			if (Gate)
			{
				Started->Trigger();
				Gate->Wait();
			}
			std::lock_guard<std::mutex> Lock(Mutex);
			Log.push_back(Index);
			// Fires while the mutex is still held. A test woken by it must lock the mutex before
			// reading the log, and then sees this entry.
			Done->Trigger();
		}
		void Abandon() override
		{
			// Set before the event, so a thread woken by Abandoned finds the flag already true.
			bAbandoned = true;
			Abandoned->Trigger();
		}

		int32 Index;
		std::vector<int32>& Log;
		std::mutex& Mutex;
		// May be null: the work then runs straight through and never triggers Started.
		FEvent* Gate;
		// Manual reset keeps an event set once triggered, so a wait that begins late still returns
		// at once.
		FEventRef Started{EEventMode::ManualReset};
		FEventRef Done{EEventMode::ManualReset};
		FEventRef Abandoned{EEventMode::ManualReset};
		std::atomic<bool> bAbandoned{false};
	};

	// Shuts the pool down before freeing it. A test may already have called Destroy itself, so
	// Destroy has to accept a second call.
	struct FPoolDeleter
	{
		void operator()(FQueuedThreadPool* Pool) const
		{
			Pool->Destroy();
			delete Pool;
		}
	};
	using FPoolPtr = std::unique_ptr<FQueuedThreadPool, FPoolDeleter>;

	FPoolPtr MakePool(uint32 NumThreads)
	{
		FPoolPtr Pool(FQueuedThreadPool::Allocate());
		EXPECT_TRUE(Pool->Create(NumThreads, 64 * 1024, TPri_Normal, TEXT("TestPool")));
		return Pool;
	}
}

TEST(ThreadPoolTest, OneWorkerRunsWorkFirstInFirstOutWithinPriority)
{
	FPoolPtr Pool = MakePool(1);
	EXPECT_EQ(Pool->GetNumThreads(), 1);
	std::vector<int32> Log;
	std::mutex Mutex;
	FEventRef Gate(EEventMode::ManualReset);
	// The first work holds the only worker so that the rest queue up behind it.
	FOrderedWork Blocker(-1, Log, Mutex, Gate.Get());
	Pool->AddQueuedWork(&Blocker);
	Blocker.Started->Wait();

	std::vector<std::unique_ptr<FOrderedWork>> Works;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Works.push_back(std::make_unique<FOrderedWork>(Index, Log, Mutex));
	}
	Pool->AddQueuedWork(Works[0].get(), EQueuedWorkPriority::Low);
	Pool->AddQueuedWork(Works[1].get(), EQueuedWorkPriority::Normal);
	Pool->AddQueuedWork(Works[2].get(), EQueuedWorkPriority::Normal);
	Pool->AddQueuedWork(Works[3].get(), EQueuedWorkPriority::High);
	Pool->AddQueuedWork(Works[4].get(), EQueuedWorkPriority::Normal);
	Pool->AddQueuedWork(Works[5].get(), EQueuedWorkPriority::High);
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 6);
	Gate->Trigger();
	// The Low item runs last on the single worker, so waiting for it waits for all six.
	Works[0]->Done->Wait();

	std::lock_guard<std::mutex> Lock(Mutex);
	// Blocker (-1) was already running; then come High 3 and 5, Normal 1, 2 and 4, and Low 0, each
	// group in the order it was added.
	EXPECT_EQ(Log, (std::vector<int32>{-1, 3, 5, 1, 2, 4, 0}));
}

TEST(ThreadPoolTest, ManyWorkersCompleteEveryWork)
{
	FPoolPtr Pool = MakePool(4);
	std::vector<int32> Log;
	std::mutex Mutex;
	std::vector<std::unique_ptr<FOrderedWork>> Works;
	for (int32 Index = 0; Index < 200; ++Index)
	{
		Works.push_back(std::make_unique<FOrderedWork>(Index, Log, Mutex));
		Pool->AddQueuedWork(Works.back().get());
	}
	for (auto& Work : Works)
	{
		Work->Done->Wait();
	}
	std::lock_guard<std::mutex> Lock(Mutex);
	// Only the count is checked, because four workers may log in any order.
	EXPECT_EQ(Log.size(), 200u);
}

TEST(ThreadPoolTest, RetractTakesBackOnlyWorkThatHasNotStarted)
{
	FPoolPtr Pool = MakePool(1);
	std::vector<int32> Log;
	std::mutex Mutex;
	FEventRef Gate(EEventMode::ManualReset);
	FOrderedWork Blocker(-1, Log, Mutex, Gate.Get());
	FOrderedWork Queued(1, Log, Mutex);
	Pool->AddQueuedWork(&Blocker);
	Blocker.Started->Wait();
	Pool->AddQueuedWork(&Queued);
	EXPECT_FALSE(Pool->RetractQueuedWork(&Blocker));
	EXPECT_TRUE(Pool->RetractQueuedWork(&Queued));
	// The first retraction already took the work out of the queue, so there is nothing left to
	// take back.
	EXPECT_FALSE(Pool->RetractQueuedWork(&Queued));
	Gate->Trigger();
	// Locals are destroyed in reverse order, so Blocker goes before Pool. Without this wait it
	// could be destroyed while the worker is still using it.
	Blocker.Done->Wait();
}

TEST(ThreadPoolTest, DestroyAbandonsQueuedWorkAndLaterWork)
{
	FPoolPtr Pool = MakePool(1);
	std::vector<int32> Log;
	std::mutex Mutex;
	FEventRef Gate(EEventMode::ManualReset);
	FOrderedWork Blocker(-1, Log, Mutex, Gate.Get());
	FOrderedWork Queued(1, Log, Mutex);
	FOrderedWork Late(2, Log, Mutex);
	Pool->AddQueuedWork(&Blocker);
	Blocker.Started->Wait();
	Pool->AddQueuedWork(&Queued);

	// The running work ends only once Destroy has taken the queued work away.
	std::thread Releaser([&] {
		// Destroy blocks the test thread, so another thread must open the gate. Opening it earlier
		// would free the worker to run Queued instead of leaving it to be abandoned.
		Queued.Abandoned->Wait();
		Gate->Trigger();
	});
	Pool->Destroy(); // waits for the running work
	Releaser.join();
	EXPECT_TRUE(Queued.bAbandoned);
	EXPECT_FALSE(Blocker.bAbandoned);
	Pool->AddQueuedWork(&Late);
	// Checked without waiting: a destroyed pool abandons the work before AddQueuedWork returns.
	EXPECT_TRUE(Late.bAbandoned);
	EXPECT_EQ(Pool->GetNumThreads(), 0);
	std::lock_guard<std::mutex> Lock(Mutex);
	EXPECT_EQ(Log, std::vector<int32>{-1});
}

TEST(ThreadPoolTest, GlobalPoolExistsWithAtLeastTwoThreads)
{
	ASSERT_NE(GThreadPool, nullptr);
	EXPECT_GE(GThreadPool->GetNumThreads(), 2);
}

namespace
{
	struct FCountingTask : public FNonAbandonableTask
	{
		explicit FCountingTask(std::atomic<int32>* InRuns, uint32* InThreadId = nullptr) : Runs(InRuns), ThreadId(InThreadId) {}
		void DoWork()
		{
			if (ThreadId)
			{
				*ThreadId = FPlatformTLS::GetCurrentThreadId();
			}
			// Increments the counter pointed to, not the pointer. It comes after the thread id is
			// stored, so a finished run has both.
			++*Runs;
		}
		TStatId GetStatId() const { RETURN_QUICK_DECLARE_CYCLE_STAT(FCountingTask, STATGROUP_ThreadPoolAsyncTasks); }

		std::atomic<int32>* Runs;
		uint32* ThreadId;
	};

	struct FAbandonableTask
	{
		explicit FAbandonableTask(std::atomic<int32>* InRuns, std::atomic<int32>* InAbandons) : Runs(InRuns), Abandons(InAbandons) {}
		void DoWork() { ++*Runs; }
		// Lets a pool that is being destroyed call Abandon instead of DoWork, which the shutdown
		// test counts separately.
		bool CanAbandon() { return true; }
		void Abandon() { ++*Abandons; }
		std::atomic<int32>* Runs;
		std::atomic<int32>* Abandons;
	};

	struct FDeleteNotifier : public FNonAbandonableTask
	{
		FDeleteNotifier(std::atomic<int32>* InRuns, FEvent* InDeleted) : Runs(InRuns), Deleted(InDeleted) {}
		// Deleting the move constructor also rules out implicit copies, so no temporary can
		// trigger Deleted early from its destructor.
		FDeleteNotifier(FDeleteNotifier&&) = delete;
		~FDeleteNotifier() { Deleted->Trigger(); }
		void DoWork() { ++*Runs; }
		std::atomic<int32>* Runs;
		FEvent* Deleted;
	};

	// Puts GThreadPool aside for a test of single-threaded mode.
	struct FNoGlobalPool
	{
		FNoGlobalPool() : Saved(GThreadPool) { GThreadPool = nullptr; }
		// Restoring in the destructor also covers a test that returns early.
		~FNoGlobalPool() { GThreadPool = Saved; }
		FQueuedThreadPool* Saved;
	};
}

TEST(AsyncWorkTest, BackgroundTaskRunsInlineWithoutAPool)
{
	FNoGlobalPool NoPool;
	std::atomic<int32> Runs{0};
	uint32 ThreadId = 0;
	FAsyncTask<FCountingTask> Task(&Runs, &ThreadId);
	EXPECT_TRUE(Task.IsIdle());
	Task.StartBackgroundTask();
	// Read without waiting, since with no pool the work runs inside StartBackgroundTask.
	EXPECT_EQ(Runs.load(), 1);
	EXPECT_EQ(ThreadId, FPlatformTLS::GetCurrentThreadId());
	EXPECT_TRUE(Task.IsDone());
	EXPECT_TRUE(Task.IsIdle());

	FEventRef Deleted;
	(new FAutoDeleteAsyncTask<FDeleteNotifier>(&Runs, Deleted.Get()))->StartBackgroundTask();
	EXPECT_EQ(Runs.load(), 2);
	// A zero wait only polls: the task must have deleted itself before the start call returned.
	EXPECT_TRUE(Deleted->Wait(0u));
}

TEST(AsyncWorkTest, BackgroundTaskRunsOnThePoolAndCanBeRestarted)
{
	std::atomic<int32> Runs{0};
	uint32 ThreadId = 0;
	FAsyncTask<FCountingTask> Task(&Runs, &ThreadId);
	Task.StartBackgroundTask();
	Task.EnsureCompletion(false); // wait for the pool rather than pulling the work back
	EXPECT_TRUE(Task.IsDone());
	EXPECT_EQ(Runs.load(), 1);
	EXPECT_NE(ThreadId, FPlatformTLS::GetCurrentThreadId());

	Task.StartSynchronousTask();
	// The second run overwrote the pool thread's id with this thread's.
	EXPECT_EQ(ThreadId, FPlatformTLS::GetCurrentThreadId());
	EXPECT_TRUE(Task.IsDone());
	EXPECT_EQ(Runs.load(), 2);
}

TEST(AsyncWorkTest, CancelAndEnsureCompletionOnQueuedTask)
{
	FPoolPtr Pool = MakePool(1);
	std::vector<int32> Log;
	std::mutex Mutex;
	FEventRef Gate(EEventMode::ManualReset);
	FOrderedWork Blocker(-1, Log, Mutex, Gate.Get());
	Pool->AddQueuedWork(&Blocker);
	Blocker.Started->Wait();

	std::atomic<int32> Runs{0};
	FAsyncTask<FCountingTask> Cancelled(&Runs);
	Cancelled.StartBackgroundTask(Pool.get());
	EXPECT_FALSE(Cancelled.IsDone());
	// Blocker holds the only worker, so the task is still queued and can be withdrawn. Done then
	// means that nothing is pending, not that the work ran: Runs stays 0.
	EXPECT_TRUE(Cancelled.Cancel());
	EXPECT_TRUE(Cancelled.IsDone());
	EXPECT_EQ(Runs.load(), 0);

	// Not started yet: EnsureCompletion takes it back and runs it on this thread.
	uint32 ThreadId = 0;
	FAsyncTask<FCountingTask> Pulled(&Runs, &ThreadId);
	Pulled.StartBackgroundTask(Pool.get());
	// The gate is still closed, so waiting for the worker here would never end; the task has to be
	// run on this thread.
	Pulled.EnsureCompletion(true);
	EXPECT_EQ(Runs.load(), 1);
	EXPECT_EQ(ThreadId, FPlatformTLS::GetCurrentThreadId());
	// The work has already run, so there is nothing to cancel.
	EXPECT_FALSE(Pulled.Cancel());
	Gate->Trigger();
	Blocker.Done->Wait();
}

TEST(AsyncWorkTest, ShutdownRunsNonAbandonableWorkAndAbandonsTheRest)
{
	FPoolPtr Pool = MakePool(1);
	std::vector<int32> Log;
	std::mutex Mutex;
	FEventRef Gate(EEventMode::ManualReset);
	FOrderedWork Blocker(-1, Log, Mutex, Gate.Get());
	Pool->AddQueuedWork(&Blocker);
	Blocker.Started->Wait();

	std::atomic<int32> Runs{0};
	std::atomic<int32> Abandons{0};
	FAsyncTask<FCountingTask> Required(&Runs);
	FAsyncTask<FAbandonableTask> Optional(&Runs, &Abandons);
	FEventRef Deleted;
	Required.StartBackgroundTask(Pool.get());
	Optional.StartBackgroundTask(Pool.get());
	(new FAutoDeleteAsyncTask<FDeleteNotifier>(&Runs, Deleted.Get()))->StartBackgroundTask(Pool.get());
	// Queued behind the three tasks; its abandonment is the signal to free the worker, which until
	// then is held by Blocker and can run none of them.
	FOrderedWork Last(1, Log, Mutex);
	Pool->AddQueuedWork(&Last);

	std::thread Releaser([&] {
		Last.Abandoned->Wait();
		Gate->Trigger();
	});
	Pool->Destroy();
	Releaser.join();
	EXPECT_EQ(Runs.load(), 2);     // the required task and the self-deleting one
	EXPECT_EQ(Abandons.load(), 1); // the abandonable one
	// Polls only: the self-deleting task is gone by the time Destroy has returned.
	EXPECT_TRUE(Deleted->Wait(0u));
	EXPECT_TRUE(Required.IsDone());
	EXPECT_TRUE(Optional.IsDone());
}

TEST(AsyncWorkTest, AutoDeleteTaskDeletesItselfOnThePool)
{
	std::atomic<int32> Runs{0};
	FEventRef Deleted;
	(new FAutoDeleteAsyncTask<FDeleteNotifier>(&Runs, Deleted.Get()))->StartBackgroundTask();
	// The task frees itself on a pool thread, so the test keeps no pointer to it and waits for the
	// destructor's event. DoWork counts before that, so Runs is already 1.
	EXPECT_TRUE(Deleted->Wait());
	EXPECT_EQ(Runs.load(), 1);
}
