#include "Delegates/IDelegateInstance.h"
#include "Delegates/DelegateUFunctionHandler.h"

#include <atomic>

uint64 FDelegateHandle::GenerateNewID()
{
	static std::atomic<uint64> NextID{1};
	uint64 Result = NextID.fetch_add(1, std::memory_order_relaxed);
	if (Result == 0)
	{
		// Wrapped around after 2^64 handles: skip the invalid value.
		Result = NextID.fetch_add(1, std::memory_order_relaxed);
	}
	return Result;
}

namespace
{
	std::atomic<IDelegateUFunctionHandler*> GUFunctionHandler{nullptr};
}

void SetDelegateUFunctionHandler(IDelegateUFunctionHandler* Handler)
{
	GUFunctionHandler.store(Handler, std::memory_order_release);
}

IDelegateUFunctionHandler* GetDelegateUFunctionHandler()
{
	return GUFunctionHandler.load(std::memory_order_acquire);
}
