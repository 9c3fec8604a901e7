// A unit of work run by a thread pool (FQueuedThreadPool).
#pragma once

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"

enum class EQueuedWorkFlags : uint8
{
	None = 0,
	DoNotRunInsideBusyWait = (1 << 0),
	Count
};
ENUM_CLASS_FLAGS(EQueuedWorkFlags);

enum class EQueuedWorkPriority : uint8
{
	Blocking,
	Highest,
	High,
	Normal,
	Low,
	Lowest,
	Count
};

class IQueuedWork
{
public:
	// Runs the work on a pool thread. The work may delete itself here; the pool does not touch
	// it afterwards.
	virtual void DoThreadedWork() = 0;
	// Called instead of DoThreadedWork when the pool shuts down with the work still queued.
	virtual void Abandon() = 0;
	virtual EQueuedWorkFlags GetQueuedWorkFlags() const { return EQueuedWorkFlags::None; }
	virtual int64 GetRequiredMemory() const { return -1; }
	virtual const TCHAR* GetDebugName() const { return nullptr; }

protected:
	virtual ~IQueuedWork() = default;
};
