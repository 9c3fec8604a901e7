// The AI agent's speech player: plays the raw PCM chunks of a spoken answer while they still arrive,
// through a sound wave that grows as they are appended. Playback starts once enough audio is
// buffered (or when the answer is finalised, for short answers) and the player tells when playback
// starts and when it has ended, which the agent reports as its talking.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Components/AudioComponent.h"
#include "RuntimeAudioImporterLibrary.h"
#include "Sound/StreamingSoundWave.h"
#include "VornicStreamingTTSComponent.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnStreamingReady, bool);
DECLARE_MULTICAST_DELEGATE(FVornicOnPlayback);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnStreamingError, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicStreamingTTSComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicStreamingTTSComponent();
	// Registers the audio component with the agent's world along with this one.
	void OnRegister() override;

	// The result of preparing a stream's buffer.
	FVornicOnStreamingReady OnStreamingReady;
	// The audio component entered the playing state.
	FVornicOnPlayback OnPlaybackStarted;
	// Playback ended after the stream was finalised.
	FVornicOnPlayback OnPlaybackFinished;
	// Preparing a stream failed.
	FVornicOnStreamingError OnStreamingError;

	// The declared format; chunks are appended as raw PCM whatever it says.
	UPROPERTY(EditAnywhere)
	ERuntimeAudioFormat AudioFormat = ERuntimeAudioFormat::Wav;
	// Reserved in each new stream's wave (12 MiB, over four minutes of speech).
	UPROPERTY(EditAnywhere)
	int32 PreAllocateBytes = 12582912;
	// Buffered before playback starts by itself (about 1.5 s of speech).
	UPROPERTY(EditAnywhere)
	int32 PlaybackThresholdBytes = 73728;
	UPROPERTY(EditAnywhere)
	bool bAutoStartPlayback = true;

	UPROPERTY()
	UAudioComponent* AudioComponent = nullptr;
	// The current stream's wave.
	UPROPERTY()
	UStreamingSoundWave* StreamingSoundWave = nullptr;

	// Begins a new stream (an open one is stopped and dropped first).
	UFUNCTION()
	void InitializeStreaming();
	// Adds PCM to the open stream.
	UFUNCTION()
	void ProcessAudioChunk(const TArray<uint8>& Chunk);
	// No more chunks: playback runs to the end of what was appended (and starts if it has not).
	UFUNCTION()
	void FinalizeStreaming();
	// Stops at once and drops the stream.
	UFUNCTION()
	void StopStreaming();
	UFUNCTION()
	bool IsStreaming() const { return bIsStreaming; }
	UFUNCTION()
	bool HasPlaybackStarted() const { return bHasPlaybackStarted; }

	// The wave's answer to the buffer reservation, and the audio component's notices.
	UFUNCTION()
	void OnPreAllocateComplete(bool bOk);
	UFUNCTION()
	void OnAudioFinished();
	UFUNCTION()
	void OnAudioPlayStateChanged(EAudioComponentPlayState PlayState);

	// A stream is open for chunks; the audio component's end then does not end the answer.
	bool bIsStreaming = false;
	bool bHasPlaybackStarted = false;
	// The wave's buffer is ready; finalising waits for it when asked before.
	bool bPreAllocated = false;
	bool bFinalizePending = false;
	int32 AppendedBytes = 0;
	// Chunks that came before the buffer was ready, in arrival order.
	TArray<TArray<uint8>> PendingChunks;
	// The raw format of the chunks.
	int32 NumChannels = 1;
	int32 SampleRate = 24000;
	ERuntimeRAWAudioFormat RawFormat = ERuntimeRAWAudioFormat::Int16;

private:
	void StartPlayback();
	void Cleanup();
};
