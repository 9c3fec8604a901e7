/*
 * Carries sample blocks from a generator's callback to the synth's render callback, matching
 * channel count and sample rate on the way. Incoming blocks collect in PendingSamples; rendering
 * reads PlaybackSamples and, when that runs short, takes over the pending array whole. BufferLock
 * guards the hand-over between the two sides, and bGeneratorActive lets blocks in between
 * OnBeginGenerate and OnEndGenerate.
 */
#include "AudioGeneratorSynthComponent.h"

#include "DSP/SampleRateConverter.h"
#include "Misc/ScopeLock.h"

#include <cstring>

void UAudioGeneratorSynthComponent::SetAudioGenerator(UAudioGenerator* audioGenerator)
{
	if (UAudioGenerator* Previous = AudioGenerator.Get())
	{
		Previous->RemoveGeneratorDelegate(GeneratorHandle);
	}
	GeneratorHandle = FAudioGeneratorHandle();
	AudioGenerator = audioGenerator;
	if (audioGenerator)
	{
		TWeakObjectPtr<UAudioGeneratorSynthComponent> WeakThis(this);
		GeneratorHandle = audioGenerator->AddGeneratorDelegate([this](const float* Samples, int32 NumSamples) { OnGeneratorBlock(Samples, NumSamples); });
	}
}

void UAudioGeneratorSynthComponent::BeginDestroy()
{
	// The generator's block function holds this component: it is taken back before the component
	// goes, so no block reaches it from the generator's thread afterwards.
	SetAudioGenerator(nullptr);
	Super::BeginDestroy();
}

// Appends the pending samples to Out and removes them from the queue, so samples taken here no
// longer reach OnGenerateAudio.
bool UAudioGeneratorSynthComponent::GetAudioData(TArray<float>& Out)
{
	FScopeLock Lock(&BufferLock);
	if (PendingSamples.IsEmpty())
	{
		return false;
	}
	Out.Append(PendingSamples);
	PendingSamples.Reset();
	return true;
}

bool UAudioGeneratorSynthComponent::Init(int32& SampleRate)
{
	SampleRate = SampleRateOfAudioGenerator;
	NumChannels = NumChannelsOfAudioGenerator;
	FScopeLock Lock(&BufferLock);
	PendingSamples.Reserve(Capacity());
	PlaybackSamples.Reserve(Capacity());
	return true;
}

void UAudioGeneratorSynthComponent::OnBeginGenerate()
{
	// Zero makes OnGenerateAudio wait again for its first 1025 pending samples.
	SamplesGenerated = 0;
	ReadIndex = 0;
	PlaybackSamples.Reset();
	bGeneratorActive.store(1);
}

void UAudioGeneratorSynthComponent::OnEndGenerate()
{
	FScopeLock Lock(&BufferLock);
	ReadIndex = 0;
	bGeneratorActive.store(0);
	PendingSamples.Reset();
	PlaybackSamples.Reset();
}

void UAudioGeneratorSynthComponent::OnGeneratorBlock(const float* Samples, int32 NumSamples)
{
	UAudioGenerator* Generator = AudioGenerator.Get();
	if (!bGeneratorActive.load() || !Generator || !Samples || NumSamples <= 0)
	{
		return;
	}
	const int32 InChannels = Generator->GetNumChannels();
	if (InChannels != 1 && InChannels != 2)
	{
		return;
	}
	TArray<float> Block;
	if (InChannels == NumChannelsOfAudioGenerator)
	{
		Block.Append(Samples, NumSamples);
	}
	else if (NumChannelsOfAudioGenerator == 1)
	{
		// Keeps the first sample of each interleaved pair: L0 R0 L1 R1 becomes L0 L1.
		for (int32 Index = 0; Index < NumSamples; Index += 2)
		{
			Block.Add(Samples[Index]);
		}
	}
	else
	{
		Block.Reserve(NumSamples * 2);
		for (int32 Index = 0; Index < NumSamples; ++Index)
		{
			Block.Add(Samples[Index]);
			Block.Add(Samples[Index]);
		}
	}
	if (Generator->GetSampleRate() != SampleRateOfAudioGenerator && SampleRateOfAudioGenerator > 0 && Generator->GetSampleRate() > 0)
	{
		TUniquePtr<Audio::ISampleRateConverter> Converter(Audio::ISampleRateConverter::CreateSampleRateConverter());
		// The ratio is source rate over target rate: 48000 into 24000 gives 2.0.
		Converter->Init(static_cast<float>(static_cast<double>(Generator->GetSampleRate()) / SampleRateOfAudioGenerator), NumChannelsOfAudioGenerator);
		TArray<float> Converted;
		Converter->ProcessFullbuffer(Block.GetData(), Block.Num(), Converted);
		Block = MoveTemp(Converted);
	}
	// Conversion is finished before the lock is taken, so rendering waits for no more than the
	// append.
	FScopeLock Lock(&BufferLock);
	// A block that would overflow the buffer is dropped.
	if (PendingSamples.Num() + Block.Num() <= Capacity())
	{
		PendingSamples.Append(Block);
	}
}

int32 UAudioGeneratorSynthComponent::OnGenerateAudio(float* OutAudio, int32 NumSamples)
{
	const int32 Cap = Capacity();
	FScopeLock Lock(&BufferLock);
	if (PlaybackSamples.Num() > Cap)
	{
		PlaybackSamples.Reset();
		PendingSamples.Reset();
		return NumSamples;
	}
	// Playback waits for a little more than one block before it starts.
	if (SamplesGenerated == 0 && PendingSamples.Num() < 1025)
	{
		return NumSamples;
	}
	int32 Written = 0;
	// The request reaches past the playback array, so its tail is copied first and the rest comes
	// from the pending samples. With ReadIndex 900, 1024 samples held and 512 wanted, 124 come
	// from the old array and up to 388 from the new one.
	if (ReadIndex + NumSamples > PlaybackSamples.Num())
	{
		if (ReadIndex + NumSamples >= Cap)
		{
			return NumSamples;
		}
		const int32 Remaining = PlaybackSamples.Num() - ReadIndex;
		if (Remaining > 0)
		{
			std::memcpy(OutAudio, PlaybackSamples.GetData() + ReadIndex, Remaining * sizeof(float));
			Written = Remaining;
		}
		PlaybackSamples = MoveTemp(PendingSamples);
		PendingSamples.Reset();
		ReadIndex = 0;
	}
	if (ReadIndex < PlaybackSamples.Num())
	{
		const int32 Count = FMath::Min(NumSamples - Written, PlaybackSamples.Num() - ReadIndex);
		if (ReadIndex + Count >= Cap)
		{
			return NumSamples;
		}
		std::memcpy(OutAudio + Written, PlaybackSamples.GetData() + ReadIndex, Count * sizeof(float));
		ReadIndex += Count;
		Written += Count;
	}
	// Written can be less than NumSamples when the pending array was too short to fill the
	// request. Counting it also ends the start-up wait.
	SamplesGenerated += Written;
	return Written;
}
