// The microphone capture of voice commands: the engine's capture on a chosen input device (the one
// voice chat uses), with its raw blocks also offered on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "AudioCapture.h"
#include "AudioCaptureExtended.generated.h"

// A block of captured audio: its bytes (32-bit float samples), frames, channels, rate and whether
// frames were lost before it.
DECLARE_MULTICAST_DELEGATE_FiveParams(FOnAudioCaptureExtendedRaw, const TArray<uint8>&, int32, int32, int32, bool);

UCLASS()
class VAVUVEROVEDE_API UAudioCaptureExtended : public UAudioCapture
{
	GENERATED_BODY()

public:
	void SetUseMicrophoneLevelDetector(bool bUse) { bUseLevelDetector = bUse; }
	bool UsesMicrophoneLevelDetector() const { return bUseLevelDetector; }
	// The input device by its name; an unknown or empty name is the default device.
	void SetCapturingDevice(const FName& DeviceName);
	FName GetCapturingDevice() const { return CapturingDevice; }
	// Opens the stream on the chosen device when needed and starts it; false when there is no device.
	bool StartCapturingAudio();
	void StopCapturingAudio();
	// Stops and closes the stream.
	void CloseCapturingAudio();

	FOnAudioCaptureExtendedRaw OnAudioCaptureRaw;

private:
	bool OpenStream();

	FName CapturingDevice;
	bool bUseLevelDetector = false;
};
