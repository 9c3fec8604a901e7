// TMulticastDelegate: a list of bindings called in the order they were added.
//
// Adding or removing during a broadcast is safe: an entry removed during a broadcast is not called
// later in that broadcast, an entry added during a broadcast is first called by the next one.
// Entries whose object died are skipped and dropped. With FDefaultTSDelegateUserPolicy the list is
// locked and the broadcast calls a snapshot outside the lock, so any thread may add, remove and
// broadcast.
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateSignatureImpl.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace UE::Delegates::Private
{
	struct FNoLock
	{
		void lock() {}
		void unlock() {}
	};
}

template <typename... ArgTypes, typename UserPolicy>
class TMulticastDelegate<void(ArgTypes...), UserPolicy>
{
	static constexpr bool bThreadSafe = UserPolicy::bThreadSafe;

	using FInstance = IBaseDelegateInstance<void(ArgTypes...)>;
	using FLock = std::conditional_t<bThreadSafe, std::mutex, UE::Delegates::Private::FNoLock>;

	struct FSlot
	{
		explicit FSlot(std::unique_ptr<FInstance>&& InInstance) : Instance(std::move(InInstance)) {}

		std::unique_ptr<FInstance> Instance;
		std::atomic<bool> bRemoved{false};
	};

	using FSlotPtr = std::shared_ptr<FSlot>;

public:
	// The single-cast delegate type this list holds.
	using FDelegate = TDelegate<void(ArgTypes...)>;

	TMulticastDelegate() = default;

	TMulticastDelegate(const TMulticastDelegate& Other) { CopyFrom(Other); }

	TMulticastDelegate& operator=(const TMulticastDelegate& Other)
	{
		if (this != &Other)
		{
			Clear();
			CopyFrom(Other);
		}
		return *this;
	}

	~TMulticastDelegate() = default;

	// ---- Adding; each returns the handle that removes the entry again ----

	// Adds a bound delegate; an unbound delegate adds nothing and returns an invalid handle.
	FDelegateHandle Add(FDelegate&& InNewDelegate)
	{
		if (!InNewDelegate.Instance)
		{
			return FDelegateHandle();
		}
		FSlotPtr NewSlot = std::make_shared<FSlot>(std::move(InNewDelegate.Instance));
		const FDelegateHandle Handle = NewSlot->Instance->GetHandle();
		std::lock_guard<FLock> Guard(Lock);
		CompactIfIdle();
		Slots.push_back(std::move(NewSlot));
		return Handle;
	}

	FDelegateHandle Add(const FDelegate& InNewDelegate)
	{
		FDelegate Copy(InNewDelegate);
		return Add(std::move(Copy));
	}

	template <typename... Types> FDelegateHandle AddStatic(Types&&... Args) { return Add(FDelegate::CreateStatic(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddLambda(Types&&... Args) { return Add(FDelegate::CreateLambda(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddWeakLambda(Types&&... Args) { return Add(FDelegate::CreateWeakLambda(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddRaw(Types&&... Args) { return Add(FDelegate::CreateRaw(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddUObject(Types&&... Args) { return Add(FDelegate::CreateUObject(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddSP(Types&&... Args) { return Add(FDelegate::CreateSP(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddThreadSafeSP(Types&&... Args) { return Add(FDelegate::CreateThreadSafeSP(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddSPLambda(Types&&... Args) { return Add(FDelegate::CreateSPLambda(std::forward<Types>(Args)...)); }
	template <typename... Types> FDelegateHandle AddUFunction(Types&&... Args) { return Add(FDelegate::CreateUFunction(std::forward<Types>(Args)...)); }

	// ---- Removing ----

	// Removes the entry with this handle; returns whether one was found.
	bool Remove(FDelegateHandle Handle)
	{
		if (!Handle.IsValid())
		{
			return false;
		}
		std::lock_guard<FLock> Guard(Lock);
		for (const FSlotPtr& Slot : Slots)
		{
			if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->GetHandle() == Handle)
			{
				Slot->bRemoved.store(true);
				CompactIfIdle();
				return true;
			}
		}
		return false;
	}

	// Removes every entry bound to this object; returns how many were removed.
	int32 RemoveAll(const void* InUserObject)
	{
		if (InUserObject == nullptr)
		{
			return 0;
		}
		int32 Count = 0;
		std::lock_guard<FLock> Guard(Lock);
		for (const FSlotPtr& Slot : Slots)
		{
			if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->GetObjectForRemoval() == InUserObject)
			{
				Slot->bRemoved.store(true);
				++Count;
			}
		}
		CompactIfIdle();
		return Count;
	}

	// Removes every entry.
	void Clear()
	{
		std::lock_guard<FLock> Guard(Lock);
		for (const FSlotPtr& Slot : Slots)
		{
			Slot->bRemoved.store(true);
		}
		CompactIfIdle();
	}

	// ---- Querying ----

	// True when at least one entry can be called.
	bool IsBound() const
	{
		std::lock_guard<FLock> Guard(Lock);
		for (const FSlotPtr& Slot : Slots)
		{
			if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->IsSafeToExecute())
			{
				return true;
			}
		}
		return false;
	}

	bool IsBoundToObject(const void* InUserObject) const
	{
		if (InUserObject == nullptr)
		{
			return false;
		}
		std::lock_guard<FLock> Guard(Lock);
		for (const FSlotPtr& Slot : Slots)
		{
			if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->GetObjectForRemoval() == InUserObject)
			{
				return true;
			}
		}
		return false;
	}

	// ---- Calling ----

	// Calls every entry in the order added. Entries removed meanwhile are not called; entries added
	// meanwhile wait for the next broadcast; entries whose object died are dropped.
	void Broadcast(ArgTypes... Args) const
	{
		bool bFoundDead = false;
		if constexpr (bThreadSafe)
		{
			std::vector<FSlotPtr> Snapshot;
			{
				std::lock_guard<FLock> Guard(Lock);
				Snapshot = Slots;
			}
			for (const FSlotPtr& Slot : Snapshot)
			{
				bFoundDead |= CallSlot(*Slot, Args...);
			}
			if (bFoundDead)
			{
				std::lock_guard<FLock> Guard(Lock);
				CompactIfIdle();
			}
		}
		else
		{
			++BroadcastDepth;
			const size_t Count = Slots.size();
			for (size_t Index = 0; Index < Count; ++Index)
			{
				// Index again on every step: a listener may add entries and move the array.
				bFoundDead |= CallSlot(*Slots[Index], Args...);
			}
			--BroadcastDepth;
			if (bFoundDead || bCompactionPending)
			{
				CompactIfIdle();
			}
		}
	}

private:
	// Calls one entry unless removed; returns true when its object died (the entry is then marked removed).
	static bool CallSlot(FSlot& Slot, ArgTypes&... Args)
	{
		if (Slot.bRemoved.load(std::memory_order_acquire))
		{
			return false;
		}
		if (Slot.Instance->ExecuteIfSafe(Args...))
		{
			return false;
		}
		if (Slot.Instance->IsCompactable())
		{
			Slot.bRemoved.store(true);
			return true;
		}
		return false;
	}

	// Drops removed and dead entries unless a broadcast is walking the array. Called under the lock.
	void CompactIfIdle() const
	{
		if (!bThreadSafe && BroadcastDepth > 0)
		{
			bCompactionPending = true;
			return;
		}
		bCompactionPending = false;
		std::erase_if(Slots, [](const FSlotPtr& Slot)
		{
			return Slot->bRemoved.load(std::memory_order_relaxed) || Slot->Instance->IsCompactable();
		});
	}

	void CopyFrom(const TMulticastDelegate& Other)
	{
		std::vector<FSlotPtr> Copies;
		{
			std::lock_guard<FLock> Guard(Other.Lock);
			for (const FSlotPtr& Slot : Other.Slots)
			{
				if (!Slot->bRemoved.load(std::memory_order_relaxed))
				{
					Copies.push_back(std::make_shared<FSlot>(std::unique_ptr<FInstance>(Slot->Instance->Clone())));
				}
			}
		}
		std::lock_guard<FLock> Guard(Lock);
		for (FSlotPtr& Slot : Copies)
		{
			Slots.push_back(std::move(Slot));
		}
	}

	mutable std::vector<FSlotPtr> Slots;
	mutable FLock Lock;
	mutable int32 BroadcastDepth = 0;
	mutable bool bCompactionPending = false;
};

// A multicast delegate that only its owner may broadcast (the owner is made a friend by DECLARE_EVENT).
template <typename FuncType>
class TEvent;

template <typename... ArgTypes>
class TEvent<void(ArgTypes...)> : public TMulticastDelegate<void(ArgTypes...)>
{
	using Super = TMulticastDelegate<void(ArgTypes...)>;

protected:
	using Super::Broadcast;
};
