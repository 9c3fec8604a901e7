#pragma once

#include "CoreMinimal.h"
#include "AudioMixerBlueprintLibrary.h"
#include "Components/SynthComponent.h"
#include "UObject/Object.h"
#include "AudioTestTypes.generated.h"

// A synth that makes a sine at its own rate, and counts the starts and ends of generation.
UCLASS()
class UTestToneSynth : public USynthComponent
{
	GENERATED_BODY()
public:
	int32 Rate = 24000;
	float Frequency = 1000.f;
	float Amplitude = 0.25f;
	bool bFailInit = false;
	int32 Begins = 0;
	int32 Ends = 0;
	int64 Made = 0;

protected:
	bool Init(int32& SampleRate) override
	{
		SampleRate = Rate;
		NumChannels = 1;
		return !bFailInit;
	}
	void OnBeginGenerate() override { ++Begins; }
	void OnEndGenerate() override { ++Ends; }
	int32 OnGenerateAudio(float* OutAudio, int32 NumSamples) override
	{
		for (int32 I = 0; I < NumSamples; ++I)
		{
			OutAudio[I] = Amplitude * FMath::Sin(2.0 * UE_DOUBLE_PI * Frequency * double(Made++) / Rate);
		}
		return NumSamples;
	}
};

// Receives the audio mixer library's answers through its reflected functions.
UCLASS()
class UTestOutputProbe : public UObject
{
	GENERATED_BODY()
public:
	TArray<FAudioOutputDeviceInfo> Devices;
	int32 DeviceAnswers = 0;
	FSwapAudioOutputResult Swap;
	int32 SwapAnswers = 0;

	UFUNCTION()
	void OnDevicesObtained(const TArray<FAudioOutputDeviceInfo>& InDevices)
	{
		Devices = InDevices;
		++DeviceAnswers;
	}
	UFUNCTION()
	void OnSwapCompleted(const FSwapAudioOutputResult& Result)
	{
		Swap = Result;
		++SwapAnswers;
	}
};
