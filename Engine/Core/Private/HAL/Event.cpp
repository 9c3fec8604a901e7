/*
 * Implements events that threads wait on, and a pool that reuses them. An event is a flag guarded
 * by a mutex, with a condition variable to wake waiters. FEventRef, FSharedEventRef and
 * FScopedEvent take an event from the pool when constructed and hand it back at the end of their
 * life. The pool keeps separate free lists for manual-reset and auto-reset events, so a reused
 * event has the mode that was asked for.
 */
#include "HAL/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
	class FEventImpl final : public FEvent
	{
	public:
		explicit FEventImpl(bool bInManualReset) : bManualReset(bInManualReset) {}

		bool Create(bool bIsManualReset) override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			bManualReset = bIsManualReset;
			bTriggered = false;
			return true;
		}

		bool IsManualReset() override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return bManualReset;
		}

		void Trigger() override
		{
			// Notified under the lock: a woken waiter may delete an event it owns right away.
			std::lock_guard<std::mutex> Lock(Mutex);
			bTriggered = true;
			// A manual-reset event stays set until Reset, so every waiter may pass; otherwise one
			// waiter consumes the signal and waking more would be pointless.
			if (bManualReset)
			{
				Condition.notify_all();
			}
			else
			{
				Condition.notify_one();
			}
		}

		void Reset() override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			bTriggered = false;
		}

		bool Wait(uint32 WaitTime, const bool /*bIgnoreThreadIdleStats*/) override
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			// Testing the flag covers spurious wake-ups and lets a Trigger that came before the
			// Wait count.
			const auto IsSignalled = [this] { return bTriggered; };
			if (WaitTime == 0xFFFFFFFFu)
			{
				Condition.wait(Lock, IsSignalled);
			}
			else if (!Condition.wait_for(Lock, std::chrono::milliseconds(WaitTime), IsSignalled))
			{
				return false;
			}
			if (!bManualReset)
			{
				// Cleared under the same lock, so one Trigger releases one waiter. Two Triggers
				// before a Wait count as one.
				bTriggered = false;
			}
			return true;
		}

	private:
		std::mutex Mutex;
		std::condition_variable Condition;
		bool bManualReset;
		bool bTriggered = false;
	};

	struct FEventPoolState
	{
		std::mutex Mutex;
		std::vector<FEvent*> Free[2];
	};

	FEventPoolState& PoolState()
	{
		// Never destroyed, so that events can be returned during static destruction.
		static FEventPoolState* State = new FEventPoolState();
		return *State;
	}
}

FEvent* FEventPool::CreateSynchEvent(bool bIsManualReset)
{
	return new FEventImpl(bIsManualReset);
}

FEvent* FEventPool::GetSynchEventFromPool(bool bIsManualReset)
{
	FEventPoolState& State = PoolState();
	{
		std::lock_guard<std::mutex> Lock(State.Mutex);
		std::vector<FEvent*>& Free = State.Free[bIsManualReset ? 1 : 0];
		if (!Free.empty())
		{
			FEvent* Event = Free.back();
			Free.pop_back();
			return Event;
		}
	}
	return CreateSynchEvent(bIsManualReset);
}

void FEventPool::ReturnSynchEventToPool(FEvent* Event)
{
	if (!Event)
	{
		return;
	}
	// Without this, the next user of the event could see a signal meant for the previous one.
	Event->Reset();
	FEventPoolState& State = PoolState();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Free[Event->IsManualReset() ? 1 : 0].push_back(Event);
}

FEventRef::FEventRef(EEventMode Mode)
	: Event(FEventPool::GetSynchEventFromPool(Mode == EEventMode::ManualReset))
{
}

FEventRef::~FEventRef()
{
	FEventPool::ReturnSynchEventToPool(Event);
}

FSharedEventRef::FSharedEventRef(EEventMode Mode)
	: Event(FEventPool::GetSynchEventFromPool(Mode == EEventMode::ManualReset),
		[](FEvent* E) { FEventPool::ReturnSynchEventToPool(E); })
{
}

FScopedEvent::FScopedEvent() : Event(FEventPool::GetSynchEventFromPool(false)) {}

FScopedEvent::~FScopedEvent()
{
	// Waits only if IsReady has not already consumed the signal; a second wait on this auto-reset
	// event would need another Trigger.
	if (!bTriggered)
	{
		Event->Wait();
	}
	FEventPool::ReturnSynchEventToPool(Event);
}

bool FScopedEvent::IsReady()
{
	if (!bTriggered && Event->Wait(0u))
	{
		bTriggered = true;
	}
	return bTriggered;
}
