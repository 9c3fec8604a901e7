// One remote participant's voice: 48 kHz mono 16-bit PCM pushed in from the voice room, played
// through a procedural wave and an audio component, either plainly or following the participant's
// avatar with distance attenuation and binaural spatialisation. The component is dropped with its
// world and built again in the next one (EnsurePlaying, from the device watch).
#pragma once

#include "CoreMinimal.h"
#include "LiveKitRoom.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVoiceSpeaker.generated.h"

class AActor;
class UAudioComponent;
class USoundAttenuation;
class USoundWaveProcedural;
struct FProceduralAudioLoan;
class UWorld;
class UVornicVoiceSpeaker;

// Hands a stream's frames to the speaker that holds it.
struct FVornicVoiceSpeakerSink : ILiveKitAudioSink
{
	explicit FVornicVoiceSpeakerSink(UVornicVoiceSpeaker* InSpeaker) : Speaker(InSpeaker) {}
	bool OnStreamAudio(const uint8* Data, int32 NumBytes, uint64 BufferHandle) override;
	UVornicVoiceSpeaker* Speaker = nullptr;
};

UCLASS()
class VORNICLIVEKIT_API UVornicVoiceSpeaker : public UObject
{
	GENERATED_BODY()

public:
	void BeginDestroy() override;

	void Initialize(const FString& InIdentity, int32 InSampleRate, int32 InNumChannels, USoundAttenuation* InAttenuation);
	// Any thread: appends PCM unless more than half a second waits already (late audio is dropped).
	void QueueAudio(const uint8* Data, int32 NumBytes);
	// The same for bytes their owner lends until the wave releases them; the loan is taken (and
	// released at once when dropped or without a wave).
	void QueueLentAudio(const FProceduralAudioLoan& Loan);
	// A frame in the voice library's buffer BufferHandle: read in place and the buffer released once
	// played or dropped (true: the handle was taken); without a handle (0) the bytes are copied.
	bool QueueLibraryFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle);
	// The same for the room's frames through the sink, which never come two at once: a lent buffer
	// joins the wave without its lock.
	bool QueueStreamFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle);
	// Where the voice room hands this speaker's stream (valid while the speaker lives).
	ILiveKitAudioSink* GetAudioSink() { return &Sink; }
	void SetSpeakerActor(AActor* Actor);
	AActor* GetSpeakerActor() const;
	void SetPositional(bool bInPositional);
	void SetHearing(bool bInHearing);
	// Kept within 0..2.
	void SetVolume(float InVolume);
	// Builds the component again when it or its world is gone.
	void EnsurePlaying();
	// Stops playback and drops what is queued.
	void Stop();
	void OnWorldCleanup(UWorld* World, bool bSessionEnded, bool bCleanupResources);

	UAudioComponent* GetAudioComponent() const { return AudioComponent; }
	USoundWaveProcedural* GetWave() const { return Wave; }
	float GetVolume() const { return Volume; }
	const FString& GetIdentity() const { return Identity; }

	// Half a second: the most voice that waits to be played, unless the engine ini's
	// [/Script/VornicLiveKit.Voice] MaxQueuedVoiceMs says otherwise (read as the speaker is set up).
	static constexpr int32 MaxQueuedMs = 500;

private:
	void RebuildComponent();
	// The most bytes that may wait before more are dropped.
	int32 MaxWaitingBytes() const;
	bool QueueFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle, bool bOneProducer);
	void DropComponent();
	void ApplyVolume();

	FDelegateHandle WorldCleanupHandle;
	FVornicVoiceSpeakerSink Sink{this};
	UPROPERTY()
	TObjectPtr<USoundWaveProcedural> Wave = nullptr;
	UPROPERTY()
	TObjectPtr<UAudioComponent> AudioComponent = nullptr;
	UPROPERTY()
	TObjectPtr<USoundAttenuation> Attenuation = nullptr;
	TWeakObjectPtr<AActor> SpeakerActor;
	FString Identity;
	int32 SampleRate = 48000;
	int32 NumChannels = 1;
	// MaxWaitingBytes for the format, worked out when initialised.
	int32 MaxWaiting = 0;
	bool bPositional = true;
	bool bHearing = true;
	float Volume = 1.0f;
};
