/*
 * Exercises the plug-in's core services through their public calls: the text cipher, the data
 * directory, the device description, the splat presets, module registration and the category
 * texts. Several tests steer the code through process-wide state, namely the HOME variable, the
 * project folder, the command line, console variables and the installed XR system. Such inputs are
 * set before a new manager object is initialised, because a manager reads them during
 * initialisation. HOME, the project folder and the command line are saved first and put back at
 * the end, since later tests in the same process would otherwise see them. Where many inputs
 * matter, a table of cases drives one loop and the failing case's input is printed.
 */
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Tests/ScopedSetting.h"
#include "ScriptedXRSystem.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicPathsManager.h"
#include "Modules/ModuleManager.h"
#include "Package/VRPackageMetaData.h"
#include "VornicCore.h"
#include "VornicCoreEnums.h"
#include "VornicCoreUtils.h"
#include "VornicCoreTestUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(VornicCoreUtils, CipherBlocksRoundTripAndFailures)
{
	const FString Pass(TEXT("0123456789abcdef0123456789ABCDEF"));
	// One byte plus the six-byte marker is 7 bytes, zero padded to one 16-byte block, which is 32
	// hexadecimal digits.
	EXPECT_EQ(FVornicCoreUtils::Encrypt(TEXT("a"), Pass).Len(), 32);
	// Ten characters and the six-character marker fill one block exactly, so padding adds a second.
	EXPECT_EQ(FVornicCoreUtils::Encrypt(TEXT("0123456789"), Pass).Len(), 64);
	EXPECT_TRUE(FVornicCoreUtils::Encrypt(FString(), Pass).IsEmpty());
	EXPECT_TRUE(FVornicCoreUtils::Encrypt(TEXT("x"), FString()).IsEmpty());

	// The stored form: UTF-8 bytes and the marker through the byte substitution, zero padded,
	// AES-256-ECB under the MD5 hex digits of the pass phrase, upper-case hexadecimal.
	EXPECT_EQ(FVornicCoreUtils::Encrypt(TEXT("s3cr\u00e9t"), Pass), TEXT("2AA1C9189025E933DCDB3A753E88F927"));

	// Chosen to spill over a block: the accented letter takes two UTF-8 bytes and the last
	// character three, so the text is 11 bytes and 17 with the marker. The cipher text is
	// therefore two blocks, 64 digits.
	const FString Cipher = FVornicCoreUtils::Encrypt(TEXT("s3cr\u00e9t \u4e2d"), Pass);
	EXPECT_EQ(Cipher, FVornicCoreUtils::Encrypt(TEXT("s3cr\u00e9t \u4e2d"), Pass));
	EXPECT_EQ(Cipher, Cipher.ToUpper());
	EXPECT_EQ(FVornicCoreUtils::Decrypt(Cipher, Pass), TEXT("s3cr\u00e9t \u4e2d"));
	// Encrypt writes upper case, but Decrypt takes digits of either case.
	EXPECT_EQ(FVornicCoreUtils::Decrypt(Cipher.ToLower(), Pass), TEXT("s3cr\u00e9t \u4e2d"));
	EXPECT_TRUE(FVornicCoreUtils::Decrypt(Cipher, TEXT("another pass phrase")).IsEmpty());
	// Leaves 63 digits, which is no whole number of bytes.
	EXPECT_TRUE(FVornicCoreUtils::Decrypt(Cipher.LeftChop(1), Pass).IsEmpty());
	// Keeps the length at 64, so only the check for hexadecimal digits can reject it.
	EXPECT_TRUE(FVornicCoreUtils::Decrypt(TEXT("ZZ") + Cipher.RightChop(2), Pass).IsEmpty());
	EXPECT_TRUE(FVornicCoreUtils::Decrypt(Cipher, FString()).IsEmpty());
	// A text holding the marker is cut at it on the way back.
	EXPECT_EQ(FVornicCoreUtils::Decrypt(FVornicCoreUtils::Encrypt(TEXT("ab~#vC9$cd"), Pass), Pass), TEXT("ab"));
	// A cipher text longer than [VornicSecrets] MaxCipherTextChars is not decrypted.
	VornicTests::FScopedSetting Cap(TEXT("VornicSecrets"), TEXT("MaxCipherTextChars"), TEXT("16"));
	// The same call gave the plain text above. Its 64 characters now exceed the cap of 16, so the
	// empty result comes from the setting alone.
	EXPECT_TRUE(FVornicCoreUtils::Decrypt(Cipher, Pass).IsEmpty());
}

TEST(VornicPathsManager, LinuxDataDirectoryFromHomeAndDefaults)
{
	FTestFolder Folder;
	const FString SavedHome = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
	// The space in the folder name must come through into the result unchanged.
	const FString Home = Folder.Dir() + TEXT("home dir");
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), *Home);
	FVornicPathsManager Paths;
	// Reading before Init initialises; a later Init changes nothing.
	const FString Dir = Paths.GetDataDirectory();
	EXPECT_EQ(Dir, Home + TEXT("/.local/share/Vornic/Vornic VR Viewer/data/"));
	// Changed between the two initialisations so that an Init which read HOME again would yield a
	// path under /elsewhere and fail the next check.
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), TEXT("/elsewhere"));
	Paths.Init();
	EXPECT_EQ(Paths.GetDataDirectory(), Dir);

	// Without HOME the password database names the home folder.
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), nullptr);
	// Needs a new object, because the first one keeps the directory it has already worked out.
	FVornicPathsManager NoHome;
	const FString Fallback = NoHome.GetDataDirectory();
	EXPECT_TRUE(Fallback.EndsWith(TEXT("/.local/share/Vornic/Vornic VR Viewer/data/")));
	// A path starting this way would mean that the home folder came out empty.
	EXPECT_FALSE(Fallback.StartsWith(TEXT("/.local")));
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), *SavedHome);
	EXPECT_EQ(FVornicPathsManager::Get(), FVornicPathsManager::Get());
}

// The branding ini in the project's configuration folder names the company and application folders.
TEST(VornicPathsManager, BrandingNamesFormTheDataDirectory)
{
	FTestFolder Folder;
	const FString SavedHome = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
	const FString SavedProject = FPaths::ProjectDir();
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), TEXT("/home/u"));
	// The branding file is read through the config cache, which may not exist yet when this test
	// runs.
	if (!GConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	ASSERT_NE(GConfig, nullptr);
	struct FCase
	{
		const char* Ini;
		const TCHAR* Expected;
	};
	// Each name falls back on its own: with only the company given, the path is Acme followed by
	// the default application name. Spaces and a trailing dot are kept, as in "Acme Ltd.".
	const FCase Cases[] = {
		{"", TEXT("/home/u/.local/share/Vornic/Vornic VR Viewer/data/")},
		{"BRANDED_CompanyName=Acme\n", TEXT("/home/u/.local/share/Acme/Vornic VR Viewer/data/")},
		{"BRANDED_ApplicationName=My Viewer 2\nBRANDED_CompanyName=Acme Ltd.\n", TEXT("/home/u/.local/share/Acme Ltd./My Viewer 2/data/")},
		// A name that would add or leave a folder level keeps the default.
		{"BRANDED_ApplicationName=a/b\nBRANDED_CompanyName=..\n", TEXT("/home/u/.local/share/Vornic/Vornic VR Viewer/data/")},
	};
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		// A project folder of its own per case: the config cache keeps each file it has read.
		const std::string Project = Folder.Std() + "/project" + std::to_string(Index++);
		std::filesystem::create_directories(Project + "/Config");
		// An empty text writes no file, so the first case covers a missing Branding.ini, not an
		// empty one.
		if (*Case.Ini)
		{
			// The stream is a temporary, closed at the end of this statement, so the text is on
			// disk before Init reads it.
			std::ofstream(Project + "/Config/Branding.ini") << "[/Script/VornicRIZiziri.VornicVRBranding]\n" << Case.Ini;
		}
		FPaths::SetProjectDir(UTF8_TO_TCHAR(Project.c_str()));
		FVornicPathsManager Paths;
		Paths.Init();
		EXPECT_EQ(Paths.GetDataDirectory(), Case.Expected) << Case.Ini;
	}
	FPaths::SetProjectDir(SavedProject);
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), *SavedHome);
}

TEST(VornicHardwareManager, DesktopLinuxDescriptionAndDeviceId)
{
	FVornicHardwareManager Hardware;
	// Unlike the paths manager, reading the data does not initialise this one.
	EXPECT_EQ(Hardware.GetDeviceData().DeviceCategory, EDeviceCategory::eUnitialized);
	Hardware.Init();
	const FDeviceData Data = Hardware.GetDeviceData();
	EXPECT_EQ(Data.DeviceCategory, EDeviceCategory::eDesktopComputer);
	EXPECT_EQ(Data.Platform, EOSPlatform::eLinux);
	EXPECT_FALSE(Data.bHasHMD);
	EXPECT_EQ(Data.MaxSupportedMotionControllers, 0u);
	EXPECT_EQ(Data.CPUBrand, FPlatformMisc::GetCPUBrand());
	EXPECT_TRUE(FVornicHardwareManager::IsLinux());
	EXPECT_FALSE(FVornicHardwareManager::IsMacOS());
	EXPECT_EQ(FVornicHardwareManager::GetActiveVRRuntime(), TEXT("N/A"));
	// Two upper-case digits per byte without separators; leading zeros stay, so 0x00 gives "00"
	// and 0x1a gives "1A".
	EXPECT_EQ(FVornicHardwareManager::FormatDeviceId({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}), TEXT("001A2B3C4D5E"));
	EXPECT_TRUE(FVornicHardwareManager::FormatDeviceId({}).IsEmpty());
	EXPECT_EQ(FVornicHardwareManager::GetDeviceUniqueId(), FPlatformMisc::GetMacAddressString().ToUpper());

	bool bGranted = false;
	Hardware.OnAudioCapturePermissionGranted.AddLambda([&bGranted](bool bValue) { bGranted = bValue; });
	Hardware.OnAudioCapturePermissionGranted.Broadcast(true);
	EXPECT_TRUE(bGranted);
}

TEST(VornicHardwareManager, LaunchOptionsAndTheXRSystemChooseTheDevice)
{
	// Copied into a string because Get returns a pointer to the buffer that Set overwrites.
	const FString Saved = FCommandLine::Get();
	struct FCase
	{
		const TCHAR* CommandLine;
		bool bHeadset;
		int32 Flags;
		EDeviceCategory Category;
		EOSPlatform Platform;
		bool bHasHMD;
		uint32 Controllers;
		const TCHAR* System = TEXT("OpenXR");
	};
	// Option words match in any case and with or without the leading "e": "touchscreen" and
	// "eStandaloneHMD" both work. Controllers are expected only for a desktop with a usable
	// headset; the touch screen with a headset reports a display but none.
	const FCase Cases[] = {
		// A desktop with a headset runtime: two controllers.
		{TEXT(""), true, EXRSystemFlags::IsHeadMounted, EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, true, 2u},
		// One OpenXR headset whose system flags are zero is no usable headset.
		{TEXT(""), true, 0, EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, false, 0u},
		// Only OpenXR is asked for its system flags; another runtime's headset counts.
		{TEXT(""), true, 0, EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, true, 2u, TEXT("OtherXR")},
		{TEXT("-Device=TouchScreen -DevicePlatform=eAndroid"), false, 0, EDeviceCategory::eTouchScreen, EOSPlatform::eAndroid, false, 0u},
		{TEXT("-Device=touchscreen"), true, EXRSystemFlags::IsHeadMounted, EDeviceCategory::eTouchScreen, EOSPlatform::eLinux, true, 0u},
		// A stand-alone headset always has its display; unknown words keep the defaults.
		{TEXT("-Device=eStandaloneHMD -DevicePlatform=Amiga"), false, 0, EDeviceCategory::eStandaloneHMD, EOSPlatform::eLinux, true, 0u},
		{TEXT("-Device=Toaster"), false, 0, EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, false, 0u},
	};
	for (const FCase& Case : Cases)
	{
		FCommandLine::Set(Case.CommandLine);
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> XR;
		if (Case.bHeadset)
		{
			FXRScript Script;
			Script.SystemFlags = Case.Flags;
			Script.SystemName = FName(Case.System);
			// Starts switched off, so the enabled check below passes only if Init switches the
			// display on.
			Script.bEnabled = false;
			XR = FScriptedXRSystem::Install(Script);
		}
		FVornicHardwareManager Hardware;
		Hardware.Init();
		const FDeviceData Data = Hardware.GetDeviceData();
		EXPECT_EQ(Data.DeviceCategory, Case.Category) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Data.Platform, Case.Platform) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Data.bHasHMD, Case.bHasHMD) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Data.MaxSupportedMotionControllers, Case.Controllers) << TCHAR_TO_UTF8(Case.CommandLine);
		// The name the engine reports with the display enabled (start-up enables it).
		EXPECT_EQ(Data.VRDeviceName, Case.bHeadset ? Case.System : TEXT(""));
		// Follows the installed runtime, not bHasHMD: the OpenXR case with zero flags is enabled
		// yet reports no headset, while the stand-alone case reports one with nothing installed.
		EXPECT_EQ(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled(), Case.bHeadset);
		if (XR.IsValid())
		{
			// Removed before the next case, which may expect that no runtime is present.
			XR->Uninstall();
		}
	}
	FCommandLine::Set(*Saved);
}

TEST(VornicHardwareManager, SplatPresetsSetRegisteredVariablesOnly)
{
	IConsoleManager& Console = IConsoleManager::Get();
	// Registered as text so that the exact string a preset writes can be compared, such as
	// "2.82843".
	IConsoleVariable* Sigma = Console.RegisterConsoleVariable(TEXT("r.Vornic.Splat.SigmaCutoff"), TEXT(""), TEXT(""));
	IConsoleVariable* Alpha = Console.RegisterConsoleVariable(TEXT("r.Vornic.Splat.MobileAlphaGain"), TEXT(""), TEXT(""));
	IConsoleVariable* Budget = Console.RegisterConsoleVariable(TEXT("r.Vornic.Splat.DesktopLODBudget"), 0, TEXT(""));
	ASSERT_TRUE(Sigma && Alpha && Budget);
	struct FCase
	{
		int32 Preset;
		const TCHAR* Sigma;
		const TCHAR* Alpha;
		int32 Budget;
	};
	// The variables are not reset between cases, so the order matters: after preset 2, preset 5
	// must bring the cutoff back from 2.82843 to 2 and the gain from 1.5 to -1. A preset that left
	// either untouched would fail here.
	const FCase Cases[] = {{0, TEXT("2"), TEXT("-1"), 300000}, {2, TEXT("2.82843"), TEXT("1.5"), 0}, {5, TEXT("2"), TEXT("-1"), 1200000}, {1, TEXT("2"), TEXT("-1"), 1200000}};
	for (const FCase& Case : Cases)
	{
		FVornicHardwareManager::ApplySplatQualityPreset(Case.Preset);
		EXPECT_EQ(Sigma->GetString(), Case.Sigma) << Case.Preset;
		EXPECT_EQ(Alpha->GetString(), Case.Alpha) << Case.Preset;
		EXPECT_EQ(Budget->GetInt(), Case.Budget) << Case.Preset;
	}
}

TEST(VornicCoreModule, RegistersUnderItsName)
{
	EXPECT_TRUE(FModuleManager::Get().ModuleExists(TEXT("VornicCore")));
	EXPECT_NE(FModuleManager::Get().LoadModule(FName(TEXT("VornicCore"))), nullptr);
	// Undoes the load above so that the module does not stay loaded because of this test.
	FModuleManager::Get().UnloadModule(FName(TEXT("VornicCore")));
}

TEST(VornicCoreEnums, CategoryTextsAndPackageKind)
{
	EXPECT_EQ(StringToCategory(TEXT("purchased")), EModelCategory::ePURCHASED);
	EXPECT_EQ(StringToCategory(TEXT("SHARED_STORE")), EModelCategory::eSHARED_STORE);
	EXPECT_EQ(StringToCategory(FString()), EModelCategory::eNONE);
	EXPECT_EQ(StringToCategory(TEXT("None")), EModelCategory::eNONE);
	// 9 lies above the last enumerator, eNONE with 7, and must still give a text.
	EXPECT_EQ(CategoryToString(static_cast<EModelCategory>(9)), TEXT("None"));
	// The stored text differs from the enumerator's name, so it cannot be derived from that name.
	EXPECT_EQ(CategoryToString(EModelCategory::eVORNIC_MODELS), TEXT("Vornic"));
	FVRPackageMetaData Meta;
	EXPECT_TRUE(Meta.GetMetaType().IsEmpty());
	// Resources accumulate from here on: "vr360" is reported although "other" is still present,
	// and with "vrsim" added the answer is "SM", a text that is not the key itself.
	Meta.Resources.Add(TEXT("other"), {});
	EXPECT_EQ(Meta.GetMetaType(), TEXT("other"));
	Meta.Resources.Add(TEXT("vr360"), {});
	EXPECT_EQ(Meta.GetMetaType(), TEXT("vr360"));
	Meta.Resources.Add(TEXT("vrsim"), {});
	EXPECT_EQ(Meta.GetMetaType(), TEXT("SM"));
}
