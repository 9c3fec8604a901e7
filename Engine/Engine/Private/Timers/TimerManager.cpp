// Timers, ordered by due time; a timer set while timers run waits for the next Tick.
#include "TimerManager.h"

#include "CoreGlobals.h"
#include "Framework/EngineLog.h"
#include "UObject/Object.h"

// Delegates -----------------------------------------------------------------------------------------

bool FTimerManager::FTimerUnifiedDelegate::IsBound() const
{
	return FuncDelegate.IsBound() || FuncDynDelegate.IsBound() || static_cast<bool>(FuncCallback);
}

const void* FTimerManager::FTimerUnifiedDelegate::GetBoundObject() const
{
	if (const auto* Instance = FuncDelegate.GetDelegateInstanceProtected())
	{
		return Instance->GetObjectForRemoval();
	}
	if (FuncDynDelegate.GetFunctionName() != NAME_None)
	{
		return FuncDynDelegate.GetUObjectEvenIfUnreachable();
	}
	return nullptr;
}

bool FTimerManager::FTimerUnifiedDelegate::IsBoundObjectGone() const
{
	if (FuncDelegate.GetDelegateInstanceProtected() != nullptr)
	{
		return !FuncDelegate.IsBound();
	}
	if (FuncDynDelegate.GetFunctionName() != NAME_None)
	{
		return !FuncDynDelegate.IsBound();
	}
	return false;
}

void FTimerManager::FTimerUnifiedDelegate::Execute()
{
	if (FuncDelegate.IsBound())
	{
		FuncDelegate.Execute();
	}
	else if (FuncDynDelegate.IsBound())
	{
		FuncDynDelegate.ProcessDelegate(nullptr);
	}
	else if (FuncCallback)
	{
		FuncCallback();
	}
}

void FTimerManager::FTimerUnifiedDelegate::Unbind()
{
	FuncDelegate.Unbind();
	FuncDynDelegate.Unbind();
	FuncCallback = nullptr;
}

// Manager ---------------------------------------------------------------------------------------------

FTimerManager::FTimerManager(UGameInstance* InGameInstance) : OwningGameInstance(InGameInstance)
{
}

FTimerManager::~FTimerManager() = default;

FTimerHandle FTimerManager::GenerateHandle()
{
	FTimerHandle Result;
	Result.Handle = NextSerial++;
	return Result;
}

FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle)
{
	if (!InHandle.IsValid())
	{
		return nullptr;
	}
	FTimerData* Data = Timers.Find(InHandle.Handle);
	return (Data && Data->Status != ETimerStatus::ActivePendingRemoval) ? Data : nullptr;
}

const FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle) const
{
	return const_cast<FTimerManager*>(this)->FindTimer(InHandle);
}

void FTimerManager::RemoveTimer(FTimerHandle InHandle)
{
	FTimerData* Data = Timers.Find(InHandle.Handle);
	if (Data == nullptr)
	{
		return;
	}
	if (CurrentlyExecutingTimer == InHandle || bIsTicking)
	{
		// The running loop drops it; its delegate may be running right now.
		Data->Status = ETimerStatus::ActivePendingRemoval;
	}
	else
	{
		Timers.Remove(InHandle.Handle);
	}
}

void FTimerManager::InternalSetTimer(FTimerHandle& InOutHandle, FTimerUnifiedDelegate&& InDelegate, float InRate, const FTimerManagerTimerParameters& InParams)
{
	const bool InbLoop = InParams.bLoop;
	const float InFirstDelay = InParams.FirstDelay;
	if (FindTimer(InOutHandle))
	{
		RemoveTimer(InOutHandle);
	}
	if (InRate <= 0.f)
	{
		InOutHandle.Invalidate();
		return;
	}
	const FTimerHandle NewHandle = GenerateHandle();
	FTimerData Data;
	Data.Handle = NewHandle;
	Data.bRequiresDelegate = InDelegate.IsBound();
	Data.TimerDelegate = MoveTemp(InDelegate);
	Data.Rate = InRate;
	Data.bLoop = InbLoop;
	Data.bMaxOncePerFrame = InbLoop && InParams.bMaxOncePerFrame;
	Data.Order = NextOrder++;
	Data.TimerIndicesByObjectKey = Data.TimerDelegate.GetBoundObject();
	const double FirstDelay = InFirstDelay >= 0.f ? InFirstDelay : InRate;
	if (bIsTicking)
	{
		Data.Status = ETimerStatus::Pending;
		Data.ExpireTime = FirstDelay;
	}
	else
	{
		Data.Status = ETimerStatus::Active;
		Data.ExpireTime = InternalTime + FirstDelay;
	}
	Timers.Add(NewHandle.Handle, MoveTemp(Data));
	InOutHandle = NewHandle;
}

FTimerHandle FTimerManager::InternalSetTimerForNextTick(FTimerUnifiedDelegate&& InDelegate)
{
	const FTimerHandle NewHandle = GenerateHandle();
	FTimerData Data;
	Data.Handle = NewHandle;
	Data.bRequiresDelegate = InDelegate.IsBound();
	Data.TimerDelegate = MoveTemp(InDelegate);
	Data.Rate = 0.f;
	Data.bLoop = false;
	Data.Order = NextOrder++;
	Data.TimerIndicesByObjectKey = Data.TimerDelegate.GetBoundObject();
	Data.Status = bIsTicking ? ETimerStatus::Pending : ETimerStatus::Active;
	Data.ExpireTime = bIsTicking ? 0.0 : InternalTime;
	Timers.Add(NewHandle.Handle, MoveTemp(Data));
	return NewHandle;
}

void FTimerManager::ClearTimer(FTimerHandle& InHandle)
{
	if (FindTimer(InHandle))
	{
		RemoveTimer(InHandle);
	}
	InHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
	if (Object == nullptr)
	{
		return;
	}
	TArray<uint64> Doomed;
	for (auto& Pair : Timers)
	{
		if (Pair.Value.TimerIndicesByObjectKey == Object && Pair.Value.Status != ETimerStatus::ActivePendingRemoval)
		{
			Doomed.Add(Pair.Key);
		}
	}
	for (uint64 Key : Doomed)
	{
		FTimerHandle Handle;
		Handle.Handle = Key;
		RemoveTimer(Handle);
	}
}

void FTimerManager::PauseTimer(FTimerHandle InHandle)
{
	FTimerData* Data = FindTimer(InHandle);
	if (Data == nullptr || Data->Status == ETimerStatus::Paused)
	{
		return;
	}
	if (Data->Status == ETimerStatus::Active || Data->Status == ETimerStatus::Executing)
	{
		// Keep the seconds that remain.
		Data->ExpireTime = Data->ExpireTime - InternalTime;
	}
	Data->Status = ETimerStatus::Paused;
}

void FTimerManager::UnPauseTimer(FTimerHandle InHandle)
{
	FTimerData* Data = FindTimer(InHandle);
	if (Data == nullptr || Data->Status != ETimerStatus::Paused)
	{
		return;
	}
	if (bIsTicking)
	{
		Data->Status = ETimerStatus::Pending;
	}
	else
	{
		Data->ExpireTime = InternalTime + Data->ExpireTime;
		Data->Status = ETimerStatus::Active;
	}
}

float FTimerManager::GetTimerRate(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data ? Data->Rate : -1.f;
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data != nullptr && Data->Status != ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPaused(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data != nullptr && Data->Status == ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPending(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data != nullptr && Data->Status == ETimerStatus::Pending;
}

bool FTimerManager::TimerExists(FTimerHandle InHandle) const
{
	return FindTimer(InHandle) != nullptr;
}

float FTimerManager::GetTimerRemaining(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	if (Data == nullptr)
	{
		return -1.f;
	}
	switch (Data->Status)
	{
	case ETimerStatus::Active:
	case ETimerStatus::Executing:
		return static_cast<float>(FMath::Max(0.0, Data->ExpireTime - InternalTime));
	default:
		return static_cast<float>(Data->ExpireTime);
	}
}

float FTimerManager::GetTimerElapsed(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	if (Data == nullptr)
	{
		return -1.f;
	}
	return Data->Rate - GetTimerRemaining(InHandle);
}

bool FTimerManager::HasBeenTickedThisFrame() const
{
	return LastTickedFrame == GFrameCounter.load();
}

void FTimerManager::Tick(float DeltaTime)
{
	if (bIsTicking)
	{
		return;
	}
	LastTickedFrame = GFrameCounter.load();
	InternalTime += DeltaTime;
	bIsTicking = true;

	// Due timers in due order (ties: the order they were set).
	for (;;)
	{
		FTimerData* Next = nullptr;
		for (auto& Pair : Timers)
		{
			FTimerData& Data = Pair.Value;
			if (Data.Status == ETimerStatus::Active && Data.ExpireTime <= InternalTime)
			{
				if (Next == nullptr || Data.ExpireTime < Next->ExpireTime || (Data.ExpireTime == Next->ExpireTime && Data.Order < Next->Order))
				{
					Next = &Data;
				}
			}
		}
		if (Next == nullptr)
		{
			break;
		}
		const FTimerHandle Handle = Next->Handle;
		if (Next->bRequiresDelegate && Next->TimerDelegate.IsBoundObjectGone())
		{
			// Its object died: the timer goes without a call.
			Timers.Remove(Handle.Handle);
			continue;
		}
		// A looping timer runs as many times as its rate fits into the time that passed (once when
		// limited to one call a frame, skipping the periods it missed).
		int32 CallCount = 1;
		int32 Periods = 1;
		if (Next->bLoop && Next->Rate > 0.f)
		{
			const double Overdue = InternalTime - Next->ExpireTime;
			Periods = static_cast<int32>(FMath::Min(Overdue / Next->Rate, 1.0e6)) + 1;
			CallCount = Next->bMaxOncePerFrame ? 1 : Periods;
		}
		Next->Status = ETimerStatus::Executing;
		CurrentlyExecutingTimer = Handle;
		for (int32 Call = 0; Call < CallCount; ++Call)
		{
			FTimerData* Data = Timers.Find(Handle.Handle);
			if (Data == nullptr || Data->Status != ETimerStatus::Executing)
			{
				break;
			}
			// Copy: the delegate may set or clear timers, which can move the table's storage.
			FTimerUnifiedDelegate Delegate = Data->TimerDelegate;
			Delegate.Execute();
		}
		CurrentlyExecutingTimer = FTimerHandle();
		FTimerData* After = Timers.Find(Handle.Handle);
		if (After == nullptr)
		{
			continue;
		}
		if (After->Status == ETimerStatus::Executing && After->bLoop)
		{
			After->ExpireTime += static_cast<double>(Periods) * After->Rate;
			After->Status = ETimerStatus::Active;
		}
		else if (After->Status == ETimerStatus::Paused)
		{
			// Paused inside its own call: keep the full interval for a looping timer.
			if (After->bLoop)
			{
				After->ExpireTime = After->Rate;
			}
			else
			{
				Timers.Remove(Handle.Handle);
			}
		}
		else if (After->Status == ETimerStatus::Executing || After->Status == ETimerStatus::ActivePendingRemoval)
		{
			Timers.Remove(Handle.Handle);
		}
	}

	// Drop cleared timers and start the ones set during this run.
	TArray<uint64> Removed;
	for (auto& Pair : Timers)
	{
		FTimerData& Data = Pair.Value;
		if (Data.Status == ETimerStatus::ActivePendingRemoval)
		{
			Removed.Add(Pair.Key);
		}
		else if (Data.Status == ETimerStatus::Pending)
		{
			Data.ExpireTime = InternalTime + Data.ExpireTime;
			Data.Status = ETimerStatus::Active;
		}
	}
	for (uint64 Key : Removed)
	{
		Timers.Remove(Key);
	}
	bIsTicking = false;
}

void FTimerManager::ListTimers() const
{
	UE_LOG(LogEngine, Log, TEXT("------- %d timers -------"), Timers.Num());
	for (const auto& Pair : Timers)
	{
		const FTimerData& Data = Pair.Value;
		UE_LOG(LogEngine, Log, TEXT("Timer %llu rate %.3f loop %d status %d expires %.3f"), static_cast<unsigned long long>(Pair.Key), Data.Rate,
			Data.bLoop ? 1 : 0, static_cast<int32>(Data.Status), Data.ExpireTime);
	}
}
