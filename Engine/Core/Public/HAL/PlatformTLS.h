// Thread identity and thread-local slots of the platform.
#pragma once

#include "CoreTypes.h"

struct CORE_API FPlatformTLS
{
	// The operating system's id of the calling thread; never 0.
	static uint32 GetCurrentThreadId();

	static bool IsValidTlsSlot(uint32 SlotIndex) { return SlotIndex != 0xFFFFFFFFu; }
	// Thread-local slots for code that keeps per-thread data without thread_local.
	static uint32 AllocTlsSlot();
	static void SetTlsValue(uint32 SlotIndex, void* Value);
	static void* GetTlsValue(uint32 SlotIndex);
	static void FreeTlsSlot(uint32 SlotIndex);
};
