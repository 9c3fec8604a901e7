// Work one producer (a socket, a connection) has waiting for the game thread, kept within a cap of
// bytes and of items and run in turns, so that one producer, however fast, neither holds unbounded
// memory nor crowds the game thread's queue: the inbox holds at most one place in that queue; its
// turn runs what waits, in order (at most ItemsPerTurn items, within TurnSeconds of the engine clock,
// at least one) and, when more is left, queues the next turn behind what others queued meanwhile.
// What is past the cap is refused (Post returns false): the producer decides what that means (close
// its connection, drop with one log line a burst, FQuietBurst).
#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <deque>
#include <mutex>

class CORE_API FGameThreadInbox : public TSharedFromThis<FGameThreadInbox, ESPMode::ThreadSafe>
{
public:
	struct FLimits
	{
		// What may wait at once: bytes (each entry counting EntryBytes more, what keeping it costs)
		// and items (what the producer counts as one: a message, an event; a message's pieces before
		// its last count by their bytes alone). The cap of bytes counts what waits beside a new entry:
		// an entry alone is always taken, however large (its producer bounds one entry's size).
		int64 MaxBytes = int64(64) << 20;
		int32 MaxItems = 10000;
		// One turn's share of the game thread.
		int32 ItemsPerTurn = 256;
		double TurnSeconds = 0.002;
	};

	// What all inboxes of one kind have waiting (a module's sockets), for their owner's figures.
	struct FTally
	{
		std::atomic<int64> Bytes{0};
		std::atomic<int64> Items{0};
	};

	explicit FGameThreadInbox(const FLimits& InLimits, TSharedPtr<FTally, ESPMode::ThreadSafe> InTally = nullptr);
	~FGameThreadInbox();
	FGameThreadInbox(const FGameThreadInbox&) = delete;
	FGameThreadInbox& operator=(const FGameThreadInbox&) = delete;

	static constexpr int64 EntryBytes = 64;

	// Any thread: queues Work, which holds Bytes and counts as Items (0 or 1); false, queuing
	// nothing, when it would pass the cap, unless bAlways (what the producer must deliver whatever
	// waits, such as the end of its connection), or once the inbox is closed.
	bool Post(TUniqueFunction<void()> Work, int64 Bytes, int32 Items = 1, bool bAlways = false);
	// Whether an entry of Bytes and Items would be taken now.
	bool HasRoomFor(int64 Bytes, int32 Items = 1) const;
	// What waits: bytes (with each entry's EntryBytes) and items.
	int64 GetBytes() const;
	int32 GetItems() const;
	const FLimits& GetLimits() const { return Limits; }
	// Drops what waits and takes nothing more (the producer is gone).
	void Close();

private:
	struct FItem
	{
		TUniqueFunction<void()> Work;
		int64 Bytes = 0;
		int32 Items = 0;
	};

	bool HasRoomLocked(int64 InBytes, int32 InItems) const;
	void QueueTurn();
	void RunTurn();
	void Forget(const FItem& Item);

	const FLimits Limits;
	const TSharedPtr<FTally, ESPMode::ThreadSafe> Tally;
	mutable std::mutex Mutex;
	std::deque<FItem> Waiting;
	int64 Bytes = 0;
	int32 Items = 0;
	bool bTurnQueued = false;
	bool bClosed = false;
};

// One log line a burst: Note says whether a repeated event (a drop) starts a new burst, which it
// does when the one before it came more than QuietSeconds ago.
class CORE_API FQuietBurst
{
public:
	explicit FQuietBurst(double InQuietSeconds = 5.0) : QuietSeconds(InQuietSeconds) {}
	// Now on any one clock; true for the first event of a burst.
	bool Note(double Now);
	void Reset() { LastAt = -1.0e18; }

private:
	double QuietSeconds;
	double LastAt = -1.0e18;
};
