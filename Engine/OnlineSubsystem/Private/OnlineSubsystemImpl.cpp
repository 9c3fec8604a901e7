#include "OnlineSubsystemImpl.h"

#include "Misc/ScopeLock.h"

FOnlineSubsystemImpl::FOnlineSubsystemImpl(FName InSubsystemName, FName InInstanceName)
	: FTSTickerObjectBase(0.0f), SubsystemName(InSubsystemName), InstanceName(InInstanceName)
{
}

FOnlineSubsystemImpl::~FOnlineSubsystemImpl() = default;

bool FOnlineSubsystemImpl::Shutdown()
{
	bShuttingDown = true;
	FScopeLock Guard(&NextTickLock);
	// Work queued for a later tick is dropped with the service.
	NextTickQueue.Reset();
	return true;
}

bool FOnlineSubsystemImpl::Exec(UWorld* /*InWorld*/, const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/)
{
	return false;
}

bool FOnlineSubsystemImpl::IsEnabled() const
{
	return IOnlineSubsystem::IsEnabled(SubsystemName, InstanceName.ToString());
}

void FOnlineSubsystemImpl::ExecuteNextTick(TUniqueFunction<void()> Callback)
{
	if (!Callback)
	{
		return;
	}
	FScopeLock Guard(&NextTickLock);
	NextTickQueue.Add(MoveTemp(Callback));
}

bool FOnlineSubsystemImpl::Tick(float /*DeltaTime*/)
{
	if (bShuttingDown)
	{
		return true;
	}
	TArray<TUniqueFunction<void()>> Ready;
	{
		FScopeLock Guard(&NextTickLock);
		Ready = MoveTemp(NextTickQueue);
		NextTickQueue.Reset();
	}
	// Work queued by this work waits for the next tick.
	for (TUniqueFunction<void()>& Work : Ready)
	{
		Work();
	}
	return true;
}
