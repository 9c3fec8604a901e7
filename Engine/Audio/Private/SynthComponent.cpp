#include "Components/SynthComponent.h"

#include "AudioDevice.h"
#include "AudioLog.h"
#include "AudioMixerSettings.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

USynthSound::USynthSound()
{
	bLooping = true;
	Duration = INDEFINITELY_LOOPING_DURATION;
}

void USynthSound::Init(USynthComponent* InSynthComponent, int32 InNumChannels, int32 InSampleRate)
{
	OwningSynthComponent = InSynthComponent;
	NumChannels = InNumChannels;
	SampleRate = InSampleRate;
	Duration = INDEFINITELY_LOOPING_DURATION;
	bLooping = true;
}

USynthComponent::USynthComponent()
	: bAutoDestroy(false)
	, bStopWhenOwnerDestroyed(true)
	, bAllowSpatialization(false)
	, bOverrideAttenuation(false)
	, bIsUISound(false)
{
	bAutoActivate = false;
}

bool USynthComponent::Initialize()
{
	if (bIsInitialized)
	{
		return true;
	}
	const UWorld* World = GetWorld();
	const FAudioDevice* Device = World != nullptr ? World->GetAudioDeviceRaw() : nullptr;
	int32 SampleRate = Device != nullptr ? Device->GetSampleRate() : Audio::GetMixerSampleRate();
	if (!Init(SampleRate))
	{
		UE_LOG(LogAudio, Warning, TEXT("%s: the synth could not be initialised"), *GetName());
		return false;
	}
	if (SampleRate < 8000 || SampleRate > 192000 || NumChannels < 1 || NumChannels > 8)
	{
		UE_LOG(LogAudio, Warning, TEXT("%s: %d channels at %d Hz cannot play"), *GetName(), NumChannels, SampleRate);
		return false;
	}
	SynthSampleRate = SampleRate;
	if (Synth == nullptr)
	{
		Synth = NewObject<USynthSound>(this);
	}
	Synth->Init(this, NumChannels, SynthSampleRate);
	bIsInitialized = true;
	return true;
}

void USynthComponent::OnRegister()
{
	Super::OnRegister();
	Initialize();
}

void USynthComponent::OnUnregister()
{
	if (AudioComponent != nullptr)
	{
		AudioComponent->Stop();
	}
	Super::OnUnregister();
}

void USynthComponent::Start()
{
	if (!Initialize() || Synth == nullptr)
	{
		return;
	}
	if (AudioComponent == nullptr || !IsValid(AudioComponent))
	{
		AudioComponent = NewObject<UAudioComponent>(this);
		AudioComponent->bAutoActivate = false;
		AudioComponent->SetupAttachment(this);
	}
	AudioComponent->bAllowSpatialization = bAllowSpatialization;
	AudioComponent->bOverrideAttenuation = bOverrideAttenuation;
	AudioComponent->AttenuationSettings = AttenuationSettings;
	AudioComponent->AttenuationOverrides = AttenuationOverrides;
	AudioComponent->bIsUISound = bIsUISound;
	AudioComponent->bStopWhenOwnerDestroyed = bStopWhenOwnerDestroyed;
	AudioComponent->SetVolumeMultiplier(PendingVolume);
	Synth->SoundSubmixObject = SoundSubmix;
	if (!AudioComponent->IsRegistered() && GetWorld() != nullptr)
	{
		AudioComponent->RegisterComponentWithWorld(GetWorld());
	}
	AudioComponent->SetSound(Synth);
	AudioComponent->Play();
	UActorComponent::Activate(false);
}

void USynthComponent::Stop()
{
	if (AudioComponent != nullptr && IsValid(AudioComponent))
	{
		AudioComponent->Stop();
	}
	UActorComponent::Deactivate();
}

bool USynthComponent::IsPlaying() const
{
	return AudioComponent != nullptr && IsValid(AudioComponent) && AudioComponent->IsPlaying();
}

void USynthComponent::SetVolumeMultiplier(float VolumeMultiplier)
{
	PendingVolume = FMath::Max(VolumeMultiplier, 0.f);
	if (AudioComponent != nullptr)
	{
		AudioComponent->SetVolumeMultiplier(PendingVolume);
	}
}

void USynthComponent::Activate(bool bReset)
{
	if (bReset || ShouldActivate())
	{
		Start();
	}
}

void USynthComponent::Deactivate()
{
	if (IsActive() || IsPlaying())
	{
		Stop();
	}
}

void USynthComponent::BeginDestroy()
{
	if (AudioComponent != nullptr && IsValid(AudioComponent))
	{
		AudioComponent->Stop();
	}
	Super::BeginDestroy();
}

void USynthComponent::GenerateBegin()
{
	if (!bGenerating)
	{
		bGenerating = true;
		OnBeginGenerate();
	}
}

int32 USynthComponent::Generate(float* OutAudio, int32 NumSamples)
{
	return bGenerating ? OnGenerateAudio(OutAudio, NumSamples) : 0;
}

void USynthComponent::GenerateEnd()
{
	if (bGenerating)
	{
		bGenerating = false;
		OnEndGenerate();
	}
}
