/*
 * Shares out a bounded number of running places among the process's intake threads. Enter waits
 * for one place and takes more if they are free; the FPlace it returns gives them back when
 * destroyed. Running, Claimed and Peak are guarded by Lock, and Freed wakes the waiting threads
 * when places come back.
 */
#include "Collab/VornicIntakePool.h"

#include "HAL/PlatformMisc.h"
#include "HAL/RunnableThread.h"
#include "Misc/LimitSetting.h"

#include <sched.h>

FVornicIntakePool& FVornicIntakePool::Get()
{
	static FVornicIntakePool Pool;
	return Pool;
}

int32 FVornicIntakePool::MaxRunning() const
{
	// 0: the processors less one.
	static const TLimitSetting<int32> MaxThreads(TEXT("VornicRelayLimits"), TEXT("MaxIntakeThreads"), 0, 0, 1024);
	// At least one place is left: 8 processors give 7, and 1 gives 1.
	const int32 Free = FMath::Max(1, FPlatformMisc::NumberOfCoresIncludingHyperthreads() - 1);
	const int32 Set = MaxThreads.Get();
	return Set > 0 ? FMath::Min(Set, Free) : Free;
}

FVornicIntakePool::FPlace FVornicIntakePool::Enter(int32 Wanted)
{
	const int32 Most = MaxRunning();
	std::unique_lock<std::mutex> Guard(Lock);
	// Behind a thread that waits for several places at once.
	Freed.wait(Guard, [&] { return Running + Claimed < MaxRunning(); });
	// With 7 places, 5 running and 4 wanted, 2 are taken. The wait ensured one, so the lower bound
	// is 1, even for a Wanted of 0.
	const int32 Taken = FMath::Clamp(FMath::Min(Wanted, Most - Running), 1, FMath::Max(1, Wanted));
	Running += Taken;
	Peak = FMath::Max(Peak, Running);
	return FPlace(*this, Taken);
}

void FVornicIntakePool::Leave(int32 Places)
{
	{
		std::lock_guard<std::mutex> Guard(Lock);
		Running -= Places;
	}
	// All are woken, because the waiting threads wait for different conditions and a single one
	// woken might not be able to go on.
	Freed.notify_all();
}

FVornicIntakePool::FPlace::~FPlace()
{
	if (Held > 0)
	{
		Pool->Leave(Held);
	}
}

int32 FVornicIntakePool::TakeFree(int32 Wanted)
{
	const int32 Most = MaxRunning();
	std::lock_guard<std::mutex> Guard(Lock);
	// Unlike Enter this does not wait, so the result may be 0.
	const int32 Taken = FMath::Clamp(Most - Running, 0, FMath::Max(0, Wanted));
	Running += Taken;
	Peak = FMath::Max(Peak, Running);
	return Taken;
}

int32 FVornicIntakePool::FPlace::Grow(int32 Wanted)
{
	if (Held > 0 && Wanted > Held)
	{
		Held += Pool->TakeFree(Wanted - Held);
	}
	return Held;
}

void FVornicIntakePool::FPlace::Shrink()
{
	if (Held > 1)
	{
		Pool->Leave(Held - 1);
		Held = 1;
	}
}

int32 FVornicIntakePool::TakeAll(int32 Wanted)
{
	std::unique_lock<std::mutex> Guard(Lock);
	Freed.wait(Guard, [&] { return Claimed == 0; });
	const int32 Taken = FMath::Clamp(Wanted, 1, MaxRunning());
	// The claim keeps Enter from taking places as they come free: with 7 places and 5 claimed,
	// Enter goes on only while fewer than 2 run.
	Claimed = Taken;
	Freed.wait(Guard, [&] { return Running + Taken <= MaxRunning(); });
	Claimed = 0;
	Running += Taken;
	Peak = FMath::Max(Peak, Running);
	Guard.unlock();
	Freed.notify_all();
	return Taken;
}

int32 FVornicIntakePool::FPlace::WaitFor(int32 Wanted)
{
	if (Held > 0)
	{
		// Its own places go back first: they count in Running, so waiting for all places while
		// holding one would not end.
		Pool->Leave(Held);
	}
	Held = Pool->TakeAll(Wanted);
	return Held;
}

int32 FVornicIntakePool::NumRunning() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Running;
}

int32 FVornicIntakePool::PeakRunning() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Peak;
}

FRunnableThread* FVornicIntakePool::StartThread(FRunnable* Runnable, const TCHAR* Name)
{
	FRunnableThread* const Thread = FRunnableThread::Create(Runnable, Name, 0, TPri_Normal);
	if (Thread && Thread->GetThreadID() != 0)
	{
		const sched_param Param{};
		// The priority in Param must be 0 for a policy that is not real-time.
		sched_setscheduler(pid_t(Thread->GetThreadID()), SCHED_BATCH, &Param);
	}
	return Thread;
}

void FVornicIntakePool::RunAsBatch()
{
	const sched_param Param{};
	sched_setscheduler(0, SCHED_BATCH, &Param);
}
