// UAudioCapture: the default capture device as an audio generator (blocks reach the functions
// registered with it while capturing), and the script library that makes one.
#pragma once

#include "CoreMinimal.h"
#include "AudioCaptureCore.h"
#include "Generators/AudioGenerator.h"
#include "AudioCapture.generated.h"

USTRUCT(BlueprintType)
struct AUDIO_API FAudioCaptureDeviceInfo
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FName DeviceName;
	UPROPERTY(BlueprintReadOnly)
	int32 NumInputChannels = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 SampleRate = 0;
};

UCLASS(BlueprintType)
class AUDIO_API UAudioCapture : public UAudioGenerator
{
	GENERATED_BODY()
public:
	UAudioCapture();
	~UAudioCapture() override;

	// Opens the default device; the generator takes its rate and channel count.
	bool OpenDefaultAudioStream();
	bool GetAudioCaptureDeviceInfo(FAudioCaptureDeviceInfo& OutInfo);
	UFUNCTION(BlueprintCallable)
	void StartCapturingAudio();
	UFUNCTION(BlueprintCallable)
	void StopCapturingAudio();
	UFUNCTION(BlueprintCallable)
	bool IsCapturingAudio();

	void BeginDestroy() override;

protected:
	Audio::FAudioCapture AudioCapture;
};

UCLASS()
class AUDIO_API UAudioCaptureFunctionLibrary : public UObject
{
	GENERATED_BODY()
public:
	// A capture object on the default device with its stream open; null when there is no device.
	UFUNCTION(BlueprintCallable)
	static UAudioCapture* CreateAudioCapture();
};
