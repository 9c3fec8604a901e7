// The controller's own values and its way out: the player-state setters, hand tracking, the stand-in
// of a room peer, quitting, save-and-exit (where it writes, leaving only after a successful save) and
// the learning login's one loading pawn.
#include "../GUI/UIManagerProbe.h"
#include "../Play/PlayTestWorld.h"
#include "../VR/VRSessionFixture.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Components/InputComponent.h"
#include "EngineUtils.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Readers/VornicLoadingPawn.h"
#include "StereoRendering.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>
#include <regex>

using namespace VornicPlayTests;

// One controller goes through every step here. The proxy part comes last because the flag set by
// SetIsCollabProxy stays on for the rest of the test.
TEST(ControllerLifecycle, SettersReachThePlayerStateAndHandTrackingTellsOnlyChanges)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	EXPECT_FALSE(Player->IsHostUser());
	Player->SetIsHost(true);
	EXPECT_TRUE(Player->IsHostUser());
	// The id is written straight into the player state, so GetUserId returning 42 shows that the
	// getter reads it there and keeps no copy of its own.
	Player->GetPlayerState<AVornicPlayerState>()->PublicID = 42;
	EXPECT_EQ(Player->GetUserId(), 42);

	int32 Told = 0;
	// Three calls make two events: off to on tells, on to on is silent, on to off tells. The count
	// of 2 also relies on hand tracking being off at the start; starting from on, only the last
	// call would tell.
	Player->HandTrackingChangedEvent.AddLambda([&Told](bool) { ++Told; });
	Player->Server_SetHandTrackingEnabled(true);
	Player->Server_SetHandTrackingEnabled(true);
	Player->Server_SetHandTrackingEnabled(false);
	EXPECT_EQ(Told, 2);

	// Only a stand-in for a room peer takes a peer's state.
	Player->SetProxyState(ENavigationMode::eVR, EDeviceCategory::eStandaloneHMD, true);
	// The controller is not a proxy yet, so the eVR passed just above must be dropped.
	EXPECT_NE(Player->GetViewerMode(), ENavigationMode::eVR);
	Player->SetIsCollabProxy(true);
	// The mode differs from the refused eVR, so a late effect of the first call could not satisfy
	// the check. This call and the next pass the same device category, yet bHasHMD changes from
	// true to false, so it cannot come from the category alone.
	Player->SetProxyState(ENavigationMode::eVRFPS, EDeviceCategory::eDesktopComputer, true);
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eVRFPS);
	EXPECT_TRUE(Player->GetDeviceData().bHasHMD);
	EXPECT_TRUE(Player->GetHandTrackingEnabled());
	Player->SetProxyState(ENavigationMode::eDesktop, EDeviceCategory::eDesktopComputer, false);
	EXPECT_FALSE(Player->GetDeviceData().bHasHMD);
}

// The refused attempts come before the one that succeeds, because IsQuitRequested must still read
// false after each of them.
TEST(ControllerLifecycle, QuittingWithoutThePromptQuitsAndNeverDuringASave)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	FVornicVRPackageGameManager::Get().bSaving = true;
	Player->QuitViewer(true);
	// The flag sits on a manager shared beyond this world. It is cleared right after the refused
	// call so that it cannot also hold back the quits below, which are meant to depend on
	// bAllowQuit alone.
	FVornicVRPackageGameManager::Get().bSaving = false;
	EXPECT_FALSE(Player->IsQuitRequested());
	// A loading pawn that does not allow quitting keeps the viewer open; one that does quits at once.
	Player->Standalone_RequestAuth();
	AVornicLoadingPawn* Loading = Player->GetLoadingPawn();
	ASSERT_NE(Loading, nullptr);
	// The same QuitViewer(false) call is made twice with only this flag changed in between, so the
	// different outcomes are down to the pawn.
	Loading->bAllowQuit = false;
	Player->QuitViewer(false);
	EXPECT_FALSE(Player->IsQuitRequested());
	Loading->bAllowQuit = true;
	Player->QuitViewer(false);
	EXPECT_TRUE(Player->IsQuitRequested());
}

TEST(ControllerLifecycle, TheLearningLoginKeepsOneLoadingPawnUntilItEnds)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	// Counts the loading pawns in the world and leaves out any already being destroyed. A pawn
	// destroyed and spawned anew would therefore still give 1, which is why the test also compares
	// the pawn's identity.
	const auto LivePawns = [&] {
		int32 Count = 0;
		for (TActorIterator<AVornicLoadingPawn> It(Play.GetWorld()); It; ++It)
		{
			Count += IsValid(*It) && !It->IsActorBeingDestroyed() ? 1 : 0;
		}
		return Count;
	};
	Player->Standalone_RequestAuth();
	// A weak pointer does not keep the pawn alive and reads null once it is destroyed, so a
	// replacement made by the second request would not compare equal to it.
	const TWeakObjectPtr<AVornicLoadingPawn> First = Player->GetLoadingPawn();
	Player->Standalone_RequestAuth();
	EXPECT_EQ(LivePawns(), 1);
	EXPECT_EQ(Player->GetLoadingPawn(), First.Get());
	EXPECT_EQ(Player->GetPawn(), First.Get());
	EXPECT_EQ(First->GetOwner(), Player);
	// No tick follows before the checks: the pawn must be on its way out and the controller's
	// pointer cleared by the time this call returns.
	Player->Standalone_FinishAuth();
	EXPECT_EQ(LivePawns(), 0);
	EXPECT_EQ(Player->GetLoadingPawn(), nullptr);
}

// The steps build on each other: the permission, the host flag and the mute state left by one step
// are the starting point of the next, so reordering them changes what is tested.
TEST(ControllerLifecycle, ALateJoinerWhoIsNoHostStartsMutedAndAWithdrawnMicrophoneMutesThisUserOnly)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	// The voice manager outlives the play world, so its mute state is remembered here and put back
	// on the last line.
	const bool bWasMuted = Voice.bInputMuted;

	// Starts unmuted, so the mute seen after joining must come from the join itself.
	Voice.bInputMuted = false;
	Player->Client_FinishLateJoin(true, true);
	EXPECT_TRUE(Player->GetEnableMic());
	EXPECT_TRUE(Voice.bInputMuted);
	// For a user who is not the host the permission follows the second argument: true above left
	// the microphone enabled, false here disables it.
	Player->Client_FinishLateJoin(true, false);
	EXPECT_FALSE(Player->GetEnableMic());

	// The host keeps its microphone and is not muted by joining.
	Player->SetIsHost(true);
	// The join above left the permission off. It is granted again so that the host has something
	// to lose when the next join passes false.
	Player->Server_SetEnableMic(true);
	Voice.bInputMuted = false;
	Player->Client_FinishLateJoin(false, false);
	EXPECT_TRUE(Player->GetEnableMic());
	EXPECT_FALSE(Voice.bInputMuted);
	// The server's setter only stores the permission: the owning client hears of it through
	// replication, and the server's copy tells nobody.
	int32 MicEvents = 0;
	// Bound only now, so the late joins above are not counted and MicEvents starts from the
	// server's setter.
	Player->MicPermissionChangedEvent.AddLambda([&MicEvents] { ++MicEvents; });
	Player->Server_SetEnableMic(false);
	EXPECT_FALSE(Player->GetEnableMic());
	EXPECT_EQ(MicEvents, 0);
	EXPECT_FALSE(Voice.bInputMuted);
	// Granted again so that the withdrawal below is a real change. With the permission still off,
	// ApplyCollabPermissions would find nothing new and no event would come.
	Player->Server_SetEnableMic(true);
	// Withdrawn by the room, the microphone is muted; an unchanged permission tells nobody; granted
	// again it stays muted.
	Player->ApplyCollabPermissions(true, false);
	EXPECT_EQ(MicEvents, 1);
	EXPECT_TRUE(Voice.bInputMuted);
	// Unmuted by hand between two equal calls: if the second one muted again, the flag would show
	// it. The event count alone would not reveal that.
	Voice.bInputMuted = false;
	Player->ApplyCollabPermissions(true, false);
	EXPECT_FALSE(Voice.bInputMuted);
	// Muted by hand before the grant, so a grant that unmuted the user would be seen.
	Voice.bInputMuted = true;
	Player->ApplyCollabPermissions(true, true);
	EXPECT_TRUE(Voice.bInputMuted);
	Voice.bInputMuted = false;

	// A room peer's stand-in never mutes the user of this machine.
	Player->SetIsCollabProxy(true);
	// The permission was granted by the previous call, so this is a real withdrawal, the same
	// change that muted the user earlier. Only the proxy flag differs now.
	Player->ApplyCollabPermissions(true, false);
	EXPECT_FALSE(Voice.bInputMuted);
	Voice.bInputMuted = bWasMuted;
}

TEST(ControllerLifecycle, ATouchScreenGetsTouchEventsOnlyAndLeavesTheWindowsCloseAlone)
{
	struct FCase
	{
		const TCHAR* Device;
		bool bMouseOver;
		bool bCloseBound;
		bool bTouchscreen;
	};
	// The two devices are opposites in the three expected values. Touch-over events are expected
	// on both, so they have no column.
	const FCase Cases[] = {{TEXT("TouchScreen"), false, false, true}, {TEXT("DesktopComputer"), true, true, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Device));
		// The device as the game's settings name it, detected before play begins.
		FPlayOptions Options;
		// The hook runs before play begins, because the controller's event flags and the close
		// binding are checked as soon as the world exists. The setting must be written before the
		// detection that reads it.
		Options.BeforePlay = [&Case](AVornicViewerGameMode&) {
			GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), Case.Device, GGameIni);
			VornicVRTests::DetectDeviceAnew();
		};
		{
			// The inner block destroys the world before ForgetDevice runs, so the detected device
			// is not dropped under a controller that is still in play.
			FPlayWorld Play(Options);
			AVornicController* Player = Play.LocalController;
			ASSERT_NE(Player, nullptr);
			EXPECT_EQ(Player->bEnableMouseOverEvents, Case.bMouseOver);
			EXPECT_TRUE(Player->bEnableTouchOverEvents);
			// With no delegate bound, the engine's viewport client lets the window close by
			// itself. When one is bound, its return value decides.
			EXPECT_EQ(Play.Viewport->OnWindowCloseRequested().IsBound(), Case.bCloseBound);
			EXPECT_EQ(Player->GetIsTouchscreen(), Case.bTouchscreen);
			// GConfig is shared by the whole process, so the device name written for this case is
			// replaced before another case or test reads it.
			GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT(""), GGameIni);
		}
		VornicVRTests::ForgetDevice();
	}
}

TEST(ControllerLifecycle, ClosingTheWindowOutsideASceneAsksFirstAndASecondCloseQuits)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	UVornicUIManager* UI = Cast<UVornicGameInstance>(Player->GetGameInstance())->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// The exit request is a process-wide flag. It is cleared here and after each part that exits,
	// so that every check sees only its own request.
	ResetEngineExitRequest();

	// In the portal the window's close asks; cancelling closes the question and nothing quits.
	UI->SetUIMode(EUIMode::ePORTAL);
	// Returning false tells the viewport to keep the window open while the question waits for an
	// answer.
	EXPECT_FALSE(Player->OnWindowCloseRequest());
	// The id is copied because the manager's own one becomes invalid once the question is
	// answered, as checked below.
	const FGuid Asked = UI->QuitMessageGuid;
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Asked);
	ASSERT_NE(Box, nullptr);
	EXPECT_FALSE(Box->GetMessageText().IsEmpty());
	EXPECT_EQ(Box->GetConfirmLabel(), TEXT("Confirm"));
	EXPECT_TRUE(Box->IsCloseButtonShown());
	// The last argument picks the button: false cancels, true confirms.
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, Asked, false));
	EXPECT_FALSE(UI->QuitMessageGuid.IsValid());
	EXPECT_FALSE(IsEngineExitRequested());
	// The controller's own quit flag is separate from the engine's exit request, so cancelling has
	// to leave both unset.
	EXPECT_FALSE(Player->IsQuitRequested());

	// Asked again and confirmed: the viewer exits.
	Player->OnWindowCloseRequest();
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, UI->QuitMessageGuid, true));
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();

	// A second close while the question is open quits without asking again.
	Player->OnWindowCloseRequest();
	// Counted with the first question already open. An equal count after the second close shows
	// that no further box was added.
	const int32 Boxes = UI->GetMessageBoxGuids().Num();
	Player->OnWindowCloseRequest();
	EXPECT_TRUE(IsEngineExitRequested());
	EXPECT_EQ(UI->GetMessageBoxGuids().Num(), Boxes);
	ResetEngineExitRequest();

	// In a scene the close goes the viewer's own way out (its exit box, or quitting), not the question.
	// Leaving the portal closes its boxes.
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
	Player->OnWindowCloseRequest();
	const AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	// Each pointer is tested first, so a missing HUD or character widget counts as no exit box,
	// and the next check then requires a quit request.
	const bool bExitBox = Hud && Hud->GetCharacterWidget() && Hud->GetCharacterWidget()->bExitMsgBoxShown;
	EXPECT_TRUE(Player->IsQuitRequested() || bExitBox);
	// The viewer's exit question is the UI manager's one box.
	EXPECT_EQ(UI->NumMessageBoxes(), bExitBox ? 1 : 0);
	ResetEngineExitRequest();
}

TEST(ControllerLifecycle, SaveAndExitWritesBesideTheLastPackageOrIntoAFolderNamedByTheTime)
{
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// The last saved package belongs to the shared manager. It is kept here and restored at the
	// end, so later saves do not land beside the made-up path below.
	const FString Saved = Packages.LastSavedPackage;
	FString Name;
	// Starts as true so that the false expected below has to be written by the call.
	bool bAsExe = true;
	Packages.LastSavedPackage.Reset();
	const FString Fresh = AVornicController::GetSaveAndExitFolder(Name, bAsExe);
	EXPECT_EQ(Name, TEXT("ExitSave"));
	EXPECT_FALSE(bAsExe);
	// The new folder lies in the packages save folder, where the other saves go.
	EXPECT_EQ(FPaths::GetPath(Fresh), FVornicVRPackageManager::GetVRPackagesSaveDir()) << TCHAR_TO_UTF8(*Fresh);
	// Copied into a std::string because the converted text lives only in a temporary buffer, while
	// the name is needed for both the match and the failure message.
	const std::string Stamp = TCHAR_TO_UTF8(*FPaths::GetCleanFilename(Fresh));
	// regex_match must cover the whole name, so anything before or after the time stamp fails. The
	// stamp runs from a four-digit year down to seconds, with a hyphen between day and time.
	EXPECT_TRUE(std::regex_match(Stamp, std::regex(R"(\d{4}\.\d\d\.\d\d-\d\d\.\d\d\.\d\d)"))) << Stamp;

	// The upper-case extension checks that the executable is recognised whatever its case. The
	// folder is the path without its file name: /saves/tour/Tour.EXE gives /saves/tour.
	Packages.LastSavedPackage = TEXT("/saves/tour/Tour.EXE");
	EXPECT_EQ(AVornicController::GetSaveAndExitFolder(Name, bAsExe), TEXT("/saves/tour"));
	EXPECT_TRUE(bAsExe);
	Packages.LastSavedPackage = Saved;
}

TEST(ControllerLifecycle, SaveAndExitLeavesOnlyAfterTheSaveSucceeded)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	ASSERT_NE(Hud, nullptr);
	ASSERT_NE(UI, nullptr);
	ASSERT_NE(Player->InputComponent, nullptr);

	// A failed save keeps the user in the scene, says so and gives the controls back.
	Player->InputComponent->bBlockInput = true;
	// The completion handler is called directly, so no package is written. The failure comes first
	// because a quit request from the success would hide whether the failure asked to leave.
	Player->OnSaveAndExitFinished(false, FString());
	EXPECT_FALSE(Player->IsQuitRequested());
	EXPECT_FALSE(Player->InputComponent->bBlockInput);
	// The HUD keeps only the id of its info box; the box itself is looked up in the UI manager.
	const UVornicNewPortalDesktopConfirmModal* Shown = UI->GetMessageModal(Hud->InfoBoxGuid);
	ASSERT_NE(Shown, nullptr);
	EXPECT_EQ(Shown->GetMessageText(), TEXT("The scene could not be saved."));

	Player->OnSaveAndExitFinished(true, TEXT("/saves/tour/ExitSave.vrpackage"));
	EXPECT_TRUE(Player->IsQuitRequested());
}

TEST(ControllerLifecycle, AStandaloneUserIsNamedAfterWhoeverSignsInAndARoomUserIsNot)
{
	for (const ENetMode Mode : {NM_Standalone, NM_ListenServer})
	{
		SCOPED_TRACE(int32(Mode));
		FPlayOptions Options;
		Options.NetMode = Mode;
		FPlayWorld Play(Options);
		// The standalone world brings its own local controller. On the listen server one is logged
		// in with a Name option, the source of the name that must survive the sign-in.
		AVornicController* Player = Mode == NM_Standalone ? Play.LocalController : Play.AddLocalPlayer(TEXT("?Name=Host"));
		ASSERT_NE(Player, nullptr);
		AVornicPlayerState* State = Player->GetPlayerState<AVornicPlayerState>();
		ASSERT_NE(State, nullptr);
		UVornicLoginManager* Login = Play.GetGameInstance()->GetLoginManager();
		ASSERT_NE(Login, nullptr);
		const FString Before = Player->GetUserName();
		// A value unlike the 77 signed in below, so either result is visible: a standalone user
		// moves from 5 to 77, a room user stays at 5.
		State->PublicID = 5;

		Login->SetSignedInUser(true, TEXT("ada@example.org"), TEXT("Ada"), {});
		Login->GetUserInfo()->UserId = 77;
		// Broadcast by hand after the user id is filled in, so that listeners reading the user
		// info find 77.
		Login->OnVornicLogin.Broadcast(true);
		if (Mode != NM_Standalone)
		{
			// A room names its users by their login options.
			EXPECT_EQ(Player->GetUserName(), Before);
			EXPECT_EQ(State->PublicID, 5);
			continue;
		}
		EXPECT_EQ(Player->GetUserName(), TEXT("Ada"));
		EXPECT_EQ(Player->GetUserId(), 77);
		// No broadcast follows this time: SetSignedInUser alone must reach the controller and
		// bring back the default name and the id -1.
		Login->SetSignedInUser(false, FString(), FString(), {});
		EXPECT_EQ(Player->GetUserName(), TEXT("UserName"));
		EXPECT_EQ(Player->GetUserId(), -1);

		// A controller that left hears no more sign-ins.
		TWeakObjectPtr<AVornicController> Gone = Player;
		// The controller is logged out and a tick passes before the next sign-in, which would call
		// into a departed controller if its binding were still live. The weak pointer lets the
		// test check that it is gone without keeping it alive.
		Play.Logout(Player);
		Play.Tick();
		Login->SetSignedInUser(true, TEXT("bo@example.org"), TEXT("Bo"), {});
		EXPECT_FALSE(Gone.IsValid());
	}
}

namespace
{
	// A stereo device reduced to one on/off switch. The loading code can turn it off through
	// EnableStereo and the test reads the result from bOn; the other overrides only satisfy the
	// interface.
	struct FSwitchableStereo : IStereoRendering
	{
		bool bOn = true;
		bool IsStereoEnabled() const override { return bOn; }
		// Stores the wanted state and returns it, so the caller is told whether stereo is now on.
		bool EnableStereo(bool bStereo) override { return bOn = bStereo; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
	};
}

TEST(ControllerLifecycle, ALoadingAsksForTheModeFlatOnAHeadsetAndOnANewPortalPhone)
{
	IConsoleVariable* NewPortal = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.NewPortal"));
	ASSERT_NE(NewPortal, nullptr);
	const int32 PortalBefore = NewPortal->GetInt();
	const auto Stereo = MakeShared<FSwitchableStereo, ESPMode::ThreadSafe>();
	// The engine accessor returns a reference, so this installs the switch as the device of the
	// whole process. The test keeps its own shared pointer to read bOn afterwards.
	GetEngineStereoRenderingDevice() = Stereo;
	struct FCase
	{
		const char* Name;
		bool bHMD;
		EOSPlatform Platform;
		int32 Portal;
		ENavigationMode Mode;
		bool bAsks;
		bool bStereoAfter;
		// Used by each case that gives no address of its own; only the first one does.
		const TCHAR* Url = TEXT("/nonexistent/tour/room.vrsim");
	};
	// Stereo is expected off only where a headset has to ask for the mode. With a mode given, or
	// on a device without a headset, it stays on, even when a phone asks.
	const FCase Cases[] = {
		{"headset, no mode, no address", true, EOSPlatform::eWindows, 0, ENavigationMode::eNone, true, false, TEXT("")},
		{"headset, no mode", true, EOSPlatform::eWindows, 0, ENavigationMode::eNone, true, false},
		{"headset, mode given", true, EOSPlatform::eWindows, 0, ENavigationMode::eDesktop, false, true},
		{"new-portal phone, no mode", false, EOSPlatform::eAndroid, 1, ENavigationMode::eNone, true, true},
		{"new-portal iPhone, no mode", false, EOSPlatform::eIOS, 1, ENavigationMode::eNone, true, true},
		{"old-portal phone", false, EOSPlatform::eAndroid, 0, ENavigationMode::eNone, false, true},
		{"new-portal desktop", false, EOSPlatform::eLinux, 1, ENavigationMode::eNone, false, true},
		{"new-portal phone, mode given", false, EOSPlatform::eAndroid, 1, ENavigationMode::eMobile, false, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Switched on again for every case, because the headset cases that ask leave it off and
		// the device is shared by the whole loop.
		Stereo->bOn = true;
		NewPortal->Set(Case.Portal);
		FPlayWorld Play;
		// The detected device is overwritten after the world is up and before loading starts, so
		// each case decides what the loading sees.
		Play.LocalController->DeviceData.bHasHMD = Case.bHMD;
		Play.LocalController->DeviceData.Platform = Case.Platform;
		Play.LocalController->Standalone_StartViewerLoading(Case.Url, Case.Mode, false, true, EVornicLMSError::e_NONE, FString());
		AVornicLoadingPawn* Pawn = Play.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		const UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		// A missing loading controller counts as not asking, so the cases that expect no question
		// accept either that or a hidden mode selection.
		EXPECT_EQ(Dialogs && Dialogs->IsModeSelectionShown(), Case.bAsks);
		EXPECT_EQ(Stereo->bOn, Case.bStereoAfter);
	}
	// Takes the switch out of the engine again, and the console variable gets its old value back,
	// so later tests meet neither.
	GetEngineStereoRenderingDevice().Reset();
	NewPortal->Set(PortalBefore);
}
