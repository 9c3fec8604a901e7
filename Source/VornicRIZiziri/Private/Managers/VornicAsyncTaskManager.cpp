#include "Managers/VornicAsyncTaskManager.h"

#include "HAL/Event.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Managers/VornicNotificationManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ScopeLock.h"
#include "Subsystems/SubsystemCollection.h"

#include <atomic>

DEFINE_LOG_CATEGORY_STATIC(LogVornicAsyncTasks, Log, All);

FVornicAsyncItem::FVornicAsyncItem() : StartTime(FPlatformTime::Seconds()) {}

FVornicAsyncTask::~FVornicAsyncTask()
{
	for (FVornicAsyncTask* Next : NextTasks)
	{
		delete Next;
	}
	delete FinalTask;
}

void FVornicAsyncTask::Complete(bool bSuccess, const FString& Error)
{
	if (!bSuccess && !Error.IsEmpty())
	{
		ErrorMessage = Error;
	}
	bWasSuccessful.AtomicSet(bSuccess);
	bIsComplete.AtomicSet(true);
}

void FVornicAsyncTask::PassOnChain(TFunctionRef<void(FVornicAsyncTask*)> Queue)
{
	TArray<FVornicAsyncTask*> Rest = MoveTemp(NextTasks);
	NextTasks.Reset();
	FVornicAsyncTask* Final = FinalTask;
	FinalTask = nullptr;
	if (WasSuccessful() && Rest.Num() > 0)
	{
		FVornicAsyncTask* Next = Rest[0];
		Rest.RemoveAt(0);
		for (FVornicAsyncTask* Old : Next->NextTasks)
		{
			delete Old;
		}
		Next->NextTasks = MoveTemp(Rest);
		if (Final != nullptr)
		{
			delete Next->FinalTask;
			Next->FinalTask = Final;
		}
		Queue(Next);
		return;
	}
	for (FVornicAsyncTask* Dropped : Rest)
	{
		delete Dropped;
	}
	if (Final != nullptr)
	{
		Queue(Final);
	}
}

// The worker half of the queue: the lists, their locks and the wake-up event. No lock is held while
// a task runs, and no two locks are held at once.
class FVornicAsyncTaskManager : public FRunnable, public FSingleThreadRunnable
{
public:
	~FVornicAsyncTaskManager() override
	{
		// Tasks still held at shutdown are dropped without being delivered. A finished active task
		// waits in OutQueue too, and is deleted once.
		FVornicAsyncItem* const Active = ActiveTask;
		for (FVornicAsyncItem* Item : OutQueue)
		{
			if (Item != Active)
			{
				delete Item;
			}
		}
		delete ActiveTask;
		for (FVornicAsyncTask* Task : InQueue)
		{
			delete Task;
		}
		for (FVornicAsyncTask* Task : ParallelTasks)
		{
			delete Task;
		}
		if (WorkEvent != nullptr)
		{
			FEventPool::ReturnSynchEventToPool(WorkEvent);
			WorkEvent = nullptr;
		}
	}

	bool Init() override
	{
		WorkEvent = FEventPool::GetSynchEventFromPool(false);
		int32 Interval = 0;
		// A wait of no time would keep the worker spinning: only a positive interval replaces the 50 ms.
		if (GConfig != nullptr && GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("PollingIntervalInMs"), Interval, GEngineIni) &&
			Interval > 0)
		{
			PollingInterval = static_cast<uint32>(Interval);
		}
		return WorkEvent != nullptr;
	}

	uint32 Run() override
	{
		do
		{
			WorkEvent->Wait(PollingInterval);
			if (bRequestingExit.load() == 0)
			{
				Tick();
			}
		} while (bRequestingExit.load() == 0);
		return 0;
	}

	void Stop() override
	{
		bRequestingExit.exchange(1);
		if (WorkEvent != nullptr)
		{
			WorkEvent->Trigger();
		}
	}

	// The wake-up event outlives the worker: stopping the thread triggers it from the game thread after
	// the worker may already have left Run, so it goes back to the pool only with the queue itself.
	void Exit() override {}

	FSingleThreadRunnable* GetSingleThreadInterface() override { return this; }

	// Worker tick: parallel tasks first, then the active serial task.
	void Tick() override
	{
		TArray<FVornicAsyncTask*> Parallel;
		{
			FScopeLock Lock(&ParallelTasksLock);
			Parallel = ParallelTasks;
		}
		for (FVornicAsyncTask* Task : Parallel)
		{
			Task->Tick();
			if (Task->IsDone())
			{
				{
					FScopeLock Lock(&ParallelTasksLock);
					ParallelTasks.Remove(Task);
				}
				FScopeLock Lock(&OutQueueLock);
				OutQueue.Add(Task);
			}
		}

		FVornicAsyncTask* Active = nullptr;
		{
			FScopeLock Lock(&ActiveTaskLock);
			Active = bActiveTaskDone ? nullptr : ActiveTask;
		}
		if (Active != nullptr)
		{
			Active->Tick();
			if (Active->IsDone())
			{
				// The slot stays taken until the game thread has delivered the task, so serial
				// tasks finish in order and the next one starts only after this one's completion.
				{
					FScopeLock Lock(&ActiveTaskLock);
					bActiveTaskDone = true;
				}
				FScopeLock Lock(&OutQueueLock);
				OutQueue.Add(Active);
			}
		}
	}

	// Game-thread half: delivers finished tasks, then starts the next serial task.
	void GameTick()
	{
		int32 Count = 0;
		do
		{
			FVornicAsyncItem* Item = nullptr;
			{
				FScopeLock Lock(&OutQueueLock);
				Count = OutQueue.Num();
				if (Count > 0)
				{
					Item = OutQueue[0];
					OutQueue.RemoveAt(0);
				}
			}
			if (Item == nullptr)
			{
				break;
			}
			Deliver(Item);
		} while (Count > 1);

		int32 Waiting = 0;
		{
			FScopeLock Lock(&InQueueLock);
			Waiting = InQueue.Num();
		}
		bool bBusy = false;
		{
			FScopeLock Lock(&ActiveTaskLock);
			bBusy = ActiveTask != nullptr;
		}
		if (bBusy || Waiting == 0)
		{
			return;
		}
		FVornicAsyncTask* Next = nullptr;
		{
			FScopeLock Lock(&InQueueLock);
			if (InQueue.Num() > 0)
			{
				Next = InQueue[0];
				InQueue.RemoveAt(0);
			}
		}
		if (Next == nullptr)
		{
			return;
		}
		Next->Initialize();
		{
			FScopeLock Lock(&ActiveTaskLock);
			ActiveTask = Next;
			bActiveTaskDone = false;
		}
		if (WorkEvent != nullptr)
		{
			WorkEvent->Trigger();
		}
	}

	void AddToInQueue(FVornicAsyncTask* Task)
	{
		FScopeLock Lock(&InQueueLock);
		InQueue.Add(Task);
	}

	void InsertInFront(FVornicAsyncTask* Task)
	{
		FScopeLock Lock(&InQueueLock);
		InQueue.Insert(Task, 0);
	}

	void AddToParallelTasks(FVornicAsyncTask* Task)
	{
		Task->Initialize();
		FScopeLock Lock(&ParallelTasksLock);
		ParallelTasks.Add(Task);
	}

private:
	void Deliver(FVornicAsyncItem* Item)
	{
		Item->Finalize();
		Item->TriggerDelegates();
		if (FVornicAsyncTask* Task = Item->AsTask())
		{
			Task->PassOnChain([this](FVornicAsyncTask* Next) { AddToInQueue(Next); });
			FScopeLock Lock(&ActiveTaskLock);
			if (ActiveTask == Task)
			{
				ActiveTask = nullptr;
				bActiveTaskDone = false;
			}
		}
		delete Item;
	}

	FVornicAsyncTask* ActiveTask = nullptr;
	// The active task is done and waits in OutQueue for its delivery.
	bool bActiveTaskDone = false;
	FCriticalSection ActiveTaskLock;
	TArray<FVornicAsyncTask*> InQueue;
	FCriticalSection InQueueLock;
	TArray<FVornicAsyncTask*> ParallelTasks;
	FCriticalSection ParallelTasksLock;
	TArray<FVornicAsyncItem*> OutQueue;
	FCriticalSection OutQueueLock;
	FEvent* WorkEvent = nullptr;
	uint32 PollingInterval = 50;
	std::atomic<int32> bRequestingExit{0};
};

namespace
{
	// Worker threads made by every queue of the process, to number their names.
	std::atomic<int32> TaskCounter{0};
}

void UVornicAsyncTaskManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The account services start before the queue.
	Collection.InitializeDependency<UVornicNotificationManager>();
	Runnable = new FVornicAsyncTaskManager();
	const int32 Number = ++TaskCounter;
	const FString Name = FString::Printf(TEXT("VornicAsyncTaskThread (%d)"), Number);
	WorkerThread = FRunnableThread::Create(Runnable, *Name, 128 * 1024, TPri_Normal, ~uint64(0), EThreadCreateFlags::None);
	if (WorkerThread == nullptr)
	{
		UE_LOG(LogVornicAsyncTasks, Error, TEXT("The portal task worker did not start"));
	}
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicAsyncTaskManager"), 0.0f,
		[this](float DeltaSeconds) { return Tick(DeltaSeconds); });
	UE_LOG(LogVornicAsyncTasks, Log, TEXT("Portal task queue initialized"));
}

void UVornicAsyncTaskManager::Deinitialize()
{
	FTSTicker::RemoveTicker(TickerHandle);
	TickerHandle.Reset();
	if (WorkerThread != nullptr)
	{
		// Stops the runnable and waits for the worker to end.
		delete WorkerThread;
		WorkerThread = nullptr;
	}
	// Tasks dropped now may queue others from their destructors: those are refused.
	FVornicAsyncTaskManager* Old = Runnable;
	Runnable = nullptr;
	delete Old;
	UE_LOG(LogVornicAsyncTasks, Log, TEXT("Portal task queue deinitialized"));
	Super::Deinitialize();
}

FString UVornicAsyncTaskManager::GetWorkerName() const
{
	return WorkerThread != nullptr ? WorkerThread->GetThreadName() : FString();
}

bool UVornicAsyncTaskManager::Tick(float /*DeltaTime*/)
{
	if (Runnable != nullptr)
	{
		Runnable->GameTick();
	}
	return true;
}

namespace
{
	bool Accepts(FVornicAsyncTaskManager* Runnable, FVornicAsyncTask* Task)
	{
		if (Task == nullptr)
		{
			return false;
		}
		if (Runnable == nullptr)
		{
			UE_LOG(LogVornicAsyncTasks, Warning, TEXT("%s dropped: the portal task queue is not running"), *Task->ToString());
			delete Task;
			return false;
		}
		return true;
	}
}

void UVornicAsyncTaskManager::QueueAsyncTask(FVornicAsyncTask* Task)
{
	if (Accepts(Runnable, Task))
	{
		Runnable->AddToInQueue(Task);
	}
}

void UVornicAsyncTaskManager::InsertAsyncTaskInFront(FVornicAsyncTask* Task)
{
	if (Accepts(Runnable, Task))
	{
		Runnable->InsertInFront(Task);
	}
}

void UVornicAsyncTaskManager::AddParallelAsyncTask(FVornicAsyncTask* Task)
{
	if (Accepts(Runnable, Task))
	{
		Runnable->AddToParallelTasks(Task);
	}
}
