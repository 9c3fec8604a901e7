// Navigation modes: the mode words, the pawn each mode gets, the VR fallback on a desktop, the
// server's checks of a request, the spawn grid of a room and the placement away from walls.
#include "../Play/PlayTestWorld.h"
#include "../VR/VRSessionFixture.h"
#include "BlockingBoxes.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicDirectorCameraCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRDeviceCharacters.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "EngineUtils.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicUIManager.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VornicPlayTests;

namespace
{
	// A wall of the scene: a blocking box centred at Centre.
	AActor* SpawnWall(UWorld* World, const FVector& Centre, const FVector& HalfSize)
	{
		// SpawnBlockingBox gives back something the wall actor owns, so the actor is reached
		// through GetOwner. HalfSize counts from the centre: a half size of 100 around x = 130
		// makes a wall from x = 30 to x = 230.
		return SpawnBlockingBox(World, Centre, HalfSize)->GetOwner();
	}

	// Subclasses of Class count too, because IsA is the test. Pawns already marked for destruction
	// are left out, so a pawn that a mode switch has just replaced does not raise the number.
	int32 CountPawnsOf(UWorld* World, UClass* Class)
	{
		int32 Count = 0;
		for (TActorIterator<APawn> It(World); It; ++It)
		{
			if (IsValid(*It) && !It->IsActorBeingDestroyed() && It->IsA(Class))
			{
				++Count;
			}
		}
		return Count;
	}

	// A headset runtime of the given system name, installed and detected as this machine's device.
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> InstallHeadsetNamed(const TCHAR* Name)
	{
		// The name goes into both the system name and the device name. The order matters after
		// that: the runtime must be installed before the device is detected anew, or detection
		// would describe the machine without it. The caller has to uninstall the returned system
		// and call ForgetDevice, since both outlive this function.
		FXRScript Script;
		Script.SystemName = FName(Name);
		Script.DeviceSystemName = Name;
		Script.AddHMDPose(0.0, FVector::ZeroVector, FRotator::ZeroRotator);
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = FScriptedXRSystem::Install(Script);
		VornicVRTests::DetectDeviceAnew();
		return System;
	}
}

TEST(NavigationModeWords, SwitchesAreWholeWordsTriedInOrder)
{
	// This test machine has no headset, so "VR" is plain VR.
	struct FCase
	{
		const TCHAR* Cmd;
		ENavigationMode Expected;
	};
	// Whole words matter here: "-DirectorCamera360" must not be read as "-DirectorCamera", and
	// "-Desktops" matches nothing and gives eNone. With two switches in one line, as in "-Nav360
	// -ARMech", a single mode comes out.
	const FCase Cases[] = {
		{TEXT("-VR"), ENavigationMode::eVR},
		{TEXT("-scene=a.vrsim -Desktop"), ENavigationMode::eDesktop},
		{TEXT("/Mech"), ENavigationMode::eMechanical},
		{TEXT("-VRMobile"), ENavigationMode::eVRMobile},
		{TEXT("-DirectorCamera360"), ENavigationMode::eDirectorCamera360},
		{TEXT("-DirectorCamera"), ENavigationMode::eDirectorCamera},
		{TEXT("-Nav360 -ARMech"), ENavigationMode::e360},
		{TEXT("-VROculusMobile"), ENavigationMode::eVROculusMobile},
		{TEXT("-Desktops"), ENavigationMode::eNone},
		{TEXT(""), ENavigationMode::eNone},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicController::ParseNavigationMode(Case.Cmd), Case.Expected) << TCHAR_TO_UTF8(Case.Cmd);
	}
	// The same words are read from a join URL, where '?' parts the options. Options that are no
	// mode word, such as Name=Ada, are passed over, and a URL with none of the words gives eNone.
	EXPECT_EQ(AVornicController::ServerParseOptionsNavigationMode(TEXT("?Name=Ada?Mech")), ENavigationMode::eMechanical);
	EXPECT_EQ(AVornicController::ServerParseOptionsNavigationMode(TEXT("?ARMode?VR")), ENavigationMode::eVR);
	EXPECT_EQ(AVornicController::ServerParseOptionsNavigationMode(TEXT("?Name=Ada")), ENavigationMode::eNone);
}

TEST(NavigationModeWords, VRSwitchesOnTheDisplayOfHeadsetsThatStartWithItOff)
{
	struct FCase
	{
		const TCHAR* DeviceName;
		// Whether parsing "-VR" is expected to turn the headset's display on. The mode it returns
		// is eVR in each row, so this side effect is what tells the rows apart.
		bool bSwitchedOn;
	};
	// SteamVR is tested before the headset families; a name of neither leaves the display alone too.
	const FCase Cases[] = {
		{TEXT("OpenXR : Oculus"), true},
		{TEXT("OpenXR : Meta Quest"), true},
		{TEXT("OpenXR : pico 4"), true},
		{TEXT("SteamVR/OpenXR : oculus"), false},
		{TEXT("OpenXR : Varjo"), false},
	};
	for (const FCase& Case : Cases)
	{
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = InstallHeadsetNamed(Case.DeviceName);
		// The display starts off, so finding it on after the parse can be put down to
		// ParseNavigationMode. If it started on, the rows that expect no change could not be told
		// from the others.
		System->EnableHMD(false);
		// A desktop computer: plain VR whatever the family.
		EXPECT_EQ(AVornicController::ParseNavigationMode(TEXT("-VR")), ENavigationMode::eVR) << TCHAR_TO_UTF8(Case.DeviceName);
		EXPECT_EQ(System->IsHMDEnabled(), Case.bSwitchedOn) << TCHAR_TO_UTF8(Case.DeviceName);
		// Each row installs its own runtime, so this one has to go before the next is installed.
		// The detected device is forgotten once, after the last row, so that later tests do not
		// inherit a headset.
		System->Uninstall();
	}
	VornicVRTests::ForgetDevice();
}

TEST(NavigationModeWords, HeadsetFamiliesChooseTheirCharacter)
{
	struct FCase
	{
		const TCHAR* Name;
		EAndroidVRDeviceType Type;
		UClass* Expected;
	};
	// The rows pin down the precedence. "holographic" wins over "SteamVR" when a name holds both,
	// "vive" inside a name is not enough for the Vive character, and a name of no known family
	// ends with the Oculus character, whether or not the Android type is known.
	const FCase Cases[] = {
		{TEXT("lighthouse"), EAndroidVRDeviceType::eUnknown, AVornicVRViveCharacter::StaticClass()},
		{TEXT("SteamVR"), EAndroidVRDeviceType::eUnknown, AVornicVRViveCharacter::StaticClass()},
		{TEXT("vive_eyes"), EAndroidVRDeviceType::eUnknown, AVornicVROculusCharacter::StaticClass()},
		{TEXT("OculusHMD"), EAndroidVRDeviceType::eUnknown, AVornicVROculusCharacter::StaticClass()},
		{TEXT("windows mixed reality"), EAndroidVRDeviceType::eUnknown, AVornicVRWindowsMRCharacter::StaticClass()},
		{TEXT("SteamVR/OpenXR : holographic"), EAndroidVRDeviceType::eUnknown, AVornicVRWindowsMRCharacter::StaticClass()},
		{TEXT("Somebody"), EAndroidVRDeviceType::ePico, AVornicVROculusCharacter::StaticClass()},
		{TEXT("Somebody"), EAndroidVRDeviceType::eUnknown, AVornicVROculusCharacter::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		FDeviceData Device;
		Device.VRDeviceName = Case.Name;
		Device.AndroidVRType = Case.Type;
		EXPECT_EQ(AVornicController::GetVRCharacterClass(Device), Case.Expected) << TCHAR_TO_UTF8(Case.Name);
	}
	// The device has no name set here, so the interaction profile given as second argument has to
	// decide by itself. An unknown name without a profile would end with the Oculus character, as
	// the last row above shows.
	FDeviceData Vive;
	EXPECT_EQ(AVornicController::GetVRCharacterClass(Vive, TEXT("/interaction_profiles/htc/vive_controller")), AVornicVRViveCharacter::StaticClass());

	// The standalone-headset pawn only for devices that run it; the others walk on the desktop.
	FDeviceData Quest;
	Quest.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	Quest.AndroidVRType = EAndroidVRDeviceType::eOculusQuest;
	EXPECT_EQ(AVornicController::GetNavigationPawnClass(ENavigationMode::eVROculusMobile, Quest, false), AVornicVROculusMobileCharacter::StaticClass());
	// The category stays eStandaloneHMD and just the Android type changes, which shows that the
	// category alone does not earn the standalone-headset pawn.
	Quest.AndroidVRType = EAndroidVRDeviceType::eUnknown;
	EXPECT_EQ(AVornicController::GetNavigationPawnClass(ENavigationMode::eVROculusMobile, Quest, false), AVornicDesktopCharacter::StaticClass());
	// The last argument asks for touch control: with it, desktop mode gives the touch character,
	// whatever the headset category in Quest says.
	EXPECT_EQ(AVornicController::GetNavigationPawnClass(ENavigationMode::eDesktop, Quest, true), AVornicTouchCharacter::StaticClass());
}

TEST(NavigationModes, VROnADesktopGivesTheDesktopPawnAndTheMessage)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	// Collects each mode announced. Comparing the whole array further down proves two things at
	// once: the switch is announced a single time, and with the mode the player ended in, not the
	// eVR that was asked for.
	TArray<ENavigationMode> Announced;
	Player->NavigationModeChangedEvent.AddLambda([&](ENavigationMode Mode) { Announced.Add(Mode); });

	// All three angles are non-zero so that each can be checked. Pitch 30 and roll 10 must be
	// dropped, while yaw 200 survives and reads as 200 - 360 = -160 once normalised.
	const FQuat Tilted = FRotator(30.0, 200.0, 10.0).Quaternion();
	Player->SetNavigationType(ENavigationMode::eVR, FVector(100, 200, 50), Tilted);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	// Cast accepts subclasses as well, so the touch pawn has to be ruled out separately.
	EXPECT_FALSE(Desktop->IsA<AVornicTouchCharacter>());
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eDesktop);
	EXPECT_EQ(Announced, TArray<ENavigationMode>{ENavigationMode::eDesktop});
	// The interface part of an object can lie at another address than the object itself. The
	// static_cast makes that adjustment, so that two interface pointers are compared.
	EXPECT_EQ(Player->CachedCharacterInterface, static_cast<IVornicCharacterInterface*>(Desktop));
	// Standalone: no spawn offset; the view keeps only the yaw, normalised.
	EXPECT_NEAR(Desktop->GetActorLocation().X, 100.0, 1.0);
	EXPECT_NEAR(Desktop->GetActorLocation().Y, 200.0, 1.0);
	EXPECT_NEAR(Player->GetControlRotation().Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Player->GetControlRotation().Roll, 0.0, 1e-6);
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw), -160.0, 1e-3);

	AVornicHUD* HUD = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(HUD, nullptr);
	// The message is a box of the UI manager's.
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// A copy, not a reference: hiding the box clears the HUD's InfoBoxGuid, and the old id is
	// still needed afterwards to show that the UI manager no longer knows the box.
	const FGuid Box = HUD->InfoBoxGuid;
	const UVornicNewPortalDesktopConfirmModal* Shown = UI->GetMessageModal(Box);
	ASSERT_NE(Shown, nullptr);
	EXPECT_EQ(Shown->GetTitleText(), TEXT("Error"));
	EXPECT_EQ(Shown->GetMessageText(), TEXT("Failed To Start VR.\nNo VR Device Found."));
	EXPECT_EQ(HUD->CurrentNavigationMode, ENavigationMode::eDesktop);

	// The next switch replaces the pawn; the old one is destroyed.
	HUD->HideInfoBox();
	// A weak pointer can be asked about a pawn that may be gone. Right after the switch the old
	// pawn is either collected or just marked for destruction, and the check below accepts both.
	const TWeakObjectPtr<AVornicDesktopCharacter> OldPawn = Desktop;
	Player->SetNavigationType(ENavigationMode::eMechanical, FVector::ZeroVector, FQuat::Identity);
	EXPECT_NE(Cast<AVornicMechanicalCharacter>(Player->GetPawn()), nullptr);
	EXPECT_EQ(UI->GetMessageModal(Box), nullptr);
	EXPECT_FALSE(HUD->InfoBoxGuid.IsValid());
	EXPECT_TRUE(!OldPawn.IsValid() || OldPawn->IsActorBeingDestroyed());
	EXPECT_TRUE(Player->ShouldShowMouseCursor());

	// The console command takes the mode word.
	Player->SetNavigationMode(TEXT("Desktop"));
	EXPECT_NE(Cast<AVornicDesktopCharacter>(Player->GetPawn()), nullptr);
	EXPECT_FALSE(Player->ShouldShowMouseCursor());
	Play.Tick();
	// Three switches have been made by now, to the VR fallback, the mechanical pawn and the
	// desktop pawn. One remaining character means that none of the replaced ones was left standing
	// in the world.
	EXPECT_EQ(CountPawnsOf(Play.GetWorld(), AVornicCommonCharacter::StaticClass()), 1);
}

TEST(NavigationModes, ADesktopShutsThePhoneHolderHeadsetRuntimeDown)
{
	struct FCase
	{
		const TCHAR* SystemName;
		bool bShutDown;
	};
	const FCase Cases[] = {
		{TEXT("FGoogleVRHMD"), true},
		{TEXT("OpenXR : Varjo"), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.SystemName));
		FPlayWorld Play;
		AVornicController* Player = Play.LocalController;
		ASSERT_NE(Player, nullptr);
		// The runtime is installed after the world started, so only the switch can shut it down.
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = InstallHeadsetNamed(Case.SystemName);
		// Without this check a failed installation would look like a shutdown, because the
		// expectation below reads an empty engine pointer as "shut down".
		ASSERT_TRUE(GetEngineXRSystem().IsValid());

		Player->SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
		EXPECT_EQ(!GetEngineXRSystem().IsValid(), Case.bShutDown);
		EXPECT_NE(Cast<AVornicDesktopCharacter>(Player->GetPawn()), nullptr);
		// The local System pointer keeps the runtime alive even when the switch has dropped the
		// engine's own, so it can be uninstalled in both rows. The engine's pointer is then
		// emptied, so the next row's world starts without a runtime.
		System->Uninstall();
		GetEngineXRSystem().Reset();
		VornicVRTests::ForgetDevice();
	}
}

TEST(NavigationModes, AHeadsetThatCannotRunTheStandalonePawnWalksAsADesktopUser)
{
	struct FCase
	{
		const TCHAR* Category;
		const TCHAR* AndroidType;
		ENavigationMode Expected;
		UClass* Pawn;
		// Rows that leave this out are walking scenes.
		bool bMechanicalScene = false;
	};
	// The order of the first two rows matters: the walking scene records its headset height, and
	// the orbit scene right after it is measured against that number.
	const FCase Cases[] = {
		{TEXT("StandaloneHMD"), TEXT("OculusQuest"), ENavigationMode::eVROculusMobile, AVornicVROculusMobileCharacter::StaticClass()},
		// An orbit scene's start view is low: the headset stands 180 cm higher than in a walking scene.
		{TEXT("StandaloneHMD"), TEXT("OculusQuest"), ENavigationMode::eVROculusMobile, AVornicVROculusMobileCharacter::StaticClass(), true},
		{TEXT("StandaloneHMD"), TEXT(""), ENavigationMode::eDesktop, AVornicDesktopCharacter::StaticClass()},
		{TEXT("DesktopComputer"), TEXT(""), ENavigationMode::eDesktop, AVornicDesktopCharacter::StaticClass()},
	};
	const TCHAR* const Section = TEXT("/Script/VornicCore.VornicHardwareManager");
	const FVector Start(300, -200, 92);
	double WalkingSceneHeadsetZ = 0.0;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Case.Category) << " " << TCHAR_TO_UTF8(Case.AndroidType)
					 << (Case.bMechanicalScene ? " orbit scene" : ""));
		FPlayOptions Options;
		// The device settings must be in place and detected before play begins, because the
		// world's start uses them. The lambda holds Case by reference, which is fine since Options
		// lives no longer than this pass of the loop.
		Options.BeforePlay = [&](AVornicViewerGameMode&) {
			GConfig->SetString(Section, TEXT("DeviceCategory"), Case.Category, GGameIni);
			GConfig->SetString(Section, TEXT("AndroidVRType"), Case.AndroidType, GGameIni);
			VornicVRTests::DetectDeviceAnew();
		};
		{
			FPlayWorld Play(Options);
			AVornicController* Player = Play.LocalController;
			ASSERT_NE(Player, nullptr);
			// A start view switches the placement away from walls off, so the pawn's position can
			// be compared with Start directly.
			Play.GameState->StartData.bHasStartView = true;
			Play.GameState->StartData.DocumentNavigationMode = Case.bMechanicalScene ? ENavigationMode::eMechanical : ENavigationMode::eDesktop;
			TArray<ENavigationMode> Announced;
			Player->NavigationModeChangedEvent.AddLambda([&](ENavigationMode Mode) { Announced.Add(Mode); });

			Player->SetNavigationType(ENavigationMode::eVROculusMobile, Start, FRotator(0, 90, 0).Quaternion());
			ASSERT_NE(Player->GetPawn(), nullptr);
			// Compares the exact class, so a subclass of the expected pawn would fail here.
			EXPECT_EQ(Player->GetPawn()->GetClass(), Case.Pawn);
			if (Case.Expected == ENavigationMode::eVROculusMobile)
			{
				const double Z = Player->GetPawn()->GetActorLocation().Z;
				if (Case.bMechanicalScene)
				{
					EXPECT_NEAR(Z - WalkingSceneHeadsetZ, 180.0, 1.0);
				}
				WalkingSceneHeadsetZ = Z;
			}
			EXPECT_EQ(Player->GetViewerMode(), Case.Expected);
			EXPECT_EQ(Announced, TArray<ENavigationMode>{Case.Expected});
			EXPECT_EQ(Player->GetHUD<AVornicHUD>()->CurrentNavigationMode, Case.Expected);
			if (Case.Expected == ENavigationMode::eDesktop)
			{
				// Stands at the start view and looks along it.
				APawn* Pawn = Player->GetPawn();
				// Just the distance in the plane is compared; the height is left to the teleport
				// check below.
				EXPECT_NEAR((Pawn->GetActorLocation() - Start).Size2D(), 0.0, 1.0);
				EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw), 90.0, 1e-3);
				// A teleport moves it, the eye at the desktop height above the pawn.
				Player->TeleportToViewUE(FVector(-400, 500, 200), FRotator(0, -45, 0));
				EXPECT_NEAR(Pawn->GetActorLocation().X, -400.0, 1.0);
				EXPECT_NEAR(Pawn->GetActorLocation().Y, 500.0, 1.0);
				// The teleport names the place of the eye, not of the pawn: an eye at 200 with a
				// desktop eye height of 90 leaves the pawn at 110.
				EXPECT_NEAR(Pawn->GetActorLocation().Z, 200.0 - 90.0, 1.0);
				EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw), -45.0, 1e-3);
			}
			// GConfig is shared by the whole process, so a row's device settings are overwritten
			// here and the detected device is forgotten once the world has ended. Otherwise the
			// next test would start on this row's device.
			GConfig->SetString(Section, TEXT("DeviceCategory"), TEXT(""), GGameIni);
			GConfig->SetString(Section, TEXT("AndroidVRType"), TEXT(""), GGameIni);
		}
		VornicVRTests::ForgetDevice();
	}
}

TEST(NavigationModes, EachModeSetsItsInputCursorAndTouchInterface)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	AVornicHUD* HUD = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(HUD, nullptr);
	struct FCase
	{
		// Device is written into the player's DeviceData before each switch, so one world can play
		// a desktop computer and a touch screen in turn.
		ENavigationMode Mode;
		EDeviceCategory Device;
		bool bCursor;
		bool bTouchToggled;
		bool bGameAndUI;
	};
	// In order: the touch interface a mode switches on stays until a mode switches it off.
	const FCase Cases[] = {
		{ENavigationMode::eDesktop, EDeviceCategory::eDesktopComputer, false, false, false},
		{ENavigationMode::eDesktop, EDeviceCategory::eTouchScreen, false, true, false},
		{ENavigationMode::eMechanical, EDeviceCategory::eTouchScreen, true, false, true},
		{ENavigationMode::eMobile, EDeviceCategory::eTouchScreen, false, true, false},
		{ENavigationMode::eVRMobile, EDeviceCategory::eTouchScreen, false, false, false},
		{ENavigationMode::eMobile, EDeviceCategory::eTouchScreen, false, true, false},
		{ENavigationMode::e360, EDeviceCategory::eTouchScreen, true, false, true},
		{ENavigationMode::eNone, EDeviceCategory::eDesktopComputer, true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "mode " << int32(Case.Mode) << " device " << int32(Case.Device));
		Player->DeviceData.DeviceCategory = Case.Device;
		// Hidden before each switch, so joysticks that are visible afterwards were shown by this
		// row's switch and are not left over from the row before.
		HUD->SetTouchJoysticksVisible(false);
		Player->SetNavigationType(Case.Mode, FVector(0, 0, 92), FQuat::Identity);
		EXPECT_EQ(Player->GetViewerMode(), Case.Mode);
		EXPECT_EQ(Player->ShouldShowMouseCursor(), Case.bCursor);
		EXPECT_EQ(Player->GetbTouchInterfaceToggled(), Case.bTouchToggled);
		// The touch joysticks are shown where the touch interface is switched on.
		EXPECT_EQ(HUD->AreTouchJoysticksVisible(), Case.bTouchToggled);
		// Modes for game and UI capture the mouse while a button is held, which leaves the cursor
		// free for panels. The other modes hold the mouse permanently, so that moving it turns the
		// view.
		EXPECT_EQ(Play.Viewport->GetMouseCaptureMode(),
			Case.bGameAndUI ? EMouseCaptureMode::CaptureDuringMouseDown : EMouseCaptureMode::CapturePermanently);
		if (Case.bGameAndUI)
		{
			EXPECT_FALSE(Play.Viewport->HideCursorDuringCapture());
			EXPECT_EQ(Play.Viewport->GetMouseLockMode(), EMouseLockMode::DoNotLock);
		}
	}
}

TEST(NavigationModes, ServerRefusesDirectorCameraFromRemoteUsersAndNonFinitePlaces)
{
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	FPlayWorld Play(Options);
	AVornicController* Remote = Play.AddRemotePlayer(TEXT("?Name=Ada"));
	ASSERT_NE(Remote, nullptr);
	ASSERT_FALSE(Remote->IsLocalController());
	// The grid counters are static and keep their values from earlier tests. Starting from zero
	// lets the check further down prove that refused requests use up no place on the spawn grid.
	AVornicController::ResetPlayerNumbers();
	APawn* Before = Remote->GetPawn();

	for (const ENavigationMode Mode : {ENavigationMode::eDirectorCamera, ENavigationMode::eDirectorCamera360})
	{
		Remote->Server_SetNavigationType(Mode, FVector::ZeroVector, FQuat::Identity);
		EXPECT_EQ(Remote->GetViewerMode(), ENavigationMode::eNone);
		EXPECT_EQ(Cast<AVornicDirectorCameraCharacter>(Remote->GetPawn()), nullptr);
	}
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	// Place and rotation are tested apart, one with NaN and one with infinity, so that a check
	// covering just one argument or one kind of bad number would fail. The full call after them
	// must leave the pawn as it was.
	EXPECT_FALSE(Remote->Server_SetNavigationType_Validate(ENavigationMode::eDesktop, FVector(NaN, 0, 0), FQuat::Identity));
	EXPECT_FALSE(Remote->Server_SetNavigationType_Validate(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat(0, 0, Inf, 1)));
	Remote->Server_SetNavigationType(ENavigationMode::eDesktop, FVector(0, Inf, 0), FQuat::Identity);
	EXPECT_EQ(Remote->GetPawn(), Before);
	EXPECT_EQ(AVornicController::PlayerNoH, 0);

	// A fine request is served.
	Remote->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_NE(Cast<AVornicDesktopCharacter>(Remote->GetPawn()), nullptr);
	// The remote user's own device decides the VR fallback: it reported no headset.
	Remote->DeviceData.bHasHMD = false;
	Remote->Server_SetNavigationType(ENavigationMode::eVR, FVector::ZeroVector, FQuat::Identity);
	EXPECT_EQ(Remote->GetViewerMode(), ENavigationMode::eDesktop);
	Remote->DeviceData.bHasHMD = true;
	// "lighthouse" is one of the names that lead to the Vive character, so the pawn below also
	// proves that the class comes from the remote user's device data.
	Remote->DeviceData.VRDeviceName = TEXT("lighthouse");
	Remote->Server_SetNavigationType(ENavigationMode::eVR, FVector::ZeroVector, FQuat::Identity);
	EXPECT_NE(Cast<AVornicVRViveCharacter>(Remote->GetPawn()), nullptr);
	// So it does for the standalone-headset pawn, though the server is a desktop computer.
	Remote->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	Remote->DeviceData.AndroidVRType = EAndroidVRDeviceType::eUnknown;
	Remote->Server_SetNavigationType(ENavigationMode::eVROculusMobile, FVector::ZeroVector, FQuat::Identity);
	EXPECT_EQ(Remote->GetViewerMode(), ENavigationMode::eDesktop);
	EXPECT_NE(Cast<AVornicDesktopCharacter>(Remote->GetPawn()), nullptr);
	Remote->DeviceData.AndroidVRType = EAndroidVRDeviceType::eOculusQuest;
	Remote->Server_SetNavigationType(ENavigationMode::eVROculusMobile, FVector::ZeroVector, FQuat::Identity);
	EXPECT_EQ(Remote->GetViewerMode(), ENavigationMode::eVROculusMobile);
	EXPECT_NE(Cast<AVornicVROculusMobileCharacter>(Remote->GetPawn()), nullptr);
}

TEST(NavigationModes, RoomPlayersSpawnOnAGridFiveWide)
{
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	FPlayWorld Play(Options);
	TArray<AVornicController*> Players;
	for (int32 i = 0; i < 6; ++i)
	{
		Players.Add(Play.AddRemotePlayer(FString::Printf(TEXT("?Name=P%d"), i)));
		ASSERT_NE(Players.Last(), nullptr);
	}
	// The scene has a start view: no placement away from walls.
	Play.GameState->StartData.bHasStartView = true;
	// The places are handed out from static counters, so the expected offsets hold just when the
	// first player here starts from zero.
	AVornicController::ResetPlayerNumbers();
	const FVector Asked(1000, 2000, 100);
	for (AVornicController* Player : Players)
	{
		Player->Server_SetNavigationType(ENavigationMode::eDesktop, Asked, FQuat::Identity);
	}
	auto Offset = [&](int32 Index) { return Players[Index]->GetPawn()->GetActorLocation() - Asked; };
	// Places are 40 cm apart and five make a row along x. The fifth player (index 4) stands at 4 *
	// 40 = 160 on x, and the sixth starts the next row at x = 0, y = 40. Both counters then stand
	// at 1, ready for the seventh.
	EXPECT_NEAR(Offset(4).X, 160.0, 1.0);
	EXPECT_NEAR(Offset(4).Y, 0.0, 1.0);
	EXPECT_NEAR(Offset(5).X, 0.0, 1.0);
	EXPECT_NEAR(Offset(5).Y, 40.0, 1.0);
	EXPECT_EQ(AVornicController::PlayerNoH, 1);
	EXPECT_EQ(AVornicController::PlayerNoV, 1);

	// With the mixed-reality room option everyone stands where asked.
	Players[5]->Server_SetMultiPlayerNavMRModeOption(true);
	// The counters stand at 1 and 1, so by the grid this switch would land 40 cm off on both axes.
	// A distance of zero therefore shows that the option leaves the grid out.
	Players[5]->Server_SetNavigationType(ENavigationMode::eDesktop, Asked, FQuat::Identity);
	EXPECT_NEAR((Players[5]->GetPawn()->GetActorLocation() - Asked).Size2D(), 0.0, 1.0);
	// The mobile VR pawn stands 90 cm lower.
	Players[5]->Server_SetNavigationType(ENavigationMode::eVRMobile, Asked, FQuat::Identity);
	ASSERT_NE(Cast<AVornicVRMobileCharacter>(Players[5]->GetPawn()), nullptr);
	EXPECT_NEAR(Players[5]->GetPawn()->GetActorLocation().Z, Asked.Z - 90.0, 1.0);
}

TEST(NavigationModes, WithoutStartViewThePawnStepsAwayFromAWall)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	// The placement away from walls runs just for scenes without a start view, so this has to hold
	// for the rest of the test to mean anything.
	ASSERT_FALSE(Play.GameState->StartData.bHasStartView);
	// A wall whose near face is 30 cm in front of the eye.
	SpawnWall(Play.GetWorld(), FVector(130, 0, 100), FVector(100, 500, 300));
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	APawn* Pawn = Player->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	// No tick has run since the switch, so the cleared flag shows that the placement finished
	// inside the call.
	EXPECT_FALSE(Player->bNoStartPending);
	// Moved back along x until the probes are clear, at its own height.
	EXPECT_LT(Pawn->GetActorLocation().X, -40.0 + 1.0);
	// The wall's face runs along y, so the way out is straight back and the pawn must not drift
	// sideways.
	EXPECT_NEAR(Pawn->GetActorLocation().Y, 0.0, 1e-3);
	EXPECT_NEAR(Pawn->GetActorLocation().Z, 92.0, 5.0);
	FVector Eye;
	FRotator View;
	Player->CachedCharacterInterface->GetView(Eye, View);
	// The wall's face is at x = 30, so the eye must end up behind x = -50. The distance is taken
	// from the eye the pawn reports, not from the pawn's own location.
	EXPECT_GT(30.0 - Eye.X, 80.0);
}

TEST(NavigationModes, APawnBoxedInBetweenWallsStopsMoving)
{
	// Walls on both sides closer than the probes: the placement gives up after its passes.
	FPlayWorld Boxed;
	// The two faces stand at y = 30 and y = -30, a gap of 60 cm. Stepping away from one wall
	// brings the pawn nearer to the other, so no clear place exists between them, and a search
	// without a limit would not end.
	SpawnWall(Boxed.GetWorld(), FVector(0, 130, 100), FVector(500, 100, 300));
	SpawnWall(Boxed.GetWorld(), FVector(0, -130, 100), FVector(500, 100, 300));
	Boxed.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	// Giving up counts as finished: the flag is cleared and the player keeps a pawn. Where it
	// stands is left open, since no place in the gap would satisfy the probes.
	EXPECT_FALSE(Boxed.LocalController->bNoStartPending);
	EXPECT_NE(Boxed.LocalController->GetPawn(), nullptr);
}
