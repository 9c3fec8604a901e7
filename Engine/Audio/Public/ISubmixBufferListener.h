// ISubmixBufferListener: receives every buffer a submix renders (interleaved floats at the device's
// rate and channel count, CallbackFrameSize frames each), with the device's clock at its start.
#pragma once

#include "CoreMinimal.h"

class USoundSubmix;

class AUDIO_API ISubmixBufferListener
{
public:
	virtual ~ISubmixBufferListener() = default;

	// AudioData may be changed by the listener; it is its own copy.
	virtual void OnNewSubmixBuffer(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate, double AudioClock) = 0;
	virtual bool IsRenderingAudio() const { return false; }
	virtual const FString& GetListenerName() const;
};
