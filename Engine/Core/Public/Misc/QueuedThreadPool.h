// A pool of worker threads that run queued work in order of priority, first in first out within
// a priority.
#pragma once

#include "CoreTypes.h"
#include "HAL/RunnableThread.h"
#include "Misc/IQueuedWork.h"

class CORE_API FQueuedThreadPool
{
public:
	virtual ~FQueuedThreadPool() = default;

	// Starts NumQueuedThreads workers (at least one); false when already created or no thread could start.
	virtual bool Create(uint32 InNumQueuedThreads, uint32 StackSize = (32 * 1024), EThreadPriority ThreadPriority = TPri_Normal,
		const TCHAR* Name = TEXT("UnknownThreadPool")) = 0;
	// Abandons the work still queued, lets running work finish and joins the workers. Work added
	// afterwards is abandoned at once.
	virtual void Destroy() = 0;
	virtual void AddQueuedWork(IQueuedWork* InQueuedWork, EQueuedWorkPriority InQueuedWorkPriority = EQueuedWorkPriority::Normal) = 0;
	// Takes work back that has not started; true when it was still queued.
	virtual bool RetractQueuedWork(IQueuedWork* InQueuedWork) = 0;
	virtual int32 GetNumThreads() const = 0;
	// Number of queued works not yet started.
	virtual int32 GetNumQueuedJobs() const = 0;

	static FQueuedThreadPool* Allocate();

	// Creates GThreadPool (cores - 1 workers, at least 2) when it does not exist. Core calls this
	// when it loads; the engine loop may call it again after a shutdown.
	static void InitGlobalPools();
	// Destroys and deletes GThreadPool and GLargeThreadPool.
	static void ShutdownGlobalPools();
	// Stack size of pool threads: 0 keeps what Create is given.
	static uint32 OverrideStackSize;
};

// The shared worker pool; null in single-threaded mode, where background work runs inline.
extern CORE_API FQueuedThreadPool* GThreadPool;
// A second pool for long work; null here: such work goes to GThreadPool.
extern CORE_API FQueuedThreadPool* GLargeThreadPool;
