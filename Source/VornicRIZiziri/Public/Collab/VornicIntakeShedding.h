// Who gives way in a relay intake, as a router's fair queue drops from the fattest flow: past the cap
// on what is held (FVornicIntakeMemory), the sender that kept the most gives up its newest waiting
// frame while, without it, it has kept more than the newcomer's sender (any sender gives way to the
// host's and the relay's own frames); past the room's order's bound (FVornicRoomOrder), the sender
// with the most work there gives up its newest frame that is not being read or made. A frame is
// never shed for what was let go alone (it is being freed by threads no frame waits behind). Each
// frame shed counts in NumShed and is told with one line per stretch or per sender. The host's way
// is never searched. Not thread-safe: its intake locks it.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicIntakeWays.h"
#include "Misc/SaidOnce.h"
#include "Templates/Function.h"

#include <atomic>

class FVornicIntakeLedger;
class FVornicSenderShares;

class VORNICRIZIZIRI_API FVornicIntakeShedding
{
public:
	FVornicIntakeShedding(FVornicIntakeWay* InWays, FVornicIntakeLedger& InLedger, FVornicSenderShares& InShares, const FString& InLabel, std::atomic<int32>& InNumShed);

	// Where a sender's newest waiting frame is.
	enum class EPlace : uint8
	{
		None,
		Taken,
		Reading,
		Read,
	};
	struct FFound
	{
		int32 Way = VornicIntakeWays::SmallWay;
		EPlace Place = EPlace::None;
		uint64 Seq = 0;
		int32 From = -1;
		// The reading thread that reads it (EPlace::Reading).
		int32 Slot = 0;
	};
	FFound NewestOf(int64 Key) const;

	// Why a waiting frame is shed: at the cap on what is held (it counts no more in its sender's
	// claim), or given up in the room's order (its sender pays what it still owed, and it counts in
	// its claim as a frame refused once read does; one being read or made is never given up).
	enum class EFor : uint8
	{
		Cap,
		Order,
	};
	// Whether the frame gives way, from what it counts in its sender's claim, when it was taken and
	// the bytes it is counted at.
	using FGivesWay = TFunctionRef<bool(double Counted, double TakenAt, int64 Bytes)>;
	// Sheds the sender's newest waiting frame if GivesWay says so: an unread one's text goes to
	// Unread (to be let go outside the lock), a read one's to be freed by its way.
	bool ShedNewestOf(int64 Key, TArray<FString>& Unread, double Now, FGivesWay GivesWay, EFor For);

	// Sheds until Needed more bytes fit under Cap beside what is held: false where the frame that
	// needs the room is to be shed (it counts in NumShed then too).
	bool MakeRoom(int64 Key, bool bProtected, int64 Needed, int64 Cap, double Now, TArray<FString>& Unread);

	// The frame read now is to wait in the room's order at Price, made by Makers threads: taken
	// (counted there so) where it fits once the fattest senders but its own gave up their newest
	// frames; else refused (false; nothing recounted). Each frame refused or given up counts in
	// NumShed, its sender told once.
	bool TakeIntoOrder(FVornicIntakeReading& Reading, int64 Price, int32 Makers, double Now, TArray<FString>& Unread);

	// What frames handed over cost leaves the room's order once every frame taken before they were
	// handed over has gone.
	void EndLingering();

	// A frame of the sender refused in the room's order, or given up there: counted in NumShed, said
	// once per sender.
	void NotePastOrder(int32 From, int64 Key);

	// A stretch of shedding ends once what is held falls to Below.
	void EndStretchBelow(int64 Below);
	void Reset() { bShedding = false; }

private:
	void NoteShed();

	FVornicIntakeWay* const Ways;
	FVornicIntakeLedger& Ledger;
	FVornicSenderShares& Shares;
	const FString Label;
	std::atomic<int32>& NumShed;
	// A stretch of shedding is under way (said once).
	bool bShedding = false;
	TSaidOnce<int64> PastOrderSaid;
};
