#include "Async/TaskGraphInterfaces.h"

#include "HAL/Event.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Misc/LimitSetting.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <utility>

namespace
{
	using UE::Core::Private::FGraphTaskBase;

	// A FIFO of work with two priorities, each item numbered in posting order. Threads wait for work
	// (workers, one woken per item) or for any change (a thread waiting for a task while it runs the
	// queue); a change wakes only threads of the second kind, and only when there are any, so that a
	// completed task does not wake every worker.
	class FWorkQueue
	{
	public:
		void Push(TUniqueFunction<void()>&& Work, bool bHighPriority)
		{
			bool bChangeWaiters = false;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				(bHighPriority ? High : Normal).push_back({NextNumber++, std::move(Work)});
				++Serial;
				bChangeWaiters = ChangeWaiters > 0;
			}
			WorkReady.notify_one();
			if (bChangeWaiters)
			{
				Changed.notify_all();
			}
		}

		// The next item, if there is one numbered below Before.
		bool Pop(TUniqueFunction<void()>& OutWork, uint64 Before = MAX_uint64)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return PopLocked(OutWork, Before);
		}

		bool RunOne(uint64 Before = MAX_uint64)
		{
			TUniqueFunction<void()> Work;
			if (!Pop(Work, Before))
			{
				return false;
			}
			Work();
			return true;
		}

		// The number the next item posted will get.
		uint64 GetNextNumber() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return NextNumber;
		}

		int32 Num() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return static_cast<int32>(High.size() + Normal.size());
		}

		uint64 GetSerial() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Serial;
		}

		void Wake()
		{
			bool bChangeWaiters = false;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				++Serial;
				bChangeWaiters = ChangeWaiters > 0;
			}
			if (bChangeWaiters)
			{
				Changed.notify_all();
			}
		}

		// Waits until there is work or the serial moved past SeenSerial (or Seconds pass, when >= 0).
		void WaitForChange(uint64 SeenSerial, double Seconds)
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			const auto Ready = [&] { return !High.empty() || !Normal.empty() || Serial != SeenSerial || bStopping; };
			++ChangeWaiters;
			if (Seconds < 0.0)
			{
				Changed.wait(Lock, Ready);
			}
			else
			{
				Changed.wait_for(Lock, std::chrono::duration<double>(Seconds), Ready);
			}
			--ChangeWaiters;
		}

		// For worker threads: the next work, or false once stopping and nothing is left.
		bool WaitAndPop(TUniqueFunction<void()>& OutWork)
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			for (;;)
			{
				if (PopLocked(OutWork, MAX_uint64))
				{
					return true;
				}
				if (bStopping)
				{
					return false;
				}
				WorkReady.wait(Lock);
			}
		}

		void SetStopping(bool bInStopping)
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				bStopping = bInStopping;
			}
			WorkReady.notify_all();
			Changed.notify_all();
		}

	private:
		struct FItem
		{
			uint64 Number;
			TUniqueFunction<void()> Work;
		};

		bool PopLocked(TUniqueFunction<void()>& OutWork, uint64 Before)
		{
			std::deque<FItem>& Queue = !High.empty() ? High : Normal;
			if (Queue.empty() || Queue.front().Number >= Before)
			{
				return false;
			}
			OutWork = std::move(Queue.front().Work);
			Queue.pop_front();
			return true;
		}

		mutable std::mutex Mutex;
		std::condition_variable WorkReady;
		std::condition_variable Changed;
		std::deque<FItem> High;
		std::deque<FItem> Normal;
		uint64 NextNumber = 0;
		uint64 Serial = 0;
		int32 ChangeWaiters = 0;
		bool bStopping = false;
	};

	// Both queues live until the process ends, so that work can be posted during static destruction.
	FWorkQueue& GameQueue()
	{
		static FWorkQueue* Queue = new FWorkQueue();
		return *Queue;
	}

	FWorkQueue& WorkerQueue()
	{
		static FWorkQueue* Queue = new FWorkQueue();
		return *Queue;
	}

	// Runs the game thread's items numbered below Before, in order, until BudgetSeconds of the engine
	// clock are spent (checked after each item; below 0: no budget).
	int32 RunGameWork(uint64 Before, double BudgetSeconds)
	{
		const uint64 Start = BudgetSeconds >= 0.0 ? FPlatformTime::Cycles64() : 0;
		int32 Count = 0;
		while (GameQueue().RunOne(Before))
		{
			++Count;
			if (BudgetSeconds >= 0.0 && FPlatformTime::HasSecondsPassed(Start, BudgetSeconds))
			{
				break;
			}
		}
		return Count;
	}

	thread_local bool GIsTaskGraphWorker = false;

	class FTaskGraphWorker final : public FRunnable
	{
	public:
		uint32 Run() override
		{
			GIsTaskGraphWorker = true;
			TUniqueFunction<void()> Work;
			while (WorkerQueue().WaitAndPop(Work))
			{
				Work();
				Work = nullptr;
			}
			GIsTaskGraphWorker = false;
			return 0;
		}
	};

	struct FWorkerThreads
	{
		std::mutex Mutex;
		std::vector<FRunnableThread*> Threads;
		std::vector<FTaskGraphWorker*> Runnables;
		bool bFinalShutdown = false;
	};

	FWorkerThreads& Workers()
	{
		static FWorkerThreads* State = new FWorkerThreads();
		return *State;
	}

	int32 DefaultWorkerCount()
	{
		const uint32 Cores = std::thread::hardware_concurrency();
		return Cores > 3 ? int32(Cores - 1) : 2;
	}

	void StopWorkers(bool bFinal);

	// Starts the workers when none run; false when work must run inline (after the final shutdown).
	bool EnsureWorkers(int32 NumThreads)
	{
		FWorkerThreads& State = Workers();
		std::lock_guard<std::mutex> Lock(State.Mutex);
		if (State.bFinalShutdown)
		{
			return false;
		}
		if (!State.Threads.empty())
		{
			return true;
		}
		WorkerQueue().SetStopping(false);
		// The workers end before the process's static objects (ini names, settings) are destroyed,
		// in any program: a handler registered now runs before the destructors of objects made
		// earlier, and a test program does not end through the engine's exit.
		static const bool bStopsAtExit = std::atexit([] { StopWorkers(true); }) == 0;
		(void)bStopsAtExit;
		if (NumThreads <= 0)
		{
			NumThreads = DefaultWorkerCount();
		}
		for (int32 Index = 0; Index < NumThreads; ++Index)
		{
			std::u16string Name = u"TaskGraphWorker";
			for (char Digit : std::to_string(Index))
			{
				Name.push_back(char16_t(Digit));
			}
			FTaskGraphWorker* Runnable = new FTaskGraphWorker();
			FRunnableThread* Thread = FRunnableThread::Create(Runnable, Name.c_str(), 0, TPri_Normal);
			if (!Thread)
			{
				delete Runnable;
				break;
			}
			State.Threads.push_back(Thread);
			State.Runnables.push_back(Runnable);
		}
		return !State.Threads.empty();
	}

	void StopWorkers(bool bFinal)
	{
		FWorkerThreads& State = Workers();
		std::vector<FRunnableThread*> Threads;
		std::vector<FTaskGraphWorker*> Runnables;
		{
			std::lock_guard<std::mutex> Lock(State.Mutex);
			Threads.swap(State.Threads);
			Runnables.swap(State.Runnables);
			State.bFinalShutdown = State.bFinalShutdown || bFinal;
		}
		// Workers finish what is queued, then end.
		WorkerQueue().SetStopping(true);
		for (FRunnableThread* Thread : Threads)
		{
			Thread->WaitForCompletion();
			delete Thread;
		}
		for (FTaskGraphWorker* Runnable : Runnables)
		{
			delete Runnable;
		}
	}

	class FFunctionTask final : public FGraphTaskBase
	{
	public:
		FFunctionTask(TUniqueFunction<void()>&& InFunction, ENamedThreads::Type InThread, int32 NumPrerequisites)
			: Function(std::move(InFunction)), Event(FGraphEvent::CreateGraphEvent()), Thread(InThread),
			  Pending(NumPrerequisites + 1)
		{
		}

		FGraphEventRef GetEvent() const { return Event; }

		void OnPrerequisiteComplete() override
		{
			if (Pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				Dispatch();
			}
		}

	private:
		void Dispatch()
		{
			if (ENamedThreads::IsGameThreadTarget(Thread))
			{
				FGameThreadQueue::Enqueue([this] { Execute(); });
			}
			else
			{
				FTaskGraphInterface::QueueWorkerTask([this] { Execute(); }, Thread);
			}
		}

		void Execute()
		{
			if (Function)
			{
				Function();
			}
			FGraphEventRef Done = Event;
			delete this;
			Done->DispatchSubsequents();
		}

		TUniqueFunction<void()> Function;
		FGraphEventRef Event;
		ENamedThreads::Type Thread;
		std::atomic<int32> Pending;
	};

	// Waits for Event on the game thread or a worker while running that thread's queued work.
	void WaitWhileProcessing(FWorkQueue& Queue, FGraphEvent& Event)
	{
		while (!Event.IsComplete())
		{
			const uint64 Seen = Queue.GetSerial();
			if (Event.IsComplete())
			{
				break;
			}
			if (!Queue.RunOne())
			{
				Queue.WaitForChange(Seen, -1.0);
			}
		}
	}

	FGraphEventRef CreateTask(TUniqueFunction<void()>&& Function, const FGraphEventRef* Prerequisites, int32 NumPrerequisites,
		ENamedThreads::Type Thread)
	{
		FFunctionTask* Task = new FFunctionTask(std::move(Function), Thread, NumPrerequisites);
		FGraphEventRef Result = Task->GetEvent();
		int32 AlreadyDone = 0;
		for (int32 Index = 0; Index < NumPrerequisites; ++Index)
		{
			const FGraphEventRef& Prerequisite = Prerequisites[Index];
			if (!Prerequisite.IsValid() || !Prerequisite->AddSubsequent(Task))
			{
				++AlreadyDone;
			}
		}
		// The extra count held during setup is released last, so the task cannot start (and be
		// deleted) while prerequisites are still being attached.
		for (int32 Index = 0; Index < AlreadyDone; ++Index)
		{
			Task->OnPrerequisiteComplete();
		}
		Task->OnPrerequisiteComplete();
		return Result;
	}
}

FGraphEventRef FGraphEvent::CreateGraphEvent()
{
	return FGraphEventRef(new FGraphEvent());
}

bool FGraphEvent::AddSubsequent(FGraphTaskBase* Task)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	if (bComplete.load(std::memory_order_acquire))
	{
		return false;
	}
	Subsequents.push_back(Task);
	return true;
}

void FGraphEvent::DispatchSubsequents()
{
	std::vector<FGraphTaskBase*> Ready;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (bComplete.load(std::memory_order_acquire))
		{
			return;
		}
		bComplete.store(true, std::memory_order_release);
		Ready.swap(Subsequents);
	}
	// Keep this event alive while waking: a waiter may drop the last other reference.
	FGraphEventRef Self(this);
	Condition.notify_all();
	GameQueue().Wake();
	WorkerQueue().Wake();
	for (FGraphTaskBase* Task : Ready)
	{
		Task->OnPrerequisiteComplete();
	}
}

bool FGraphEvent::WaitFor(double Seconds)
{
	std::unique_lock<std::mutex> Lock(Mutex);
	const auto Done = [this] { return bComplete.load(std::memory_order_acquire); };
	if (Seconds < 0.0)
	{
		Condition.wait(Lock, Done);
		return true;
	}
	return Condition.wait_for(Lock, std::chrono::duration<double>(Seconds), Done);
}

void FGraphEvent::Wait(ENamedThreads::Type CurrentThreadIfKnown)
{
	FTaskGraphInterface::Get().WaitUntilTaskCompletes(FGraphEventRef(this), CurrentThreadIfKnown);
}

void FGameThreadQueue::Enqueue(TUniqueFunction<void()> Work)
{
	if (Work)
	{
		GameQueue().Push(std::move(Work), false);
	}
}

int32 FGameThreadQueue::Drain()
{
	int32 Count = 0;
	while (GameQueue().RunOne())
	{
		++Count;
	}
	return Count;
}

int32 FGameThreadQueue::DrainQueuedBeforeNow()
{
	return RunGameWork(GameQueue().GetNextNumber(), -1.0);
}

int32 FGameThreadQueue::RunFrame(double BudgetSeconds)
{
	return RunGameWork(GameQueue().GetNextNumber(), BudgetSeconds > 0.0 ? BudgetSeconds : 0.0);
}

namespace GameThreadQueueLimits
{
	const TLimitSetting<double> FrameBudget(TEXT("GameThreadQueue"), TEXT("FrameBudgetSeconds"), FGameThreadQueue::FrameBudgetSeconds, 0.0, 10.0);
	const TLimitSetting<double> ExitDrain(TEXT("GameThreadQueue"), TEXT("ExitDrainSeconds"), FGameThreadQueue::ExitDrainSeconds, 0.0, 600.0);
}

int32 FGameThreadQueue::RunFrame()
{
	return RunFrame(GameThreadQueueLimits::FrameBudget.Get());
}

int32 FGameThreadQueue::RunAtExit()
{
	// Counted in whole clock ticks: a sum of seconds taken as doubles falls short of the span or
	// passes it depending on where the clock stands.
	const double Drain = GameThreadQueueLimits::ExitDrain.Get();
	const uint64 Start = FPlatformTime::Cycles64();
	const uint64 Span = FPlatformTime::SecondsToCycles64(Drain);
	int32 Total = 0;
	int32 Ran = 0;
	do
	{
		const uint64 Now = FPlatformTime::Cycles64();
		const uint64 Spent = Now >= Start ? Now - Start : 0;
		Ran = RunFrame(Spent < Span ? FPlatformTime::ToSeconds64(Span - Spent) : 0.0);
		Total += Ran;
	} while (Ran > 0 && !FPlatformTime::HasSecondsPassed(Start, Drain));
	return Total;
}

int32 FGameThreadQueue::Num()
{
	return GameQueue().Num();
}

bool FGameThreadQueue::RunOne()
{
	return GameQueue().RunOne();
}

void FGameThreadQueue::WaitForWork(double Seconds)
{
	GameQueue().WaitForChange(GameQueue().GetSerial(), Seconds);
}

void FGameThreadQueue::Wake()
{
	GameQueue().Wake();
}

FTaskGraphInterface& FTaskGraphInterface::Get()
{
	static FTaskGraphInterface Instance;
	return Instance;
}

void FTaskGraphInterface::Startup(int32 NumThreads)
{
	SetGameThread();
	EnsureWorkers(NumThreads);
}

void FTaskGraphInterface::Shutdown()
{
	StopWorkers(false);
}

void FTaskGraphInterface::ShutdownForExit()
{
	StopWorkers(true);
}

bool FTaskGraphInterface::IsRunning()
{
	FWorkerThreads& State = Workers();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	return !State.Threads.empty();
}

ENamedThreads::Type FTaskGraphInterface::GetCurrentThreadIfKnown(bool bLocalQueue)
{
	if (IsInGameThread())
	{
		return bLocalQueue ? ENamedThreads::GameThread_Local : ENamedThreads::GameThread;
	}
	return ENamedThreads::AnyThread;
}

int32 FTaskGraphInterface::GetNumWorkerThreads()
{
	FWorkerThreads& State = Workers();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	return State.Threads.empty() ? DefaultWorkerCount() : static_cast<int32>(State.Threads.size());
}

bool FTaskGraphInterface::IsThreadProcessingTasks(ENamedThreads::Type ThreadToCheck)
{
	if (ENamedThreads::IsGameThreadTarget(ThreadToCheck))
	{
		return IsInGameThread();
	}
	return GIsTaskGraphWorker;
}

void FTaskGraphInterface::AttachToThread(ENamedThreads::Type CurrentThread)
{
	if (ENamedThreads::IsGameThreadTarget(CurrentThread))
	{
		SetGameThread();
	}
}

void FTaskGraphInterface::ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread)
{
	if (ENamedThreads::IsGameThreadTarget(CurrentThread))
	{
		FGameThreadQueue::Drain();
	}
}

void FTaskGraphInterface::WaitUntilTaskCompletes(const FGraphEventRef& Task, ENamedThreads::Type CurrentThreadIfKnown)
{
	if (!Task.IsValid() || Task->IsComplete())
	{
		return;
	}
	if (ENamedThreads::IsGameThreadTarget(CurrentThreadIfKnown) || IsInGameThread())
	{
		WaitWhileProcessing(GameQueue(), *Task);
	}
	else if (GIsTaskGraphWorker)
	{
		WaitWhileProcessing(WorkerQueue(), *Task);
	}
	else
	{
		Task->WaitFor(-1.0);
	}
}

void FTaskGraphInterface::WaitUntilTasksComplete(const FGraphEventArray& Tasks, ENamedThreads::Type CurrentThreadIfKnown)
{
	for (const FGraphEventRef& Task : Tasks)
	{
		WaitUntilTaskCompletes(Task, CurrentThreadIfKnown);
	}
}

void FTaskGraphInterface::TriggerEventWhenTasksComplete(FEvent* InEvent, const FGraphEventArray& Tasks,
	ENamedThreads::Type /*CurrentThreadIfKnown*/, ENamedThreads::Type TriggerThread)
{
	if (!InEvent)
	{
		return;
	}
	FFunctionGraphTask::CreateAndDispatchWhenReady([InEvent] { InEvent->Trigger(); }, TStatId(), &Tasks, TriggerThread);
}

void FTaskGraphInterface::QueueWorkerTask(TUniqueFunction<void()> Work, ENamedThreads::Type Thread)
{
	if (!Work)
	{
		return;
	}
	if (!EnsureWorkers(0))
	{
		Work();
		return;
	}
	const bool bHigh = ENamedThreads::GetTaskPriority(Thread) != 0;
	WorkerQueue().Push(std::move(Work), bHigh);
}

FGraphEventRef FFunctionGraphTask::CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId /*InStatId*/,
	const FGraphEventArray* InPrerequisites, ENamedThreads::Type InDesiredThread)
{
	const int32 Num = InPrerequisites ? InPrerequisites->Num() : 0;
	return CreateTask(std::move(InFunction), Num > 0 ? InPrerequisites->GetData() : nullptr, Num, InDesiredThread);
}

FGraphEventRef FFunctionGraphTask::CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId /*InStatId*/,
	const FGraphEventRef& InPrerequisite, ENamedThreads::Type InDesiredThread)
{
	return CreateTask(std::move(InFunction), &InPrerequisite, 1, InDesiredThread);
}

FGraphEventRef FNullGraphTask::CreateAndDispatchWhenReady(const FGraphEventArray& InPrerequisites, ENamedThreads::Type InDesiredThread)
{
	return CreateTask(TUniqueFunction<void()>(), InPrerequisites.GetData(), InPrerequisites.Num(), InDesiredThread);
}
