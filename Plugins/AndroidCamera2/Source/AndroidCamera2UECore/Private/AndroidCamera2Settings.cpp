#include "AndroidCamera2Settings.h"

#include "Engine/ContentRegistry.h"

DEFINE_LOG_CATEGORY_STATIC(LogAndroidCamera2Settings, Log, All);

namespace
{
	// The plug-in's own content (the planes' default render targets) lives under /AndroidCamera2/.
	struct FMountContent
	{
		FMountContent() { FContentRegistry::Get().AddMountPoint(TEXT("/AndroidCamera2/")); }
	};
	const FMountContent GMountContent;
}

UAndroidCamera2Settings::UAndroidCamera2Settings()
{
	RenderTargetDataYPlane.RenderTarget2D = FSoftObjectPath(TEXT("/AndroidCamera2/DefaultRenderTextures/YPlaneRT2D.YPlaneRT2D"));
	RenderTargetDataUPlane.RenderTarget2D = FSoftObjectPath(TEXT("/AndroidCamera2/DefaultRenderTextures/UPlaneRT2D.UPlaneRT2D"));
	RenderTargetDataVPlane.RenderTarget2D = FSoftObjectPath(TEXT("/AndroidCamera2/DefaultRenderTextures/VPlaneRT2D.VPlaneRT2D"));
}

void UAndroidCamera2Settings::PostInitProperties()
{
	Super::PostInitProperties();
	// A configured time-out that is no finite, non-negative number of seconds keeps the default.
	if (!FMath::IsFinite(CameraTimeOut) || CameraTimeOut < 0.f)
	{
		UE_LOG(LogAndroidCamera2Settings, Warning, TEXT("CameraTimeOut must be a number of seconds; 5 s is used"));
		CameraTimeOut = 5.f;
	}
}

const UAndroidCamera2Settings& UAndroidCamera2Settings::Get()
{
	return *GetDefault<UAndroidCamera2Settings>();
}
