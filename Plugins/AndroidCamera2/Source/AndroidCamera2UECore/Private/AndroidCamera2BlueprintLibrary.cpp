#include "AndroidCamera2BlueprintLibrary.h"

#include "AndroidCamera2Subsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"

UAndroidCamera2Subsystem* UAndroidCamera2BlueprintLibrary::GetSubsystem(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	const UGameInstance* Instance = World ? World->GetGameInstance() : nullptr;
	return Instance ? Instance->GetSubsystem<UAndroidCamera2Subsystem>() : nullptr;
}

TArray<FString> UAndroidCamera2BlueprintLibrary::GetCameraIdList(const UObject* WorldContext)
{
	const UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	return Subsystem ? Subsystem->GetCameraIdList() : TArray<FString>();
}

bool UAndroidCamera2BlueprintLibrary::GetCameraIntrinsics(const UObject* WorldContext, const FString& CameraId, FAndroidCamera2Intrinsics& OutIntrinsics)
{
	OutIntrinsics = FAndroidCamera2Intrinsics();
	const UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	return Subsystem && Subsystem->GetCameraIntrinsics(CameraId, OutIntrinsics);
}

bool UAndroidCamera2BlueprintLibrary::GetCameraLensPose(const UObject* WorldContext, const FString& CameraId, FAndroidCamera2LensPose& OutLensPose)
{
	OutLensPose = FAndroidCamera2LensPose();
	const UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	return Subsystem && Subsystem->GetCameraLensPose(CameraId, OutLensPose);
}

EAndroidCamera2State UAndroidCamera2BlueprintLibrary::GetCameraState(const UObject* WorldContext)
{
	const UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	return Subsystem ? Subsystem->GetCameraState() : EAndroidCamera2State::OFF;
}

bool UAndroidCamera2BlueprintLibrary::InitializeCamera(const UObject* WorldContext, const FString& CameraId, EAndroidCamera2AEMode AEMode,
	EAndroidCamera2AFMode AFMode, EAndroidCamera2AWBMode AWBMode, EAndroidCamera2ControlMode ControlMode, EAndroidCamera2RotationMode RotMode,
	int32 previewWidth, int32 previewHeight, int32 targetFPS)
{
	UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	return Subsystem && Subsystem->InitializeCamera(CameraId, AEMode, AFMode, AWBMode, ControlMode, RotMode, previewWidth, previewHeight, targetFPS);
}

void UAndroidCamera2BlueprintLibrary::PauseCapturing(const UObject* WorldContext)
{
	UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	if (Subsystem && Subsystem->GetCameraState() == EAndroidCamera2State::INITIALIZED)
	{
		Subsystem->SetCameraState(EAndroidCamera2State::PAUSED);
	}
}

void UAndroidCamera2BlueprintLibrary::ResumeCapturing(const UObject* WorldContext)
{
	UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext);
	if (Subsystem && Subsystem->GetCameraState() == EAndroidCamera2State::PAUSED)
	{
		Subsystem->SetCameraState(EAndroidCamera2State::INITIALIZED);
	}
}

void UAndroidCamera2BlueprintLibrary::StopCapturing(const UObject* WorldContext)
{
	if (UAndroidCamera2Subsystem* Subsystem = GetSubsystem(WorldContext))
	{
		Subsystem->StopCamera();
	}
}

FString UAndroidCamera2BlueprintLibrary::AndroidCamera2Intrinsics_ToString(const FAndroidCamera2Intrinsics& In)
{
	return FString::Printf(TEXT("FocalLength: (%.3f, %.3f), PrincipalPoint: (%.3f, %.3f), Skew: %.2f, ActiveSensorMin: (%d, %d), ActiveSensorMax: (%d, %d), "
								"FocalLengthMm: %.3f, SensorSizeMM: (%.3f, %.3f), SensorOrientation: %d"),
		In.FocalLength.X, In.FocalLength.Y, In.PrincipalPoint.X, In.PrincipalPoint.Y, In.Skew, In.ActiveSensorMin.X, In.ActiveSensorMin.Y,
		In.ActiveSensorMax.X, In.ActiveSensorMax.Y, In.FocalLengthMm, In.SensorSizeMM.X, In.SensorSizeMM.Y, In.SensorOrientation);
}

FString UAndroidCamera2BlueprintLibrary::AndroidCamera2LensPose_ToString(const FAndroidCamera2LensPose& In)
{
	return In.ToString();
}

FString FAndroidCamera2LensPose::ToString() const
{
	return FString::Printf(TEXT("OrientationDeviceCoor: (x=%.3f, y=%.3f, z=%.3f, w=%.3f), Location: (x=%.3f, y=%.3f, z=%.3f), Reference: %s"),
		OrientationDeviceCoord.X, OrientationDeviceCoord.Y, OrientationDeviceCoord.Z, OrientationDeviceCoord.W, LocationDeviceCoord.X,
		LocationDeviceCoord.Y, LocationDeviceCoord.Z, *UEnum::GetValueAsString(LensPoseReference));
}
