// USoundWave: PCM samples with their rate and channel count, read from a sound file (WAV, AIFF, FLAC,
// Ogg, MP3 and the other formats libsndfile reads) or from the bytes of one.
#pragma once

#include "CoreMinimal.h"
#include "Sound/SoundBase.h"
#include "SoundWave.generated.h"

UCLASS(BlueprintType)
class AUDIO_API USoundWave : public USoundBase
{
	GENERATED_BODY()
public:
	USoundWave();

	// Caps on what a file may make us hold: the defaults of the engine ini's [Audio] MaxSoundChannels
	// and MaxSoundSamples, which GetMaxChannels and GetMaxSamples read.
	static constexpr int32 MaxChannels = 16;
	static constexpr int64 MaxSamples = int64(64) * 1024 * 1024;
	static int32 GetMaxChannels();
	static int64 GetMaxSamples();

	UPROPERTY(EditAnywhere)
	int32 NumChannels = 0;
	UPROPERTY(EditAnywhere)
	int32 SampleRate = 0;
	UPROPERTY(EditAnywhere)
	uint8 bLooping : 1;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESoundGroup> SoundGroup = SOUNDGROUP_Default;
	UPROPERTY(EditAnywhere)
	float Volume = 1.f;
	UPROPERTY(EditAnywhere)
	float Pitch = 1.f;

	bool IsLooping() const override { return bLooping; }
	int32 GetSampleRateForCurrentPlatform() const { return SampleRate; }

	// Reads a whole sound file; false (one log line, the wave unchanged) when it is no sound the
	// reader knows, is damaged, or is larger than the caps.
	bool ImportFromFile(const FString& FilePath);
	// The same for the bytes of a sound file.
	bool ImportFromMemory(const TArray<uint8>& FileBytes);
	// Takes interleaved 16-bit samples directly.
	bool SetPCM(const TArray<int16>& InterleavedSamples, int32 InNumChannels, int32 InSampleRate);

	// Interleaved 16-bit samples.
	const TArray<int16>& GetPCM() const { return PCM; }
	int64 GetNumFrames() const { return NumChannels > 0 ? PCM.Num() / NumChannels : 0; }
	// The peak of the samples around Seconds (one channel mix, 0..1); 0 outside the sound.
	float GetAmplitudeAt(float Seconds) const;

protected:
	// Adds interleaved samples of the wave's own format at its end (a wave that grows while it
	// plays); false, nothing added, beyond the caps or for a partial frame.
	bool AppendPCM(const int16* Samples, int64 NumSamples);
	// Reserves room for NumSamples samples in all; false beyond the caps.
	bool ReservePCM(int64 NumSamples);

private:
	TArray<int16> PCM;
};
