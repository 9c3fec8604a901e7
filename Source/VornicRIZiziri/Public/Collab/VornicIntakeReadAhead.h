// What a relay intake's ways have read ahead of their hand-over (the frames read and not handed
// over, their models with them), against its limit (MaxReadAheadBytes), and so which read frame its
// reading thread makes whole now: the host's way and the small frames' count on their own (a long
// model never keeps a small frame from being read), the longer frames' together with the small
// ones'. A model that fits beside what is read ahead is made at once; a longer one only when its
// frame is the next of its way to go and what the way handed over has been freed, so that it is made
// alone. Not thread-safe: its intake locks it.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicIntakeWays.h"

class VORNICRIZIZIRI_API FVornicIntakeReadAhead
{
public:
	explicit FVornicIntakeReadAhead(int64 InLimit) : Limit(InLimit) {}

	// What the frames read ahead of the way's hand-over hold, as its limit counts them.
	static int64 Of(const FVornicIntakeWay* Ways, int32 Way);
	// Whether a read frame that holds Held (counted in the read-ahead when bInRead) may be made whole
	// now, WholeBytes once made: it fits the read-ahead, or it is next to go of its way (bFront) and
	// what the way handed over has been freed.
	bool Fits(const FVornicIntakeWay* Ways, int32 Way, int64 Held, int64 WholeBytes, bool bInRead, bool bFront) const;
	// Whether the way's making thread makes the read frame whole now: it is to be made, and fits.
	bool WillMake(const FVornicIntakeWay* Ways, int32 Way, const FVornicIntakeEntry& Entry, bool bKeepsUnread) const;
	// The most one way's read frames and what it let go until freed held at once.
	void NotePeak(const FVornicIntakeWay* Ways, int32 Way);
	int64 Peak() const { return PeakBytes; }

	const int64 Limit;

private:
	int64 PeakBytes = 0;
};
