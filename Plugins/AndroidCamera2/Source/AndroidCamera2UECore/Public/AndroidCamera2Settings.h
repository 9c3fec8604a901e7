// Settings of the device-camera interface, read from the engine ini section
// [/Script/AndroidCamera2UECore.AndroidCamera2Settings].
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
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
	// The render target's object path.
	UPROPERTY(EditAnywhere)
	FString RenderTarget2D;
};

UCLASS()
class ANDROIDCAMERA2UECORE_API UAndroidCamera2Settings : public UObject
{
	GENERATED_BODY()

public:
	UAndroidCamera2Settings();

	// The settings as configured (read once).
	static const UAndroidCamera2Settings& Get();
	void LoadConfig();

	UPROPERTY(EditAnywhere)
	FAndroidCamera2OutputDataSettings RenderTargetDataYPlane;
	UPROPERTY(EditAnywhere)
	FAndroidCamera2OutputDataSettings RenderTargetDataUPlane;
	UPROPERTY(EditAnywhere)
	FAndroidCamera2OutputDataSettings RenderTargetDataVPlane;
	// Seconds a starting camera may take to deliver its first frame.
	UPROPERTY(EditAnywhere)
	float CameraTimeOut = 5.f;
	UPROPERTY(EditAnywhere)
	bool bRequestHeadsetCameraPermission = false;
};
