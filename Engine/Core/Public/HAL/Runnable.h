// Work that runs on a thread of its own (FRunnableThread).
#pragma once

#include "CoreTypes.h"

class FSingleThreadRunnable;

// The body of a thread: Init on the new thread, then Run when Init succeeded, then Exit.
// Stop is called from another thread to ask Run to return early.
class CORE_API FRunnable
{
public:
	virtual bool Init() { return true; }
	virtual uint32 Run() = 0;
	virtual void Stop() {}
	virtual void Exit() {}
	// Interface for ticking this runnable when threads are not available; none by default.
	virtual FSingleThreadRunnable* GetSingleThreadInterface() { return nullptr; }
	virtual ~FRunnable() = default;
};

// Ticked on the game thread in place of a real thread in single-threaded mode.
class CORE_API FSingleThreadRunnable
{
public:
	virtual ~FSingleThreadRunnable() = default;
	virtual void Tick() = 0;
};
