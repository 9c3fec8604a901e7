#include "Async/GameThreadInbox.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformTime.h"
#include "Math/UnrealMathUtility.h"

FGameThreadInbox::FGameThreadInbox(const FLimits& InLimits, TSharedPtr<FTally, ESPMode::ThreadSafe> InTally) : Limits(InLimits), Tally(MoveTemp(InTally))
{
}

FGameThreadInbox::~FGameThreadInbox()
{
	Close();
}

bool FGameThreadInbox::HasRoomLocked(int64 InBytes, int32 InItems) const
{
	if (Waiting.empty())
	{
		return true;
	}
	return int64(Items) + InItems <= int64(Limits.MaxItems) && InBytes <= Limits.MaxBytes - Bytes;
}

bool FGameThreadInbox::HasRoomFor(int64 InBytes, int32 InItems) const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return !bClosed && HasRoomLocked(FMath::Max<int64>(InBytes, 0) + EntryBytes, FMath::Clamp(InItems, 0, 1));
}

bool FGameThreadInbox::Post(TUniqueFunction<void()> Work, int64 InBytes, int32 InItems, bool bAlways)
{
	FItem Item{MoveTemp(Work), FMath::Max<int64>(InBytes, 0) + EntryBytes, FMath::Clamp(InItems, 0, 1)};
	const int64 ItemBytes = Item.Bytes;
	const int32 ItemCount = Item.Items;
	bool bQueueTurn = false;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (bClosed || (!bAlways && !HasRoomLocked(Item.Bytes, Item.Items)))
		{
			return false;
		}
		Bytes += Item.Bytes;
		Items += Item.Items;
		Waiting.push_back(MoveTemp(Item));
		bQueueTurn = !bTurnQueued;
		bTurnQueued = true;
	}
	if (Tally)
	{
		Tally->Bytes.fetch_add(ItemBytes, std::memory_order_relaxed);
		Tally->Items.fetch_add(ItemCount, std::memory_order_relaxed);
	}
	if (bQueueTurn)
	{
		QueueTurn();
	}
	return true;
}

void FGameThreadInbox::QueueTurn()
{
	FGameThreadQueue::Enqueue([Self = AsShared()] { Self->RunTurn(); });
}

void FGameThreadInbox::Forget(const FItem& Item)
{
	if (Tally)
	{
		Tally->Bytes.fetch_sub(Item.Bytes, std::memory_order_relaxed);
		Tally->Items.fetch_sub(Item.Items, std::memory_order_relaxed);
	}
}

void FGameThreadInbox::RunTurn()
{
	const uint64 Start = FPlatformTime::Cycles64();
	for (int32 Ran = 0;;)
	{
		FItem Item;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			if (Waiting.empty() || bClosed)
			{
				bTurnQueued = false;
				return;
			}
			Item = MoveTemp(Waiting.front());
			Waiting.pop_front();
			Bytes -= Item.Bytes;
			Items -= Item.Items;
		}
		Forget(Item);
		Item.Work();
		Item.Work = nullptr;
		if (++Ran >= Limits.ItemsPerTurn || FPlatformTime::HasSecondsPassed(Start, Limits.TurnSeconds))
		{
			break;
		}
	}
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (Waiting.empty() || bClosed)
		{
			bTurnQueued = false;
			return;
		}
	}
	// What is left waits behind what others queued during this turn.
	QueueTurn();
}

int64 FGameThreadInbox::GetBytes() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return Bytes;
}

int32 FGameThreadInbox::GetItems() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return Items;
}

void FGameThreadInbox::Close()
{
	std::deque<FItem> Dropped;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		bClosed = true;
		Dropped.swap(Waiting);
		Bytes = 0;
		Items = 0;
	}
	for (const FItem& Item : Dropped)
	{
		Forget(Item);
	}
}

bool FQuietBurst::Note(double Now)
{
	const bool bNew = Now - LastAt > QuietSeconds;
	LastAt = Now;
	return bNew;
}
