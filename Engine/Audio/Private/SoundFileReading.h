// Reading sound files with libsndfile for the module's own users (capture devices fed by files).
#pragma once

#include "CoreMinimal.h"

namespace AudioFiles
{
	// Every frame of a sound file as interleaved floats (-1..1); false (one log line, outputs
	// unchanged) for files that cannot be read, are damaged, or exceed USoundWave's caps.
	bool ReadSoundFile(const FString& FilePath, TArray<float>& OutSamples, int32& OutNumChannels, int32& OutSampleRate);
}
