// The capture devices of this machine as media addresses: cameras ("vidcap://<id>", which media
// players open) and microphones ("audcap://<id>").
#pragma once

#include "CoreMinimal.h"

enum class EMediaCaptureDeviceType : uint8
{
	Unknown,
	Audio,
	AudioLoopback,
	AudioSoftware,
	Video,
	VideoSoftware,
	Webcam,
	WebcamFront,
	WebcamRear,
};

struct FMediaCaptureDeviceInfo
{
	FString DisplayName;
	// The device's id.
	FString Info;
	EMediaCaptureDeviceType Type = EMediaCaptureDeviceType::Unknown;
	FString Url;
};

namespace MediaCaptureSupport
{
	MEDIA_API void EnumerateAudioCaptureDevices(TArray<FMediaCaptureDeviceInfo>& OutDeviceInfos);
	MEDIA_API void EnumerateVideoCaptureDevices(TArray<FMediaCaptureDeviceInfo>& OutDeviceInfos);
	// The prefix of camera addresses.
	MEDIA_API const TCHAR* GetVideoCaptureScheme();
}
