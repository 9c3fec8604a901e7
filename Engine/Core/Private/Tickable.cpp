#include "Tickable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
	struct FTickableEntry
	{
		FTickableGameObject* Object;
		ETickableTickType TickType;
	};

	struct FTickableRegistry
	{
		std::recursive_mutex Mutex;
		// Objects that have been ticked at least once, in registration order. Slots of objects
		// destroyed during a pass are nulled and compacted afterwards.
		std::vector<FTickableEntry> Objects;
		// Objects registered since the last pass; their tick type is read at the next pass.
		std::vector<FTickableGameObject*> NewObjects;
		int32 PassDepth = 0;
		bool bNeedsCompaction = false;
	};

	FTickableRegistry& Registry()
	{
		// Never destroyed: tickable objects may outlive static destruction order.
		static FTickableRegistry* State = new FTickableRegistry();
		return *State;
	}

	void CompactIfIdle(FTickableRegistry& State)
	{
		if (State.PassDepth == 0 && State.bNeedsCompaction)
		{
			State.Objects.erase(std::remove_if(State.Objects.begin(), State.Objects.end(),
				[](const FTickableEntry& Entry) { return Entry.Object == nullptr; }), State.Objects.end());
			State.bNeedsCompaction = false;
		}
	}
}

FTickableGameObject::FTickableGameObject()
{
	FTickableRegistry& State = Registry();
	std::lock_guard<std::recursive_mutex> Lock(State.Mutex);
	State.NewObjects.push_back(this);
}

FTickableGameObject::~FTickableGameObject()
{
	FTickableRegistry& State = Registry();
	std::lock_guard<std::recursive_mutex> Lock(State.Mutex);
	auto NewIt = std::find(State.NewObjects.begin(), State.NewObjects.end(), this);
	if (NewIt != State.NewObjects.end())
	{
		State.NewObjects.erase(NewIt);
	}
	for (FTickableEntry& Entry : State.Objects)
	{
		if (Entry.Object == this)
		{
			Entry.Object = nullptr;
			State.bNeedsCompaction = true;
		}
	}
	CompactIfIdle(State);
}

void FTickableGameObject::SetTickableTickType(ETickableTickType /*InTickType*/)
{
	FTickableRegistry& State = Registry();
	std::lock_guard<std::recursive_mutex> Lock(State.Mutex);
	for (FTickableEntry& Entry : State.Objects)
	{
		if (Entry.Object == this)
		{
			Entry.Object = nullptr;
			State.bNeedsCompaction = true;
		}
	}
	if (std::find(State.NewObjects.begin(), State.NewObjects.end(), this) == State.NewObjects.end())
	{
		State.NewObjects.push_back(this);
	}
	CompactIfIdle(State);
}

void FTickableGameObject::TickObjects(UWorld* World, int32 /*InTickType*/, bool bIsPaused, float DeltaSeconds)
{
	FTickableRegistry& State = Registry();
	std::unique_lock<std::recursive_mutex> Lock(State.Mutex);

	// Take in the objects registered since the last pass (their constructors have finished now).
	std::vector<FTickableGameObject*> Incoming;
	Incoming.swap(State.NewObjects);
	for (FTickableGameObject* Object : Incoming)
	{
		const ETickableTickType Type = Object->GetTickableTickType();
		if (Type != ETickableTickType::Never)
		{
			State.Objects.push_back({Object, Type});
		}
	}

	++State.PassDepth;
	// Objects added during the pass go to NewObjects, and slots are compacted only after the
	// pass, so indices stay valid while the lock is released around each call into an object.
	const size_t Count = State.Objects.size();
	for (size_t Index = 0; Index < Count; ++Index)
	{
		const FTickableEntry Entry = State.Objects[Index];
		if (!Entry.Object)
		{
			continue;
		}
		Lock.unlock();
		FTickableGameObject* Object = Entry.Object;
		bool bTick = Object->GetTickableGameObjectWorld() == World;
		bTick = bTick && (Entry.TickType == ETickableTickType::Always || Object->IsTickable());
		bTick = bTick && Object->IsAllowedToTick() && (!bIsPaused || Object->IsTickableWhenPaused());
		Lock.lock();
		// The object may have been destroyed by the calls above.
		if (bTick && State.Objects[Index].Object == Object)
		{
			Lock.unlock();
			Object->Tick(DeltaSeconds);
			Lock.lock();
		}
	}
	--State.PassDepth;
	CompactIfIdle(State);
}

int32 FTickableGameObject::GetNumTickableObjects()
{
	FTickableRegistry& State = Registry();
	std::lock_guard<std::recursive_mutex> Lock(State.Mutex);
	int32 Num = static_cast<int32>(State.NewObjects.size());
	for (const FTickableEntry& Entry : State.Objects)
	{
		Num += Entry.Object ? 1 : 0;
	}
	return Num;
}
