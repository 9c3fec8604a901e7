// Types of the device-camera interface: camera states and request modes, intrinsics and lens pose.
#pragma once

#include "CoreMinimal.h"
#include "AndroidCamera2Types.generated.h"

UENUM(BlueprintType)
enum class EAndroidCamera2State : uint8
{
	// The numbers run from 0 in declaration order, and Blueprint assets and casts depend on them,
	// so a new state goes at the end.
	OFF,
	WAITING_INIT,
	INITIALIZED,
	FAIL_INIT,
	PAUSED,
};

// The order matches Android's CONTROL_AE_MODE constants, OFF = 0 to ON_EXTERNAL_FLASH = 5; a value
// put in between would shift the later ones away from the platform's numbers.
UENUM(BlueprintType)
enum class EAndroidCamera2AEMode : uint8
{
	OFF,
	ON,
	ON_AUTO_FLASH,
	ON_ALWAYS_FLASH,
	ON_AUTO_FLASH_REDEYE,
	ON_EXTERNAL_FLASH,
};

UENUM(BlueprintType)
enum class EAndroidCamera2AFMode : uint8
{
	OFF,
	AUTO,
	MACRO,
	CONTINUOUS_VIDEO,
	CONTINUOUS_PICTURE,
	EDOF,
};

UENUM(BlueprintType)
enum class EAndroidCamera2AWBMode : uint8
{
	OFF,
	AUTO,
	INCANDESCENT,
	FLUORESCENT,
	WARM_FLUORESCENT,
	DAYLIGHT,
	CLOUDY_DAYLIGHT,
	TWILIGHT,
	SHADE,
};

UENUM(BlueprintType)
enum class EAndroidCamera2ControlMode : uint8
{
	OFF,
	AUTO,
	USE_SCENE_MODE,
	OFF_KEEP_STATE,
	USE_EXTENDED_SCENE_MODE,
};

// The first four values count quarter turns, so R270 is 3 and 3 * 90 = 270. RSensor is 4 and
// stands for no fixed angle: the same product would give 360, so it needs its own case.
UENUM(BlueprintType)
enum class EAndroidCamera2RotationMode : uint8
{
	R0,
	R90,
	R180,
	R270,
	RSensor,
};

UENUM(BlueprintType)
enum class EAndroidCamera2LensPoseReference : uint8
{
	PRIMARY_CAMERA,
	GYROSCOPE,
	UNDEFINED,
	AUTOMOTIVE,
};

USTRUCT(BlueprintType)
struct ANDROIDCAMERA2UECORE_API FAndroidCamera2Intrinsics
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FVector2f FocalLength = FVector2f::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	FVector2f PrincipalPoint = FVector2f::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	float Skew = 0.f;
	UPROPERTY(BlueprintReadOnly)
	FIntPoint ActiveSensorMin = FIntPoint::ZeroValue;
	UPROPERTY(BlueprintReadOnly)
	FIntPoint ActiveSensorMax = FIntPoint::ZeroValue;
	// Zero until filled in, like the other lengths here, so check it before dividing by it.
	UPROPERTY(BlueprintReadOnly)
	float FocalLengthMm = 0.f;
	UPROPERTY(BlueprintReadOnly)
	FVector2f SensorSizeMM = FVector2f::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	int32 SensorOrientation = 0;
};

USTRUCT(BlueprintType)
struct ANDROIDCAMERA2UECORE_API FAndroidCamera2LensPose
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FQuat OrientationDeviceCoord = FQuat::Identity;
	UPROPERTY(BlueprintReadOnly)
	FVector LocationDeviceCoord = FVector::ZeroVector;
	UPROPERTY(BlueprintReadOnly)
	FQuat OrientationUECoord = FQuat::Identity;
	UPROPERTY(BlueprintReadOnly)
	FVector LocationUECoord = FVector::ZeroVector;
	// UNDEFINED is 2, not 0, so without this initializer a zeroed pose would claim PRIMARY_CAMERA
	// as its reference.
	UPROPERTY(BlueprintReadOnly)
	EAndroidCamera2LensPoseReference LensPoseReference = EAndroidCamera2LensPoseReference::UNDEFINED;

	FString ToString() const;
};
