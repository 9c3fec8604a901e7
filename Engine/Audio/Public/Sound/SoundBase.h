// USoundBase: something an audio component can play, with its duration and how it is played.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Containers/EnumAsByte.h"
#include "HAL/CriticalSection.h"
#include "SoundBase.generated.h"

class USoundAttenuation;
class USoundSubmixBase;

// Duration given to sounds that play until stopped.
#define INDEFINITELY_LOOPING_DURATION 10000.0f

// What a sound does while it cannot be heard.
UENUM()
enum class EVirtualizationMode : uint8
{
	Disabled,
	PlayWhenSilent,
	Restart,
};

UENUM()
enum ESoundGroup : int
{
	SOUNDGROUP_Default,
	SOUNDGROUP_Effects,
	SOUNDGROUP_UI,
	SOUNDGROUP_Music,
	SOUNDGROUP_Voice,
};

UCLASS(Abstract, BlueprintType)
class AUDIO_API USoundBase : public UObject
{
	GENERATED_BODY()
public:
	USoundBase();

	// Seconds; INDEFINITELY_LOOPING_DURATION for sounds without an end.
	UPROPERTY(EditAnywhere)
	float Duration = 0.f;

	UPROPERTY(EditAnywhere)
	EVirtualizationMode VirtualizationMode = EVirtualizationMode::Restart;

	// Attenuation used by components that set none of their own.
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundAttenuation> AttenuationSettings = nullptr;

	// The submix this sound is mixed into (null: the device's main submix).
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundSubmixBase> SoundSubmixObject = nullptr;

	virtual float GetDuration() const { return Duration; }
	virtual bool IsLooping() const { return false; }
	// Whether a playback of this sound ever ends by itself.
	virtual bool IsPlayable() const { return true; }
	// Whether a playback that reaches the end of the sound's data holds there, silent, for data
	// still to come instead of ending (a sound that grows while it plays).
	virtual bool WaitsForMoreData() const { return false; }

	// Components currently playing this sound (any thread).
	int32 GetNumPlayingSources() const;
	void AddPlayingSource();
	void RemovePlayingSource();

private:
	mutable FCriticalSection SourcesLock;
	int32 NumPlayingSources = 0;
};
