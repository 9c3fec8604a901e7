#include "Managers/VornicAsyncTaskManager.h"

#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Managers/VornicNotificationManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Subsystems/SubsystemCollection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogVornicAsyncTasks, Log, All);

// The worker half of the queue: initialises and ticks the head of the serial queue and every
// parallel task, and hands finished tasks to the game thread.
class FVornicAsyncTaskManager : public FRunnable
{
public:
	explicit FVornicAsyncTaskManager(int32 InPollMs) : PollMs(FMath::Max(1, InPollMs)) {}
	~FVornicAsyncTaskManager() override
	{
		for (FVornicAsyncTask* Task : Serial)
		{
			delete Task;
		}
		for (FVornicAsyncTask* Task : Parallel)
		{
			delete Task;
		}
		for (FVornicAsyncTask* Task : Done)
		{
			delete Task;
		}
	}

	void AddToInQueue(FVornicAsyncTask* Task)
	{
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Serial.Add(Task);
		}
		Wake.notify_one();
	}
	void AddParallel(FVornicAsyncTask* Task)
	{
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Parallel.Add(Task);
		}
		Wake.notify_one();
	}
	TArray<FVornicAsyncTask*> TakeDone()
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		TArray<FVornicAsyncTask*> Result = MoveTemp(Done);
		Done.Reset();
		return Result;
	}

	uint32 Run() override
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		while (!bStop)
		{
			if (Serial.Num() > 0)
			{
				Step(Serial[0], [this] { Serial.RemoveAt(0); }, Lock);
			}
			for (int32 i = Parallel.Num() - 1; i >= 0; --i)
			{
				Step(Parallel[i], [this, i] { Parallel.RemoveAt(i); }, Lock);
			}
			if (bStop)
			{
				break;
			}
			if (Serial.Num() == 0 && Parallel.Num() == 0)
			{
				Wake.wait(Lock, [this] { return bStop || Serial.Num() > 0 || Parallel.Num() > 0; });
			}
			else
			{
				Wake.wait_for(Lock, std::chrono::milliseconds(PollMs), [this] { return bStop; });
			}
		}
		return 0;
	}
	void Stop() override
	{
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			bStop = true;
		}
		Wake.notify_all();
	}

private:
	// Runs one step of a task without the lock held (tasks may take time), then retires it when done.
	template <typename FRemove>
	void Step(FVornicAsyncTask* Task, FRemove Remove, std::unique_lock<std::mutex>& Lock)
	{
		const bool bFirst = !Initialized.Contains(Task);
		if (bFirst)
		{
			Initialized.Add(Task);
		}
		Lock.unlock();
		if (bFirst)
		{
			Task->Initialize();
		}
		Task->Tick();
		const bool bDone = Task->IsDone();
		Lock.lock();
		if (bDone)
		{
			Remove();
			Initialized.Remove(Task);
			Done.Add(Task);
		}
	}

	const int32 PollMs;
	std::mutex Mutex;
	std::condition_variable Wake;
	bool bStop = false;
	TArray<FVornicAsyncTask*> Serial;
	TArray<FVornicAsyncTask*> Parallel;
	TArray<FVornicAsyncTask*> Done;
	TSet<FVornicAsyncTask*> Initialized;

public:
	FRunnableThread* Thread = nullptr;
};

int32 UVornicAsyncTaskManager::GetPollingIntervalMs()
{
	int32 Value = 50;
	if (GConfig != nullptr)
	{
		GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("PollingIntervalInMs"), Value, GEngineIni);
	}
	return Value > 0 ? Value : 50;
}

void UVornicAsyncTaskManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicNotificationManager>();
	Worker = new FVornicAsyncTaskManager(GetPollingIntervalMs());
	Worker->Thread = FRunnableThread::Create(Worker, TEXT("VornicAsyncTaskWorker"));
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicAsyncTaskManager"), 0.0f,
		[this](float DeltaSeconds) { return TickGameThread(DeltaSeconds); });
	UE_LOG(LogVornicAsyncTasks, Log, TEXT("Portal task queue initialized"));
}

void UVornicAsyncTaskManager::Deinitialize()
{
	FTSTicker::RemoveTicker(TickerHandle);
	if (Worker != nullptr)
	{
		Worker->Stop();
		if (Worker->Thread != nullptr)
		{
			Worker->Thread->WaitForCompletion();
			delete Worker->Thread;
			Worker->Thread = nullptr;
		}
		delete Worker;
		Worker = nullptr;
	}
	UE_LOG(LogVornicAsyncTasks, Log, TEXT("Portal task queue deinitialized"));
	Super::Deinitialize();
}

void UVornicAsyncTaskManager::QueueAsyncTask(FVornicAsyncTask* Task)
{
	if (Task == nullptr)
	{
		return;
	}
	if (Worker == nullptr)
	{
		UE_LOG(LogVornicAsyncTasks, Warning, TEXT("Task %s dropped: the queue is not running"), *Task->ToString());
		delete Task;
		return;
	}
	Worker->AddToInQueue(Task);
}

void UVornicAsyncTaskManager::AddParallelAsyncTask(FVornicAsyncTask* Task)
{
	if (Task == nullptr)
	{
		return;
	}
	if (Worker == nullptr)
	{
		UE_LOG(LogVornicAsyncTasks, Warning, TEXT("Task %s dropped: the queue is not running"), *Task->ToString());
		delete Task;
		return;
	}
	Worker->AddParallel(Task);
}

bool UVornicAsyncTaskManager::TickGameThread(float /*DeltaSeconds*/)
{
	if (Worker != nullptr)
	{
		for (FVornicAsyncTask* Task : Worker->TakeDone())
		{
			Task->Finalize();
			delete Task;
		}
	}
	return true;
}
