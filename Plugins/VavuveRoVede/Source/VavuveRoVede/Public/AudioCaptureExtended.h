// The microphone as an audio generator for speech recognition: a capture stream on a chosen input
// device (the default one unless a name matches), every block handed to the generator's registered
// functions and to OnCapturedAudio, and a simple level detector that tells whether the user has said
// anything since the last reset and when last.
#pragma once

#include "CoreMinimal.h"
#include "AudioCaptureCore.h"
#include "DSP/EnvelopeFollower.h"
#include "Generators/AudioGenerator.h"
#include "HAL/CriticalSection.h"
#include "AudioCaptureExtended.generated.h"

#include <atomic>

// A captured block: its float samples as bytes, frames, channels, rate; the flag is always true.
DECLARE_MULTICAST_DELEGATE_FiveParams(FOnAudioCaptureExtendedBlock, const uint8* /*AudioData*/, int32 /*NumFrames*/, int32 /*NumChannels*/,
	int32 /*SampleRate*/, bool);

UCLASS(BlueprintType)
class VAVUVEROVEDE_API UAudioCaptureExtended : public UAudioGenerator
{
	GENERATED_BODY()

public:
	~UAudioCaptureExtended() override;

	// Reopens an open stream on that device at once; otherwise remembers it for the next start.
	UFUNCTION(BlueprintCallable)
	void SetCapturingDevice(FName DeviceName);
	UFUNCTION(BlueprintCallable)
	void SetUseMicrophoneLevelDetector(bool useDetector) { bUseMicrophoneLevelDetector = useDetector; }
	// Opens the stream when needed and starts passing blocks on.
	UFUNCTION(BlueprintCallable)
	void StartCapturingAudio();
	// Stops passing blocks on and resets detection; the device stream stays open and running.
	UFUNCTION(BlueprintCallable)
	void StopCapturingAudio();
	UFUNCTION(BlueprintCallable)
	bool IsCapturingAudio() const;
	UFUNCTION(BlueprintCallable)
	FName GetChosenDeviceName() const { return ChosenDeviceName; }
	// The level envelope's current value for the first channel.
	UFUNCTION(BlueprintCallable)
	float GetCurrentAmplitude() const;
	UFUNCTION(BlueprintCallable)
	void ResetMicrophoneDetection();

	// Opens the stream on the device (none or an unknown name: the default device, and the chosen
	// name becomes none); true when it is open.
	bool EnsureOpenAudioStream(FName DeviceName);
	// Aborts an open stream.
	void CloseCapturingAudio();

	void BeginDestroy() override;

	// Envelope level at or above which a block counts as voice.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SilenceAmplitudeThreshold = 0.08f;
	UPROPERTY(BlueprintReadWrite)
	bool HasCapturedBeyondSilenceSamples = false;
	// Stream time (seconds) of the last block that counted as voice.
	UPROPERTY(BlueprintReadWrite)
	float LastCapturedBeyondSilenceStreamTime = 0.0f;
	// Attack of the level envelope, milliseconds.
	UPROPERTY(BlueprintReadWrite)
	float SilenceDetectionAttackTime = 2.0f;
	// Offered to scripts; the detector releases in 100 ms.
	UPROPERTY(BlueprintReadWrite)
	float SilenceDetectionReleaseTime = 1100.0f;

	FOnAudioCaptureExtendedBlock OnCapturedAudio;

	// Written on the game thread, read by the block function on the device's capture thread.
	std::atomic<bool> bUseMicrophoneLevelDetector{false};
	bool bEnvelopeReady = false;
	std::atomic<bool> bCapturing{false};
	FName ChosenDeviceName;

private:
	void OnAudioBlock(const float* Samples, int32 NumFrames, int32 InNumChannels, int32 InSampleRate, double StreamTime);

	Audio::FAudioCapture AudioCapture;
	// The level detector's state, followed on the capture thread and read or reset on the game thread.
	mutable FCriticalSection DetectorLock;
	Audio::FEnvelopeFollower EnvelopeFollower;
};
