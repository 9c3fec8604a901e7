/*
 * Runs queued work on a fixed set of threads and manages the process's shared pools. AddQueuedWork
 * puts an item in the queue of its priority and wakes a worker, which takes it out under the lock
 * and runs it outside. Destroy stops the workers and abandons what is still queued, and work added
 * later is abandoned at once. A pool does not delete work items; it holds bare pointers, so an
 * item must stay alive until it has been run, abandoned or retracted.
 */
#include "Misc/QueuedThreadPool.h"

#include "HAL/Runnable.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

FQueuedThreadPool* GThreadPool = nullptr;
FQueuedThreadPool* GLargeThreadPool = nullptr;
// Zero means no override; another value replaces the stack size passed to Create in pools created
// afterwards.
uint32 FQueuedThreadPool::OverrideStackSize = 0;

namespace
{
	class FQueuedThreadPoolImpl final : public FQueuedThreadPool
	{
	public:
		~FQueuedThreadPoolImpl() override { Destroy(); }

		bool Create(uint32 InNumQueuedThreads, uint32 StackSize, EThreadPriority ThreadPriority, const TCHAR* Name) override
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				// Create works once per pool: bCreated is not cleared by Destroy or by a failed
				// start, so a used pool cannot be started again.
				if (bCreated)
				{
					return false;
				}
				bCreated = true;
				bTimeToDie = false;
			}
			if (InNumQueuedThreads == 0)
			{
				InNumQueuedThreads = 1;
			}
			if (OverrideStackSize != 0)
			{
				StackSize = OverrideStackSize;
			}
			const std::u16string BaseName = Name ? std::u16string(Name) : std::u16string(u"Pool");
			for (uint32 Index = 0; Index < InNumQueuedThreads; ++Index)
			{
				// Gives names such as "ThreadPool 0" and "ThreadPool 1".
				std::u16string ThreadName = BaseName + u" ";
				for (char Digit : std::to_string(Index))
				{
					ThreadName.push_back(char16_t(Digit));
				}
				auto Worker = std::make_unique<FWorker>(*this);
				FRunnableThread* Thread = FRunnableThread::Create(Worker.get(), ThreadName.c_str(), StackSize, ThreadPriority);
				if (!Thread)
				{
					// Threads started so far are kept, and Create still succeeds if there is at
					// least one.
					break;
				}
				// Locked per thread, not around the loop, because threads already started use the
				// same mutex to look for work.
				std::lock_guard<std::mutex> Lock(Mutex);
				Workers.push_back(std::move(Worker));
				Threads.push_back(Thread);
			}
			std::lock_guard<std::mutex> Lock(Mutex);
			return !Threads.empty();
		}

		void Destroy() override
		{
			std::vector<IQueuedWork*> Abandoned;
			std::vector<FRunnableThread*> ToJoin;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				// The flag is set and the queues are emptied under one lock, so no item can slip
				// in between and be left behind.
				bTimeToDie = true;
				for (std::deque<IQueuedWork*>& Queue : Queues)
				{
					Abandoned.insert(Abandoned.end(), Queue.begin(), Queue.end());
					Queue.clear();
				}
				// Taking the list leaves it empty, so a second Destroy, such as the one from the
				// destructor, has nothing to join.
				ToJoin.swap(Threads);
			}
			Condition.notify_all();
			// Abandon outside the lock: non-abandonable work runs here and may queue more work.
			for (IQueuedWork* Work : Abandoned)
			{
				Work->Abandon();
			}
			for (FRunnableThread* Thread : ToJoin)
			{
				// A worker notices the flag between items, so this waits for work already running
				// to finish.
				Thread->WaitForCompletion();
				delete Thread;
			}
			std::lock_guard<std::mutex> Lock(Mutex);
			// Threads run code of their FWorker objects, so these go after the joins. A call that
			// joined nothing must not free them: another Destroy may still be waiting for the
			// threads.
			if (!ToJoin.empty())
			{
				Workers.clear();
			}
		}

		void AddQueuedWork(IQueuedWork* InQueuedWork, EQueuedWorkPriority InPriority) override
		{
			if (!InQueuedWork)
			{
				return;
			}
			// The shared pools end before the process's static objects (ini names, settings) that their
			// work reads are destroyed, in any program: a handler registered with the first work runs
			// before the destructors of objects made while the libraries loaded.
			static const bool bStopsAtExit = std::atexit(&FQueuedThreadPool::ShutdownGlobalPools) == 0;
			(void)bStopsAtExit;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				if (!bTimeToDie)
				{
					int32 Index = static_cast<int32>(InPriority);
					// A priority outside the queues is treated as Normal, which keeps the index in
					// range.
					if (Index < 0 || Index >= NumPriorities)
					{
						Index = static_cast<int32>(EQueuedWorkPriority::Normal);
					}
					Queues[Index].push_back(InQueuedWork);
					Condition.notify_one();
					return;
				}
			}
			// Reached once shutdown has begun. It runs on the caller's thread with the lock
			// released, so Abandon may call back into the pool.
			InQueuedWork->Abandon();
		}

		// True means the item was still waiting and no worker will get it from that entry. False
		// means it was not in a queue: already taken by a worker, dropped by Destroy or not added.
		bool RetractQueuedWork(IQueuedWork* InQueuedWork) override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			for (std::deque<IQueuedWork*>& Queue : Queues)
			{
				for (auto It = Queue.begin(); It != Queue.end(); ++It)
				{
					if (*It == InQueuedWork)
					{
						Queue.erase(It);
						return true;
					}
				}
			}
			return false;
		}

		int32 GetNumThreads() const override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return static_cast<int32>(Threads.size());
		}

		// Counts waiting items; those being run have left the queues.
		int32 GetNumQueuedJobs() const override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			size_t Count = 0;
			for (const std::deque<IQueuedWork*>& Queue : Queues)
			{
				Count += Queue.size();
			}
			return static_cast<int32>(Count);
		}

	private:
		static constexpr int32 NumPriorities = static_cast<int32>(EQueuedWorkPriority::Count);

		class FWorker final : public FRunnable
		{
		public:
			explicit FWorker(FQueuedThreadPoolImpl& InPool) : Pool(InPool) {}
			uint32 Run() override
			{
				// A null item is the signal to end the thread.
				while (IQueuedWork* Work = Pool.WaitForWork())
				{
					Work->DoThreadedWork();
				}
				return 0;
			}

		private:
			FQueuedThreadPoolImpl& Pool;
		};

		// Blocks until work is queued (highest priority first) or the pool is shutting down (null).
		IQueuedWork* WaitForWork()
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			for (;;)
			{
				if (bTimeToDie)
				{
					return nullptr;
				}
				// Scanning from index 0 serves lower enum values first, and items of equal
				// priority in the order they were added. The scan comes before the wait, so work
				// queued before this thread first sleeps is found without a wake-up.
				for (std::deque<IQueuedWork*>& Queue : Queues)
				{
					if (!Queue.empty())
					{
						IQueuedWork* Work = Queue.front();
						Queue.pop_front();
						return Work;
					}
				}
				// Releases the mutex while sleeping. After any wake-up, including a spurious one,
				// the loop checks the flag and queues again.
				Condition.wait(Lock);
			}
		}

		mutable std::mutex Mutex;
		std::condition_variable Condition;
		std::deque<IQueuedWork*> Queues[NumPriorities];
		std::vector<std::unique_ptr<FWorker>> Workers;
		std::vector<FRunnableThread*> Threads;
		bool bCreated = false;
		bool bTimeToDie = false;
	};

	// The shared pool exists from the moment Core loads until the process ends (or the engine
	// loop shuts it down earlier).
	struct FGlobalPoolsLifetime
	{
		FGlobalPoolsLifetime() { FQueuedThreadPool::InitGlobalPools(); }
		~FGlobalPoolsLifetime() { FQueuedThreadPool::ShutdownGlobalPools(); }
	} GGlobalPoolsLifetime;
}

// The caller owns the result and must call Create before work can run; items added earlier wait in
// the queues.
FQueuedThreadPool* FQueuedThreadPool::Allocate()
{
	return new FQueuedThreadPoolImpl();
}

void FQueuedThreadPool::InitGlobalPools()
{
	if (GThreadPool)
	{
		return;
	}
	const uint32 Cores = std::thread::hardware_concurrency();
	// Leaves one core free: 8 cores give 7 threads and 4 give 3. With 3 or fewer, or 0 when the
	// count is unknown, 2 threads are used.
	const uint32 NumThreads = Cores > 3 ? Cores - 1 : 2;
	FQueuedThreadPool* Pool = Allocate();
	if (Pool->Create(NumThreads, 128 * 1024, TPri_SlightlyBelowNormal, TEXT("ThreadPool")))
	{
		GThreadPool = Pool;
	}
	else
	{
		delete Pool;
	}
}

void FQueuedThreadPool::ShutdownGlobalPools()
{
	if (FQueuedThreadPool* Large = GLargeThreadPool)
	{
		// Cleared before Destroy, so code run by abandoned work finds no shared pool. It also lets
		// this function be called again, from the exit handler and the static destructor, without
		// effect.
		GLargeThreadPool = nullptr;
		Large->Destroy();
		delete Large;
	}
	if (FQueuedThreadPool* Pool = GThreadPool)
	{
		GThreadPool = nullptr;
		Pool->Destroy();
		delete Pool;
	}
}
