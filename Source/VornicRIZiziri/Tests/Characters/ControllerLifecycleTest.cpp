// The controller's own values and its way out: the player-state setters, hand tracking, the stand-in
// of a room peer, quitting and where save-and-exit writes.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>
#include <regex>

using namespace VornicPlayTests;

TEST(ControllerLifecycle, SettersReachThePlayerStateAndHandTrackingTellsOnlyChanges)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	EXPECT_FALSE(Player->IsHostUser());
	Player->SetIsHost(true);
	EXPECT_TRUE(Player->IsHostUser());
	Player->GetPlayerState<AVornicPlayerState>()->PublicID = 42;
	EXPECT_EQ(Player->GetUserId(), 42);

	int32 Told = 0;
	Player->OnHandTrackingChanged.AddLambda([&Told](bool) { ++Told; });
	Player->Server_SetHandTrackingEnabled(true);
	Player->Server_SetHandTrackingEnabled(true);
	Player->Server_SetHandTrackingEnabled(false);
	EXPECT_EQ(Told, 2);

	// Only a stand-in for a room peer takes a peer's state.
	Player->SetProxyState(ENavigationMode::eVR, EDeviceCategory::eStandaloneHMD, true);
	EXPECT_NE(Player->GetViewerMode(), ENavigationMode::eVR);
	Player->SetIsCollabProxy(true);
	Player->SetProxyState(ENavigationMode::eVRFPS, EDeviceCategory::eDesktopComputer, true);
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eVRFPS);
	EXPECT_TRUE(Player->GetDeviceData().bHasHMD);
	EXPECT_TRUE(Player->GetHandTrackingEnabled());
	Player->SetProxyState(ENavigationMode::eDesktop, EDeviceCategory::eDesktopComputer, false);
	EXPECT_FALSE(Player->GetDeviceData().bHasHMD);
}

TEST(ControllerLifecycle, QuittingWithoutThePromptQuitsAndNeverDuringASave)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	FVornicVRPackageGameManager::Get().bSaving = true;
	Player->QuitViewer(true);
	FVornicVRPackageGameManager::Get().bSaving = false;
	EXPECT_FALSE(Player->IsQuitRequested());
	Player->QuitViewer(true);
	EXPECT_TRUE(Player->IsQuitRequested());
}

TEST(ControllerLifecycle, SaveAndExitWritesBesideTheLastPackageOrIntoAFolderNamedByTheTime)
{
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	const FString Saved = Packages.LastSavedPackage;
	FString Name;
	bool bAsExe = true;
	Packages.LastSavedPackage.Reset();
	const FString Fresh = AVornicController::GetSaveAndExitFolder(Name, bAsExe);
	EXPECT_EQ(Name, TEXT("ExitSave"));
	EXPECT_FALSE(bAsExe);
	const std::string Stamp = TCHAR_TO_UTF8(*FPaths::GetCleanFilename(Fresh));
	EXPECT_TRUE(std::regex_match(Stamp, std::regex(R"(\d{4}\.\d\d\.\d\d-\d\d\.\d\d\.\d\d)"))) << Stamp;

	Packages.LastSavedPackage = TEXT("/saves/tour/Tour.EXE");
	EXPECT_EQ(AVornicController::GetSaveAndExitFolder(Name, bAsExe), TEXT("/saves/tour"));
	EXPECT_TRUE(bAsExe);
	Packages.LastSavedPackage = Saved;
}
