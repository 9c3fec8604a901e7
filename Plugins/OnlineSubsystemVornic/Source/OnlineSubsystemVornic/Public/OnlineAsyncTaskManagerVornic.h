// The task manager of the "Vornic" subsystem, the base of its party tasks and the task that runs a
// piece of game-thread work in the serial order of the queue.
#pragma once

#include "CoreMinimal.h"
#include "OnlineAsyncTaskManager.h"
#include "Templates/SharedPointer.h"

#include <utility>

class FOnlineSubsystemVornic;

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskManagerVornic : public FOnlineAsyncTaskManager
{
public:
	explicit FOnlineAsyncTaskManagerVornic(FOnlineSubsystemVornic* InSubsystem) : Subsystem(InSubsystem) {}
	void OnlineTick() override {}

private:
	FOnlineSubsystemVornic* Subsystem;
};

// A task's life as callbacks see it. Answers and events may come after a task was dropped (at
// shutdown) or has timed out; callbacks made with Guard run only while the task exists and has not
// completed yet.
class ONLINESUBSYSTEMVORNIC_API FVornicTaskLife
{
public:
	template <typename TaskType, typename FunctorType>
	auto Guard(TaskType* Task, FunctorType&& Functor) const
	{
		TWeakPtr<bool, ESPMode::ThreadSafe> Weak = Alive;
		return [Weak, Task, Functor = std::forward<FunctorType>(Functor)](auto&&... Args)
		{
			if (Weak.Pin().IsValid() && !Task->IsDone())
			{
				Functor(Task, std::forward<decltype(Args)>(Args)...);
			}
		};
	}

	// The same for any owner: the callback runs only while the owner of this life exists.
	template <typename ObjectType, typename FunctorType>
	auto GuardAlive(ObjectType* Object, FunctorType&& Functor) const
	{
		TWeakPtr<bool, ESPMode::ThreadSafe> Weak = Alive;
		return [Weak, Object, Functor = std::forward<FunctorType>(Functor)](auto&&... Args)
		{
			if (Weak.Pin().IsValid())
			{
				Functor(Object, std::forward<decltype(Args)>(Args)...);
			}
		};
	}

private:
	TSharedRef<bool, ESPMode::ThreadSafe> Alive = MakeShared<bool, ESPMode::ThreadSafe>(true);
};

// The base of the party tasks: one request, its error text, and the life token of its callbacks.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornic : public FOnlineAsyncTaskBasic<FOnlineSubsystemVornic>
{
public:
	explicit FOnlineAsyncTaskVornic(FOnlineSubsystemVornic* InSubsystem) : FOnlineAsyncTaskBasic(InSubsystem) {}

protected:
	// Completes the task now (a decision without a request): Tick stays idle afterwards.
	void CompleteWithoutRequest(bool bSucceeded)
	{
		bRequestSent = true;
		Complete(bSucceeded);
	}

	bool bRequestSent = false;
	FString ErrorMessage;
	FVornicTaskLife Life;
};

// Runs a function on the game thread once every task queued before it has finished.
template <typename CallableType>
class FOnlineAsyncTaskGenericCallable : public FOnlineAsyncTask
{
public:
	explicit FOnlineAsyncTaskGenericCallable(CallableType&& InCallable) : Callable(std::move(InCallable)) {}
	explicit FOnlineAsyncTaskGenericCallable(const CallableType& InCallable) : Callable(InCallable) {}

	FString ToString() const override { return TEXT("FOnlineAsyncTaskGenericCallable"); }
	bool IsDone() const override { return true; }
	bool WasSuccessful() const override { return true; }
	void Finalize() override { Callable(); }

private:
	CallableType Callable;
};

template <typename CallableType>
FOnlineAsyncTask* MakeGenericCallableTask(CallableType&& Callable)
{
	return new FOnlineAsyncTaskGenericCallable<std::decay_t<CallableType>>(std::forward<CallableType>(Callable));
}
