// Timers: calls after a delay, once or repeatedly, driven by the owning world's (or game
// instance's) frame time. Timers bound to objects stop when their object dies.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "UObject/ScriptDelegates.h"

DECLARE_DELEGATE(FTimerDelegate);
DECLARE_DYNAMIC_DELEGATE(FTimerDynamicDelegate);

class UGameInstance;

// How a timer set with a parameter record runs.
struct FTimerManagerTimerParameters
{
	bool bLoop = false;
	// A looping timer that came due several times within one Tick runs once; the periods it missed
	// are skipped and it stays due on its own period.
	bool bMaxOncePerFrame = false;
	// Seconds until the first call; the rate when negative.
	float FirstDelay = -1.f;
};

class ENGINE_API FTimerManager
{
public:
	FTimerManager(UGameInstance* InGameInstance = nullptr);
	~FTimerManager();
	FTimerManager(const FTimerManager&) = delete;
	FTimerManager& operator=(const FTimerManager&) = delete;

	// Advances the timers' clock by DeltaTime and runs every timer that came due, in due order.
	// A looping timer that came due several times runs that many times.
	void Tick(float DeltaTime);

	// Sets a timer that calls InObj->InTimerMethod after InFirstDelay seconds (InRate when
	// negative), then every InRate seconds when looping. A valid handle's old timer is replaced.
	// A rate of zero or less clears the timer named by the handle.
	template <class UserClass>
	void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)(), float InRate, bool InbLoop = false, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(FTimerDelegate::CreateUObject(InObj, InTimerMethod)), InRate, InbLoop, InFirstDelay);
	}
	template <class UserClass>
	void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)() const, float InRate, bool InbLoop = false, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(FTimerDelegate::CreateUObject(InObj, InTimerMethod)), InRate, InbLoop, InFirstDelay);
	}
	void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool InbLoop, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(InDelegate), InRate, InbLoop, InFirstDelay);
	}
	void SetTimer(FTimerHandle& InOutHandle, const FTimerDynamicDelegate& InDynDelegate, float InRate, bool InbLoop, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(InDynDelegate), InRate, InbLoop, InFirstDelay);
	}
	void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, const FTimerManagerTimerParameters& InParams)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(InDelegate), InRate, InParams);
	}
	void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, const FTimerManagerTimerParameters& InParams)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(MoveTemp(Callback)), InRate, InParams);
	}
	// A timer that calls nothing: only its handle's state (active, remaining time) is of use.
	void SetTimer(FTimerHandle& InOutHandle, float InRate, bool InbLoop, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(), InRate, InbLoop, InFirstDelay);
	}
	void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool InbLoop, float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(MoveTemp(Callback)), InRate, InbLoop, InFirstDelay);
	}

	// Calls the target on the next Tick (a timer set while timers run waits for the following one).
	template <class UserClass>
	FTimerHandle SetTimerForNextTick(UserClass* inObj, void (UserClass::*inTimerMethod)())
	{
		return InternalSetTimerForNextTick(FTimerUnifiedDelegate(FTimerDelegate::CreateUObject(inObj, inTimerMethod)));
	}
	template <class UserClass>
	FTimerHandle SetTimerForNextTick(UserClass* inObj, void (UserClass::*inTimerMethod)() const)
	{
		return InternalSetTimerForNextTick(FTimerUnifiedDelegate(FTimerDelegate::CreateUObject(inObj, inTimerMethod)));
	}
	FTimerHandle SetTimerForNextTick(const FTimerDelegate& InDelegate)
	{
		return InternalSetTimerForNextTick(FTimerUnifiedDelegate(InDelegate));
	}
	FTimerHandle SetTimerForNextTick(const FTimerDynamicDelegate& InDynDelegate)
	{
		return InternalSetTimerForNextTick(FTimerUnifiedDelegate(InDynDelegate));
	}
	FTimerHandle SetTimerForNextTick(TFunction<void()>&& Callback)
	{
		return InternalSetTimerForNextTick(FTimerUnifiedDelegate(MoveTemp(Callback)));
	}

	// Removes the timer and invalidates the handle; safe inside the timer's own call.
	void ClearTimer(FTimerHandle& InHandle);
	// Removes every timer bound to Object.
	void ClearAllTimersForObject(const void* Object);

	void PauseTimer(FTimerHandle InHandle);
	void UnPauseTimer(FTimerHandle InHandle);

	// The timer's rate; -1 when the handle names no timer.
	float GetTimerRate(FTimerHandle InHandle) const;
	// Set and not paused.
	bool IsTimerActive(FTimerHandle InHandle) const;
	bool IsTimerPaused(FTimerHandle InHandle) const;
	// Set during the current timer run, waiting to be activated.
	bool IsTimerPending(FTimerHandle InHandle) const;
	bool TimerExists(FTimerHandle InHandle) const;
	// Seconds since the timer last ran (or was set); -1 when the handle names no timer.
	float GetTimerElapsed(FTimerHandle InHandle) const;
	// Seconds until the timer next runs; -1 when the handle names no timer.
	float GetTimerRemaining(FTimerHandle InHandle) const;

	bool HasBeenTickedThisFrame() const;
	// The timers' clock: the sum of every Tick's DeltaTime.
	double GetInternalTime() const { return InternalTime; }
	int32 GetNumTimers() const { return Timers.Num(); }
	void ListTimers() const;

	// A delegate of any of the three kinds.
	struct ENGINE_API FTimerUnifiedDelegate
	{
		FTimerDelegate FuncDelegate;
		FTimerDynamicDelegate FuncDynDelegate;
		TFunction<void()> FuncCallback;

		FTimerUnifiedDelegate() = default;
		FTimerUnifiedDelegate(const FTimerDelegate& D) : FuncDelegate(D) {}
		FTimerUnifiedDelegate(const FTimerDynamicDelegate& D) : FuncDynDelegate(D) {}
		FTimerUnifiedDelegate(TFunction<void()>&& Callback) : FuncCallback(MoveTemp(Callback)) {}

		bool IsBound() const;
		// The object that the binding targets (nullptr for lambdas and free functions).
		const void* GetBoundObject() const;
		// True when the binding targeted an object that has died since.
		bool IsBoundObjectGone() const;
		void Execute();
		void Unbind();
	};

private:
	enum class ETimerStatus : uint8
	{
		Pending,
		Active,
		Paused,
		Executing,
		ActivePendingRemoval,
	};

	struct FTimerData
	{
		FTimerHandle Handle;
		FTimerUnifiedDelegate TimerDelegate;
		float Rate = 0.f;
		bool bLoop = false;
		bool bMaxOncePerFrame = false;
		bool bRequiresDelegate = false;
		ETimerStatus Status = ETimerStatus::Active;
		// Time the timer comes due (Active), or the seconds left (Paused and Pending).
		double ExpireTime = 0.0;
		uint64 Order = 0;
		const void* TimerIndicesByObjectKey = nullptr;
	};

	void InternalSetTimer(FTimerHandle& InOutHandle, FTimerUnifiedDelegate&& InDelegate, float InRate, bool InbLoop, float InFirstDelay)
	{
		FTimerManagerTimerParameters Params;
		Params.bLoop = InbLoop;
		Params.FirstDelay = InFirstDelay;
		InternalSetTimer(InOutHandle, MoveTemp(InDelegate), InRate, Params);
	}
	void InternalSetTimer(FTimerHandle& InOutHandle, FTimerUnifiedDelegate&& InDelegate, float InRate, const FTimerManagerTimerParameters& InParams);
	FTimerHandle InternalSetTimerForNextTick(FTimerUnifiedDelegate&& InDelegate);
	FTimerData* FindTimer(FTimerHandle InHandle);
	const FTimerData* FindTimer(FTimerHandle InHandle) const;
	void RemoveTimer(FTimerHandle InHandle);
	FTimerHandle GenerateHandle();

	TMap<uint64, FTimerData> Timers;
	double InternalTime = 0.0;
	uint64 LastTickedFrame = ~0ull;
	uint64 NextSerial = 1;
	uint64 NextOrder = 1;
	// The timer whose delegate runs right now, so that clearing it inside its call is handled.
	FTimerHandle CurrentlyExecutingTimer;
	bool bIsTicking = false;
	UGameInstance* OwningGameInstance = nullptr;
};
