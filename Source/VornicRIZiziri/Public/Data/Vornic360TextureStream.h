// The 360 texture stream: a thread of its own that decodes the panoramas and masks of 360 viewpoints
// off the game thread. The game thread queues requests and takes results through two single-producer
// single-consumer queues; the thread sleeps on an event while it has nothing to do.
#pragma once

#include "Containers/Queue.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "HAL/Event.h"
#include "HAL/Runnable.h"
#include "HAL/ThreadSafeCounter.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

#include <atomic>

class FRunnableThread;
class UVornic360ImageData;

// Why a panorama is requested.
namespace EVornic360Request
{
	constexpr int32 Enter = 0;
	constexpr int32 Preview = 1;
}

// One request and, once decoded, its result.
struct VORNICRIZIZIRI_API FVornic360TexMem
{
	FString ImagePath;
	FString MaskPath;
	// BGRA, 8 bits a channel, rows top to bottom.
	TArray<uint8> ImageBuffer;
	TArray<uint8> MaskBuffer;
	int32 Width = 0;
	int32 Height = 0;
	int32 MaskWidth = 0;
	int32 MaskHeight = 0;
	TWeakObjectPtr<UVornic360ImageData> ImageData;
	int32 RequestKind = -1;
	// False when the panorama could not be decoded (the buffers are then empty); the record may be
	// requested again.
	bool bLoaded = false;
};

class VORNICRIZIZIRI_API FVornic360TextureStream : public FRunnable
{
public:
	FVornic360TextureStream();
	~FVornic360TextureStream() override;
	FVornic360TextureStream(const FVornic360TextureStream&) = delete;
	FVornic360TextureStream& operator=(const FVornic360TextureStream&) = delete;

	// Game thread. A stopped stream is not started again.
	void StartStreamThread();
	// Waits for the decode under way, if any, and ends the thread.
	void StopStreamThread();

	// Queues a decode of the record's files, once per record until its result is taken; a record
	// without an image path is ignored.
	void LoadASyncTexture(UVornic360ImageData* Data, int32 RequestKind);
	bool Exist(UVornic360ImageData* Data) const;
	bool HasLoadedImages() const;
	// Takes one result (decoded or failed) and clears its record's pending mark.
	bool DequeueLoadedImage(TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe>& Out);

	// Decodes a .jpg/.jpeg/.png/.bmp file (extension in any case) into BGRA pixels; false, with the
	// outputs unchanged, for any other file, an unreadable one, bad data or a size past the texture
	// limit. Safe on any thread.
	static bool LoadTexture(const FString& Path, TArray<uint8>& OutBuffer, int32& OutWidth, int32& OutHeight);

	uint32 Run() override;
	void Stop() override;
	void Exit() override;

	bool IsRunning() const { return Thread != nullptr; }
	// The stream thread is blocked waiting for work.
	bool IsWaiting() const { return bWaiting.load(); }
	// Passes of the thread's loop so far: one per request plus one per time it found nothing to do.
	int32 GetLoopPasses() const { return LoopPasses.load(); }

	FRunnableThread* Thread = nullptr;
	FThreadSafeCounter RunCounter;
	TQueue<TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe>, EQueueMode::Spsc> LoadedQueue;
	TQueue<TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe>, EQueueMode::Spsc> RequestQueue;
	// Records with a request queued or being decoded (game thread only).
	TSet<TWeakObjectPtr<UVornic360ImageData>> PendingImages;

private:
	// Woken by each request and by a stop.
	FEventRef WorkEvent{EEventMode::AutoReset};
	std::atomic<bool> bWaiting{false};
	std::atomic<int32> LoopPasses{0};
	bool bStarted = false;
};
