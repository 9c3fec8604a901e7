#include "OnlineAsyncTaskManager.h"

#include "HAL/PlatformProcess.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ScopeLock.h"

#include <pthread.h>

DEFINE_LOG_CATEGORY_STATIC(LogOnlineTasks, Log, All);

FOnlineAsyncTaskManager::FOnlineAsyncTaskManager()
{
	WorkEvent = FEventPool::GetSynchEventFromPool(false);
	if (GConfig != nullptr)
	{
		int32 Interval = PollingInterval;
		if (GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("PollingIntervalInMs"), Interval, GEngineIni) && Interval > 0)
		{
			PollingInterval = Interval;
		}
		int32 MaxParallel = MaxParallelTasks;
		if (GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("MaxParallelTasks"), MaxParallel, GEngineIni) && MaxParallel > 0)
		{
			MaxParallelTasks = MaxParallel;
		}
	}
}

FOnlineAsyncTaskManager::~FOnlineAsyncTaskManager()
{
	// Whatever is still queued, waiting or running is dropped without reporting.
	TArray<FOnlineAsyncItem*> Dropped;
	{
		FScopeLock Guard(&InQueueLock);
		for (FOnlineAsyncTask* Task : InQueue)
		{
			Dropped.Add(Task);
		}
		InQueue.Reset();
	}
	{
		FScopeLock Guard(&ActiveTaskLock);
		if (ActiveTask != nullptr)
		{
			Dropped.Add(ActiveTask);
			ActiveTask = nullptr;
		}
	}
	{
		FScopeLock Guard(&ParallelTasksLock);
		for (FOnlineAsyncTask* Task : QueuedParallelTasks)
		{
			Dropped.Add(Task);
		}
		for (FOnlineAsyncTask* Task : ParallelTasks)
		{
			Dropped.Add(Task);
		}
		QueuedParallelTasks.Reset();
		ParallelTasks.Reset();
	}
	{
		FScopeLock Guard(&OutQueueLock);
		Dropped.Append(OutQueue);
		OutQueue.Reset();
	}
	if (Dropped.Num() > 0)
	{
		UE_LOG(LogOnlineTasks, Log, TEXT("Online task manager stopped with %d unfinished task(s)"), Dropped.Num());
	}
	for (FOnlineAsyncItem* Item : Dropped)
	{
		delete Item;
	}
	FEventPool::ReturnSynchEventToPool(WorkEvent);
	WorkEvent = nullptr;
}

bool FOnlineAsyncTaskManager::Init()
{
	OnlineThreadId = static_cast<uint32>(pthread_self() & 0xffffffffu);
	return true;
}

uint32 FOnlineAsyncTaskManager::Run()
{
	while (!bRequestingExit.load())
	{
		WorkEvent->Wait(static_cast<uint32>(PollingInterval));
		if (bRequestingExit.load())
		{
			break;
		}
		OnlineThreadTick();
	}
	return 0;
}

void FOnlineAsyncTaskManager::Stop()
{
	bRequestingExit.store(true);
	WorkEvent->Trigger();
}

void FOnlineAsyncTaskManager::Exit()
{
}

void FOnlineAsyncTaskManager::Tick()
{
	OnlineThreadTick();
}

void FOnlineAsyncTaskManager::OnlineThreadTick()
{
	OnlineTick();

	TArray<FOnlineAsyncTask*> Parallel;
	{
		FScopeLock Guard(&ParallelTasksLock);
		Parallel = ParallelTasks;
	}
	for (FOnlineAsyncTask* Task : Parallel)
	{
		Task->Tick();
		Task->CancelWhenTimeout();
		if (Task->IsDone())
		{
			{
				FScopeLock Guard(&ParallelTasksLock);
				ParallelTasks.Remove(Task);
			}
			AddToOutQueue(Task);
		}
	}

	FScopeLock ActiveGuard(&ActiveTaskLock);
	if (ActiveTask != nullptr)
	{
		ActiveTask->Tick();
		ActiveTask->CancelWhenTimeout();
		if (ActiveTask->IsDone())
		{
			if (!ActiveTask->WasSuccessful())
			{
				UE_LOG(LogOnlineTasks, Verbose, TEXT("Online task failed: %s"), *ActiveTask->ToString());
			}
			AddToOutQueue(ActiveTask);
			ActiveTask = nullptr;
		}
	}
}

void FOnlineAsyncTaskManager::AddToInQueue(FOnlineAsyncTask* NewTask)
{
	if (NewTask == nullptr)
	{
		return;
	}
	FScopeLock Guard(&InQueueLock);
	InQueue.Add(NewTask);
}

void FOnlineAsyncTaskManager::AddToParallelTasks(FOnlineAsyncTask* NewTask)
{
	if (NewTask == nullptr)
	{
		return;
	}
	FScopeLock Guard(&ParallelTasksLock);
	QueuedParallelTasks.Add(NewTask);
}

void FOnlineAsyncTaskManager::AddToOutQueue(FOnlineAsyncItem* CompletedItem)
{
	if (CompletedItem == nullptr)
	{
		return;
	}
	FScopeLock Guard(&OutQueueLock);
	OutQueue.Add(CompletedItem);
}

void FOnlineAsyncTaskManager::GameTick()
{
	// 1. Parallel tasks waiting for a free place start here, on the game thread.
	bool bStartedParallel = false;
	for (;;)
	{
		FOnlineAsyncTask* Next = nullptr;
		{
			FScopeLock Guard(&ParallelTasksLock);
			if (QueuedParallelTasks.Num() == 0 || ParallelTasks.Num() >= MaxParallelTasks)
			{
				break;
			}
			Next = QueuedParallelTasks[0];
			QueuedParallelTasks.RemoveAt(0);
		}
		Next->Initialize();
		FScopeLock Guard(&ParallelTasksLock);
		ParallelTasks.Add(Next);
		bStartedParallel = true;
	}

	// Whether the serial task is finished, read before the out-queue is drained: the online thread
	// queues a finished task before it clears the active one, so a predecessor seen gone here is
	// finalized below before its successor starts.
	bool bIdle = false;
	{
		FScopeLock ActiveGuard(&ActiveTaskLock);
		bIdle = ActiveTask == nullptr;
	}

	// 2. Finished items in the order they finished.
	for (;;)
	{
		FOnlineAsyncItem* Item = nullptr;
		{
			FScopeLock Guard(&OutQueueLock);
			if (OutQueue.Num() == 0)
			{
				break;
			}
			Item = OutQueue[0];
			OutQueue.RemoveAt(0);
		}
		Item->Finalize();
		Item->TriggerDelegates();
		delete Item;
	}

	// 3. The next serial task, when none is under way. Only this thread sets the active task, so
	// it is started outside the lock.
	bool bStartedSerial = false;
	if (bIdle)
	{
		FOnlineAsyncTask* Next = nullptr;
		{
			FScopeLock Guard(&InQueueLock);
			if (InQueue.Num() > 0)
			{
				Next = InQueue[0];
				InQueue.RemoveAt(0);
			}
		}
		if (Next != nullptr)
		{
			Next->Initialize();
			FScopeLock ActiveGuard(&ActiveTaskLock);
			ActiveTask = Next;
			bStartedSerial = true;
		}
	}
	if (bStartedSerial || bStartedParallel)
	{
		WorkEvent->Trigger();
	}
}

int32 FOnlineAsyncTaskManager::NumQueuedSerialTasks() const
{
	FScopeLock Guard(&InQueueLock);
	return InQueue.Num();
}

bool FOnlineAsyncTaskManager::HasActiveTask() const
{
	FScopeLock Guard(&ActiveTaskLock);
	return ActiveTask != nullptr;
}

int32 FOnlineAsyncTaskManager::NumRunningParallelTasks() const
{
	FScopeLock Guard(&ParallelTasksLock);
	return ParallelTasks.Num();
}
