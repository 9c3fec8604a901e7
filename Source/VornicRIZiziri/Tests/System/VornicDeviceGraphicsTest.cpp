// Device-graphics presets, the anti-aliasing rule, the memory readout, permission defaults and the
// process-wide colour and text defaults.
#include <gtest/gtest.h>

#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Math/Color.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicIOSQrScanner.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/UObjectGlobals.h"

#include <thread>

namespace
{
	// A level outside 0 to 3 is moved to the nearest end instead of being refused: -5 gives the 70
	// percent of level 0, and 9 the 100 percent of level 3.
	TEST(DeviceGraphics, PresetsAreClampedToTheFourLevels)
	{
		EXPECT_EQ(FVornicDeviceGraphicsSettings::ForLevel(-5).ResolutionPercent(), 70);
		EXPECT_EQ(FVornicDeviceGraphicsSettings::ForLevel(9).ResolutionPercent(), 100);
		for (int32 Level = 0; Level < 4; ++Level)
		{
			// Each level adds ten points, so the loop expects 70, 80, 90 and 100.
			EXPECT_EQ(FVornicDeviceGraphicsSettings::ForLevel(Level).ResolutionPercent(), 70 + 10 * Level);
		}
		EXPECT_EQ(FString(FVornicDeviceGraphicsSettings::LevelLabel(3)), TEXT("Ultra"));
		EXPECT_FALSE(FVornicDeviceGraphicsSettings::IsAvailable());
	}

	TEST(DeviceGraphics, SampleCounts)
	{
		struct FCase
		{
			int32 Level;
			int32 Current;
			int32 Samples;
		};
		// Level 0 and below keep the current count but never go under one sample, so 8 stays 8 and
		// 0 becomes 1. Level 1 asks for 2 and higher levels for 4 whatever the current count is:
		// {1, 8, 2} lowers 8 to 2.
		const FCase Cases[] = {{0, 8, 8}, {0, 0, 1}, {0, 1, 1}, {-1, 2, 2}, {1, 8, 2}, {2, 1, 4}, {5, 1, 4}};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(FVornicDeviceGraphicsSettings::MSAASamples(Case.Level, Case.Current), Case.Samples) << Case.Level << "," << Case.Current;
		}
	}

	TEST(DeviceGraphics, NextLaunchSamplesFollowChosenThenAutomaticLevel)
	{
		UVornicDeviceGraphics* Graphics = NewObject<UVornicDeviceGraphics>();
		Graphics->CurrentMSAA = 8;
		struct FCase
		{
			int32 Chosen;
			int32 Auto;
			int32 Samples;
		};
		// Level 0 gives 2, levels 1 and 2 keep the current count, level 3 gives 4; 7 is capped at 3.
		const FCase Cases[] = {{0, -1, 2}, {1, -1, 8}, {2, 0, 8}, {3, -1, 4}, {7, -1, 4}, {-1, 0, 2}, {-1, 4, 8}, {-1, -1, 8}};
		for (const FCase& Case : Cases)
		{
			// A chosen level of 0 or more wins over the automatic one. With -1 the automatic level
			// decides, and when that is -1 as well the current count of 8 stays.
			Graphics->Saved.ChosenLevel = Case.Chosen;
			Graphics->Saved.AutoLevel = Case.Auto;
			EXPECT_EQ(Graphics->GetNextLaunchMSAA(), Case.Samples) << Case.Chosen << "," << Case.Auto;
		}
		FVornicDeviceGraphicsSettings::FSaved Saved;
		Saved.AutoLevel = 4;
		// An automatic level of 4 counts as no level at all, whereas a chosen 7 is capped. That is
		// why {-1, 4, 8} keeps 8 samples above and the level here is -1.
		EXPECT_EQ(FVornicDeviceGraphicsSettings::Automatic(Saved).Level, -1);
		EXPECT_TRUE(FVornicDeviceGraphicsSettings::Automatic(Saved).Reason.StartsWith(TEXT("nothing overridden")));
		Saved.AutoLevel = 1;
		EXPECT_EQ(FVornicDeviceGraphicsSettings::Automatic(Saved).Level, 1);
	}

	TEST(MemoryReadout, StartsUnmeasuredAndIsSharedSafely)
	{
		FVornicMemoryReadout Readout;
		EXPECT_EQ(Readout.Poll(), (TPair<int64, int64>(-1, -1)));
		// Copies share one state. The thread writes through its own copy, and the reads through
		// Readout must still see those values.
		FVornicMemoryReadout Copy = Readout;
		std::thread Writer([Copy]() mutable {
			for (int64 i = 0; i < 1000; ++i)
			{
				Copy.Set(i, 2 * i);
			}
		});
		for (int i = 0; i < 1000; ++i)
		{
			const TPair<int64, int64> Values = Readout.Poll();
			// Both counts come from the same write.
			EXPECT_TRUE(Values.Key == -1 ? Values.Value == -1 : Values.Value == 2 * Values.Key);
		}
		// Joining first makes the last write, 999 and 1998, certain to be visible below. A
		// std::thread destroyed while still joinable would end the process.
		Writer.join();
		EXPECT_EQ(Readout.Poll(), (TPair<int64, int64>(999, 1998)));
	}

	TEST(PermissionSettings, DefaultsOfADocumentWithoutSettings)
	{
		const FVornicPermissionGUISettingData Data;
		// The order matters, because the check below identifies a flag only by its place in this
		// array.
		const bool Flags[] = {Data.bVRCatalogEnabled, Data.bVRMaterialEnabled, Data.bVREnvironmentEnabled, Data.bVRNavigationEnabled,
			Data.bVRNotesEnabled, Data.bVRHelpEnabled, Data.bVRSearchableEnabled, Data.bVRMeasurementsEnabled,
			Data.bVRSceneBuildingEnabled, Data.bVRVisualOptionsEnabled, Data.bVRCamerasEnabled, Data.bVRPortalEnabled,
			Data.bVRSavingEnabled, Data.bVRMenuEnabled, Data.bTeleportGestureEnabled, Data.bTriggerGestureEnabled,
			Data.bVRWalkingEnabled, Data.bVRStrafeEnabled, Data.bVRTurningEnabled, Data.bVRTeleportationEnabled};
		for (int32 i = 0; i < 20; ++i)
		{
			const int32 Number = i + 1;
			// Numbers count from 1. Flag 7, the searchable one, is off, and so are 17 to 20, the
			// four kinds of movement: walking, strafing, turning and teleportation.
			EXPECT_EQ(Flags[i], Number != 7 && Number < 17) << "flag " << Number;
		}
		EXPECT_FLOAT_EQ(Data.VRHandOpacity, 1.0f);
	}

	TEST(MicrophonePermission, GrantIsBroadcast)
	{
		int32 Grants = 0;
		// The handle is kept because the lambda refers to a local counter. It has to be removed
		// before the test returns.
		const FDelegateHandle Handle =
			FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.AddLambda([&Grants](bool bGranted) { Grants += bGranted ? 1 : 0; });
		RequestAudioInputPermission();
		RequestAudioInputPermission();
		// The second request must broadcast again, although the first was already granted.
		EXPECT_EQ(Grants, 2);
		FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Remove(Handle);
		// A desktop has no native QR scanner: callers fall back to the camera scan.
		EXPECT_FALSE(VornicIOSQrScanner::IsSupported());
		bool bCalled = false;
		VornicIOSQrScanner::Open(FVornicIOSQrScannerTexts(), [&bCalled](const FString&) { bCalled = true; }, [&bCalled] { bCalled = true; });
		VornicIOSQrScanner::Close();
		// Neither the result callback nor the closing one may run, even after Close.
		EXPECT_FALSE(bCalled);
	}

	TEST(ProcessDefaults, ColoursAreLinearFormsOfTheirSRGBValues)
	{
		// sRGB 255 is linear 1; the palette's accent colours round-trip to their bytes.
		EXPECT_FLOAT_EQ(ERROR_COLOR.R, 1.0f);
		EXPECT_EQ(ERROR_COLOR.ToFColorSRGB(), FColor(255, 122, 122));
		EXPECT_EQ(VR_ACCENT_COLOR.ToFColorSRGB(), FColor(110, 168, 255));
		EXPECT_EQ(BACKGROUND_MAIN_COLOR.ToFColorSRGB(), FColor(10, 11, 14));
		// Shows that the bytes were converted and not just divided: sRGB 10 is about 0.003 in
		// linear form, while 10 / 255 is about 0.039.
		EXPECT_LT(BACKGROUND_MAIN_COLOR.R, 10.0f / 255.0f);
		EXPECT_FLOAT_EQ(BACKGROUND_MAIN_COLOR.A, 1.0f);
		EXPECT_EQ(HMDTYPE_OpenXR_Quest3, FName(TEXT("Meta Quest 3")));
		EXPECT_EQ(VornicNewPortalLoc(TEXT("NoSuchKeyAnywhere"), TEXT("Fallback text")), TEXT("Fallback text"));
	}
}
