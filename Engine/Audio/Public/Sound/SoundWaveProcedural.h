// USoundWaveProcedural: a wave fed with 16-bit PCM while it plays (QueueAudio from any thread); the
// playing component takes the bytes at the wave's rate on the engine clock. Bytes are either copied
// in or lent by their owner (QueueLentAudio), read in place and handed back once played or dropped.
#pragma once

#include "CoreMinimal.h"
#include "Sound/SoundWave.h"
#include "SoundWaveProcedural.generated.h"

#include <atomic>

// A block of PCM its owner lends to a procedural wave: the wave reads Data in place and calls
// Release(Token) exactly once, after its last byte was taken or when the block is dropped; the
// owner keeps the bytes unchanged until then. Release runs on the thread that played or dropped
// the block, never with the wave's lock held.
struct FProceduralAudioLoan
{
	const uint8* Data = nullptr;
	int32 NumBytes = 0;
	void (*Release)(uint64 Token) = nullptr;
	uint64 Token = 0;
};

UCLASS()
class AUDIO_API USoundWaveProcedural : public USoundWave
{
	GENERATED_BODY()
public:
	USoundWaveProcedural();
	~USoundWaveProcedural() override;
	void BeginDestroy() override;

	// Caps the queue (bytes); audio beyond it is dropped. The default of the engine ini's [Audio]
	// MaxProceduralQueueBytes, read as the wave is made.
	static constexpr int32 MaxQueuedBytes = 64 * 1024 * 1024;

	void QueueAudio(const uint8* AudioData, const int32 BufferSize);
	// Appends only while at most MaxWaitingBytes wait already (checked and appended under one lock);
	// whether the bytes were queued.
	bool QueueAudioUnlessWaiting(const uint8* AudioData, const int32 BufferSize, const int32 MaxWaitingBytes);
	// The same for a lent block, which the wave takes in every case: a refused block (or one without
	// bytes) is released before this returns. Whether it was queued.
	bool QueueLentAudioUnlessWaiting(const FProceduralAudioLoan& Loan, const int32 MaxWaitingBytes);
	// The same without taking the wave's lock on the way in, for a caller that never makes two of
	// these calls at once (it serialises them itself, e.g. under a lock of its own); any other call
	// may overlap them. The block waits in a ring of LentRingSize that the readers empty into the
	// queue; with the ring full it joins the queue under the lock. The waiting bytes it is checked
	// against may be counted high while a reader takes blocks at the same moment, never low.
	bool QueueLentAudioFromOneProducer(const FProceduralAudioLoan& Loan, const int32 MaxWaitingBytes);
	// Takes up to NumBytes from the queue into OutBytes (appended); returns the bytes taken.
	int32 GeneratePCMData(TArray<uint8>& OutBytes, int32 NumBytes);
	int32 GetAvailableAudioByteCount() const;
	// Drops what is queued (lent blocks are released).
	void ResetAudio();
	bool IsPlayable() const override { return true; }

	// Bytes taken by players so far.
	int64 GetConsumedByteCount() const;

private:
	// One queued block: copied bytes the wave owns, or a loan. ReadAt bytes of it were taken.
	struct FQueuedBlock
	{
		const uint8* Data = nullptr;
		int32 NumBytes = 0;
		int32 ReadAt = 0;
		void (*Release)(uint64 Token) = nullptr;
		uint64 Token = 0;
		TArray<uint8> Owned;
	};
	// Under QueueLock: whether NumBytes more may wait.
	bool HasRoomFor(int64 NumBytes, int64 MaxWaitingBytes) const;
	void AppendCopy(const uint8* AudioData, int32 BufferSize);
	// Under QueueLock: the loan as the newest block (the waiting count is the caller's).
	void AppendLoan(const FProceduralAudioLoan& Loan);

	// Under QueueLock: moves the blocks of the lent ring into the queue, oldest first.
	void TakeLentRing();

	mutable FCriticalSection QueueLock;
	// Blocks from Head on wait, oldest first; the taken ones before Head are removed now and then.
	TArray<FQueuedBlock> Blocks;
	int32 Head = 0;
	// The bytes of Blocks that wait: changed under QueueLock only, read by the ring's producer.
	std::atomic<int64> Waiting{0};
	int64 Consumed = 0;
	// The cap of this wave's queue.
	int64 QueueCapBytes = MaxQueuedBytes;

public:
	static constexpr uint32 LentRingSize = 64;

private:
	// Lent blocks from QueueLentAudioFromOneProducer: the producer fills slots from RingTail on and
	// publishes them by advancing it; readers, under QueueLock, take them from RingHead on. RingIn
	// counts the bytes ever put into the ring (producer only), RingOut those taken out (readers only).
	FProceduralAudioLoan LentRing[LentRingSize] = {};
	alignas(64) std::atomic<uint32> RingTail{0};
	std::atomic<int64> RingIn{0};
	alignas(64) std::atomic<uint32> RingHead{0};
	std::atomic<int64> RingOut{0};
};
