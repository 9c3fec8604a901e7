// UAudioComponent: plays a sound at its place on the engine clock. There is no audio device: the
// playback position, the play state and the volume a listener would hear are kept and can be read.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "UObject/ObjectPtr.h"
#include "Sound/SoundAttenuation.h"
#include "AudioComponent.generated.h"

class FAudioDevice;
class USoundBase;
class USoundWave;
class UAudioComponent;

UENUM(BlueprintType)
enum class EAudioComponentPlayState : uint8
{
	Playing,
	Stopped,
	Paused,
	FadingIn,
	FadingOut,
};

UENUM()
enum class EAudioFaderCurve : uint8
{
	Linear,
	Logarithmic,
	SCurve,
	Sin,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnAudioFinished);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnAudioFinishedNative, UAudioComponent*);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnAudioPlaybackPercent, const USoundWave*, PlayingSoundWave, const float, PlaybackPercent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnAudioPlayStateChanged, EAudioComponentPlayState, PlayState);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnAudioPlayStateChangedNative, const UAudioComponent*, EAudioComponentPlayState);

UCLASS(BlueprintType)
class AUDIO_API UAudioComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UAudioComponent();

	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundBase> Sound = nullptr;
	UPROPERTY(EditAnywhere)
	float VolumeMultiplier = 1.f;
	UPROPERTY(EditAnywhere)
	float PitchMultiplier = 1.f;
	UPROPERTY(EditAnywhere)
	uint8 bAllowSpatialization : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverrideAttenuation : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAutoDestroy : 1;
	UPROPERTY(EditAnywhere)
	uint8 bStopWhenOwnerDestroyed : 1;
	UPROPERTY(EditAnywhere)
	uint8 bIsUISound : 1;
	// Keeps playing when it cannot be heard.
	UPROPERTY(EditAnywhere)
	uint8 bAlwaysPlay : 1;
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundAttenuation> AttenuationSettings = nullptr;
	UPROPERTY(EditAnywhere)
	FSoundAttenuationSettings AttenuationOverrides;

	UPROPERTY(BlueprintAssignable)
	FOnAudioFinished OnAudioFinished;
	FOnAudioFinishedNative OnAudioFinishedNative;
	UPROPERTY(BlueprintAssignable)
	FOnAudioPlaybackPercent OnAudioPlaybackPercent;
	UPROPERTY(BlueprintAssignable)
	FOnAudioPlayStateChanged OnAudioPlayStateChanged;
	FOnAudioPlayStateChangedNative OnAudioPlayStateChangedNative;

	// Plays from StartTime seconds (also the way to seek); stops a playback that is going on first.
	virtual void Play(float StartTime = 0.f);
	virtual void Stop();
	void SetPaused(bool bPause);
	bool IsPlaying() const { return PlayState == EAudioComponentPlayState::Playing || PlayState == EAudioComponentPlayState::FadingIn || PlayState == EAudioComponentPlayState::FadingOut; }
	bool GetPaused() const { return PlayState == EAudioComponentPlayState::Paused; }
	EAudioComponentPlayState GetPlayState() const { return PlayState; }
	// Playbacks going on (0 or 1).
	int32 GetActiveCount() const { return IsPlaying() || GetPaused() ? 1 : 0; }

	void SetSound(USoundBase* NewSound);
	USoundBase* GetSound() const { return Sound; }
	void SetVolumeMultiplier(float NewVolumeMultiplier) { VolumeMultiplier = NewVolumeMultiplier; }
	void SetPitchMultiplier(float NewPitchMultiplier);
	// Fades from silence to VolumeLevel over FadeInDuration seconds while playing from StartTime.
	void FadeIn(float FadeInDuration, float FadeVolumeLevel = 1.f, float StartTime = 0.f, const EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear);
	// Fades to FadeVolumeLevel over FadeOutDuration seconds, then stops (at level 0).
	void FadeOut(float FadeOutDuration, float FadeVolumeLevel, const EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear);
	// Blends the volume to AdjustVolumeLevel over AdjustVolumeDuration seconds and keeps playing.
	void AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel, const EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear);
	// Overrides the attenuation with these settings.
	void AdjustAttenuation(const FSoundAttenuationSettings& InAttenuationSettings)
	{
		bOverrideAttenuation = true;
		AttenuationOverrides = InAttenuationSettings;
	}
	// The attenuation in force: the overrides, the component's asset, the sound's asset, or none.
	const FSoundAttenuationSettings* GetAttenuationSettingsToApply() const;

	// What a listener hears ---------------------------------------------------------------------

	// Seconds into the sound (wrapped for looping sounds); 0 when stopped.
	float GetPlaybackTime() const;
	// 0..1 of the sound's duration.
	float GetPlaybackPercent() const;
	// Volume multiplier × fade × attenuation for the world's listener; 0 when not playing or paused.
	float GetAudibleVolume() const;
	// The attenuation factor alone (1 for plain sounds).
	float GetAttenuationFactor() const;

	void Activate(bool bReset = false) override;
	void Deactivate() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnUnregister() override;
	void BeginDestroy() override;

	// The device that renders this component's sound (its world's), or null.
	FAudioDevice* GetAudioDevice() const;

	// The listener of World: the first local player controller's, the world origin without one.
	static bool GetWorldListener(const UWorld* World, FVector& OutLocation);

private:
	void SetPlayState(EAudioComponentPlayState NewState);
	void StartPlayback(float StartTime);
	// Advances the position by DeltaTime of the engine clock; fires the end of a non-looping sound.
	void Advance(float DeltaTime);
	// bReachedEnd: the sound played to its end (the device may still render its last frames).
	void FinishPlayback(bool bNotify, bool bReachedEnd = false);
	float CurrentFadeVolume() const;

	EAudioComponentPlayState PlayState = EAudioComponentPlayState::Stopped;
	double Position = 0.0;
	bool bCountedSource = false;
	bool bHasDeviceSource = false;
	// Volume fade: from FadeFrom to FadeTo over FadeDuration seconds; FadeElapsed so far.
	float FadeFrom = 1.f;
	float FadeTo = 1.f;
	float FadeDuration = 0.f;
	float FadeElapsed = 0.f;
	EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear;
	bool bStopAtFadeEnd = false;
	int64 ProceduralBytesCarry = 0;
	double ProceduralFraction = 0.0;
};
