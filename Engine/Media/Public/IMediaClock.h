// IMediaClock: the media module's clock. It keeps weak references to its sinks (a sink that is gone
// simply drops out) and ticks them on the game thread once per engine frame.
#pragma once

#include "CoreMinimal.h"
#include "IMediaClockSink.h"
#include "Templates/SharedPointer.h"

class IMediaClock
{
public:
	virtual ~IMediaClock() = default;
	// Adding a sink twice keeps it once.
	virtual void AddSink(const TSharedRef<IMediaClockSink, ESPMode::ThreadSafe>& Sink) = 0;
	virtual void RemoveSink(const TSharedRef<IMediaClockSink, ESPMode::ThreadSafe>& Sink) = 0;
	// Engine time the clock has ticked through.
	virtual FTimespan GetTimecode() const = 0;
	virtual int32 GetNumSinks() const = 0;
};
