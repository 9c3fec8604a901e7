#include "MediaSoundComponent.h"

#include "Components/AudioComponent.h"
#include "MediaPlayer.h"

UMediaSoundComponent::UMediaSoundComponent()
	: bAllowSpatialization(true)
	, bOverrideAttenuation(false)
{
}

void UMediaSoundComponent::SetMediaPlayer(UMediaPlayer* NewMediaPlayer)
{
	MediaPlayer = NewMediaPlayer;
}

bool UMediaSoundComponent::IsSounding() const
{
	return IsRegistered() && MediaPlayer != nullptr && IsValid(MediaPlayer) && MediaPlayer->IsPlaying() && MediaPlayer->HasAudio();
}

float UMediaSoundComponent::GetAudibleVolume() const
{
	if (!IsSounding())
	{
		return 0.f;
	}
	const FSoundAttenuationSettings* Settings = bOverrideAttenuation ? &AttenuationOverrides : (AttenuationSettings != nullptr ? &AttenuationSettings->Attenuation : nullptr);
	float Attenuation = 1.f;
	if (Settings != nullptr)
	{
		FVector Listener;
		UAudioComponent::GetWorldListener(GetWorld(), Listener);
		Attenuation = Settings->Evaluate(GetComponentTransform(), Listener);
	}
	return VolumeMultiplier * Attenuation;
}
