// Events threads wait on: manual-reset (stays signalled until Reset) or auto-reset (releases one
// waiter and resets itself).
#pragma once

#include "CoreTypes.h"

#include <concepts>

enum class EEventMode
{
	AutoReset,
	ManualReset
};

class CORE_API FEvent
{
public:
	virtual ~FEvent() = default;

	virtual bool Create(bool bIsManualReset = false) = 0;
	virtual bool IsManualReset() = 0;
	// Signals the event: a manual-reset event releases every waiter until Reset; an auto-reset
	// event releases one waiter (or the next one to come) and resets itself.
	virtual void Trigger() = 0;
	virtual void Reset() = 0;
	// Waits up to WaitTime milliseconds (0xFFFFFFFF waits for ever); true when the event was signalled.
	virtual bool Wait(uint32 WaitTime, const bool bIgnoreThreadIdleStats = false) = 0;

	bool Wait() { return Wait(0xFFFFFFFFu); }

	// Waits for a time span (FTimespan); negative spans do not wait.
	template <typename TimespanType>
		requires requires(const TimespanType& T) { { T.GetTotalMilliseconds() } -> std::convertible_to<double>; }
	bool Wait(const TimespanType& WaitTime, const bool bIgnoreThreadIdleStats = false)
	{
		const double Ms = WaitTime.GetTotalMilliseconds();
		const uint32 Clamped = Ms <= 0.0 ? 0u : (Ms >= 4294967294.0 ? 0xFFFFFFFEu : static_cast<uint32>(Ms));
		return Wait(Clamped, bIgnoreThreadIdleStats);
	}
};

#include "HAL/EventPool.h"

// Owns an event from the pool for the lifetime of the object.
class CORE_API FEventRef
{
public:
	explicit FEventRef(EEventMode Mode = EEventMode::AutoReset);
	~FEventRef();
	FEventRef(const FEventRef&) = delete;
	FEventRef& operator=(const FEventRef&) = delete;

	FEvent* operator->() const { return Event; }
	FEvent* Get() { return Event; }

private:
	FEvent* Event;
};

// An auto-reset event from the pool that the destructor waits on: hand Get() to the work that
// triggers it, and the end of the scope waits for that work.
class CORE_API FScopedEvent
{
public:
	FScopedEvent();
	~FScopedEvent();
	FScopedEvent(const FScopedEvent&) = delete;
	FScopedEvent& operator=(const FScopedEvent&) = delete;

	void Trigger() { Event->Trigger(); }
	// True once triggered (the wait in the destructor is then immediate).
	bool IsReady();
	FEvent* Get() { return Event; }

private:
	FEvent* Event;
	bool bTriggered = false;
};

// Like FEventRef, but shareable between owners (the event goes back to the pool with the last one).
class CORE_API FSharedEventRef
{
public:
	explicit FSharedEventRef(EEventMode Mode = EEventMode::AutoReset);
	FEvent* operator->() const { return Event.get(); }
	FEvent* Get() const { return Event.get(); }

private:
	std::shared_ptr<FEvent> Event;
};
