/*
 * Queues JSON messages in arrival order under a character budget. Hold makes room by dropping the
 * loudest sender's newest messages or refuses the newcomer, while TakeFirst and TakeAll hand
 * messages out oldest first. Held, Chars and the amounts held in Shares must change together, or
 * the budget drifts. Dropped messages are released on the thread pool.
 */
#include "Collab/VornicHeldEvents.h"

#include "Async/Async.h"
#include "HAL/PlatformMemory.h"
#include "HAL/PlatformTime.h"

FVornicHeldEvents::FVornicHeldEvents(int64 InMaxChars) : MaxChars(InMaxChars), Shares(FVornicSenderShares::FSettings::FromSettings(0.0, 0.0))
{
}

bool FVornicHeldEvents::Hold(int64 Key, const TSharedRef<FJsonObject>& Message, int64 InChars, bool bFromHost)
{
	const double Now = FPlatformTime::Seconds();
	// Counting at least 1 makes empty messages use up budget too, so the queue cannot grow without
	// end.
	const int64 Size = FMath::Max<int64>(1, InChars);
	// Only the others' messages are the shares' to weigh: the host's never give way to them. The
	// newcomer's sender is weighed by what it kept before it, and a message shed counts nothing.
	while (Chars + Size > MaxChars)
	{
		int64 Loudest = 0;
		// A message larger than the whole budget finds no candidate, so it is refused without
		// evicting anything.
		const int32 Newest = Size <= MaxChars && Shares.FindLoudest(Now, Loudest)
			? Held.FindLastByPredicate([Loudest](const FHeld& Entry) { return !Entry.bFromHost && Entry.Key == Loudest; })
			: INDEX_NONE;
		// The loudest gives up its newest message while it has kept more than Key even without it.
		const bool bGivesWay = Newest != INDEX_NONE
			&& (bFromHost || (Loudest != Key && Shares.GivesWayBefore(Loudest, Key, Now, Shares.Faded(double(Held[Newest].Chars), Held[Newest].At, Now), Held[Newest].Chars)));
		// Each pass loses one message, held or new. With MaxChars 100, Chars 90 and Size 30,
		// evicting 10 leaves 110, and evicting 15 more leaves 95, so Shed grows by 2.
		++Shed;
		if (!bGivesWay)
		{
			return false;
		}
		Shares.Release(Loudest, Held[Newest].Chars);
		Shares.Uncount(Loudest, double(Held[Newest].Chars), Held[Newest].At, Now);
		Chars -= Held[Newest].Chars;
		TArray<TSharedRef<FJsonObject>> Gone;
		Gone.Add(MoveTemp(Held[Newest].Message));
		Held.RemoveAt(Newest);
		LetGo(MoveTemp(Gone));
	}
	if (!bFromHost)
	{
		Shares.Count(Key, double(Size), Now);
		Shares.Hold(Key, Size);
	}
	Chars += Size;
	Held.Add(FHeld{Message, Key, Size, bFromHost, Now});
	return true;
}

TArray<TSharedRef<FJsonObject>> FVornicHeldEvents::TakeAll()
{
	TArray<TSharedRef<FJsonObject>> Messages = Peek();
	Reset();
	return Messages;
}

TArray<TSharedRef<FJsonObject>> FVornicHeldEvents::Peek() const
{
	TArray<TSharedRef<FJsonObject>> Messages;
	Messages.Reserve(Held.Num());
	for (const FHeld& Entry : Held)
	{
		Messages.Add(Entry.Message);
	}
	return Messages;
}

TArray<TSharedRef<FJsonObject>> FVornicHeldEvents::TakeFirst(int32 Count)
{
	Count = FMath::Clamp(Count, 0, Held.Num());
	TArray<TSharedRef<FJsonObject>> Messages;
	Messages.Reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FHeld& Entry = Held[Index];
		if (!Entry.bFromHost)
		{
			// Host messages were never added to Shares, so releasing them would unbalance it.
			Shares.Release(Entry.Key, Entry.Chars);
		}
		Chars -= Entry.Chars;
		Messages.Add(Entry.Message);
	}
	Held.RemoveAt(0, Count);
	return Messages;
}

void FVornicHeldEvents::Reset()
{
	TArray<TSharedRef<FJsonObject>> Gone;
	for (FHeld& Entry : Held)
	{
		Gone.Add(MoveTemp(Entry.Message));
	}
	// Moving from a TSharedRef still leaves a reference behind, so Held is emptied first to let
	// the pool drop the last one.
	Held.Reset();
	LetGo(MoveTemp(Gone));
	Chars = 0;
	Shed = 0;
	Shares.ForgetHeld();
}

void FVornicHeldEvents::LetGo(TArray<TSharedRef<FJsonObject>>&& Messages, bool bGiveBack)
{
	if (Messages.IsEmpty())
	{
		return;
	}
	Async(EAsyncExecution::ThreadPool, [Messages = MoveTemp(Messages), bGiveBack]() mutable {
		{
			// This scope ends before Trim, so the messages are already freed by then.
			const TArray<TSharedRef<FJsonObject>> Freed = MoveTemp(Messages);
		}
		if (bGiveBack)
		{
			FPlatformMemory::Trim();
		}
	});
}
