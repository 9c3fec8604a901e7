// Which read frame of a relay intake's ways is handed over next, by what may pass what: the host's
// way's first, unless posted work taken before it has not run; else the oldest frame of the other
// ways, unless a host's frame taken before it has not been handed over; else a small frame that
// stands alone (a pose), past other peers' frames that cannot go yet, but never past one of its own
// sender's, a relay frame, posted work or a host's frame. A frame its way's making thread makes (or
// is to make) whole cannot go yet; one whose sender still owes what it cost goes once that is paid,
// waits while its sender earns it, or is dropped where it never will. Pure: it reads the ways and
// changes only what the chosen frame's sender paid.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicIntakeWays.h"
#include "Templates/Function.h"

#include <deque>

namespace VornicHandOverChoice
{
	// What comes next: the way and place of the frame that goes now; or of one whose sender cannot
	// pay what it still owes (to be dropped); else the ways whose frame their making thread makes or
	// is to make (a bit for each), and when a frame that waits for its sender's earnings may go (-1:
	// none waits so).
	struct FNext
	{
		FVornicIntakeWay* Go = nullptr;
		FVornicIntakeWay* Refused = nullptr;
		size_t Index = 0;
		uint32 MakingWays = 0;
		double EarningAt = -1.0;
	};

	// What a frame's sender still owes: PaysNow pays it (false where the budget cannot yet);
	// PaysAt says when it will have earned it (below 0: never).
	struct FPayer
	{
		TFunctionRef<bool(const FVornicIntakeEntry&)> PaysNow;
		TFunctionRef<double(const FVornicIntakeEntry&)> PaysAt;
	};

	// A passing frame looks at most this many read frames of its way for one that stands alone.
	constexpr size_t MaxPassingLook = 256;

	// The next frame of the ways (indexed by VornicIntakeWays::FirstWay, SmallWay, LongWay), with
	// the order numbers of the posted work not yet run (oldest first); a frame that goes has paid
	// what it owed (its Due is 0).
	VORNICRIZIZIRI_API FNext Next(FVornicIntakeWay* Ways, const std::deque<uint64>& PendingWork, bool bKeepsUnread, const FPayer& Payer);
}
