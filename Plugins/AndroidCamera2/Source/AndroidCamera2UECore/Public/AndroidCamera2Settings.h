// Settings of the device-camera interface: per plane whether it is uploaded into its render target
// and whether a CPU copy is kept, the render targets, and how long a starting camera may take. They
// are read from the "AndroidCamera2" configuration file (Config/DefaultAndroidCamera2.ini, section
// [/Script/AndroidCamera2UECore.AndroidCamera2Settings]) into the class's default object.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureRenderTarget2D.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "AndroidCamera2Settings.generated.h"

USTRUCT(BlueprintType)
struct ANDROIDCAMERA2UECORE_API FAndroidCamera2OutputDataSettings
{
	GENERATED_BODY()

	// Upload this plane into its render target.
	UPROPERTY(EditAnywhere)
	bool bRender = true;
	// Keep a CPU copy of this plane.
	UPROPERTY(EditAnywhere)
	bool bCaptureBuffer = true;
	UPROPERTY(EditAnywhere)
	TSoftObjectPtr<UTextureRenderTarget2D> RenderTarget2D;
};

UCLASS(Config = AndroidCamera2)
class ANDROIDCAMERA2UECORE_API UAndroidCamera2Settings : public UObject
{
	GENERATED_BODY()

public:
	UAndroidCamera2Settings();
	void PostInitProperties() override;

	// The settings' default object, as configured.
	static const UAndroidCamera2Settings& Get();

	UPROPERTY(EditAnywhere, Config)
	FAndroidCamera2OutputDataSettings RenderTargetDataYPlane;
	UPROPERTY(EditAnywhere, Config)
	FAndroidCamera2OutputDataSettings RenderTargetDataUPlane;
	UPROPERTY(EditAnywhere, Config)
	FAndroidCamera2OutputDataSettings RenderTargetDataVPlane;
	// Seconds a starting camera may take to deliver its first frame.
	UPROPERTY(EditAnywhere, Config)
	float CameraTimeOut = 5.f;
	UPROPERTY(EditAnywhere, Config)
	bool bRequestHeadsetCameraPermission = false;
};
