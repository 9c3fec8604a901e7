// What a door says of events that may come in a flood (refusals, connections that come and go): the
// first event after an interval is said in a line of its own, which counts those held back since the
// line before; the ones in between are only counted, and TakeOverdue gives their count once the
// interval is over, so that a flood costs a line an interval and nothing is left unsaid. Times are
// seconds of the engine clock (FPlatformTime::Seconds). Not thread-safe: one owner, one thread.
#pragma once

#include "CoreTypes.h"

class FIntervalLog
{
public:
	// Whether this event is said now (an Interval of 0 or less: every one is); OutHeld: the events
	// held back since the last line, which this one counts.
	bool Say(double Now, double Interval, int32& OutHeld)
	{
		if (Interval > 0.0 && LoggedAt >= 0.0 && Now - LoggedAt < Interval)
		{
			++Held;
			return false;
		}
		OutHeld = Held;
		Held = 0;
		LoggedAt = Now;
		return true;
	}

	// Whether events are held back and their interval is over: then their count and the seconds
	// since the last line, and the line that says them counts as this log's last.
	bool TakeOverdue(double Now, double Interval, int32& OutHeld, double& OutSeconds)
	{
		if (Held == 0 || (Interval > 0.0 && Now - LoggedAt < Interval))
		{
			return false;
		}
		OutHeld = Held;
		OutSeconds = Now - LoggedAt;
		Held = 0;
		LoggedAt = Now;
		return true;
	}

	int32 GetHeld() const { return Held; }

private:
	double LoggedAt = -1.0;
	int32 Held = 0;
};
