// Running functions elsewhere: AsyncTask posts to a named thread; Async runs a function on a
// thread, the pool or the task graph and returns a future of its result.
#pragma once

#include "CoreTypes.h"
#include "Async/Future.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Misc/IQueuedWork.h"
#include "Misc/QueuedThreadPool.h"
#include "Templates/Function.h"

#include <type_traits>
#include <utility>

enum class EAsyncExecution
{
	// A task-graph worker (short work).
	TaskGraph,
	// The game thread, when it next drains its queue.
	TaskGraphMainThread,
	// A new thread of its own (long work).
	Thread,
	ThreadIfForkSafe,
	// GThreadPool.
	ThreadPool,
	// GLargeThreadPool, or GThreadPool when there is none.
	LargeThreadPool
};

// Posts Function to Thread: the game thread's queue (always queued, even from the game thread) or
// a task-graph worker.
inline void AsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function)
{
	FFunctionGraphTask::CreateAndDispatchWhenReady(std::move(Function), TStatId(), nullptr, Thread);
}

namespace UE::Core::Private
{
	template <typename ResultType, typename CallableType>
	void SetPromiseFromCall(TPromise<ResultType>& Promise, CallableType& Callable)
	{
		if constexpr (std::is_void_v<ResultType>)
		{
			Callable();
			Promise.SetValue();
		}
		else
		{
			Promise.SetValue(Callable());
		}
	}

	// Runs the callable on a thread of its own; the thread is joined and freed by a task-graph
	// worker after it ends.
	template <typename ResultType, typename CallableType>
	class TAsyncRunnable final : public FRunnable
	{
	public:
		TAsyncRunnable(CallableType&& InCallable, TPromise<ResultType>&& InPromise)
			: Callable(std::move(InCallable)), Promise(std::move(InPromise))
		{
		}

		void SetThread(FRunnableThread* InThread) { ThreadPromise.SetValue(InThread); }

		uint32 Run() override
		{
			SetPromiseFromCall(Promise, Callable);
			return 0;
		}

		// After Run: a worker joins this thread and frees it together with this runnable.
		void Exit() override
		{
			// The thread object is handed over after creation; wait for it before scheduling the join.
			FRunnableThread* Thread = OwnThreadFuture.Get();
			TAsyncRunnable* Self = this;
			FTaskGraphInterface::QueueWorkerTask(
				[Thread, Self]
				{
					if (Thread)
					{
						Thread->WaitForCompletion();
						delete Thread;
					}
					delete Self;
				},
				ENamedThreads::AnyBackgroundThreadNormalTask);
		}

		void Prepare() { OwnThreadFuture = ThreadPromise.GetFuture(); }

	private:
		CallableType Callable;
		TPromise<ResultType> Promise;
		TPromise<FRunnableThread*> ThreadPromise;
		TFuture<FRunnableThread*> OwnThreadFuture;
	};

	template <typename ResultType, typename CallableType>
	class TAsyncQueuedWork final : public IQueuedWork
	{
	public:
		TAsyncQueuedWork(CallableType&& InCallable, TPromise<ResultType>&& InPromise)
			: Callable(std::move(InCallable)), Promise(std::move(InPromise))
		{
		}

		void DoThreadedWork() override
		{
			SetPromiseFromCall(Promise, Callable);
			delete this;
		}

		// A pool that shuts down still runs the work, so the future always gets its value.
		void Abandon() override { DoThreadedWork(); }

	private:
		CallableType Callable;
		TPromise<ResultType> Promise;
	};

	inline uint32 NextAsyncThreadIndex()
	{
		static std::atomic<uint32> Index{0};
		return Index.fetch_add(1);
	}

	template <typename ResultType, typename CallableType>
	void StartAsyncThread(CallableType&& Callable, TPromise<ResultType>&& Promise, uint32 StackSize, EThreadPriority Priority)
	{
		using FRunnableType = TAsyncRunnable<ResultType, std::decay_t<CallableType>>;
		auto* Runnable = new FRunnableType(std::forward<CallableType>(Callable), std::move(Promise));
		Runnable->Prepare();
		const uint32 Index = NextAsyncThreadIndex();
		char16_t Name[32] = u"TAsync ";
		int32 Pos = 7;
		char Digits[12];
		int32 NumDigits = 0;
		uint32 Value = Index;
		do
		{
			Digits[NumDigits++] = char('0' + Value % 10);
			Value /= 10;
		} while (Value && NumDigits < 11);
		while (NumDigits > 0)
		{
			Name[Pos++] = char16_t(Digits[--NumDigits]);
		}
		Name[Pos] = 0;
		FRunnableThread* Thread = FRunnableThread::Create(Runnable, Name, StackSize, Priority);
		if (!Thread)
		{
			// No thread: run here so that the future still completes.
			Runnable->SetThread(nullptr);
			Runnable->Run();
			Runnable->Exit();
			return;
		}
		Runnable->SetThread(Thread);
	}
}

// Runs Callable as Execution says and returns a future of its result. CompletionCallback runs
// right after the result is set, on the same thread.
template <typename CallableType>
auto Async(EAsyncExecution Execution, CallableType&& Callable, TUniqueFunction<void()> CompletionCallback = nullptr)
	-> TFuture<std::invoke_result_t<std::decay_t<CallableType>&>>
{
	using ResultType = std::invoke_result_t<std::decay_t<CallableType>&>;
	using FuncType = std::decay_t<CallableType>;
	TPromise<ResultType> Promise(std::move(CompletionCallback));
	TFuture<ResultType> Future = Promise.GetFuture();

	switch (Execution)
	{
	case EAsyncExecution::TaskGraph:
	case EAsyncExecution::TaskGraphMainThread:
	{
		auto Shared = std::make_shared<std::pair<FuncType, TPromise<ResultType>>>(std::forward<CallableType>(Callable), std::move(Promise));
		AsyncTask(Execution == EAsyncExecution::TaskGraph ? ENamedThreads::AnyThread : ENamedThreads::GameThread,
			[Shared]() { UE::Core::Private::SetPromiseFromCall(Shared->second, Shared->first); });
		break;
	}
	case EAsyncExecution::Thread:
	case EAsyncExecution::ThreadIfForkSafe:
		UE::Core::Private::StartAsyncThread<ResultType>(std::forward<CallableType>(Callable), std::move(Promise), 0, TPri_Normal);
		break;
	case EAsyncExecution::ThreadPool:
	case EAsyncExecution::LargeThreadPool:
	{
		FQueuedThreadPool* Pool = (Execution == EAsyncExecution::LargeThreadPool && GLargeThreadPool) ? GLargeThreadPool : GThreadPool;
		auto* Work = new UE::Core::Private::TAsyncQueuedWork<ResultType, FuncType>(std::forward<CallableType>(Callable), std::move(Promise));
		if (Pool)
		{
			Pool->AddQueuedWork(Work);
		}
		else
		{
			// Single-threaded mode: no pool, so the work runs now.
			Work->DoThreadedWork();
		}
		break;
	}
	}
	return Future;
}

// Runs Callable on a new thread of its own.
template <typename CallableType>
auto AsyncThread(CallableType&& Callable, uint32 StackSize = 0, EThreadPriority ThreadPri = TPri_Normal,
	TUniqueFunction<void()> CompletionCallback = nullptr) -> TFuture<std::invoke_result_t<std::decay_t<CallableType>&>>
{
	using ResultType = std::invoke_result_t<std::decay_t<CallableType>&>;
	TPromise<ResultType> Promise(std::move(CompletionCallback));
	TFuture<ResultType> Future = Promise.GetFuture();
	UE::Core::Private::StartAsyncThread<ResultType>(std::forward<CallableType>(Callable), std::move(Promise), StackSize, ThreadPri);
	return Future;
}

// Runs Callable on ThreadPool.
template <typename CallableType>
auto AsyncPool(FQueuedThreadPool& ThreadPool, CallableType&& Callable, TUniqueFunction<void()> CompletionCallback = nullptr,
	EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal)
	-> TFuture<std::invoke_result_t<std::decay_t<CallableType>&>>
{
	using ResultType = std::invoke_result_t<std::decay_t<CallableType>&>;
	using FuncType = std::decay_t<CallableType>;
	TPromise<ResultType> Promise(std::move(CompletionCallback));
	TFuture<ResultType> Future = Promise.GetFuture();
	ThreadPool.AddQueuedWork(
		new UE::Core::Private::TAsyncQueuedWork<ResultType, FuncType>(std::forward<CallableType>(Callable), std::move(Promise)),
		InQueuedWorkPriority);
	return Future;
}
