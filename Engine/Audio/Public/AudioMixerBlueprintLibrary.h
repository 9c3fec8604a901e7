// The audio mixer's functions by world context: the sound outputs of the machine and moving a
// world's audio device to another one. Answers arrive through the delegates on the game thread,
// on a later frame.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ScriptDelegates.h"
#include "AudioMixerBlueprintLibrary.generated.h"

UENUM(BlueprintType)
enum class EAudioMixerStreamDataFormat : uint8
{
	Unknown,
	Float,
	Int16,
	Unsupported,
};

UENUM(BlueprintType)
enum class EAudioMixerChannel : uint8
{
	FrontLeft,
	FrontRight,
	FrontCenter,
	LowFrequency,
	BackLeft,
	BackRight,
	FrontLeftOfCenter,
	FrontRightOfCenter,
	BackCenter,
	SideLeft,
	SideRight,
	Unknown,
};

// One sound output of the machine.
USTRUCT(BlueprintType)
struct AUDIO_API FAudioOutputDeviceInfo
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FString Name;
	// What SwapAudioOutputDevice takes (SDL's device name).
	UPROPERTY(BlueprintReadOnly)
	FString DeviceId;
	UPROPERTY(BlueprintReadOnly)
	int32 NumChannels = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 SampleRate = 0;
	// The format the mixer hands the output (the driver converts to the card's own).
	UPROPERTY(BlueprintReadOnly)
	EAudioMixerStreamDataFormat Format = EAudioMixerStreamDataFormat::Unknown;
	UPROPERTY(BlueprintReadOnly)
	TArray<EAudioMixerChannel> OutputChannelArray;
	UPROPERTY(BlueprintReadOnly)
	bool bIsSystemDefault = false;
	// The world's audio device plays on it.
	UPROPERTY(BlueprintReadOnly)
	bool bIsCurrentDevice = false;
};

UENUM(BlueprintType)
enum class ESwapAudioOutputDeviceResultState : uint8
{
	Failure,
	Success,
	None,
};

USTRUCT(BlueprintType)
struct AUDIO_API FSwapAudioOutputResult
{
	GENERATED_BODY()

	// The output the device plays on after the swap (empty for the null output).
	UPROPERTY(BlueprintReadOnly)
	FString CurrentDeviceId;
	UPROPERTY(BlueprintReadOnly)
	FString RequestedDeviceId;
	UPROPERTY(BlueprintReadOnly)
	ESwapAudioOutputDeviceResultState Result = ESwapAudioOutputDeviceResultState::None;
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FOnAudioOutputDevicesObtained, const TArray<FAudioOutputDeviceInfo>&, AvailableDeviceInfo);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnMainAudioOutputDeviceObtained, const FString&, CurrentDevice);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnCompletedDeviceSwap, const FSwapAudioOutputResult&, SwapResult);

UCLASS()
class AUDIO_API UAudioMixerBlueprintLibrary : public UObject
{
	GENERATED_BODY()

public:
	// The machine's sound outputs, the one the context's world plays on marked current. Empty where
	// the world has no audio device (servers, -nosound) or SDL finds no output.
	static void GetAvailableAudioOutputDevices(const UObject* WorldContextObject, const FOnAudioOutputDevicesObtained& OnObtainDevicesEvent);
	// The name of the output the context's world plays on (empty where it has none).
	static void GetCurrentAudioOutputDeviceName(const UObject* WorldContextObject, const FOnMainAudioOutputDeviceObtained& OnObtainCurrentDeviceEvent);
	// Moves the world's audio device to that output; the result says where it plays afterwards.
	static void SwapAudioOutputDevice(const UObject* WorldContextObject, const FString& NewDeviceId, const FOnCompletedDeviceSwap& OnCompletedDeviceSwap);
};
