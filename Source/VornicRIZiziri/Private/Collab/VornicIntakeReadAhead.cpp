#include "Collab/VornicIntakeReadAhead.h"

using namespace VornicIntakeWays;

int64 FVornicIntakeReadAhead::Of(const FVornicIntakeWay* Ways, int32 Way)
{
	return Way == LongWay ? Ways[SmallWay].ReadBytes + Ways[LongWay].ReadBytes : Ways[Way].ReadBytes;
}

bool FVornicIntakeReadAhead::Fits(const FVornicIntakeWay* Ways, int32 Way, int64 Held, int64 WholeBytes, bool bInRead, bool bFront) const
{
	// What the frames let go hold until they are freed was in the read-ahead before, or was such a
	// model made alone.
	return Of(Ways, Way) - (bInRead ? Held : 0) + WholeBytes <= Limit || (bFront && Ways[Way].ReleasingBytes == 0);
}

bool FVornicIntakeReadAhead::WillMake(const FVornicIntakeWay* Ways, int32 Way, const FVornicIntakeEntry& Entry, bool bKeepsUnread) const
{
	return Entry.IsToBeMade(bKeepsUnread) && Fits(Ways, Way, Entry.Held, Entry.WholeBytes, true, Ways[Way].IsNext(Entry));
}

void FVornicIntakeReadAhead::NotePeak(const FVornicIntakeWay* Ways, int32 Way)
{
	PeakBytes = FMath::Max(PeakBytes, Of(Ways, Way) + Ways[Way].ReleasingBytes);
}
