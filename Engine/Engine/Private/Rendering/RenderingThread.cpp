#include "RenderingThread.h"

#include "RenderDeferredCleanup.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/CriticalSection.h"
#include "HAL/GameThread.h"
#include "Misc/ScopeLock.h"

#include <atomic>

namespace
{
	struct FQueue
	{
		FCriticalSection Lock;
		TArray<TUniqueFunction<void(FRHICommandListImmediate&)>> Commands;
	};

	FQueue& Queue()
	{
		static FQueue Instance;
		return Instance;
	}

	std::atomic<int64> GCommandsRun{0};

	void Run(TUniqueFunction<void(FRHICommandListImmediate&)>& Command)
	{
		Command(FRHICommandListExecutor::GetImmediateCommandList());
		GCommandsRun.fetch_add(1, std::memory_order_relaxed);
	}
}

namespace RenderCommandDetail
{
	void Enqueue(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Command)
	{
		(void)Name;
		if (!Command)
		{
			return;
		}
		if (IsInRenderingThread())
		{
			// Commands queued earlier by other threads go first.
			FlushRenderingCommands();
			Run(Command);
			return;
		}
		{
			FQueue& Q = Queue();
			FScopeLock ScopeLock(&Q.Lock);
			Q.Commands.Add(MoveTemp(Command));
		}
		FGameThreadQueue::Enqueue([]() { FlushRenderingCommands(); });
	}
}

void FlushRenderingCommands()
{
	if (!IsInRenderingThread())
	{
		return;
	}
	while (true)
	{
		TArray<TUniqueFunction<void(FRHICommandListImmediate&)>> Batch;
		{
			FQueue& Q = Queue();
			FScopeLock ScopeLock(&Q.Lock);
			Batch = MoveTemp(Q.Commands);
			Q.Commands.Reset();
		}
		if (Batch.Num() == 0)
		{
			return;
		}
		for (TUniqueFunction<void(FRHICommandListImmediate&)>& Command : Batch)
		{
			Run(Command);
		}
	}
}

int64 GetNumRenderCommandsRun()
{
	return GCommandsRun.load(std::memory_order_relaxed);
}

void BeginCleanup(FDeferredCleanupInterface* Object)
{
	if (!Object)
	{
		return;
	}
	ENQUEUE_RENDER_COMMAND(DeferredCleanup)([Object](FRHICommandListImmediate&) { delete Object; });
}
