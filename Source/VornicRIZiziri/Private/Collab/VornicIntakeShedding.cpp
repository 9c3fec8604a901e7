/*
 * Drops waiting frames when they pass the memory cap or the bound of the room's order. MakeRoom
 * picks the loudest sender and TakeIntoOrder the one the order names; both then shed that sender's
 * newest frame through ShedNewestOf. NewestOf finds it among the frames taken, being read or read,
 * and its place decides how it is removed and settled with the ledger and the shares. The text of
 * a frame shed before it was read goes to Unread, for the caller to deal with.
 */
#include "Collab/VornicIntakeShedding.h"

#include "Collab/VornicIntakeLedger.h"
#include "Collab/VornicSenderShares.h"

#include <algorithm>

using namespace VornicIntakeWays;

namespace
{
	FVornicIntakeLedger::FCounts CountsOf(const FVornicIntakeEntry& Entry) { return {Entry.Bytes, Entry.Ordered, Entry.Serial}; }
	FVornicIntakeLedger::FCounts CountsOf(const FVornicIntakeReading& Reading) { return {Reading.Bytes, Reading.Ordered, Reading.Serial}; }
}

FVornicIntakeShedding::FVornicIntakeShedding(FVornicIntakeWay* InWays, FVornicIntakeLedger& InLedger, FVornicSenderShares& InShares, const FString& InLabel, std::atomic<int32>& InNumShed)
	: Ways(InWays), Ledger(InLedger), Shares(InShares), Label(InLabel), NumShed(InNumShed), PastOrderSaid(FMath::Max(1, InShares.Settings.MaxSenders), ESaidOnceWhenFull::ForgetAll)
{
}

FVornicIntakeShedding::FFound FVornicIntakeShedding::NewestOf(int64 Key) const
{
	FFound Newest;
	const auto Note = [&Newest](int32 Way, EPlace Place, uint64 Seq, int32 From, int32 Slot) {
		if (Newest.Place == EPlace::None || Seq > Newest.Seq)
		{
			Newest = {Way, Place, Seq, From, Slot};
		}
	};
	// Entries with Work are passed over, so they are not shed here.
	const auto IsFrom = [Key](const FVornicIntakeEntry& Entry) { return !Entry.Work && Entry.Key == Key; };
	for (const int32 Way : OtherWays)
	{
		const FVornicIntakeWay& W = Ways[Way];
		// Searched from the back, where the newest stand. A match ends the search of this way,
		// which relies on frames still in Taken being newer than the same sender's further on.
		if (const auto It = std::find_if(W.Taken.rbegin(), W.Taken.rend(), IsFrom); It != W.Taken.rend())
		{
			Note(Way, EPlace::Taken, It->Seq, It->From, 0);
			continue;
		}
		W.ForEachReading([&](const FVornicIntakeReading& Reading, int32 Slot) {
			if (Reading.Key == Key)
			{
				Note(Way, EPlace::Reading, Reading.Seq, Reading.From, Slot);
			}
		});
		if (const auto Made = std::find_if(W.Read.rbegin(), W.Read.rend(), IsFrom); Made != W.Read.rend())
		{
			Note(Way, EPlace::Read, Made->Seq, Made->From, 0);
		}
	}
	return Newest;
}

bool FVornicIntakeShedding::ShedNewestOf(int64 Key, TArray<FString>& Unread, double Now, FGivesWay GivesWay, EFor For)
{
	const FFound Newest = NewestOf(Key);
	FVornicIntakeWay& W = Ways[Newest.Way];
	// For the order, a frame being read or the one now being made does not give way.
	if (For == EFor::Order && (Newest.Place == EPlace::Reading || (Newest.Place == EPlace::Read && Newest.Seq == W.MakingSeq)))
	{
		return false;
	}
	const auto Settle = [this, Key, For, Now](const FVornicIntakeEntry& Entry) {
		if (For == EFor::Order)
		{
			Shares.Owe(Key, Entry.Due, Now);
		}
		else
		{
			Shares.Uncount(Key, Entry.Counted, Entry.Frame.TakenAt, Now);
		}
	};
	const auto IsIt = [&Newest](const FVornicIntakeEntry& Entry) { return Entry.Seq == Newest.Seq; };
	switch (Newest.Place)
	{
	case EPlace::Taken:
	{
		const auto It = std::find_if(W.Taken.begin(), W.Taken.end(), IsIt);
		if (!GivesWay(It->Counted, It->Frame.TakenAt, It->Bytes))
		{
			return false;
		}
		// Counts and times are taken from the entry before its text is moved out and it is erased.
		Ledger.Uncount(false, Key, CountsOf(*It));
		Settle(*It);
		Unread.Add(MoveTemp(It->Frame.Text));
		W.Taken.erase(It);
		return true;
	}
	case EPlace::Reading:
	{
		FVornicIntakeReading& Reading = W.Readings[Newest.Slot];
		if (!GivesWay(Reading.Counted, Reading.TakenAt, Reading.Bytes))
		{
			return false;
		}
		// The reading keeps its slot and is only marked. Its counts are given back here, so
		// whoever ends the reading must not give them back again.
		Reading.bShed = true;
		Ledger.Uncount(false, Key, CountsOf(Reading));
		Shares.Uncount(Key, Reading.Counted, Reading.TakenAt, Now);
		return true;
	}
	case EPlace::Read:
	{
		const auto It = std::find_if(W.Read.begin(), W.Read.end(), IsIt);
		if (!GivesWay(It->Counted, It->Frame.TakenAt, It->Bytes))
		{
			return false;
		}
		// Uncount takes the frame off the waiting bytes before Release counts it as releasing; its
		// memory is still in use until it is freed.
		Ledger.Uncount(false, Key, CountsOf(*It));
		Settle(*It);
		Ledger.Release(W, MoveTemp(*It), false);
		W.Read.erase(It);
		return true;
	}
	default:
		return false;
	}
}

bool FVornicIntakeShedding::MakeRoom(int64 Key, bool bProtected, int64 Needed, int64 Cap, double Now, TArray<FString>& Unread)
{
	// With a cap of 100 and 20 needed, frames are shed one at a time until 80 or less is held.
	while (Ledger.Memory.Held() + Needed > Cap)
	{
		int64 Loudest = 0;
		const auto GivesWay = [&](double Counted, double TakenAt, int64 Bytes) {
			// For a protected sender any frame gives way, even its own. Otherwise the loudest must
			// be another sender, and the shares must rank it to give way first.
			return bProtected || (Loudest != Key && Shares.GivesWayBefore(Loudest, Key, Now, Shares.Faded(Counted, TakenAt, Now), Bytes));
		};
		const bool bGaveWay = Shares.FindLoudest(Now, Loudest) && ShedNewestOf(Loudest, Unread, Now, GivesWay, EFor::Cap);
		// Only what was let go passes the cap beside it: that is freed at once.
		if (!bGaveWay && Ledger.Memory.Waiting() + Needed <= Cap)
		{
			return true;
		}
		// Counted before the check below, because when nothing gives way it is the arriving frame
		// that is lost.
		++NumShed;
		NoteShed();
		if (!bGaveWay)
		{
			return false;
		}
	}
	return true;
}

bool FVornicIntakeShedding::TakeIntoOrder(FVornicIntakeReading& Reading, int64 Price, int32 Makers, double Now, TArray<FString>& Unread)
{
	EndLingering();
	// The price is split over the makers: 100 among 4 gives 25. A count of 0 is taken as 1, which
	// avoids a division by zero.
	const int64 Serial = Price / FMath::Max(1, Makers);
	const bool bTaken = Ledger.Order.Take(Reading.Key, Reading.Ordered, Price, Reading.Serial, Serial, [&](int64 Fattest) {
		// Read before shedding, since the frame may be gone afterwards and the warning needs its
		// peer.
		const int32 From = NewestOf(Fattest).From;
		if (!ShedNewestOf(Fattest, Unread, Now, [](double, double, int64) { return true; }, EFor::Order))
		{
			return false;
		}
		NotePastOrder(From, Fattest);
		return true;
	});
	if (!bTaken)
	{
		NotePastOrder(Reading.From, Reading.Key);
		return false;
	}
	// Set only once the order has taken the frame: Take needs the earlier values, and a refused
	// reading keeps them.
	Reading.Ordered = Price;
	Reading.Serial = Serial;
	return true;
}

void FVornicIntakeShedding::EndLingering()
{
	uint64 Oldest = MAX_uint64;
	for (const int32 Way : OtherWays)
	{
		uint64 Of = MAX_uint64;
		Ways[Way].Oldest(Of);
		// The lowest over the ways is passed on, so a way that is ahead does not hide an older
		// frame in another.
		Oldest = FMath::Min(Oldest, Of);
	}
	Ledger.Order.EndLingering(Oldest);
}

void FVornicIntakeShedding::EndStretchBelow(int64 Below)
{
	// This can only end a stretch, not begin one. Once it has ended, the next frame shed is warned
	// of again.
	bShedding = bShedding && Ledger.Memory.Held() > Below;
}

void FVornicIntakeShedding::NoteShed()
{
	if (!bShedding)
	{
		bShedding = true;
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": more than %lld MiB waits to be read: frames are shed, the loudest senders' first, until it is read (said once each time)"), *Label,
			static_cast<long long>(Ledger.Memory.CapFor(false) / (1024 * 1024)));
	}
}

void FVornicIntakeShedding::NotePastOrder(int32 From, int64 Key)
{
	// Each frame dropped is counted, though the warning is held to once per key.
	++NumShed;
	if (PastOrderSaid.First(Key))
	{
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": peer %d's frames waiting in the room's order would cost more than its share of the %lld Mi units of work they may cost together: those past it are dropped (said once per peer)"),
			*Label, From, static_cast<long long>(Ledger.Order.Bound() / (1024 * 1024)));
	}
}
