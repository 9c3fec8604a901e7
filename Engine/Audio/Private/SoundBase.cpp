#include "Sound/SoundBase.h"
#include "Sound/SoundAttenuation.h"
#include "AudioLog.h"

DEFINE_LOG_CATEGORY(LogAudio);

USoundBase::USoundBase() = default;

int32 USoundBase::GetNumPlayingSources() const
{
	FScopeLock Lock(&SourcesLock);
	return NumPlayingSources;
}

void USoundBase::AddPlayingSource()
{
	FScopeLock Lock(&SourcesLock);
	++NumPlayingSources;
}

void USoundBase::RemovePlayingSource()
{
	FScopeLock Lock(&SourcesLock);
	NumPlayingSources = FMath::Max(NumPlayingSources - 1, 0);
}
