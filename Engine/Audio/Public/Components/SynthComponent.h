// USynthComponent: a component that makes its audio as it plays. While it plays, the audio device
// asks OnGenerateAudio for each block (interleaved floats at the rate Init chose, NumChannels
// channels); OnBeginGenerate comes before the first block and OnEndGenerate after the last. It plays
// through an audio component of its own, so volume, attenuation and submix work as for sounds.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Sound/SoundAttenuation.h"
#include "Sound/SoundWaveProcedural.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "SynthComponent.generated.h"

class UAudioComponent;
class USoundSubmixBase;
class USynthComponent;

namespace Audio
{
	class FMixerSource;
}

// The sound a synth component plays: no samples of its own, it asks the component for them.
UCLASS()
class AUDIO_API USynthSound : public USoundWaveProcedural
{
	GENERATED_BODY()
public:
	USynthSound();

	void Init(USynthComponent* InSynthComponent, int32 InNumChannels, int32 InSampleRate);
	USynthComponent* GetOwningSynthComponent() const { return OwningSynthComponent.Get(); }
	bool IsPlayable() const override { return true; }

private:
	TWeakObjectPtr<USynthComponent> OwningSynthComponent;
};

UCLASS(Abstract)
class AUDIO_API USynthComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	USynthComponent();

	UPROPERTY(EditAnywhere)
	uint8 bAutoDestroy : 1;
	UPROPERTY(EditAnywhere)
	uint8 bStopWhenOwnerDestroyed : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAllowSpatialization : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverrideAttenuation : 1;
	UPROPERTY(EditAnywhere)
	uint8 bIsUISound : 1;
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundAttenuation> AttenuationSettings = nullptr;
	UPROPERTY(EditAnywhere)
	FSoundAttenuationSettings AttenuationOverrides;
	// The submix the synth is mixed into (null: the main submix).
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundSubmixBase> SoundSubmix = nullptr;

	// Starts generating (initialising first when needed); nothing happens when Init failed.
	UFUNCTION(BlueprintCallable)
	void Start();
	UFUNCTION(BlueprintCallable)
	void Stop();
	UFUNCTION(BlueprintCallable)
	bool IsPlaying() const;
	UFUNCTION(BlueprintCallable)
	void SetVolumeMultiplier(float VolumeMultiplier);
	UAudioComponent* GetAudioComponent() const { return AudioComponent; }
	// The synth's format, known once initialised.
	int32 GetSynthSampleRate() const { return SynthSampleRate; }
	int32 GetSynthNumChannels() const { return NumChannels; }
	bool IsSynthInitialized() const { return bIsInitialized; }

	void Activate(bool bReset = false) override;
	void Deactivate() override;
	void BeginDestroy() override;

protected:
	// SampleRate comes in as the device's rate; a synth may choose its own. False: the synth cannot
	// play (Start does nothing).
	virtual bool Init(int32& SampleRate) { (void)SampleRate; return true; }
	virtual void OnBeginGenerate() {}
	virtual void OnEndGenerate() {}
	// Fills NumSamples samples (all channels; OutAudio is silence on entry); returns the samples made.
	virtual int32 OnGenerateAudio(float* OutAudio, int32 NumSamples) { (void)OutAudio; return NumSamples; }

	void OnRegister() override;
	void OnUnregister() override;

	// Channels of the generated audio, set by Init (1 or more).
	int32 NumChannels = 1;

private:
	friend class Audio::FMixerSource;

	bool Initialize();
	void GenerateBegin();
	int32 Generate(float* OutAudio, int32 NumSamples);
	void GenerateEnd();

	UPROPERTY()
	TObjectPtr<USynthSound> Synth = nullptr;
	UPROPERTY()
	TObjectPtr<UAudioComponent> AudioComponent = nullptr;
	int32 SynthSampleRate = 0;
	float PendingVolume = 1.f;
	bool bIsInitialized = false;
	bool bGenerating = false;
};
