#include "EventsSystems/VornicVariableListeners.h"

FDelegateHandle FVornicVariableListeners::Add(FSimpleDelegate&& Delegate)
{
	const FDelegateHandle Handle = Delegate.GetHandle();
	if (!Handle.IsValid())
	{
		return Handle;
	}
	if (Entries.Num() >= CompactAt)
	{
		Compact();
	}
	TSharedRef<FListener, ESPMode::ThreadSafe> Entry = MakeShared<FListener, ESPMode::ThreadSafe>();
	Entry->Delegate = MoveTemp(Delegate);
	Entry->Handle = Handle;
	if (!ByHandle)
	{
		ByHandle = UE::Delegates::Private::MakeMulticastIndex();
	}
	UE::Delegates::Private::IndexInsert(*ByHandle, Handle, nullptr, &Entry.Get());
	Entries.Add(MoveTemp(Entry));
	return Handle;
}

void FVornicVariableListeners::Remove(FDelegateHandle Handle)
{
	if (!Handle.IsValid() || !ByHandle)
	{
		return;
	}
	FListener* Entry = static_cast<FListener*>(UE::Delegates::Private::IndexFindFirst(*ByHandle, Handle));
	if (Entry == nullptr)
	{
		return;
	}
	UE::Delegates::Private::IndexEraseHandle(*ByHandle, Handle, Entry);
	Entry->bRemoved = true;
	++NumRemoved;
	if (BroadcastDepth == 0)
	{
		// What the binding holds is let go now, as if the entry left the list; no broadcast is
		// calling it.
		Entry->Delegate.Unbind();
		if (NumRemoved * 2 > Entries.Num())
		{
			Compact();
		}
	}
}

void FVornicVariableListeners::Broadcast()
{
	const int32 Count = Entries.Num();
	bool bFoundDead = false;
	++BroadcastDepth;
	for (int32 Index = Count - 1; Index >= 0; --Index)
	{
		// Entries only grow while a broadcast runs; the reference keeps the record alive.
		const TSharedRef<FListener, ESPMode::ThreadSafe> Entry = Entries[Index];
		if (!Entry->bRemoved && !Entry->Delegate.ExecuteIfBound())
		{
			bFoundDead = true;
		}
	}
	--BroadcastDepth;
	if (bFoundDead || bCompactionPending || (BroadcastDepth == 0 && NumRemoved > 0))
	{
		Compact();
	}
}

void FVornicVariableListeners::Compact()
{
	if (BroadcastDepth > 0)
	{
		bCompactionPending = true;
		return;
	}
	bCompactionPending = false;
	NumRemoved = 0;
	// Dropped entries die once the list is whole again: a binding's end may add or remove listeners.
	TArray<TSharedRef<FListener, ESPMode::ThreadSafe>> Dropped;
	Entries.RemoveAll([this, &Dropped](const TSharedRef<FListener, ESPMode::ThreadSafe>& Entry) {
		if (!Entry->bRemoved && Entry->Delegate.IsBound())
		{
			return false;
		}
		if (!Entry->bRemoved)
		{
			UE::Delegates::Private::IndexEraseHandle(*ByHandle, Entry->Handle, &Entry.Get());
		}
		Dropped.Add(Entry);
		return true;
	});
	CompactAt = 2 * Entries.Num() + MinCompactAt;
}
