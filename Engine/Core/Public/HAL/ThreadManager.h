// Registry of the threads started through FRunnableThread.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <functional>

class FRunnableThread;

class CORE_API FThreadManager
{
public:
	static FThreadManager& Get();

	void AddThread(uint32 ThreadId, FRunnableThread* Thread);
	void RemoveThread(FRunnableThread* Thread);
	int32 NumThreads() const;
	// Name of a registered thread; "GameThread" for the game thread; empty when unknown.
	static FString GetThreadName(uint32 ThreadId);
	// Calls Func for every registered thread (under the registry's lock: Func must not start or end threads).
	void ForEachThread(const std::function<void(uint32 ThreadId, FRunnableThread* Thread)>& Func) const;

private:
	FThreadManager() = default;
	struct FImpl;
	FImpl& Impl() const;
};
