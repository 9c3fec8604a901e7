// The room's order as a fair queue of senders (as a router's fair queue divides a link: a queue per
// flow, new flows first, the fattest dropped past the limit): what the peers' frames waiting to be
// handed over cost, in counted work (their price: FVornicRelayIntake::PriceOf; an unread frame at
// its length), each sender's (its share key: an account the relay vouches for, else its
// connection) and all together. The bound is the work each thread that reads and makes them may
// have ahead of it, times those threads, so that what waits ahead of any frame takes at most
// about the bound's time on one thread; and since a sender's frames are read and made one at a time
// (each by as many threads as its model takes, or side by side on the reading threads where its
// budget pays for that), what one sender's frames there take of one thread (their serial work) is
// bounded by one thread's share. It is strict: a frame is taken only where
// its sender's serial work stays within that share, and what waits fits
// once the fattest senders (the most work there) have given up what they may (their newest frame
// not being made), the newcomer's own sender never first; a sender with little there (a quiet
// guest's event, an honest guest's rows) is refused only where nobody fatter may give way. A frame
// handed over lingers there until every frame taken before it has gone (it was ahead of them).
// Not thread-safe: its intake locks it.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

#include <deque>

class VORNICRIZIZIRI_API FVornicRoomOrder
{
public:
	FVornicRoomOrder(int64 InWorkPerThread, int32 InThreads) : WorkPerThread(InWorkPerThread), Threads(FMath::Max(1, InThreads)) {}

	int64 Bound() const { return WorkPerThread * int64(Threads); }
	// The sender's frames there cost Amount more (less, below 0), and take SerialAmount more of one
	// thread (a frame made by several threads takes its price over their number).
	void Count(int64 Key, int64 Amount, int64 SerialAmount = 0);
	int64 WorkOf(int64 Key) const { return Work.FindRef(Key); }
	int64 SerialOf(int64 Key) const { return Serial.FindRef(Key); }
	int64 Total() const { return TotalWork; }
	int64 Peak() const { return PeakWork; }
	int32 NumSenders() const { return Work.Num(); }

	// A frame of Key counted there at Was (WasSerial of one thread) is to cost Price (SerialWork of
	// one thread): taken (true, counted so) where its sender's serial work stays within a thread's
	// share and what waits fits, the fattest sender other than Key giving way first while it does not:
	// GiveWay(Sender) gives up that sender's newest frame that may go (recounting it here) and says
	// whether it did. False (nothing recounted) where it does not fit even so.
	template <typename FGiveWay>
	bool Take(int64 Key, int64 Was, int64 Price, int64 WasSerial, int64 SerialWork, FGiveWay&& GiveWay)
	{
		if (SerialOf(Key) - WasSerial + SerialWork > WorkPerThread)
		{
			return false;
		}
		Count(Key, Price - Was, SerialWork - WasSerial);
		TSet<int64> Spared;
		while (TotalWork > Bound())
		{
			const int64 Fattest = FattestBut(Spared, Key);
			if (Fattest == 0 || Fattest == Key)
			{
				Count(Key, Was - Price, WasSerial - SerialWork);
				return false;
			}
			if (!GiveWay(Fattest))
			{
				Spared.Add(Fattest);
			}
		}
		PeakWork = FMath::Max(PeakWork, TotalWork);
		return true;
	}

	// Whether what waits could take such a frame now, changing nothing: it would fit were every
	// sender fatter than Key (once the frame is counted) to give up all it may (Yieldable: the work
	// of its frames that may give way). A reading asks it as it goes, so that a frame that cannot be
	// taken is refused once its work so far says so, not read whole first. Its sender's own frames
	// before it are gone by the time it is made, so its serial share is judged once it is read (Take).
	bool CouldTake(int64 Key, int64 Was, int64 Price, TFunctionRef<int64(int64 Sender)> Yieldable) const;

	// A frame of Key from the peer From handed over: what it cost stays until every frame taken before
	// Until has gone; then it goes (EndLingering with the oldest order number still waiting).
	void Linger(int64 Key, int32 From, int64 Amount, uint64 Until);
	void EndLingering(uint64 Oldest);
	// What the peer's lingering frames cost belongs to Key from now on.
	void Rekey(int32 From, int64 Key);
	void Reset();

	const int64 WorkPerThread;
	const int32 Threads;

private:
	// The sender with the most work there, not of Spared (0: none); between equals Key, so that an
	// equal's frame is never pushed out for Key's.
	int64 FattestBut(const TSet<int64>& Spared, int64 Key) const;

	struct FLingering
	{
		int64 Key = 0;
		int32 From = -1;
		int64 Amount = 0;
		uint64 Until = 0;
	};
	TMap<int64, int64> Work;
	TMap<int64, int64> Serial;
	int64 TotalWork = 0;
	int64 PeakWork = 0;
	std::deque<FLingering> Lingering;
};
