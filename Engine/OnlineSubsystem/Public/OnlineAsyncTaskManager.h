// Online tasks and the manager that runs them. A serial task waits in the in-queue until the one
// before it has finished; parallel tasks run side by side up to a cap. The online thread ticks the
// tasks under way; finished tasks are finalised and report through their delegates on the game
// thread (GameTick), then deleted.
//
// Settings, [OnlineSubsystem] in the engine ini:
//   PollingIntervalInMs  how long the online thread sleeps between ticks when not woken (20)
//   MaxParallelTasks     how many parallel tasks run at once (16)
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/ThreadSafeBool.h"

#include <atomic>

// Something the game thread finishes: finalised, then its delegates triggered, then deleted.
class ONLINESUBSYSTEM_API FOnlineAsyncItem
{
public:
	FOnlineAsyncItem() : StartTime(FPlatformTime::Seconds()) {}
	virtual ~FOnlineAsyncItem() = default;

	virtual FString ToString() const = 0;
	// Game thread: applies the results.
	virtual void Finalize() {}
	// Game thread: reports the outcome.
	virtual void TriggerDelegates() {}

	// Seconds of the platform clock since the item was made.
	double GetElapsedTime() const { return FPlatformTime::Seconds() - StartTime; }

protected:
	double StartTime;
};

// A task: started on the game thread (Initialize), stepped on the online thread until done.
class ONLINESUBSYSTEM_API FOnlineAsyncTask : public FOnlineAsyncItem
{
public:
	// Game thread, when the task starts.
	virtual void Initialize() {}
	virtual bool IsDone() const = 0;
	virtual bool WasSuccessful() const = 0;
	// Online thread, at every online tick while the task runs.
	virtual void Tick() {}
	// Online thread, after every Tick: ends a task that has run too long.
	virtual void CancelWhenTimeout() {}
};

// A task of one service with the two thread-safe flags that the online thread reads. The success
// flag is written before the completion flag. A task given a time-out (TimeoutSeconds above 0)
// completes unsuccessfully, with bTimedOut set, once it has been under way that long (counted from
// its first online tick, so time spent waiting in the queue does not count).
template <class T>
class FOnlineAsyncTaskBasic : public FOnlineAsyncTask
{
public:
	explicit FOnlineAsyncTaskBasic(T* InSubsystem) : Subsystem(InSubsystem) {}

	bool IsDone() const override { return bIsComplete; }
	bool WasSuccessful() const override { return bWasSuccessful; }

	void CancelWhenTimeout() override
	{
		if (TimeoutSeconds <= 0.0 || bIsComplete)
		{
			return;
		}
		const double Now = FPlatformTime::Seconds();
		if (RunningSince < 0.0)
		{
			RunningSince = Now;
		}
		if (Now - RunningSince >= TimeoutSeconds)
		{
			bTimedOut = true;
			bWasSuccessful.AtomicSet(false);
			bIsComplete.AtomicSet(true);
		}
	}

	// Completes the task: the outcome first, then the completion the online thread waits for.
	void Complete(bool bSucceeded)
	{
		bWasSuccessful.AtomicSet(bSucceeded);
		bIsComplete.AtomicSet(true);
	}

protected:
	T* Subsystem;
	FThreadSafeBool bIsComplete;
	FThreadSafeBool bWasSuccessful;
	// 0: no time limit. Counted from construction, on the platform clock.
	double TimeoutSeconds = 0.0;
	FThreadSafeBool bTimedOut;
	// Online thread only.
	double RunningSince = -1.0;
};

// The task manager: the body of the online thread (Run) and the game-thread half (GameTick).
class ONLINESUBSYSTEM_API FOnlineAsyncTaskManager : public FRunnable, public FSingleThreadRunnable
{
public:
	FOnlineAsyncTaskManager();
	// Tasks still queued or running are deleted without being finalised or reported.
	~FOnlineAsyncTaskManager() override;

	// FRunnable
	bool Init() override;
	uint32 Run() override;
	void Stop() override;
	void Exit() override;
	FSingleThreadRunnable* GetSingleThreadInterface() override { return this; }
	// FSingleThreadRunnable: one online tick on the calling thread (when there is no online thread).
	void Tick() override;

	// Called at the start of every online tick.
	virtual void OnlineTick() = 0;

	// Queues a serial task; the manager owns it from then on. Any thread.
	void AddToInQueue(FOnlineAsyncTask* NewTask);
	// Queues a task that runs beside the others (at most MaxParallelTasks at once). Any thread.
	void AddToParallelTasks(FOnlineAsyncTask* NewTask);
	// Hands a finished item to the game thread. Any thread.
	void AddToOutQueue(FOnlineAsyncItem* CompletedItem);

	// Game thread, once per frame: starts waiting parallel tasks up to the cap, finalises and
	// reports finished items in order, then starts the next serial task when none is active.
	void GameTick();

	int32 GetPollingIntervalMs() const { return PollingInterval; }
	int32 GetMaxParallelTasks() const { return MaxParallelTasks; }
	// Counts for tests and diagnostics.
	int32 NumQueuedSerialTasks() const;
	bool HasActiveTask() const;
	int32 NumRunningParallelTasks() const;

protected:
	// One online tick: OnlineTick, then the parallel tasks, then the active serial task.
	void OnlineThreadTick();

	mutable FCriticalSection InQueueLock;
	TArray<FOnlineAsyncTask*> InQueue;
	mutable FCriticalSection ActiveTaskLock;
	FOnlineAsyncTask* ActiveTask = nullptr;
	mutable FCriticalSection ParallelTasksLock;
	TArray<FOnlineAsyncTask*> QueuedParallelTasks;
	TArray<FOnlineAsyncTask*> ParallelTasks;
	mutable FCriticalSection OutQueueLock;
	TArray<FOnlineAsyncItem*> OutQueue;

	FEvent* WorkEvent = nullptr;
	int32 PollingInterval = 20;
	int32 MaxParallelTasks = 16;
	std::atomic<bool> bRequestingExit{false};
	uint32 OnlineThreadId = 0;
};
