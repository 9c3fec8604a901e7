#include "MediaCaptureSupport.h"

#include "CameraCapture.h"
#include "VirtualCaptureDevices.h"

namespace MediaCaptureSupport
{
	const TCHAR* GetVideoCaptureScheme()
	{
		return TEXT("vidcap://");
	}

	void EnumerateAudioCaptureDevices(TArray<FMediaCaptureDeviceInfo>& OutDeviceInfos)
	{
		OutDeviceInfos.Reset();
		for (const Audio::FCaptureDeviceInfo& Device : Audio::FVirtualCaptureDevices::Get().GetDevices())
		{
			FMediaCaptureDeviceInfo& Info = OutDeviceInfos.AddDefaulted_GetRef();
			const FString Id = Device.DeviceId.IsEmpty() ? Device.DeviceName : Device.DeviceId;
			Info.DisplayName = Device.DeviceName;
			Info.Info = Id;
			Info.Type = EMediaCaptureDeviceType::Audio;
			Info.Url = FString(TEXT("audcap://")) + Id;
		}
	}

	void EnumerateVideoCaptureDevices(TArray<FMediaCaptureDeviceInfo>& OutDeviceInfos)
	{
		OutDeviceInfos.Reset();
		for (const FCameraDeviceInfo& Camera : FCameraCapture::GetCaptureDevicesAvailable())
		{
			FMediaCaptureDeviceInfo& Info = OutDeviceInfos.AddDefaulted_GetRef();
			Info.DisplayName = Camera.Name;
			Info.Info = Camera.Id;
			Info.Type = Camera.Type;
			Info.Url = Camera.Url;
		}
	}
}
