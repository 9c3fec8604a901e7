#include "HAL/GameThread.h"

#include "HAL/PlatformTLS.h"

#include <atomic>

uint32 GGameThreadId = 0;
bool GIsGameThreadIdInitialized = false;

namespace
{
	// Claims the game thread for the caller when nobody has yet.
	void InitGameThreadIdIfUnset()
	{
		std::atomic_ref<uint32> Id(GGameThreadId);
		uint32 Expected = 0;
		if (Id.load(std::memory_order_acquire) == 0 &&
			Id.compare_exchange_strong(Expected, FPlatformTLS::GetCurrentThreadId(), std::memory_order_acq_rel))
		{
			std::atomic_ref<bool>(GIsGameThreadIdInitialized).store(true, std::memory_order_release);
		}
	}

	// Core is loaded by the main thread, which is the game thread unless told otherwise.
	struct FGameThreadIdInit
	{
		FGameThreadIdInit() { InitGameThreadIdIfUnset(); }
	} GGameThreadIdInit;
}

bool IsInGameThread()
{
	InitGameThreadIdIfUnset();
	return std::atomic_ref<uint32>(GGameThreadId).load(std::memory_order_acquire) == FPlatformTLS::GetCurrentThreadId();
}

void SetGameThread()
{
	std::atomic_ref<uint32>(GGameThreadId).store(FPlatformTLS::GetCurrentThreadId(), std::memory_order_release);
	std::atomic_ref<bool>(GIsGameThreadIdInitialized).store(true, std::memory_order_release);
}

bool IsInActualRenderingThread()
{
	return false;
}

bool IsInRenderingThread()
{
	return IsInGameThread();
}

bool IsInParallelRenderingThread()
{
	return IsInGameThread();
}
