// The change listeners of a scene variable: called newest first, and safe against listeners that
// add or remove listeners, or destroy their owners, while a broadcast runs. Adding and removing take
// constant time on average however many listen: removed and dead entries are dropped in bulk (after
// a broadcast that met them, once removals make up half the list, or once the list has doubled),
// and listeners are found by their handles in a look-up table.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Delegates/MulticastDelegateIndex.h"
#include "Templates/SharedPointer.h"

struct VORNICRIZIZIRI_API FVornicVariableListeners
{
	struct FListener
	{
		FSimpleDelegate Delegate;
		FDelegateHandle Handle;
		bool bRemoved = false;
	};

	FVornicVariableListeners() = default;
	FVornicVariableListeners(const FVornicVariableListeners&) = delete;
	FVornicVariableListeners& operator=(const FVornicVariableListeners&) = delete;

	// Adds the delegate; its handle, or an empty handle (and nothing added) when it is unbound.
	FDelegateHandle Add(FSimpleDelegate&& Delegate);

	// Binds Method of Object weakly (skipped once the object is gone), with optional payload values.
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddUObject(UserClass* Object, MethodType Method, VarTypes&&... Vars)
	{
		return Add(FSimpleDelegate::CreateUObject(Object, Method, std::forward<VarTypes>(Vars)...));
	}

	// Stops the listener with that handle (the first added, for copies of one delegate); unknown and
	// empty handles do nothing.
	void Remove(FDelegateHandle Handle);
	// Calls the live listeners, newest first; listeners added meanwhile wait for the next broadcast,
	// listeners removed meanwhile are not called.
	void Broadcast();
	// Drops removed, unbound and dead entries, unless a broadcast is running (then after it).
	void Compact();

	// The entries not removed (those whose owner died are counted until a broadcast or a compaction
	// meets them).
	int32 Num() const { return Entries.Num() - NumRemoved; }

private:
	// Lists are compacted when they reach this many entries at the least.
	static constexpr int32 MinCompactAt = 8;

	TArray<TSharedRef<FListener, ESPMode::ThreadSafe>> Entries;
	// The entries not removed, by handle.
	UE::Delegates::Private::FMulticastIndexPtr ByHandle;
	// Entries marked removed and not dropped yet.
	int32 NumRemoved = 0;
	// The length at which an addition compacts the list first.
	int32 CompactAt = MinCompactAt;
	int32 BroadcastDepth = 0;
	bool bCompactionPending = false;
};
