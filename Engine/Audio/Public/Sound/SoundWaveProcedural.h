// USoundWaveProcedural: a wave fed with 16-bit PCM while it plays (QueueAudio from any thread); the
// playing component takes the bytes at the wave's rate on the engine clock.
#pragma once

#include "CoreMinimal.h"
#include "Sound/SoundWave.h"
#include "SoundWaveProcedural.generated.h"

UCLASS()
class AUDIO_API USoundWaveProcedural : public USoundWave
{
	GENERATED_BODY()
public:
	USoundWaveProcedural();

	// Caps the queue (bytes); audio beyond it is dropped.
	static constexpr int32 MaxQueuedBytes = 64 * 1024 * 1024;

	void QueueAudio(const uint8* AudioData, const int32 BufferSize);
	// Appends only while at most MaxWaitingBytes wait already (checked and appended under one lock);
	// whether the bytes were queued.
	bool QueueAudioUnlessWaiting(const uint8* AudioData, const int32 BufferSize, const int32 MaxWaitingBytes);
	// Takes up to NumBytes from the queue into OutBytes (appended); returns the bytes taken.
	int32 GeneratePCMData(TArray<uint8>& OutBytes, int32 NumBytes);
	int32 GetAvailableAudioByteCount() const;
	// Drops what is queued.
	void ResetAudio();
	bool IsPlayable() const override { return true; }

	// Bytes taken by players so far.
	int64 GetConsumedByteCount() const;

private:
	mutable FCriticalSection QueueLock;
	TArray<uint8> Queue;
	int64 Consumed = 0;
};
