#include "MediaLimits.h"

#include "CameraCapture.h"
#include "Misc/LimitSetting.h"
#include "VirtualCameraDevices.h"

namespace MediaLimitsSettings
{
	const TLimitSetting<int32> MaxDimension(TEXT("Media"), TEXT("MaxDimension"), FCameraCapture::MaxDimension, 16, 16384);
	const TLimitSetting<int32> MaxCameraImages(TEXT("Media"), TEXT("MaxCameraImages"), FVirtualCameraDevices::MaxImages, 1, 100000);
	const TLimitSetting<double> MaxCameraFrameRate(TEXT("Media"), TEXT("MaxCameraFrameRate"), 240.0, 1.0, 1000.0);
}

namespace MediaLimits
{
	int32 MaxDimension() { return MediaLimitsSettings::MaxDimension.Get(); }
	int32 MaxCameraImages() { return MediaLimitsSettings::MaxCameraImages.Get(); }
	double MaxCameraFrameRate() { return MediaLimitsSettings::MaxCameraFrameRate.Get(); }
}
