#include "Collab/VornicHandOverChoice.h"

using namespace VornicIntakeWays;

namespace
{
	// Whether the read frame at Index of Way may go now (what its sender still owed is paid now);
	// else Out says why not.
	bool MayGo(FVornicIntakeWay* Ways, int32 Way, size_t Index, bool bKeepsUnread, const VornicHandOverChoice::FPayer& Payer, VornicHandOverChoice::FNext& Out)
	{
		FVornicIntakeWay& W = Ways[Way];
		FVornicIntakeEntry& Entry = W.Read[Index];
		if (Entry.Seq == W.MakingSeq || Entry.IsToBeMade(bKeepsUnread))
		{
			Out.MakingWays |= 1u << Way;
			return false;
		}
		if (Entry.Work || Entry.From == -1 || Entry.Due <= 0.0 || Payer.PaysNow(Entry))
		{
			Entry.Due = 0.0;
			Out.Go = &W;
			Out.Index = Index;
			return true;
		}
		const double At = Payer.PaysAt(Entry);
		if (At < 0.0)
		{
			Out.Refused = &W;
			Out.Index = Index;
		}
		else
		{
			Out.EarningAt = Out.EarningAt < 0.0 ? At : FMath::Min(Out.EarningAt, At);
		}
		return false;
	}
}

VornicHandOverChoice::FNext VornicHandOverChoice::Next(FVornicIntakeWay* Ways, const std::deque<uint64>& PendingWork, bool bKeepsUnread, const FPayer& Payer)
{
	FNext Out;
	FVornicIntakeWay& First = Ways[FirstWay];
	if (!First.Read.empty() && (PendingWork.empty() || PendingWork.front() > First.Read.front().Seq))
	{
		MayGo(Ways, FirstWay, 0, bKeepsUnread, Payer, Out);
		return Out;
	}
	uint64 FirstOldest = MAX_uint64;
	First.Oldest(FirstOldest);
	uint64 Oldest[NumWays] = {MAX_uint64, MAX_uint64, MAX_uint64};
	Ways[SmallWay].Oldest(Oldest[SmallWay]);
	Ways[LongWay].Oldest(Oldest[LongWay]);
	const int32 Next = Oldest[SmallWay] < Oldest[LongWay] ? SmallWay : LongWay;
	if (Oldest[Next] == MAX_uint64 || FirstOldest < Oldest[Next])
	{
		return Out;
	}
	if (!Ways[Next].Read.empty() && Ways[Next].Read.front().Seq == Oldest[Next] && (MayGo(Ways, Next, 0, bKeepsUnread, Payer, Out) || Out.Refused))
	{
		return Out;
	}
	// The oldest cannot go yet. The small frames read are the oldest of their way (it reads in
	// order): the first that stands alone, of a sender none of whose frames waits before it, goes.
	const FVornicIntakeWay& Small = Ways[SmallWay];
	TSet<int32> Waiting;
	for (size_t Index = 0; Index < Small.Read.size() && Index < MaxPassingLook; ++Index)
	{
		const FVornicIntakeEntry& Passing = Small.Read[Index];
		if (Passing.Work || Passing.From == -1 || Passing.Seq > FirstOldest)
		{
			break;
		}
		if (Passing.bStandsAlone && !Waiting.Contains(Passing.From) && !Ways[LongWay].HasOlderOf(Passing.From, Passing.Seq)
			&& (MayGo(Ways, SmallWay, Index, bKeepsUnread, Payer, Out) || Out.Refused))
		{
			return Out;
		}
		Waiting.Add(Passing.From);
	}
	return Out;
}
