/*
 * Plays speech while it is still arriving, by appending raw chunks to a streaming sound wave.
 * InitializeStreaming comes first, then ProcessAudioChunk for each piece, then FinalizeStreaming.
 * Preallocation answers through a callback, so chunks and a finalize that come earlier are parked
 * and replayed by OnPreAllocateComplete. bIsStreaming tells whether more audio is expected, which
 * decides if the end of playback is the end of the speech.
 */
#include "AI/VornicStreamingTTSComponent.h"

UVornicStreamingTTSComponent::UVornicStreamingTTSComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	AudioComponent = CreateDefaultSubobject<UAudioComponent>(TEXT("AudioComponent"));
	if (AudioComponent)
	{
		AudioComponent->bAutoActivate = false;
		AudioComponent->OnAudioFinished.AddDynamic(this, &UVornicStreamingTTSComponent::OnAudioFinished);
		AudioComponent->OnAudioPlayStateChanged.AddDynamic(this, &UVornicStreamingTTSComponent::OnAudioPlayStateChanged);
	}
}

void UVornicStreamingTTSComponent::OnRegister()
{
	Super::OnRegister();
	// The inner component needs an owner to register with, and registering it twice is avoided by
	// the check.
	if (AudioComponent && !AudioComponent->IsRegistered() && GetOwner())
	{
		AudioComponent->RegisterComponent();
	}
}

void UVornicStreamingTTSComponent::InitializeStreaming()
{
	if (bIsStreaming || bHasPlaybackStarted)
	{
		if (AudioComponent && AudioComponent->IsPlaying())
		{
			AudioComponent->Stop();
		}
		Cleanup();
	}
	bIsStreaming = true;
	bHasPlaybackStarted = false;
	bPreAllocated = false;
	bFinalizePending = false;
	AppendedBytes = 0;
	PendingChunks.Reset();

	// The previous stream's wave is no longer anyone's.
	if (StreamingSoundWave)
	{
		StreamingSoundWave->MarkAsGarbage();
	}
	StreamingSoundWave = UStreamingSoundWave::CreateStreamingSoundWave(this);
	if (!StreamingSoundWave)
	{
		OnStreamingError.Broadcast(TEXT("Failed to create StreamingSoundWave"));
		bIsStreaming = false;
		return;
	}
	// Playback catching up with the chunks waits for the next one.
	StreamingSoundWave->SetStopSoundOnPlaybackFinish(false);
	StreamingSoundWave->PreAllocateAudioData(PreAllocateBytes,
		FOnPreAllocateAudioDataResultNative::CreateWeakLambda(this, [this, Wave = TWeakObjectPtr<UStreamingSoundWave>(StreamingSoundWave)](bool bOk) {
			// An answer for a wave that an earlier stream made is no answer for this one.
			if (Wave.Get() == StreamingSoundWave)
			{
				OnPreAllocateComplete(bOk);
			}
		}));
}

void UVornicStreamingTTSComponent::OnPreAllocateComplete(bool bOk)
{
	if (!bOk)
	{
		PendingChunks.Reset();
		bFinalizePending = false;
		OnStreamingError.Broadcast(TEXT("Failed to pre-allocate audio buffer"));
		bIsStreaming = false;
		OnStreamingReady.Broadcast(false);
		return;
	}
	bPreAllocated = true;
	// bPreAllocated is already true here, so the replayed chunks are appended rather than queued
	// again. Moving them to a local array keeps the loop independent of changes to PendingChunks.
	TArray<TArray<uint8>> Queued = MoveTemp(PendingChunks);
	PendingChunks.Reset();
	for (const TArray<uint8>& Chunk : Queued)
	{
		ProcessAudioChunk(Chunk);
	}
	// Runs after the replay, because FinalizeStreaming looks at AppendedBytes to decide whether
	// there is anything to play.
	if (bFinalizePending)
	{
		bFinalizePending = false;
		FinalizeStreaming();
	}
	OnStreamingReady.Broadcast(true);
}

void UVornicStreamingTTSComponent::ProcessAudioChunk(const TArray<uint8>& Chunk)
{
	if (!bIsStreaming || !StreamingSoundWave || Chunk.IsEmpty())
	{
		return;
	}
	if (!bPreAllocated)
	{
		PendingChunks.Add(Chunk);
		return;
	}
	AppendedBytes += Chunk.Num();
	StreamingSoundWave->AppendAudioDataFromRAW(Chunk, RawFormat, SampleRate, NumChannels);
	// Waiting for some audio in hand gives playback a reserve against gaps. With a threshold of
	// 9600, chunks of 4000 bytes start it on the third, at 12000.
	if (bAutoStartPlayback && !bHasPlaybackStarted && AppendedBytes >= PlaybackThresholdBytes)
	{
		StartPlayback();
	}
}

void UVornicStreamingTTSComponent::StartPlayback()
{
	if (!AudioComponent)
	{
		return;
	}
	AudioComponent->SetSound(StreamingSoundWave);
	bHasPlaybackStarted = true;
	AudioComponent->Play(0.f);
}

void UVornicStreamingTTSComponent::FinalizeStreaming()
{
	if (!bIsStreaming)
	{
		return;
	}
	if (!bPreAllocated)
	{
		bFinalizePending = true;
		return;
	}
	// Cleared before the wave is allowed to stop by itself, so that OnAudioFinished takes the
	// coming end for the real one.
	bIsStreaming = false;
	if (!bHasPlaybackStarted && AppendedBytes > 0 && AudioComponent && StreamingSoundWave)
	{
		// Short answers below the threshold still play.
		StartPlayback();
	}
	if (StreamingSoundWave)
	{
		StreamingSoundWave->SetStopSoundOnPlaybackFinish(true);
	}
}

void UVornicStreamingTTSComponent::StopStreaming()
{
	if (AudioComponent && AudioComponent->IsPlaying())
	{
		AudioComponent->Stop();
	}
	Cleanup();
}

void UVornicStreamingTTSComponent::OnAudioFinished()
{
	// More chunks are still expected, so this end is neither cleaned up nor announced.
	if (bIsStreaming)
	{
		return;
	}
	Cleanup();
	OnPlaybackFinished.Broadcast();
}

void UVornicStreamingTTSComponent::OnAudioPlayStateChanged(EAudioComponentPlayState PlayState)
{
	if (PlayState == EAudioComponentPlayState::Playing)
	{
		OnPlaybackStarted.Broadcast();
	}
}

void UVornicStreamingTTSComponent::Cleanup()
{
	// Nothing was appended: nothing to drop (a stream still preparing stays as it is).
	if (AppendedBytes == 0)
	{
		return;
	}
	bIsStreaming = false;
	bHasPlaybackStarted = false;
	bPreAllocated = false;
	bFinalizePending = false;
	// Zeroed before Stop below: if stopping reports the end at once, the nested Cleanup returns at
	// its first check instead of tearing down twice.
	AppendedBytes = 0;
	PendingChunks.Reset();
	if (AudioComponent)
	{
		AudioComponent->Stop();
		AudioComponent->SetSound(nullptr);
	}
	if (StreamingSoundWave)
	{
		StreamingSoundWave->SetStopSoundOnPlaybackFinish(true);
		StreamingSoundWave->MarkAsGarbage();
		StreamingSoundWave = nullptr;
	}
}
