/*
 * Plays one participant's 16-bit voice frames through a procedural sound wave and an audio
 * component. Frames enter through the queue methods and gather in the wave, up to a limit on how
 * much may wait. Initialize must come first, since it makes the wave; until then queued audio is
 * discarded. The component is disposable: a change of actor or positional mode replaces it, and
 * the end of its world drops it, while the wave and its settings persist. EnsurePlaying brings a
 * lost component back.
 */
#include "VornicVoiceSpeaker.h"
#include "Misc/LimitSetting.h"

#include "LiveKitFfi.h"
#include "VoiceWorlds.h"

#include "Components/AudioComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Sound/SoundAttenuation.h"
#include "Sound/SoundWaveProcedural.h"
#include "UObject/UObjectGlobals.h"


void UVornicVoiceSpeaker::BeginDestroy()
{
	if (WorldCleanupHandle.IsValid())
	{
		FWorldDelegates::OnWorldCleanup.Remove(WorldCleanupHandle);
		WorldCleanupHandle.Reset();
	}
	Super::BeginDestroy();
}

void UVornicVoiceSpeaker::Initialize(const FString& InIdentity, int32 InSampleRate, int32 InNumChannels, USoundAttenuation* InAttenuation)
{
	Identity = InIdentity;
	SampleRate = InSampleRate;
	NumChannels = InNumChannels;
	MaxWaiting = MaxWaitingBytes();
	Attenuation = InAttenuation;
	Wave = NewObject<USoundWaveProcedural>(this);
	Wave->SampleRate = SampleRate;
	Wave->NumChannels = NumChannels;
	Wave->Duration = INDEFINITELY_LOOPING_DURATION;
	Wave->SoundGroup = SOUNDGROUP_Voice;
	Wave->bLooping = false;
	// The handle guard keeps a second Initialize from binding the cleanup callback twice.
	if (!WorldCleanupHandle.IsValid())
	{
		WorldCleanupHandle = FWorldDelegates::OnWorldCleanup.AddUObject(this, &UVornicVoiceSpeaker::OnWorldCleanup);
	}
	RebuildComponent();
}

void UVornicVoiceSpeaker::DropComponent()
{
	if (AudioComponent)
	{
		AudioComponent->Stop();
		AudioComponent->DestroyComponent();
		AudioComponent = nullptr;
	}
}

void UVornicVoiceSpeaker::ApplyVolume()
{
	if (AudioComponent)
	{
		AudioComponent->SetVolumeMultiplier(bHearing ? Volume : 0.0f);
	}
}

void UVornicVoiceSpeaker::RebuildComponent()
{
	AActor* Actor = SpeakerActor.Get();
	UWorld* World = Actor ? Actor->GetWorld() : VornicVoice::FirstGameWorld();
	DropComponent();
	// Without a world the speaker stays silent with no component, and a later EnsurePlaying tries
	// again.
	if (!Wave || !World)
	{
		return;
	}
	// Spatial sound needs an actor with a root to attach to; otherwise the voice plays flat,
	// without attenuation.
	const bool bSpatial = Actor && bPositional && Actor->GetRootComponent();
	UObject* Outer = Actor ? static_cast<UObject*>(Actor) : static_cast<UObject*>(World);
	UAudioComponent* Component = NewObject<UAudioComponent>(Outer);
	Component->bAutoActivate = false;
	Component->bAutoDestroy = false;
	Component->bIsUISound = false;
	Component->bAllowSpatialization = bSpatial;
	Component->bAlwaysPlay = true;
	Component->bStopWhenOwnerDestroyed = true;
	Component->AttenuationSettings = bSpatial ? Attenuation.Get() : nullptr;
	Component->SetSound(Wave);
	AudioComponent = Component;
	// Set before Play, so a speaker that is not being heard starts at zero volume.
	ApplyVolume();
	Component->RegisterComponentWithWorld(World);
	if (bSpatial)
	{
		Component->AttachToComponent(Actor->GetRootComponent(), FAttachmentTransformRules::SnapToTargetIncludingScale);
	}
	Component->Play(0.0f);
}

int32 UVornicVoiceSpeaker::MaxWaitingBytes() const
{
	static const TLimitSetting<int32> QueuedMs(TEXT("/Script/VornicLiveKit.Voice"), TEXT("MaxQueuedVoiceMs"), MaxQueuedMs, 1, 60000);
	if (SampleRate <= 0 || NumChannels <= 0)
	{
		return USoundWaveProcedural::MaxQueuedBytes;
	}
	// Dropped when the waiting bytes, in whole milliseconds, pass MaxQueuedMs: the most that may wait
	// is the largest count whose milliseconds (rounded down) are MaxQueuedMs.
	const int64 BytesPerSecond = static_cast<int64>(SampleRate) * NumChannels * 2;
	// For example, 48000 Hz mono is 96000 bytes a second; with a setting of 200 this gives (201 *
	// 96000 - 1) / 1000 = 19295 bytes, which is still 200 whole milliseconds, while 19296 would be
	// 201. The product can exceed 32 bits, hence int64.
	const int64 MaxWaiting = ((int64(QueuedMs.Get()) + 1) * BytesPerSecond - 1) / 1000;
	return static_cast<int32>(FMath::Min<int64>(MaxWaiting, MAX_int32));
}

void UVornicVoiceSpeaker::QueueAudio(const uint8* Data, int32 NumBytes)
{
	if (NumBytes <= 0 || !Data || !Wave)
	{
		return;
	}
	Wave->QueueAudioUnlessWaiting(Data, NumBytes, MaxWaiting);
}

void UVornicVoiceSpeaker::QueueLentAudio(const FProceduralAudioLoan& Loan)
{
	if (!Wave)
	{
		// The caller has already handed the buffer over, so it must be released here or it would
		// leak.
		if (Loan.Release)
		{
			Loan.Release(Loan.Token);
		}
		return;
	}
	Wave->QueueLentAudioUnlessWaiting(Loan, MaxWaiting);
}

// Returns true when the buffer handle was taken, even if there is no wave to play it; the caller
// must then not release it.
bool UVornicVoiceSpeaker::QueueFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle, bool bOneProducer)
{
	if (BufferHandle == 0)
	{
		// No buffer to hold: the bytes live only for this call.
		QueueAudio(Data, NumBytes);
		return false;
	}
	// The lambda captures nothing: the handle travels as the loan's token, so releasing does not
	// depend on this speaker.
	const FProceduralAudioLoan Loan{Data, NumBytes, [](uint64 Buffer) { FLiveKitFfi::Get().DropHandle(Buffer); }, BufferHandle};
	if (bOneProducer && Wave)
	{
		Wave->QueueLentAudioFromOneProducer(Loan, MaxWaiting);
	}
	else
	{
		QueueLentAudio(Loan);
	}
	return true;
}

bool UVornicVoiceSpeaker::QueueLibraryFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle)
{
	return QueueFrame(Data, NumBytes, BufferHandle, false);
}

// For callers whose calls never overlap; the room ensures this by calling sinks under the delivery
// lock.
bool UVornicVoiceSpeaker::QueueStreamFrame(const uint8* Data, int32 NumBytes, uint64 BufferHandle)
{
	return QueueFrame(Data, NumBytes, BufferHandle, true);
}

bool FVornicVoiceSpeakerSink::OnStreamAudio(const uint8* Data, int32 NumBytes, uint64 BufferHandle)
{
	return Speaker->QueueStreamFrame(Data, NumBytes, BufferHandle);
}

AActor* UVornicVoiceSpeaker::GetSpeakerActor() const { return SpeakerActor.Get(); }

void UVornicVoiceSpeaker::SetSpeakerActor(AActor* Actor)
{
	if (SpeakerActor.Get() == Actor)
	{
		return;
	}
	SpeakerActor = Actor;
	RebuildComponent();
}

void UVornicVoiceSpeaker::SetPositional(bool bInPositional)
{
	if (bPositional == bInPositional)
	{
		return;
	}
	bPositional = bInPositional;
	RebuildComponent();
}

void UVornicVoiceSpeaker::SetHearing(bool bInHearing)
{
	bHearing = bInHearing;
	ApplyVolume();
}

void UVornicVoiceSpeaker::SetVolume(float InVolume)
{
	// Up to double gain: 3.0 becomes 2.0 and -1.0 becomes 0.0.
	Volume = FMath::Clamp(InVolume, 0.0f, 2.0f);
	ApplyVolume();
}

void UVornicVoiceSpeaker::EnsurePlaying()
{
	if (!Wave)
	{
		return;
	}
	const UWorld* World = AudioComponent ? AudioComponent->GetWorld() : nullptr;
	if (AudioComponent && !AudioComponent->IsGarbage() && AudioComponent->IsRegistered() && World && !World->IsGarbage())
	{
		return;
	}
	// Cleared first so that RebuildComponent does not stop or destroy the stale component.
	AudioComponent = nullptr;
	RebuildComponent();
}

// Keeps the wave but empties it, so EnsurePlaying can resume later without old speech being heard.
void UVornicVoiceSpeaker::Stop()
{
	DropComponent();
	if (Wave)
	{
		Wave->ResetAudio();
	}
}

void UVornicVoiceSpeaker::OnWorldCleanup(UWorld* World, bool /*bSessionEnded*/, bool /*bCleanupResources*/)
{
	// The delegate fires for every world, so cleanup of another world leaves this component
	// playing.
	if (AudioComponent && AudioComponent->GetWorld() == World)
	{
		DropComponent();
	}
}
