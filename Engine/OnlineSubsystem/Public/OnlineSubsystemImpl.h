// FOnlineSubsystemImpl: the base of a service. It is ticked by the core ticker on the game thread
// and runs the work queued with ExecuteNextTick at the start of its next tick.
#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "OnlineSubsystem.h"
#include "Templates/Function.h"

class ONLINESUBSYSTEM_API FOnlineSubsystemImpl : public IOnlineSubsystem, public FTSTickerObjectBase
{
public:
	~FOnlineSubsystemImpl() override;

	bool Shutdown() override;
	bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;
	FName GetSubsystemName() const override { return SubsystemName; }
	FName GetInstanceName() const override { return InstanceName; }
	bool IsEnabled() const override;

	// Runs queued work; false stops the ticking (after Shutdown).
	bool Tick(float DeltaTime) override;

	// Runs Callback on the game thread at the start of the next tick, never inside this call. Safe
	// from any thread.
	void ExecuteNextTick(TUniqueFunction<void()> Callback);
	// Same, for a delegate-style function object.
	template <typename FunctorType>
	void ExecuteDelegateNextTick(FunctorType&& Callback)
	{
		ExecuteNextTick(TUniqueFunction<void()>(std::forward<FunctorType>(Callback)));
	}

	bool IsShuttingDown() const { return bShuttingDown; }

protected:
	FOnlineSubsystemImpl(FName InSubsystemName, FName InInstanceName);

	FName SubsystemName;
	FName InstanceName;

private:
	mutable FCriticalSection NextTickLock;
	TArray<TUniqueFunction<void()>> NextTickQueue;
	bool bShuttingDown = false;
};
