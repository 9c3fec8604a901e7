/*
 * Works out what kind of device the program runs on and applies graphics quality to the engine.
 * Init fills DeviceData from launch options or the game ini; the category is settled first because
 * headset detection and the controller count depend on it. Graphics levels are read and written
 * through the engine's user settings, while the level stored in the database decides whether a
 * first benchmark is needed. Scene rendering methods and splat presets go to console variables and
 * leave DeviceData alone.
 */
#include "Managers/VornicHardwareManager.h"

#include "Engine/Engine.h"
#include "GameFramework/GameUserSettings.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "IHeadMountedDisplay.h"
#include "IHeadMountedDisplayModule.h"
#include "IXRTrackingSystem.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Templates/UniquePtr.h"

#include <charconv>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GDeviceOptions(TEXT("Devices"), 120,
	{
		{TEXT("Device"), TEXT("<category>"), TEXT("the device category to run as (e.g. DesktopComputer, TouchScreen, StandaloneHMD)")},
		{TEXT("DevicePlatform"), TEXT("<platform>"), TEXT("the platform to run as (e.g. Linux, Android)")},
		{TEXT("AndroidVRType"), TEXT("<type>"), TEXT("the kind of Android headset to run as")},
	});

namespace
{
// A variable that is not registered is skipped silently, so a preset can name variables of a
// renderer that is not loaded. The game-setting priority ranks below the console, so a value typed
// there by the user stays.
void SetSplatCVarFloat(const TCHAR* Name, float Value)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	if (!Variable)
	{
		return;
	}
	// "%g" form (six significant digits), independent of the process locale.
	char Buffer[64];
	// One byte is held back for the terminator written next, because to_chars does not add one.
	// With six digits 2.828427 becomes "2.82843".
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer) - 1, Value, std::chars_format::general, 6);
	*Result.ptr = '\0';
	Variable->Set(UTF8_TO_TCHAR(Buffer), ECVF_SetByGameSetting);
}

void SetSplatCVarInt(const TCHAR* Name, int32 Value)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	if (!Variable)
	{
		return;
	}
	Variable->Set(*FString::Printf(TEXT("%d"), Value), ECVF_SetByGameSetting);
}

// Which device the viewer runs on: the launch option (-Device=, -DevicePlatform=, -AndroidVRType=)
// or the setting of the same meaning in the game ini ([/Script/VornicCore.VornicHardwareManager]
// DeviceCategory, Platform, AndroidVRType). Values are the enumerators' names, with or without the
// leading "e" ("TouchScreen", "eStandaloneHMD"), in any case.
FString DeviceChoice(const TCHAR* Option, const TCHAR* Setting)
{
	// The launch option wins over the ini. An option given without a value counts as absent, and
	// when neither source has one the result is empty, which ParseChoice takes as "keep the
	// default" without a warning.
	FString Value;
	if (FParse::Value(FCommandLine::Get(), Option, Value) && !Value.IsEmpty())
	{
		return Value;
	}
	if (GConfig != nullptr)
	{
		GConfig->GetString(TEXT("/Script/VornicCore.VornicHardwareManager"), Setting, Value, GGameIni);
	}
	return Value;
}

// The index of the matching name is cast straight to the enumerator, so Names must list the
// enumerators in order from value 0. OutValue is written only on a match and otherwise keeps the
// caller's default.
template <typename EnumType, int32 Count>
bool ParseChoice(const FString& Text, const TCHAR* const (&Names)[Count], EnumType& OutValue)
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// RightChop(1) drops the leading "e": "touchscreen" matches "eTouchScreen" at index 2 of
		// the categories.
		if (Text.Equals(Names[Index], ESearchCase::IgnoreCase) || Text.Equals(FString(Names[Index]).RightChop(1), ESearchCase::IgnoreCase))
		{
			OutValue = static_cast<EnumType>(Index);
			return true;
		}
	}
	if (!Text.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("Unknown device choice \"%s\"; the default is kept"), *Text);
	}
	return false;
}
} // namespace

// The instance is made on the first call and owned by the static pointer until exit, so callers
// must not delete it.
FVornicHardwareManager* FVornicHardwareManager::Get()
{
	static TUniquePtr<FVornicHardwareManager> Instance(new FVornicHardwareManager());
	return Instance.Get();
}

void FVornicHardwareManager::Init()
{
	if (!bInitialized)
	{
		InitInternal();
	}
}

// Fills DeviceData in dependency order: defaults, then overrides, then headset detection, then
// what follows from the headset. Moving DetectHMD above the category override would test for the
// wrong kind of device.
void FVornicHardwareManager::InitInternal()
{
	DeviceData = FDeviceData();
	DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	DeviceData.Platform = EOSPlatform::eLinux;
	DeviceData.AndroidVRType = EAndroidVRDeviceType::eUnknown;
	static const TCHAR* const Categories[] = {TEXT("eUnitialized"), TEXT("eDesktopComputer"), TEXT("eTouchScreen"), TEXT("eStandaloneHMD")};
	static const TCHAR* const Platforms[] = {TEXT("eUnknown"), TEXT("eWindows"), TEXT("eMac"), TEXT("eLinux"), TEXT("eIOS"), TEXT("eAndroid")};
	static const TCHAR* const AndroidTypes[] = {TEXT("eUnknown"), TEXT("eOculusQuest"), TEXT("eOculusGo"), TEXT("ePico"), TEXT("eViveXR")};
	// Parsed into a local first, so that naming "Unitialized" is turned down and the desktop
	// default stays. The other two choices accept their "Unknown" value and are parsed straight
	// into DeviceData.
	EDeviceCategory Category = DeviceData.DeviceCategory;
	if (ParseChoice(DeviceChoice(TEXT("-Device="), TEXT("DeviceCategory")), Categories, Category) && Category != EDeviceCategory::eUnitialized)
	{
		DeviceData.DeviceCategory = Category;
	}
	ParseChoice(DeviceChoice(TEXT("-DevicePlatform="), TEXT("Platform")), Platforms, DeviceData.Platform);
	ParseChoice(DeviceChoice(TEXT("-AndroidVRType="), TEXT("AndroidVRType")), AndroidTypes, DeviceData.AndroidVRType);
	DeviceData.bHasHMD = DetectHMD();
	// Two controllers are counted only for a desktop with a headset. A standalone headset gets 0
	// here although bHasHMD is true for it.
	DeviceData.MaxSupportedMotionControllers =
		(DeviceData.bHasHMD && DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer) ? 2u : 0u;
	// The display is enabled first, so start-up leaves it enabled whether or not a headset is there.
	if (!UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled())
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
	}
	if (IHeadMountedDisplayModule::IsAvailable())
	{
		DeviceData.VRDeviceName = IHeadMountedDisplayModule::Get().GetDeviceSystemName();
	}
	else
	{
		// Without a headset module the name comes from the active XR system. NAME_None is turned
		// into an empty string, as it would otherwise be stored as the text "None".
		const FName DeviceName = UHeadMountedDisplayFunctionLibrary::GetHMDDeviceName();
		DeviceData.VRDeviceName = DeviceName.IsNone() ? FString() : DeviceName.ToString();
	}
	DeviceData.CPUChipset = FPlatformMisc::GetCPUChipset();
	DeviceData.CPUBrand = FPlatformMisc::GetCPUBrand();
	DeviceData.bWithMetaXR = false;
	DeviceData.bWithPicoXR = false;
	bInitialized = true;
}

// Reads DeviceData.DeviceCategory, so the category must be final before the call. Desktop and
// touch screen need a live XR device; the remaining category is a headset by definition and needs
// no check.
bool FVornicHardwareManager::DetectHMD() const
{
	const TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
	const bool bHasDevice = XR.IsValid() && XR->GetHMDDevice() != nullptr;
	switch (DeviceData.DeviceCategory)
	{
	case EDeviceCategory::eDesktopComputer:
	{
		if (!bHasDevice)
		{
			return false;
		}
		// One headset under OpenXR counts only when the runtime describes a real system.
		const TArray<FXRDeviceId> Headsets = UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices(NAME_None, EXRTrackedDeviceType::HeadMountedDisplay);
		// XR can be dereferenced here because bHasDevice already required it to be valid. With no
		// system behind the runtime the flags are 0 and the headset does not count.
		if (Headsets.Num() == 1 && XR->GetSystemName() == FName(TEXT("OpenXR")))
		{
			return UHeadMountedDisplayFunctionLibrary::GetXRSystemFlags() != 0;
		}
		return true;
	}
	case EDeviceCategory::eTouchScreen:
		return bHasDevice;
	default:
		return true;
	}
}

// Runs the hardware benchmark only while the database holds no level. The level it arrives at is
// stored, so later starts return early and keep what the user has since chosen.
void FVornicHardwareManager::InitGraphicsSettings()
{
	// A negative start value means "nothing stored": it survives when there is no database or the
	// query leaves it unchanged, and both cases lead to the benchmark.
	int32 StoredLevel = -99;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->GetGraphicsSettings(StoredLevel);
	}
	if (StoredLevel >= 0)
	{
		// The engine's own saved user settings already carry the level.
		return;
	}
	SetGraphicsSettings(-1);
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->UpdateGraphicsSettings(GetGraphicsSettings());
	}
}

// The overall level is the average of nine quality groups, rounded down by integer division: eight
// groups at 2 and one at 3 give 19 / 9 = 2.
int32 FVornicHardwareManager::GetGraphicsSettings()
{
	const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	const int32 Sum = Settings->GetViewDistanceQuality() + Settings->GetAntiAliasingQuality() + Settings->GetPostProcessingQuality()
		+ Settings->GetGlobalIlluminationQuality() + Settings->GetReflectionQuality() + Settings->GetTextureQuality()
		+ Settings->GetVisualEffectQuality() + Settings->GetFoliageQuality() + Settings->GetShadingQuality();
	return Sum / 9;
}

// Level -1 asks for the benchmark and 0 to 4 set every group below to that level. Any other value
// changes no quality but still goes through the apply and save steps at the end. Nothing happens
// when the average already equals Level.
void FVornicHardwareManager::SetGraphicsSettings(int32 Level)
{
	if (GetGraphicsSettings() == Level)
	{
		return;
	}
	UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	// Taken before the quality changes and put back after them, so that choosing a quality level
	// does not change the window mode.
	const EWindowMode::Type WindowMode = Settings->GetFullscreenMode();
	if (Level == -1)
	{
		Settings->RunHardwareBenchmark(10, 1.0f, 1.0f);
		Settings->ApplyHardwareBenchmarkResults();
		Settings->SaveSettings();
		// A benchmark result of 3 is lowered to 2. The nested call takes the explicit branch, so
		// it cannot run the benchmark again.
		if (GetGraphicsSettings() == 3)
		{
			SetGraphicsSettings(2);
		}
	}
	else if (Level >= 0 && Level <= 4)
	{
		Settings->SetViewDistanceQuality(Level);
		Settings->SetAntiAliasingQuality(Level);
		Settings->SetPostProcessingQuality(Level);
		Settings->SetShadowQuality(Level);
		Settings->SetGlobalIlluminationQuality(Level);
		Settings->SetReflectionQuality(Level);
		Settings->SetTextureQuality(Level);
		Settings->SetVisualEffectQuality(Level);
		Settings->SetFoliageQuality(Level);
		Settings->SetShadingQuality(Level);
		// Indexed by Level, so it needs one entry for each value the branch above lets through.
		// The value is a position between the engine's lowest and highest resolution scale, not a
		// screen percentage.
		constexpr float ScaleByLevel[5] = {0.85f, 0.95f, 1.0f, 1.0f, 2.0f};
		Settings->SetResolutionScaleNormalized(ScaleByLevel[Level]);
	}
	Settings->SetFullscreenMode(WindowMode);
	Settings->ApplyNonResolutionSettings();
	// Sent after the settings are applied, so that open settings screens read the new values.
	Settings->OnGameUserSettingsUINeedsUpdate.Broadcast();
	Settings->SaveSettings();
}

// Applies the rendering methods a scene asks for. Without a valid controller nothing is set, since
// the commands are run through it.
void FVornicHardwareManager::UpdateSceneGraphicsSettings(FSceneGraphicsSettings Settings, APlayerController* Controller)
{
	if (!IsValid(Controller) || GEngine == nullptr)
	{
		return;
	}
	const TPair<const TCHAR*, int32> Methods[3] = {
		{TEXT("r.AntiAliasingMethod"), Settings.AntiAliasingMethod},
		{TEXT("r.DynamicGlobalIlluminationMethod"), Settings.DynamicGlobalIlluminationMethod},
		{TEXT("r.ReflectionMethod"), Settings.ReflectionMethod},
	};
	for (const TPair<const TCHAR*, int32>& Method : Methods)
	{
		// A method already in use is not set again: every character that begins play asks for the
		// same ones, and each command is a log line.
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Method.Key);
		// A variable that is not found still gets its command, because its current value cannot be
		// compared.
		if (Variable == nullptr || Variable->GetInt() != Method.Value)
		{
			Controller->ConsoleCommand(FString::Printf(TEXT("%s %d"), Method.Key, Method.Value), true);
		}
	}
}

// Writes two hex digits for each byte without separators, so a six-byte address gives twelve
// characters. No bytes give an empty string, which callers can take as "no id".
FString FVornicHardwareManager::FormatDeviceId(const TArray<uint8>& AddressBytes)
{
	if (AddressBytes.Num() == 0)
	{
		return FString();
	}
	return FString::FromHexBlob(AddressBytes.GetData(), static_cast<uint32>(AddressBytes.Num()));
}

FString FVornicHardwareManager::GetDeviceUniqueId()
{
	return FormatDeviceId(FPlatformMisc::GetMacAddress());
}

void FVornicHardwareManager::ApplySplatQualityPreset(int32 Preset)
{
	// Columns: low (0), medium (1 and every other value), high (2).
	const int32 Column = Preset == 0 ? 0 : (Preset == 2 ? 2 : 1);
	constexpr float Root8 = 2.828427f;
	// Column is captured by value, so both helpers pick from the same column for the whole table.
	// Preset 7, for example, selects column 1, the medium values.
	auto F = [Column](const TCHAR* Name, float Low, float Medium, float High)
	{
		const float Values[3] = {Low, Medium, High};
		SetSplatCVarFloat(Name, Values[Column]);
	};
	auto I = [Column](const TCHAR* Name, int32 Low, int32 Medium, int32 High)
	{
		const int32 Values[3] = {Low, Medium, High};
		SetSplatCVarInt(Name, Values[Column]);
	};
	F(TEXT("r.Vornic.Splat.SigmaCutoff"), 2.0f, 2.0f, Root8);
	I(TEXT("r.Vornic.Splat.DesktopLODBudget"), 300000, 1200000, 0);
	F(TEXT("r.Vornic.Splat.DesktopQualityScale"), 0.75f, 1.0f, 1.0f);
	F(TEXT("r.Vornic.Splat.VRSigmaCutoff"), 1.75f, Root8, Root8);
	F(TEXT("r.Vornic.Splat.VRQualityScale"), 0.6f, 0.75f, 1.0f);
	I(TEXT("r.Vornic.Splat.LODBudget"), 100000, 300000, 0);
	I(TEXT("r.Vornic.Splat.LODMaxStride"), 16, 8, 8);
	F(TEXT("r.Vornic.Splat.PCVRSizeBoost"), 1.0f, 1.0f, 1.0f);
	F(TEXT("r.Vornic.Splat.PCVRSigmaCutoff"), 1.75f, 2.4f, Root8);
	F(TEXT("r.Vornic.Splat.PCVRQualityScale"), 0.75f, 1.0f, 1.0f);
	F(TEXT("r.Vornic.Splat.MobileSigmaCutoff"), 2.0f, Root8, Root8);
	F(TEXT("r.Vornic.Splat.MobileQualityScale"), 0.85f, 1.0f, 1.0f);
	F(TEXT("r.Vornic.Splat.MobileSizeBoost"), 1.0f, 1.0f, 1.3f);
	F(TEXT("r.Vornic.Splat.MobileAlphaGain"), -1.0f, -1.0f, 1.5f);
	I(TEXT("r.Vornic.Splat.MobileLODBudget"), 150000, 300000, 0);
	// The same in all three columns, so switching presets never leaves a different value behind.
	I(TEXT("r.Vornic.Splat.LOD"), 3, 3, 3);
}
