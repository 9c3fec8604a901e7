#include "AndroidCamera2Settings.h"

#include "Engine/ContentRegistry.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const SettingsSection = TEXT("/Script/AndroidCamera2UECore.AndroidCamera2Settings");

	// The plug-in's own content (the planes' default render targets) lives under /AndroidCamera2/.
	struct FMountContent
	{
		FMountContent() { FContentRegistry::Get().AddMountPoint(TEXT("/AndroidCamera2/")); }
	};
	const FMountContent GMountContent;
}

UAndroidCamera2Settings::UAndroidCamera2Settings()
{
	RenderTargetDataYPlane.RenderTarget2D = TEXT("/AndroidCamera2/DefaultRenderTextures/YPlaneRT2D.YPlaneRT2D");
	RenderTargetDataUPlane.RenderTarget2D = TEXT("/AndroidCamera2/DefaultRenderTextures/UPlaneRT2D.UPlaneRT2D");
	RenderTargetDataVPlane.RenderTarget2D = TEXT("/AndroidCamera2/DefaultRenderTextures/VPlaneRT2D.VPlaneRT2D");
}

const UAndroidCamera2Settings& UAndroidCamera2Settings::Get()
{
	static UAndroidCamera2Settings* Settings = []
	{
		UAndroidCamera2Settings* Made = NewObject<UAndroidCamera2Settings>(GetTransientPackage());
		Made->AddToRoot();
		Made->LoadConfig();
		return Made;
	}();
	return *Settings;
}

void UAndroidCamera2Settings::LoadConfig()
{
	if (!GConfig)
	{
		return;
	}
	float TimeOut = CameraTimeOut;
	if (GConfig->GetFloat(SettingsSection, TEXT("CameraTimeOut"), TimeOut, GEngineIni) && FMath::IsFinite(TimeOut) && TimeOut >= 0.f)
	{
		CameraTimeOut = TimeOut;
	}
	GConfig->GetBool(SettingsSection, TEXT("bRequestHeadsetCameraPermission"), bRequestHeadsetCameraPermission, GEngineIni);
}
