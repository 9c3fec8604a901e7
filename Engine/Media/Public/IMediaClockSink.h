// IMediaClockSink: something the media clock ticks once per engine frame, in four steps: input,
// fetch (new pictures are taken from their sources), render and output.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Timespan.h"

class IMediaClockSink
{
public:
	virtual ~IMediaClockSink() = default;
	virtual void TickInput(FTimespan DeltaTime, FTimespan Timecode) { (void)DeltaTime; (void)Timecode; }
	virtual void TickFetch(FTimespan DeltaTime, FTimespan Timecode) { (void)DeltaTime; (void)Timecode; }
	virtual void TickRender(FTimespan DeltaTime, FTimespan Timecode) { (void)DeltaTime; (void)Timecode; }
	virtual void TickOutput(FTimespan DeltaTime, FTimespan Timecode) { (void)DeltaTime; (void)Timecode; }
};
