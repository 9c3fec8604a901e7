// The change listeners of a scene variable: called newest first, and safe against listeners that
// add or remove listeners, or destroy their owners, while a broadcast runs.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

struct VORNICRIZIZIRI_API FVornicVariableListeners
{
	struct FListener
	{
		FSimpleDelegate Delegate;
		bool bRemoved = false;
	};

	// Adds the delegate; its handle, or an empty handle when it is unbound.
	FDelegateHandle Add(FSimpleDelegate&& Delegate);

	// Binds Method of Object weakly (skipped once the object is gone), with optional payload values.
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddUObject(UserClass* Object, MethodType Method, VarTypes&&... Vars)
	{
		return Add(FSimpleDelegate::CreateUObject(Object, Method, std::forward<VarTypes>(Vars)...));
	}

	// Stops the listener with that handle; unknown and empty handles do nothing.
	void Remove(FDelegateHandle Handle);
	// Calls the live listeners, newest first; listeners added meanwhile wait for the next broadcast.
	void Broadcast();
	// Drops removed, unbound and dead entries, unless a broadcast is running.
	void Compact();

	int32 Num() const { return Entries.Num(); }

	TArray<TSharedRef<FListener, ESPMode::ThreadSafe>> Entries;
	int32 BroadcastDepth = 0;
};
