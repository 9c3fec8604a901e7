// TMulticastDelegate: a list of bindings called in the order they were added.
//
// Adding or removing during a broadcast is safe: an entry removed during a broadcast is not called
// later in that broadcast, an entry added during a broadcast is first called by the next one.
// Entries whose object died are skipped and dropped. With FDefaultTSDelegateUserPolicy the list is
// locked and the broadcast calls a snapshot outside the lock, so any thread may add, remove and
// broadcast. Adding, removing and asking whether an object is bound take constant time on average,
// however long the list: removed entries are swept in bulk, and a long list keeps look-up tables.
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateSignatureImpl.h"
#include "Delegates/MulticastDelegateIndex.h"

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
		// Listed in the look-up tables (its instance is then still held).
		bool bIndexed = false;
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
		// Removed and dead entries are swept once the list has doubled since the last sweep, so that
		// an add costs constant time on average however many entries the list holds.
		if (Slots.size() >= SweepAtSize)
		{
			CompactIfIdle();
		}
		if (Index)
		{
			IndexSlot(*NewSlot);
		}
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
		// A released binding is destroyed after the list is consistent again (its destructor may
		// use this delegate).
		std::unique_ptr<FInstance> Released;
		std::lock_guard<FLock> Guard(Lock);
		if (UseIndex())
		{
			while (FSlot* Slot = static_cast<FSlot*>(UE::Delegates::Private::IndexFindFirst(*Index, Handle)))
			{
				UnindexSlot(*Slot);
				if (!Slot->bRemoved.load(std::memory_order_relaxed))
				{
					MarkRemoved(*Slot, Released);
					SweepAfterRemoval();
					return true;
				}
			}
			return false;
		}
		for (const FSlotPtr& Slot : Slots)
		{
			if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->GetHandle() == Handle)
			{
				MarkRemoved(*Slot, Released);
				SweepAfterRemoval();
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
		std::vector<std::unique_ptr<FInstance>> Released;
		std::lock_guard<FLock> Guard(Lock);
		if (UseIndex())
		{
			for (void* Entry : UE::Delegates::Private::IndexTakeObject(*Index, InUserObject))
			{
				FSlot& Slot = *static_cast<FSlot*>(Entry);
				UE::Delegates::Private::IndexEraseHandle(*Index, Slot.Instance->GetHandle(), &Slot);
				Slot.bIndexed = false;
				if (!Slot.bRemoved.load(std::memory_order_relaxed))
				{
					MarkRemoved(Slot, Released.emplace_back());
					++Count;
				}
			}
		}
		else
		{
			for (const FSlotPtr& Slot : Slots)
			{
				if (!Slot->bRemoved.load(std::memory_order_relaxed) && Slot->Instance->GetObjectForRemoval() == InUserObject)
				{
					MarkRemoved(*Slot, Released.emplace_back());
					++Count;
				}
			}
		}
		if (Count > 0)
		{
			SweepAfterRemoval();
		}
		return Count;
	}

	// Removes every entry.
	void Clear()
	{
		std::vector<std::unique_ptr<FInstance>> Released;
		std::lock_guard<FLock> Guard(Lock);
		Index.reset();
		for (const FSlotPtr& Slot : Slots)
		{
			Slot->bIndexed = false;
			if (!Slot->bRemoved.load(std::memory_order_relaxed))
			{
				MarkRemoved(*Slot, Released.emplace_back());
			}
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
		if (UseIndex())
		{
			return UE::Delegates::Private::IndexHasObject(*Index, InUserObject);
		}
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
	// Lists shorter than this are searched entry by entry; longer ones keep look-up tables.
	static constexpr size_t MinIndexedSize = 32;
	static constexpr size_t MinSweepSize = 8;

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

	// Whether the look-up tables answer (made the first time the list is long enough). Under the lock.
	bool UseIndex() const
	{
		if (!Index && Slots.size() >= MinIndexedSize)
		{
			Index = UE::Delegates::Private::MakeMulticastIndex();
			for (const FSlotPtr& Slot : Slots)
			{
				if (!Slot->bRemoved.load(std::memory_order_relaxed))
				{
					IndexSlot(*Slot);
				}
			}
		}
		return Index != nullptr;
	}

	void IndexSlot(FSlot& Slot) const
	{
		UE::Delegates::Private::IndexInsert(*Index, Slot.Instance->GetHandle(), Slot.Instance->GetObjectForRemoval(), &Slot);
		Slot.bIndexed = true;
	}

	void UnindexSlot(FSlot& Slot) const
	{
		if (Slot.bIndexed && Index)
		{
			UE::Delegates::Private::IndexErase(*Index, Slot.Instance->GetHandle(), Slot.Instance->GetObjectForRemoval(), &Slot);
		}
		Slot.bIndexed = false;
	}

	// Marks a listed entry removed. In a single-threaded list that no broadcast is walking, the
	// binding is handed to Released at once (what it holds is let go as the entry is removed, as if
	// it left the list) and the entry itself is swept later. Under the lock; never sweeps.
	void MarkRemoved(FSlot& Slot, std::unique_ptr<FInstance>& Released) const
	{
		UnindexSlot(Slot);
		Slot.bRemoved.store(true);
		if constexpr (!bThreadSafe)
		{
			if (BroadcastDepth == 0)
			{
				Released = std::move(Slot.Instance);
				++NumRemoved;
			}
		}
	}

	// After entries were marked removed: a thread-safe list is swept at once (a broadcast on another
	// thread may be calling the bindings, which go with their entries), a single-threaded one once
	// removed entries make up half of it (constant time per removal) or after the broadcast that is
	// walking it. Under the lock.
	void SweepAfterRemoval() const
	{
		if (bThreadSafe || BroadcastDepth > 0 || NumRemoved * 2 > Slots.size())
		{
			CompactIfIdle();
		}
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
		NumRemoved = 0;
		std::erase_if(Slots, [this](const FSlotPtr& Slot)
		{
			const bool bDrop = Slot->bRemoved.load(std::memory_order_relaxed) || Slot->Instance->IsCompactable();
			if (bDrop)
			{
				UnindexSlot(*Slot);
			}
			return bDrop;
		});
		SweepAtSize = 2 * Slots.size() + MinSweepSize;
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
			if (Index)
			{
				IndexSlot(*Slot);
			}
			Slots.push_back(std::move(Slot));
		}
	}

	mutable std::vector<FSlotPtr> Slots;
	// The look-up tables of a long list (by handle and by bound object).
	mutable UE::Delegates::Private::FMulticastIndexPtr Index;
	// The list length at which the next add sweeps.
	mutable size_t SweepAtSize = MinSweepSize;
	// Entries marked removed since the last sweep (single-threaded lists).
	mutable size_t NumRemoved = 0;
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
