/*
 * Derives a wave's length from its frame count and accepts playback times only from 0 through that
 * length.
 */
#include "Sound/ImportedSoundWave.h"

float UImportedSoundWave::GetDuration() const
{
	return SampleRate > 0 ? float(double(GetNumFrames()) / double(SampleRate)) : 0.f;
}

bool UImportedSoundWave::RewindPlaybackTime(float PlaybackTime)
{
	if (!FMath::IsFinite(PlaybackTime) || PlaybackTime < 0.f || PlaybackTime > GetDuration())
	{
		return false;
	}
	PlaybackTimeSeconds = PlaybackTime;
	return true;
}
