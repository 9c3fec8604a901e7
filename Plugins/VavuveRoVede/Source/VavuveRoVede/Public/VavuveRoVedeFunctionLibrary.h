// Script helpers of speech recognition: the capture devices, capture objects for voice commands, and
// the conversion every recogniser input goes through (one channel, the recogniser's rate, the 16-bit
// value range as floats).
#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "UObject/Object.h"
#include "VavuveRoVedeFunctionLibrary.generated.h"

class UAudioCaptureExtended;
struct FSessionAudioBuffer;

USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTUCaptureDeviceInfo
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString DeviceName;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString DeviceId;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 InputChannels = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 PreferredSampleRate = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool SupportsHardwareAEC = false;
};

// Static functions on a plain object, as the engine layer's own function libraries are (it has no
// separate library base, and nothing here needs one).
UCLASS()
class VAVUVEROVEDE_API UVavuveRoVedeFunctionLibrary : public UObject
{
	GENERATED_BODY()

public:
	// A new capture object in the transient package.
	UFUNCTION(BlueprintCallable)
	static UAudioCaptureExtended* CreateAudioCaptureExtended();
	// The input devices of this machine (empty when there is no capture support).
	UFUNCTION(BlueprintCallable)
	static void GetAudioCaptureDeviceList(TArray<FSTUCaptureDeviceInfo>& OutAudioCaptureDevices);

	// The chunk's first channel at TargetSampleRate, scaled to the 16-bit value range
	// (min(x, 1) * 32767, and -32767 for -1 and below). The samples lie in Buffer or one of the
	// caller's scratch arrays, which are reused between calls.
	static TArrayView<float> ConvertAudioBufferToVoiceAPIRequirement(FSessionAudioBuffer& Buffer, TArray<float>& MonoScratch,
		TArray<float>& ResampleScratch, float TargetSampleRate);
};
