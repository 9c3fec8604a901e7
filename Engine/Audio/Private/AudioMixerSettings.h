// The audio mixer's format, from the engine ini ([Audio] MixerSampleRate, CallbackFrameSize).
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	// Frames per second of the audio devices (48000 unless configured, 8000..192000).
	int32 GetMixerSampleRate();
	// Frames per buffer handed to submix listeners (1024 unless configured, 64..8192).
	int32 GetMixerCallbackFrames();
	// Channels of the audio devices' output (2).
	constexpr int32 MixerNumChannels = 2;
}
