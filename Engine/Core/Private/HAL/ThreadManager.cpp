/*
 * Keeps one process-wide table from thread id to thread object. The methods that touch the table
 * hold its mutex meanwhile. It stores plain pointers and deletes none of them, so an entry has to
 * go before its thread object dies.
 */
#include "HAL/ThreadManager.h"

#include "HAL/GameThread.h"
#include "HAL/RunnableThread.h"

#include <map>
#include <mutex>

struct FThreadManager::FImpl
{
	mutable std::mutex Mutex;
	std::map<uint32, FRunnableThread*> Threads;
};

FThreadManager& FThreadManager::Get()
{
	// Never destroyed: threads may end during static destruction.
	static FThreadManager* Instance = new FThreadManager();
	return *Instance;
}

FThreadManager::FImpl& FThreadManager::Impl() const
{
	static FImpl* State = new FImpl();
	return *State;
}

void FThreadManager::AddThread(uint32 ThreadId, FRunnableThread* Thread)
{
	std::lock_guard<std::mutex> Lock(Impl().Mutex);
	Impl().Threads[ThreadId] = Thread;
}

// The table is keyed by id, so finding a thread by its pointer takes a walk; an unknown pointer
// changes nothing.
void FThreadManager::RemoveThread(FRunnableThread* Thread)
{
	std::lock_guard<std::mutex> Lock(Impl().Mutex);
	for (auto It = Impl().Threads.begin(); It != Impl().Threads.end(); ++It)
	{
		if (It->second == Thread)
		{
			Impl().Threads.erase(It);
			return;
		}
	}
}

int32 FThreadManager::NumThreads() const
{
	std::lock_guard<std::mutex> Lock(Impl().Mutex);
	return static_cast<int32>(Impl().Threads.size());
}

FString FThreadManager::GetThreadName(uint32 ThreadId)
{
	if (ThreadId == GGameThreadId)
	{
		return FString(TEXT("GameThread"));
	}
	FImpl& State = Get().Impl();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	auto It = State.Threads.find(ThreadId);
	return It != State.Threads.end() ? It->second->GetThreadName() : FString();
}

// Func runs under the lock, and std::mutex is not recursive: calling AddThread, RemoveThread or
// NumThreads from Func would deadlock.
void FThreadManager::ForEachThread(const std::function<void(uint32, FRunnableThread*)>& Func) const
{
	std::lock_guard<std::mutex> Lock(Impl().Mutex);
	for (const auto& Entry : Impl().Threads)
	{
		Func(Entry.first, Entry.second);
	}
}
