// Decoding encoded sound (any format libsndfile reads) held in memory, without a sound wave object:
// usable on any thread.
#pragma once

#include "CoreMinimal.h"

namespace AudioFiles
{
	// Every frame of the encoded sound as interleaved floats (-1..1); false (one log line, outputs
	// unchanged) for bytes that are no sound, are damaged, or exceed USoundWave's caps.
	AUDIO_API bool DecodeSoundBytes(const TArray<uint8>& FileBytes, TArray<float>& OutSamples, int32& OutNumChannels, int32& OutSampleRate);
}
