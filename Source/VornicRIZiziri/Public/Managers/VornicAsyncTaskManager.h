// The portal task queue: tasks initialised and ticked one at a time, in order, on a worker
// thread (plus tasks that run beside the queue), each finalised on the game thread when done.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/Function.h"
#include "VornicAsyncTaskManager.generated.h"

// The worker runnable that owns the serial and parallel queues.
class FVornicAsyncTaskManager;

class VORNICRIZIZIRI_API FVornicAsyncTask
{
public:
	virtual ~FVornicAsyncTask() = default;
	// Worker thread: once before the first tick.
	virtual void Initialize() {}
	// Worker thread: advances the task.
	virtual void Tick() {}
	virtual bool IsDone() const = 0;
	virtual bool WasSuccessful() const = 0;
	// Game thread: after the task is done.
	virtual void Finalize() {}
	virtual FString ToString() const = 0;
};

// Runs a callable on the game thread as one step of the serial queue.
class VORNICRIZIZIRI_API FVornicTaskGenericCallable : public FVornicAsyncTask
{
public:
	explicit FVornicTaskGenericCallable(TFunction<void()> InCallable) : Callable(MoveTemp(InCallable)) {}
	bool IsDone() const override { return true; }
	bool WasSuccessful() const override { return true; }
	void Finalize() override
	{
		if (Callable)
		{
			Callable();
		}
	}
	FString ToString() const override { return TEXT("FVornicTaskGenericCallable"); }

private:
	TFunction<void()> Callable;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicAsyncTaskManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Appends a task to the serial queue; the queue owns it.
	void QueueAsyncTask(FVornicAsyncTask* Task);
	// Runs a task beside the serial queue; the manager owns it.
	void AddParallelAsyncTask(FVornicAsyncTask* Task);
	template <typename FCallable>
	void AddGenericToInQueue(FCallable&& Callable)
	{
		QueueAsyncTask(new FVornicTaskGenericCallable(TFunction<void()>(Forward<FCallable>(Callable))));
	}
	bool HasWorker() const { return Worker != nullptr; }

	// Worker polling interval ([OnlineSubsystem] PollingIntervalInMs, 50 by default).
	static int32 GetPollingIntervalMs();

private:
	bool TickGameThread(float DeltaSeconds);

	FVornicAsyncTaskManager* Worker = nullptr;
	FTSTicker::FDelegateHandle TickerHandle;
};
