// A named operating-system thread that runs one FRunnable.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Misc/EnumClassFlags.h"

class FRunnable;

enum EThreadPriority
{
	TPri_Normal,
	TPri_AboveNormal,
	TPri_BelowNormal,
	TPri_Highest,
	TPri_Lowest,
	TPri_SlightlyBelowNormal,
	TPri_TimeCritical,
	TPri_Num,
};

enum class EThreadCreateFlags : int8
{
	None = 0,
	SMTExclusive = (1 << 0),
};
ENUM_CLASS_FLAGS(EThreadCreateFlags);

class CORE_API FRunnableThread
{
public:
	// Starts a thread running Runnable and returns once Runnable->Init() has finished on it.
	// The thread is named ThreadName (the system keeps the first 15 characters). StackSize 0
	// takes the platform default. Returns null when no thread could be started.
	static FRunnableThread* Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize = 0,
		EThreadPriority InThreadPri = TPri_Normal, uint64 InThreadAffinityMask = ~uint64(0),
		EThreadCreateFlags InCreateFlags = EThreadCreateFlags::None);

	// Joins the thread if it has not been killed already.
	virtual ~FRunnableThread();

	// Calls the runnable's Stop; when bShouldWait, waits for the thread to end.
	virtual bool Kill(bool bShouldWait = true) = 0;
	// Waits until the thread has ended (Run and Exit returned).
	virtual void WaitForCompletion() = 0;
	virtual void SetThreadPriority(EThreadPriority NewPriority) = 0;
	virtual bool SetThreadAffinity(uint64 AffinityMask) { (void)AffinityMask; return false; }
	virtual void Suspend(bool bShouldPause = true) { (void)bShouldPause; }

	uint32 GetThreadID() const { return ThreadID; }
	const FString& GetThreadName() const { return ThreadName; }
	EThreadPriority GetThreadPriority() const { return ThreadPriority; }
	FRunnable* GetRunnable() const { return Runnable; }

	// The FRunnableThread object of the calling thread, or null for threads not made here.
	static FRunnableThread* GetRunnableThread();

protected:
	FRunnableThread() = default;

	FString ThreadName;
	FRunnable* Runnable = nullptr;
	uint32 ThreadID = 0;
	EThreadPriority ThreadPriority = TPri_Normal;
	uint64 ThreadAffinityMask = ~uint64(0);
};
