// UAudioGenerator: something that produces audio blocks (a microphone capture, for instance) and
// hands each block, as interleaved floats, to every function registered with it.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "AudioGenerator.generated.h"

// A block of NumSamples interleaved samples (all channels) in the generator's format.
using FOnAudioGenerate = TFunction<void(const float* InAudio, int32 NumSamples)>;

struct FAudioGeneratorHandle
{
	int32 Id = INDEX_NONE;
};

UCLASS(Abstract)
class AUDIO_API UAudioGenerator : public UObject
{
	GENERATED_BODY()
public:
	int32 GetSampleRate() const { return SampleRate; }
	int32 GetNumChannels() const { return NumChannels; }

	// Registers InFunction for every block from now on (any thread; blocks may arrive meanwhile).
	FAudioGeneratorHandle AddGeneratorDelegate(FOnAudioGenerate InFunction);
	// Nothing happens for a handle that is not registered.
	void RemoveGeneratorDelegate(FAudioGeneratorHandle InHandle);
	int32 GetNumGeneratorDelegates() const;

protected:
	void Init(int32 InSampleRate, int32 InNumChannels);
	// Calls every registered function with the block.
	void OnGeneratedAudio(const float* InAudio, int32 NumSamples);

	int32 SampleRate = 0;
	int32 NumChannels = 0;

private:
	mutable FCriticalSection DelegatesLock;
	TArray<TPair<int32, FOnAudioGenerate>> Delegates;
	int32 NextId = 0;
};
