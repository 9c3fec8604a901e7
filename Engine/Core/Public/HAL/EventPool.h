// The process-wide pool of synchronisation events. Events taken from the pool must be given back
// to it, never deleted.
#pragma once

#include "CoreTypes.h"

#include <memory>

class FEvent;

struct CORE_API FEventPool
{
	// An event in the non-signalled state; manual- or auto-reset as asked.
	static FEvent* GetSynchEventFromPool(bool bIsManualReset = false);
	// Resets the event and keeps it for reuse. Null is ignored.
	static void ReturnSynchEventToPool(FEvent* Event);
	// A new event outside the pool (deleted by its owner).
	static FEvent* CreateSynchEvent(bool bIsManualReset = false);
};
