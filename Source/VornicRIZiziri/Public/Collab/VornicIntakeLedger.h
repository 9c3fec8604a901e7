// What a relay intake's frames count in its accounts, kept in step as each frame goes through the
// intake: the memory it holds (FVornicIntakeMemory: waiting, then let go until freed), what its
// sender holds (FVornicSenderShares::Hold, for a peer's frame off the host's way) and what it costs
// in the room's order (FVornicRoomOrder: its length until read, then its price, and what of that one
// thread does), and what it holds once let go until one of its way's threads has freed it. A frame counted, recounted, moved to another sender and uncounted leaves every
// account as it was before it came. Not thread-safe: its intake locks it.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicIntakeMemory.h"
#include "Collab/VornicIntakeWays.h"
#include "Collab/VornicRoomOrder.h"

class FVornicSenderShares;

class VORNICRIZIZIRI_API FVornicIntakeLedger
{
public:
	// What one frame counts: its bytes in what waits, and its work in the room's order (all of it,
	// and what one thread does of it).
	struct FCounts
	{
		int64 Bytes = 0;
		int64 Ordered = 0;
		int64 Serial = 0;
	};

	FVornicIntakeLedger(FVornicSenderShares& InShares, const FVornicIntakeMemory& InMemory, const FVornicRoomOrder& InOrder)
		: Memory(InMemory), Order(InOrder), Shares(InShares)
	{
	}

	// Whether a frame of the sender Key counts in its sender's holding: a peer's (Key not 0) off the
	// host's way (bFirst: the host's frames are never shed for another's).
	static bool HoldsFor(bool bFirst, int64 Key) { return !bFirst && Key != 0; }

	// A frame taken counts; one that no longer waits (handed over, shed, dropped) counts no more.
	void Count(bool bFirst, int64 Key, const FCounts& Counts);
	void Uncount(bool bFirst, int64 Key, const FCounts& Counts);
	// A waiting frame counted at Counted holds Bytes from now on.
	void Recount(bool bFirst, int64 Key, int64& Counted, int64 Bytes);
	// A waiting frame of From's is To's from now on; what it holds moves with it, unless To took
	// over From's whole record (bHoldingMoved: its holding went with it).
	void Move(int64 From, int64 To, const FCounts& Counts, bool bHoldingMoved);
	// A frame the intake had, holding Bytes, waits to be freed by the way's reading threads: it is
	// held until then.
	void LetGo(FVornicIntakeWay& Way, FVornicRelayFrame&& Frame, int64 Bytes);
	// A read frame goes to be freed: what it holds leaves its way's read-ahead unless its owner had
	// it (bHandedOver: it left then).
	void Release(FVornicIntakeWay& Way, FVornicIntakeEntry&& Entry, bool bHandedOver);

	FVornicIntakeMemory Memory;
	FVornicRoomOrder Order;

private:
	FVornicSenderShares& Shares;
};
