// Tasks with prerequisites dispatched to named threads: the game thread (through its queue,
// drained by the engine loop) or any worker thread of the task graph.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "HAL/GameThread.h"
#include "Stats/Stats.h"
#include "Templates/Function.h"
#include "Templates/RefCounting.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ENamedThreads
{
	enum Type : int32
	{
		UnusedAnchor = -1,
		RHIThread = 0,
		GameThread = 1,
		// No rendering thread exists: rendering work goes to the game thread.
		ActualRenderingThread = 2,
		AnyThread = 0xff,

		MainQueue = 0x000,
		LocalQueue = 0x100,
		NumQueues = 2,
		ThreadIndexMask = 0xff,
		QueueIndexMask = 0x100,
		QueueIndexShift = 8,

		NormalTaskPriority = 0x000,
		HighTaskPriority = 0x200,
		NumTaskPriorities = 2,
		TaskPriorityMask = 0x200,
		TaskPriorityShift = 9,

		NormalThreadPriority = 0x000,
		HighThreadPriority = 0x400,
		BackgroundThreadPriority = 0x800,
		NumThreadPriorities = 3,
		ThreadPriorityMask = 0xC00,
		ThreadPriorityShift = 10,

		GameThread_Local = GameThread | LocalQueue,
		ActualRenderingThread_Local = ActualRenderingThread | LocalQueue,
		AnyHiPriThreadNormalTask = AnyThread | HighThreadPriority | NormalTaskPriority,
		AnyHiPriThreadHiPriTask = AnyThread | HighThreadPriority | HighTaskPriority,
		AnyNormalThreadNormalTask = AnyThread | NormalThreadPriority | NormalTaskPriority,
		AnyNormalThreadHiPriTask = AnyThread | NormalThreadPriority | HighTaskPriority,
		AnyBackgroundThreadNormalTask = AnyThread | BackgroundThreadPriority | NormalTaskPriority,
		AnyBackgroundHiPriTask = AnyThread | BackgroundThreadPriority | HighTaskPriority,
	};

	constexpr Type operator|(Type A, Type B) { return Type(int32(A) | int32(B)); }
	constexpr Type operator&(Type A, Type B) { return Type(int32(A) & int32(B)); }

	constexpr Type GetThreadIndex(Type ThreadAndIndex)
	{
		return Type((int32(ThreadAndIndex) & ThreadIndexMask) == ThreadIndexMask ? AnyThread : (int32(ThreadAndIndex) & ThreadIndexMask));
	}
	constexpr int32 GetQueueIndex(Type ThreadAndIndex) { return (int32(ThreadAndIndex) & QueueIndexMask) >> QueueIndexShift; }
	constexpr int32 GetTaskPriority(Type ThreadAndIndex) { return (int32(ThreadAndIndex) & TaskPriorityMask) >> TaskPriorityShift; }
	constexpr int32 GetThreadPriorityIndex(Type ThreadAndIndex) { return (int32(ThreadAndIndex) & ThreadPriorityMask) >> ThreadPriorityShift; }
	// True for work that must run on the game thread.
	constexpr bool IsGameThreadTarget(Type ThreadAndIndex)
	{
		const int32 Index = int32(ThreadAndIndex) & ThreadIndexMask;
		return Index == GameThread || Index == ActualRenderingThread;
	}
	inline Type GetRenderThread() { return GameThread; }
	inline Type GetRenderThread_Local() { return GameThread_Local; }
}

enum class ESubsequentsMode
{
	TrackSubsequents,
	FireAndForget
};

namespace UE::Core::Private
{
	// A task waiting for its prerequisites; run once the last one completes.
	class FGraphTaskBase
	{
	public:
		virtual ~FGraphTaskBase() = default;
		virtual void OnPrerequisiteComplete() = 0;
	};
}

// Completion of a task. Tasks started with it as a prerequisite run once it completes.
class CORE_API FGraphEvent
{
public:
	static TRefCountPtr<FGraphEvent> CreateGraphEvent();

	bool IsComplete() const { return bComplete.load(std::memory_order_acquire); }
	// Waits until complete. On the game thread, game-thread work keeps running meanwhile, so that
	// a task posted to the game thread can complete while the game thread waits for it.
	void Wait(ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);

	// Marks the event complete and starts the tasks waiting for it. Done by the owning task.
	void DispatchSubsequents();
	// Adds a task to run on completion; false (not added) when already complete.
	bool AddSubsequent(UE::Core::Private::FGraphTaskBase* Task);

	uint32 AddRef() const { return uint32(RefCount.fetch_add(1, std::memory_order_relaxed) + 1); }
	uint32 Release() const
	{
		const int32 Refs = RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
		if (Refs == 0)
		{
			delete this;
		}
		return uint32(Refs);
	}
	uint32 GetRefCount() const { return uint32(RefCount.load(std::memory_order_relaxed)); }

private:
	FGraphEvent() = default;
	~FGraphEvent() = default;

	friend class FTaskGraphInterface;
	bool WaitFor(double Seconds);

	mutable std::atomic<int32> RefCount{0};
	std::atomic<bool> bComplete{false};
	std::mutex Mutex;
	std::condition_variable Condition;
	std::vector<UE::Core::Private::FGraphTaskBase*> Subsequents;
};

typedef TRefCountPtr<FGraphEvent> FGraphEventRef;
typedef TArray<FGraphEventRef> FGraphEventArray;

// Work queued for the game thread. Any thread may post; the game thread runs the work, in
// posting order: each engine frame takes its share (RunFrame), tests may run everything (Drain).
class CORE_API FGameThreadQueue
{
public:
	// What one engine frame spends running the queue, on the engine clock, and how long the exit
	// keeps running it: defaults of the engine ini's [GameThreadQueue] FrameBudgetSeconds and
	// ExitDrainSeconds.
	static constexpr double FrameBudgetSeconds = 0.010;
	static constexpr double ExitDrainSeconds = 2.0;

	static void Enqueue(TUniqueFunction<void()> Work);
	// Runs queued work on the calling thread until the queue is empty, including work queued
	// by that work meanwhile. Returns how many items ran.
	static int32 Drain();
	// Runs at most the items queued when the call began (work they queue waits for the next drain).
	static int32 DrainQueuedBeforeNow();
	// An engine frame's share: the items queued when the call began, in order, until BudgetSeconds
	// of the engine clock (FPlatformTime::Seconds) are spent, checked after each item, so at least
	// one runs. Work queued meanwhile and what the budget did not reach wait for the next frame, so
	// that no producer, however fast, holds a frame. Returns how many items ran.
	static int32 RunFrame(double BudgetSeconds);
	// An engine frame's share within the budget of the setting.
	static int32 RunFrame();
	// At exit: what is queued, and what that queues, until the queue is empty or the setting's
	// seconds are spent, so that a producer that never stops (a page, a socket) does not hold the
	// exit. Returns how many items ran.
	static int32 RunAtExit();
	static int32 Num();
	static bool IsEmpty() { return Num() == 0; }
	// Runs one queued item if there is one; false when the queue was empty.
	static bool RunOne();
	// Waits until work is queued, Wake is called, or Seconds pass (negative: no limit).
	static void WaitForWork(double Seconds = -1.0);
	static void Wake();
};

class CORE_API FTaskGraphInterface
{
public:
	static FTaskGraphInterface& Get();
	// Starts the worker threads (0: cores - 1, at least 2) and makes the calling thread the game thread.
	static void Startup(int32 NumThreads = 0);
	// Finishes the queued worker tasks and joins the workers.
	static void Shutdown();
	// The same, for good: work queued later runs on the thread that queues it. The engine's exit calls
	// it, so that no worker reads settings or other static objects while they are destroyed.
	static void ShutdownForExit();
	static bool IsRunning();

	ENamedThreads::Type GetCurrentThreadIfKnown(bool bLocalQueue = false);
	int32 GetNumWorkerThreads();
	bool IsThreadProcessingTasks(ENamedThreads::Type ThreadToCheck);
	// Makes the calling thread the game thread when CurrentThread is GameThread.
	void AttachToThread(ENamedThreads::Type CurrentThread);
	// Runs the thread's queued work until none is left (the game thread only; others return at once).
	void ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread);
	void WaitUntilTaskCompletes(const FGraphEventRef& Task, ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);
	void WaitUntilTasksComplete(const FGraphEventArray& Tasks, ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);
	// Triggers InEvent once every task in Tasks has completed.
	void TriggerEventWhenTasksComplete(class FEvent* InEvent, const FGraphEventArray& Tasks,
		ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread, ENamedThreads::Type TriggerThread = ENamedThreads::AnyHiPriThreadHiPriTask);

	// Queues Work on a worker thread (any target that is not the game thread).
	static void QueueWorkerTask(TUniqueFunction<void()> Work, ENamedThreads::Type Thread);

private:
	FTaskGraphInterface() = default;
};

// A task that runs a function once its prerequisites are complete.
class CORE_API FFunctionGraphTask
{
public:
	static FGraphEventRef CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId InStatId = TStatId(),
		const FGraphEventArray* InPrerequisites = nullptr, ENamedThreads::Type InDesiredThread = ENamedThreads::AnyThread);

	static FGraphEventRef CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId InStatId,
		const FGraphEventRef& InPrerequisite, ENamedThreads::Type InDesiredThread = ENamedThreads::AnyThread);
};

// A completion event with no work of its own: completes when all prerequisites are complete.
class CORE_API FNullGraphTask
{
public:
	static FGraphEventRef CreateAndDispatchWhenReady(const FGraphEventArray& InPrerequisites,
		ENamedThreads::Type InDesiredThread = ENamedThreads::AnyThread);
};
