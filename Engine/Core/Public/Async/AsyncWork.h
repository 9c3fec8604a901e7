// Background tasks on a thread pool: FAsyncTask (owned and waited for by its creator) and
// FAutoDeleteAsyncTask (deletes itself when done). The task type supplies DoWork(), and through
// FNonAbandonableTask or its own members CanAbandon() and Abandon().
#pragma once

#include "CoreTypes.h"
#include "HAL/Event.h"
#include "HAL/ThreadSafeCounter.h"
#include "Misc/QueuedThreadPool.h"
#include "Stats/Stats.h"

#include <atomic>
#include <utility>

// Base of tasks that must run even when their pool shuts down before they start.
class FNonAbandonableTask
{
public:
	bool CanAbandon() { return false; }
	void Abandon() {}
};

// Runs TTask on a pool; its creator polls IsDone or waits with EnsureCompletion before deleting it.
template <typename TTask>
class FAsyncTask : public IQueuedWork
{
public:
	template <typename... ArgTypes>
	explicit FAsyncTask(ArgTypes&&... Args) : Task(std::forward<ArgTypes>(Args)...)
	{
	}

	virtual ~FAsyncTask() override
	{
		// Deleting a task that is still queued or running would leave the pool with a dangling
		// pointer: finish it first.
		if (!IsIdle())
		{
			EnsureCompletion(true);
		}
		FEventPool::ReturnSynchEventToPool(DoneEvent.exchange(nullptr));
	}

	TTask& GetTask() { return Task; }
	const TTask& GetTask() const { return Task; }

	// Runs the work now on the calling thread.
	void StartSynchronousTask(EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal)
	{
		Start(true, nullptr, InQueuedWorkPriority);
	}

	// Queues the work on InQueuedPool; runs it inline when there is no pool.
	void StartBackgroundTask(FQueuedThreadPool* InQueuedPool = GThreadPool,
		EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal,
		EQueuedWorkFlags InQueuedWorkFlags = EQueuedWorkFlags::None, int64 InRequiredMemory = -1,
		const TCHAR* InDebugName = nullptr)
	{
		(void)InQueuedWorkFlags;
		(void)InRequiredMemory;
		(void)InDebugName;
		Start(false, InQueuedPool, InQueuedWorkPriority);
	}

	// Waits until the work is done. When it has not started yet and bDoWorkOnThisThreadIfNotStarted,
	// takes it back from the pool and runs it here.
	void EnsureCompletion(bool bDoWorkOnThisThreadIfNotStarted = true, bool bIsLatencySensitive = false)
	{
		(void)bIsLatencySensitive;
		FQueuedThreadPool* Pool = QueuedPool.load();
		if (Pool)
		{
			if (bDoWorkOnThisThreadIfNotStarted && Pool->RetractQueuedWork(this))
			{
				DoWork();
			}
			else
			{
				GetDoneEvent()->Wait();
			}
			QueuedPool.store(nullptr);
		}
		else if (bDoWorkOnThisThreadIfNotStarted && WorkNotFinishedCounter.GetValue() > 0)
		{
			DoWork();
		}
	}

	// Takes the work back from the pool when it has not started; it then counts as done without
	// having run. False when it is running or finished.
	bool Cancel()
	{
		FQueuedThreadPool* Pool = QueuedPool.load();
		if (Pool && Pool->RetractQueuedWork(this))
		{
			WorkNotFinishedCounter.Decrement();
			GetDoneEvent()->Trigger();
			QueuedPool.store(nullptr);
			return true;
		}
		return false;
	}

	// Waits up to TimeLimitSeconds; true when the work has finished (0 waits without limit).
	bool WaitCompletionWithTimeout(float TimeLimitSeconds)
	{
		if (QueuedPool.load())
		{
			const uint32 Ms = TimeLimitSeconds > 0.0f ? static_cast<uint32>(TimeLimitSeconds * 1000.0f) : 0xFFFFFFFFu;
			if (!GetDoneEvent()->Wait(Ms))
			{
				return false;
			}
			QueuedPool.store(nullptr);
		}
		return WorkNotFinishedCounter.GetValue() == 0;
	}

	// True when the work has finished (or was cancelled) and the task may be deleted or restarted.
	bool IsDone()
	{
		if (!IsWorkDone())
		{
			return false;
		}
		SyncCompletion();
		return true;
	}

	bool IsWorkDone() const { return WorkNotFinishedCounter.GetValue() == 0; }

	// True when the task is neither queued nor running.
	bool IsIdle() const { return WorkNotFinishedCounter.GetValue() == 0 && QueuedPool.load() == nullptr; }

	// Queued-work interface (called by the pool).
	virtual void DoThreadedWork() override { DoWork(); }

	virtual void Abandon() override
	{
		if (Task.CanAbandon())
		{
			Task.Abandon();
			FinishThreadedWork();
		}
		else
		{
			DoWork();
		}
	}

private:
	void Start(bool bForceSynchronous, FQueuedThreadPool* InQueuedPool, EQueuedWorkPriority InPriority)
	{
		check(IsIdle());
		GetDoneEvent()->Reset();
		WorkNotFinishedCounter.Increment();
		if (bForceSynchronous || !InQueuedPool)
		{
			DoWork();
		}
		else
		{
			QueuedPool.store(InQueuedPool);
			InQueuedPool->AddQueuedWork(this, InPriority);
		}
	}

	void DoWork()
	{
		Task.DoWork();
		FinishThreadedWork();
	}

	void FinishThreadedWork()
	{
		FEvent* Event = GetDoneEvent();
		WorkNotFinishedCounter.Decrement();
		Event->Trigger();
	}

	void SyncCompletion()
	{
		if (QueuedPool.load())
		{
			GetDoneEvent()->Wait();
			QueuedPool.store(nullptr);
		}
	}

	FEvent* GetDoneEvent()
	{
		FEvent* Event = DoneEvent.load();
		if (!Event)
		{
			FEvent* NewEvent = FEventPool::GetSynchEventFromPool(true);
			if (DoneEvent.compare_exchange_strong(Event, NewEvent))
			{
				Event = NewEvent;
			}
			else
			{
				FEventPool::ReturnSynchEventToPool(NewEvent);
			}
		}
		return Event;
	}

	TTask Task;
	FThreadSafeCounter WorkNotFinishedCounter;
	std::atomic<FEvent*> DoneEvent{nullptr};
	std::atomic<FQueuedThreadPool*> QueuedPool{nullptr};
};

// Runs TTask once and deletes itself afterwards; create it with new and start it.
template <typename TTask>
class FAutoDeleteAsyncTask : public IQueuedWork
{
public:
	template <typename... ArgTypes>
	explicit FAutoDeleteAsyncTask(ArgTypes&&... Args) : Task(std::forward<ArgTypes>(Args)...)
	{
	}

	virtual ~FAutoDeleteAsyncTask() override = default;

	TTask& GetTask() { return Task; }

	// Runs the work now on the calling thread; the task is deleted when this returns.
	void StartSynchronousTask(EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal)
	{
		(void)InQueuedWorkPriority;
		DoWork();
	}

	// Queues the work on InQueuedPool; runs it inline when there is no pool.
	void StartBackgroundTask(FQueuedThreadPool* InQueuedPool = GThreadPool,
		EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal)
	{
		if (InQueuedPool)
		{
			InQueuedPool->AddQueuedWork(this, InQueuedWorkPriority);
		}
		else
		{
			DoWork();
		}
	}

	virtual void DoThreadedWork() override { DoWork(); }

	virtual void Abandon() override
	{
		if (Task.CanAbandon())
		{
			Task.Abandon();
			delete this;
		}
		else
		{
			DoWork();
		}
	}

private:
	void DoWork()
	{
		Task.DoWork();
		delete this;
	}

	TTask Task;
};
