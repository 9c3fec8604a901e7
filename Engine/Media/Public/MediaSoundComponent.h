// UMediaSoundComponent: the sound output of a media player at a place in the world, with volume and
// attenuation as the audio component has them. No audio device: whether it sounds and how loud a
// listener would hear it can be read.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Sound/SoundAttenuation.h"
#include "UObject/ObjectPtr.h"
#include "MediaSoundComponent.generated.h"

class UMediaPlayer;

UCLASS(BlueprintType)
class MEDIA_API UMediaSoundComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UMediaSoundComponent();

	UPROPERTY(EditAnywhere)
	uint8 bAllowSpatialization : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverrideAttenuation : 1;
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundAttenuation> AttenuationSettings = nullptr;
	UPROPERTY(EditAnywhere)
	FSoundAttenuationSettings AttenuationOverrides;

	void SetMediaPlayer(UMediaPlayer* NewMediaPlayer);
	UMediaPlayer* GetMediaPlayer() const { return MediaPlayer; }
	// Takes the player's current state (a no-op here; kept for callers that refresh it).
	void UpdatePlayer() {}
	void SetVolumeMultiplier(float NewVolumeMultiplier) { VolumeMultiplier = FMath::Max(NewVolumeMultiplier, 0.f); }
	float GetVolumeMultiplier() const { return VolumeMultiplier; }

	// The player plays media that has sound.
	bool IsSounding() const;
	// Volume multiplier × attenuation for the world's listener; 0 when not sounding.
	float GetAudibleVolume() const;

private:
	UPROPERTY()
	TObjectPtr<UMediaPlayer> MediaPlayer = nullptr;
	float VolumeMultiplier = 1.f;
};
