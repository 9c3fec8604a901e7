// UAudioCaptureComponent: plays the default capture device through the audio mixer, as a synth
// component at the device's rate and channel count. Playback begins once JitterLatencyFrames frames
// more than the first block were captured, so the different moments at which capture and playback
// take their blocks never starve it.
#pragma once

#include "CoreMinimal.h"
#include "AudioCaptureCore.h"
#include "Components/SynthComponent.h"
#include "AudioCaptureComponent.generated.h"

UCLASS(BlueprintType)
class AUDIO_API UAudioCaptureComponent : public USynthComponent
{
	GENERATED_BODY()
public:
	UAudioCaptureComponent();

	UPROPERTY(EditAnywhere)
	int32 JitterLatencyFrames = 1024;

	void BeginDestroy() override;

protected:
	bool Init(int32& SampleRate) override;
	void OnBeginGenerate() override;
	void OnEndGenerate() override;
	int32 OnGenerateAudio(float* OutAudio, int32 NumSamples) override;

private:
	Audio::FAudioCaptureSynth CaptureSynth;
	TArray<float> CaptureAudioData;
	int32 ReadSampleIndex = 0;
	bool bPrebuffering = true;
};
