/*
 * Keeps three tallies of the frames in step: memory in total, bytes held per sender key, and work
 * in the order. Count and Uncount mirror each other, so a frame must be uncounted with the same
 * counts it was counted with. LetGo and Release then pass its bytes on to its way's released
 * frames.
 */
#include "Collab/VornicIntakeLedger.h"

#include "Collab/VornicSenderShares.h"

void FVornicIntakeLedger::Count(bool bFirst, int64 Key, const FCounts& Counts)
{
	Memory.Take(Counts.Bytes);
	if (HoldsFor(bFirst, Key))
	{
		Shares.Hold(Key, Counts.Bytes);
	}
	Order.Count(Key, Counts.Ordered, Counts.Serial);
}

void FVornicIntakeLedger::Uncount(bool bFirst, int64 Key, const FCounts& Counts)
{
	Memory.Leave(Counts.Bytes);
	if (HoldsFor(bFirst, Key))
	{
		Shares.Release(Key, Counts.Bytes);
	}
	Order.Count(Key, -Counts.Ordered, -Counts.Serial);
}

void FVornicIntakeLedger::Recount(bool bFirst, int64 Key, int64& Counted, int64 Bytes)
{
	// The difference may be negative: 100 bytes counted and 60 now give -40.
	Memory.Grow(Bytes - Counted);
	if (HoldsFor(bFirst, Key))
	{
		Shares.Release(Key, Counted);
		Shares.Hold(Key, Bytes);
	}
	Counted = Bytes;
}

void FVornicIntakeLedger::Move(int64 From, int64 To, const FCounts& Counts, bool bHoldingMoved)
{
	if (From == To)
	{
		return;
	}
	// Memory is left alone, since a move between keys does not change the total.
	if (!bHoldingMoved)
	{
		Shares.Release(From, Counts.Bytes);
		Shares.Hold(To, Counts.Bytes);
	}
	Order.Count(From, -Counts.Ordered, -Counts.Serial);
	Order.Count(To, Counts.Ordered, Counts.Serial);
}

void FVornicIntakeLedger::LetGo(FVornicIntakeWay& Way, FVornicRelayFrame&& Frame, int64 Bytes)
{
	Way.ReleasingBytes += Bytes;
	Way.ReleasedBytes += Bytes;
	Memory.LetGo(Bytes);
	Way.Released.Add({MoveTemp(Frame), Bytes});
}

void FVornicIntakeLedger::Release(FVornicIntakeWay& Way, FVornicIntakeEntry&& Entry, bool bHandedOver)
{
	if (!bHandedOver)
	{
		Way.ReadBytes -= Entry.Held;
	}
	LetGo(Way, MoveTemp(Entry.Frame), Entry.Held);
}
