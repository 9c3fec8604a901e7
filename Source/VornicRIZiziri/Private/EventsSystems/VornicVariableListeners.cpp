#include "EventsSystems/VornicVariableListeners.h"

FDelegateHandle FVornicVariableListeners::Add(FSimpleDelegate&& Delegate)
{
	Compact();
	const FDelegateHandle Handle = Delegate.GetHandle();
	TSharedRef<FListener, ESPMode::ThreadSafe> Entry = MakeShared<FListener, ESPMode::ThreadSafe>();
	Entry->Delegate = MoveTemp(Delegate);
	Entries.Add(MoveTemp(Entry));
	return Handle;
}

void FVornicVariableListeners::Remove(FDelegateHandle Handle)
{
	if (!Handle.IsValid())
	{
		return;
	}
	for (const TSharedRef<FListener, ESPMode::ThreadSafe>& Entry : Entries)
	{
		if (!Entry->bRemoved && Entry->Delegate.GetHandle().IsValid() && Entry->Delegate.GetHandle() == Handle)
		{
			Entry->bRemoved = true;
			break;
		}
	}
	Compact();
}

void FVornicVariableListeners::Broadcast()
{
	const int32 Count = Entries.Num();
	++BroadcastDepth;
	for (int32 Index = Count - 1; Index >= 0; --Index)
	{
		// Entries only grow while a broadcast runs; the reference keeps the record alive.
		const TSharedRef<FListener, ESPMode::ThreadSafe> Entry = Entries[Index];
		if (!Entry->bRemoved)
		{
			Entry->Delegate.ExecuteIfBound();
		}
	}
	--BroadcastDepth;
	Compact();
}

void FVornicVariableListeners::Compact()
{
	if (BroadcastDepth > 0)
	{
		return;
	}
	Entries.RemoveAll([](const TSharedRef<FListener, ESPMode::ThreadSafe>& Entry) { return Entry->bRemoved || !Entry->Delegate.IsBound(); });
}
