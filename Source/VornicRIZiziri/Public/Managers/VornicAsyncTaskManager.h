// The portal task queue: one serial task at a time, in queue order, and any number of parallel
// tasks beside it. A worker thread ticks the tasks; their start (serial tasks) and their completion
// run on the game thread, so completion code touches widgets and managers only there.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "HAL/ThreadSafeBool.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicAsyncTaskManager.generated.h"

class FRunnableThread;
class FVornicAsyncTask;
class FVornicAsyncTaskManager;

// Anything the queue delivers to the game thread.
class VORNICRIZIZIRI_API FVornicAsyncItem
{
public:
	FVornicAsyncItem();
	virtual ~FVornicAsyncItem() = default;
	// A short fixed name of the task class, for diagnostics.
	virtual FString ToString() const = 0;
	// Game thread, once the task left the worker.
	virtual void Finalize() {}
	// Game thread, right after Finalize.
	virtual void TriggerDelegates() {}
	// The task behind this item (every queued item is one).
	virtual FVornicAsyncTask* AsTask() { return nullptr; }

	// Platform seconds at construction.
	double StartTime = 0.0;
};

// The base of every queued task. A task stores its outcome (bWasSuccessful, ErrorMessage) before it
// sets bIsComplete, from whatever thread its work ends on.
class VORNICRIZIZIRI_API FVornicAsyncTask : public FVornicAsyncItem
{
public:
	// Deletes the chain tasks still held: those of a chain that ended early or never ran.
	~FVornicAsyncTask() override;
	FVornicAsyncTask* AsTask() override { return this; }

	// Serial task: game thread, just before it becomes the active task. Parallel task: the thread
	// that adds it, before it joins the list.
	virtual void Initialize() {}
	// Worker thread, right after each Tick.
	virtual bool IsDone() const { return bIsComplete; }
	virtual bool WasSuccessful() const { return bWasSuccessful; }
	// Worker thread, once per worker tick while the task runs (at least once).
	virtual void Tick() {}

	// Records the outcome, then completion.
	void Complete(bool bSuccess, const FString& Error = FString());

	FThreadSafeBool bIsComplete = false;
	FThreadSafeBool bWasSuccessful = false;
	// Set by tasks that issue one request from Tick once it was issued.
	FThreadSafeBool bIsStarted = false;
	FString ErrorMessage;

	// A chain: after this task succeeds the first of NextTasks is queued with the rest behind it;
	// FinalTask is queued once when the chain ends, after its last task succeeded or after the first
	// that failed. The queue applies this after TriggerDelegates; tasks left over are deleted.
	TArray<FVornicAsyncTask*> NextTasks;
	FVornicAsyncTask* FinalTask = nullptr;

	// Takes the chain out of this task and hands on what runs next; what is dropped is deleted.
	void PassOnChain(TFunctionRef<void(FVornicAsyncTask*)> Queue);
};

// Runs one callable on the game thread in its turn on the serial queue.
template <typename F>
class FVornicTaskGenericCallable : public FVornicAsyncTask
{
public:
	explicit FVornicTaskGenericCallable(const F& InCallable) : Callable(InCallable) {}
	FString ToString() const override { return TEXT("FVornicTaskGenericCallable"); }
	bool IsDone() const override { return true; }
	bool WasSuccessful() const override { return true; }
	void Finalize() override { Callable(); }

private:
	F Callable;
};

// A generic callable of a plain function type, for callers that build one by hand.
using FVornicTaskCallable = FVornicTaskGenericCallable<TFunction<void()>>;

UCLASS()
class VORNICRIZIZIRI_API UVornicAsyncTaskManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	// Stops and joins the worker; tasks still held are dropped without being delivered.
	void Deinitialize() override;

	// The queue owns every task handed to it and deletes it on the game thread after delivery.
	// Appends to the serial queue.
	void QueueAsyncTask(FVornicAsyncTask* Task);
	// Runs the task next, before every task already waiting (never before the active one).
	void InsertAsyncTaskInFront(FVornicAsyncTask* Task);
	// Initialises the task on the calling thread and runs it beside the serial queue.
	void AddParallelAsyncTask(FVornicAsyncTask* Task);
	template <typename F>
	void AddGenericToInQueue(const F& Callable)
	{
		QueueAsyncTask(new FVornicTaskGenericCallable<F>(Callable));
	}

	// The core ticker's pass: the game-thread half of the queue.
	bool Tick(float DeltaTime);

	bool HasWorker() const { return WorkerThread != nullptr; }
	// The worker's thread name ("VornicAsyncTaskThread (N)", N counting the process's queues).
	FString GetWorkerName() const;

private:
	FVornicAsyncTaskManager* Runnable = nullptr;
	FRunnableThread* WorkerThread = nullptr;
	FTSTicker::FDelegateHandle TickerHandle;
};
