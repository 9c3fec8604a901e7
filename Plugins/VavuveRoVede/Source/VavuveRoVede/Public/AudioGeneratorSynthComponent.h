// Plays any audio generator (the microphone capture, for monitoring) through a synth component: the
// generator's blocks are converted to the component's channels and rate, buffered up to a few
// seconds, and played once a little more than one block waits.
#pragma once

#include "CoreMinimal.h"
#include "Components/SynthComponent.h"
#include "Generators/AudioGenerator.h"
#include "HAL/CriticalSection.h"
#include "AudioGeneratorSynthComponent.generated.h"

#include <atomic>

UCLASS(ClassGroup = (Synth), meta = (BlueprintSpawnableComponent))
class VAVUVEROVEDE_API UAudioGeneratorSynthComponent : public USynthComponent
{
	GENERATED_BODY()

public:
	// Unregisters from the previous generator and registers with this one.
	UFUNCTION(BlueprintCallable)
	void SetAudioGenerator(UAudioGenerator* audioGenerator);
	// Takes every pending sample; false when none waits.
	bool GetAudioData(TArray<float>& Out);

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 SampleRateOfAudioGenerator = 48000;
	// 1 or 2.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 NumChannelsOfAudioGenerator = 2;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 NumSecondsToBuffer = 5;

	void BeginDestroy() override;

	// The buffer's capacity in samples (channels x rate x seconds).
	int32 Capacity() const { return NumChannelsOfAudioGenerator * SampleRateOfAudioGenerator * NumSecondsToBuffer; }

protected:
	bool Init(int32& SampleRate) override;
	void OnBeginGenerate() override;
	void OnEndGenerate() override;
	int32 OnGenerateAudio(float* OutAudio, int32 NumSamples) override;

private:
	void OnGeneratorBlock(const float* Samples, int32 NumSamples);

	TWeakObjectPtr<UAudioGenerator> AudioGenerator;
	FAudioGeneratorHandle GeneratorHandle;
	TArray<float> PendingSamples;
	FCriticalSection BufferLock;
	TArray<float> PlaybackSamples;
	int32 SamplesGenerated = 0;
	std::atomic<int32> bGeneratorActive{0};
	int32 ReadIndex = 0;
};
