// The description of the machine the viewer runs on, its platform tests, the overall graphics
// level, the per-scene renderer methods, the gaussian-splat quality presets and the device identifier.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "VornicHardwareManager.generated.h"

UENUM(BlueprintType)
enum class EDeviceCategory : uint8
{
	eUnitialized = 0,
	eDesktopComputer = 1,
	eTouchScreen = 2,
	eStandaloneHMD = 3,
};

UENUM(BlueprintType)
enum class EOSPlatform : uint8
{
	eUnknown = 0,
	eWindows = 1,
	eMac = 2,
	eLinux = 3,
	eIOS = 4,
	eAndroid = 5,
};

UENUM(BlueprintType)
enum class EAndroidVRDeviceType : uint8
{
	eUnknown = 0,
	eOculusQuest = 1,
	eOculusGo = 2,
	ePico = 3,
	eViveXR = 4,
};

USTRUCT(BlueprintType)
struct VORNICCORE_API FDeviceData
{
	GENERATED_BODY()

	UPROPERTY()
	FString VRDeviceName;

	UPROPERTY()
	FString CPUChipset;

	UPROPERTY()
	FString CPUBrand;

	UPROPERTY()
	EDeviceCategory DeviceCategory = EDeviceCategory::eUnitialized;

	UPROPERTY()
	EOSPlatform Platform = EOSPlatform::eUnknown;

	UPROPERTY()
	bool bHasHMD = false;

	UPROPERTY()
	bool bWithMetaXR = false;

	UPROPERTY()
	bool bWithPicoXR = false;

	UPROPERTY()
	EAndroidVRDeviceType AndroidVRType = EAndroidVRDeviceType::eUnknown;

	UPROPERTY()
	uint32 MaxSupportedMotionControllers = 0;
};

USTRUCT(BlueprintType)
struct VORNICCORE_API FSceneGraphicsSettings
{
	GENERATED_BODY()

	UPROPERTY()
	int32 DynamicGlobalIlluminationMethod = 0;

	UPROPERTY()
	int32 AntiAliasingMethod = 0;

	UPROPERTY()
	int32 ReflectionMethod = 0;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnAudioCapturePermissionGranted, bool);

class APlayerController;

class VORNICCORE_API FVornicHardwareManager
{
public:
	static FVornicHardwareManager* Get();

	void Init();
	FDeviceData GetDeviceData() const { return DeviceData; }
	EDeviceCategory GetDeviceCategory() const { return DeviceData.DeviceCategory; }
	bool HasHMD() const { return DeviceData.bHasHMD; }
	FName GetHMDSystemName() const { return FName(*DeviceData.VRDeviceName); }

	// The first network interface's hardware address as upper-case hexadecimal, no separators;
	// empty when the machine reports none.
	static FString GetDeviceUniqueId();
	static FString GetActiveVRRuntime() { return TEXT("N/A"); }

	static constexpr bool IsWindows() { return false; }
	static constexpr bool IsMacOS() { return false; }
	static constexpr bool IsLinux() { return true; }
	static constexpr bool IsAndroid() { return false; }
	static constexpr bool IsIOS() { return false; }
	static bool GetDesktopHasTouchScreen() { return false; }
	// True when the device the viewer runs on is a touch screen (Init chose eTouchScreen).
	static bool IsTouchScreenMode(bool /*bCheckDesktop*/) { return Get()->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen; }

	// Graphics: the overall level 0 (low) to 4 (cinematic) over the engine's user settings.
	// Reads the stored level from the settings database; when none (or a negative one) is stored,
	// detects the level automatically and stores the result.
	void InitGraphicsSettings();
	// 0..4 sets every scalability group and the resolution scale; -1 detects the level with the
	// hardware benchmark (a detected 3 is lowered to 2); other values change no group. Unless the
	// level is already current, the window mode is kept and the settings are applied and saved.
	static void SetGraphicsSettings(int32 Level);
	// The mean of nine group levels (shadows not counted), the fraction dropped.
	static int32 GetGraphicsSettings();
	// Sends the three renderer-method console commands through the controller (ignored when it
	// is not valid).
	void UpdateSceneGraphicsSettings(FSceneGraphicsSettings Settings, APlayerController* Controller);

	// Sets the gaussian-splat console variables of preset 0 (low), 2 (high) or the medium column
	// for any other value. Variables that are not registered are skipped.
	static void ApplySplatQualityPreset(int32 Preset);

	// Hex text of address bytes, two upper-case digits per byte.
	static FString FormatDeviceId(const TArray<uint8>& AddressBytes);

	FOnAudioCapturePermissionGranted OnAudioCapturePermissionGranted;

	FVornicHardwareManager() = default;

private:
	void InitInternal();
	// The head-mounted display test for the category already stored (the engine's XR system).
	bool DetectHMD() const;

	bool bInitialized = false;
	FDeviceData DeviceData;
};
