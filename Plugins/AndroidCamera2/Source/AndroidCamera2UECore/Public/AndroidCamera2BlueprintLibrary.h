// Script functions of the device-camera interface; each finds the subsystem through the world's game
// instance and answers a default without one.
#pragma once

#include "CoreMinimal.h"
#include "AndroidCamera2Types.h"
#include "UObject/Object.h"
#include "AndroidCamera2BlueprintLibrary.generated.h"

class UAndroidCamera2Subsystem;

UCLASS()
class ANDROIDCAMERA2UECORE_API UAndroidCamera2BlueprintLibrary : public UObject
{
	GENERATED_BODY()

public:
	static UAndroidCamera2Subsystem* GetSubsystem(const UObject* WorldContext);

	static TArray<FString> GetCameraIdList(const UObject* WorldContext);
	static bool GetCameraIntrinsics(const UObject* WorldContext, const FString& CameraId, FAndroidCamera2Intrinsics& OutIntrinsics);
	static bool GetCameraLensPose(const UObject* WorldContext, const FString& CameraId, FAndroidCamera2LensPose& OutLensPose);
	static EAndroidCamera2State GetCameraState(const UObject* WorldContext);
	static bool InitializeCamera(const UObject* WorldContext, const FString& CameraId, EAndroidCamera2AEMode AEMode, EAndroidCamera2AFMode AFMode,
		EAndroidCamera2AWBMode AWBMode, EAndroidCamera2ControlMode ControlMode, EAndroidCamera2RotationMode RotMode, int32 previewWidth,
		int32 previewHeight, int32 targetFPS);
	static void PauseCapturing(const UObject* WorldContext);
	static void ResumeCapturing(const UObject* WorldContext);
	static void StopCapturing(const UObject* WorldContext);
	static FString AndroidCamera2Intrinsics_ToString(const FAndroidCamera2Intrinsics& In);
	static FString AndroidCamera2LensPose_ToString(const FAndroidCamera2LensPose& In);
};
