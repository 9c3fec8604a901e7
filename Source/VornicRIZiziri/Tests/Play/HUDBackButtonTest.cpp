// The back key: before any scene it asks to quit (and quits when asked again); a desktop-like scene
// on a desktop system asks too; elsewhere it returns to the main menu.
#include "../GUI/UIManagerProbe.h"
#include "PlayTestWorld.h"

#include "Characters/VornicController.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicViewerGameState.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class HUDBackButton : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Instance = Cast<UVornicGameInstance>(Play->GetWorld()->GetGameInstance());
			ASSERT_NE(Instance, nullptr);
			UI = Instance->GetUIManager();
			ASSERT_NE(UI, nullptr);
			HUD = Cast<AVornicHUD>(Play->LocalController->GetHUD());
			ASSERT_NE(HUD, nullptr);
		}
		void TearDown() override
		{
			Play.reset();
			ResetEngineExitRequest();
		}

		int32 QuitQuestions() const
		{
			int32 Count = 0;
			for (const FGuid& Guid : UI->GetMessageBoxGuids())
			{
				const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Guid);
				Count += Box && Box->GetTitleText() == TEXT("Quit") && Box->GetConfirmLabel() == TEXT("Confirm") ? 1 : 0;
			}
			return Count;
		}
		bool ReturnedToMainMenu() const { return Instance->GetRunData().IsValid() && Instance->GetRunData()->bPortalMode; }

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		UVornicGameInstance* Instance = nullptr;
		UVornicUIManager* UI = nullptr;
		AVornicHUD* HUD = nullptr;
	};
}

TEST_F(HUDBackButton, OutsideAnySceneItAsksToQuitAndQuitsWhenAskedAgain)
{
	HUD->ShowWidget(ENavigationMode::eNone);
	Play->LocalController->bTouchInterfaceToggled = true;
	HUD->BackButtonAction();
	EXPECT_FALSE(Play->LocalController->bTouchInterfaceToggled);
	EXPECT_EQ(QuitQuestions(), 1);
	EXPECT_FALSE(IsEngineExitRequested());
	HUD->BackButtonAction();
	EXPECT_TRUE(IsEngineExitRequested()) << "the question was still open";
	ResetEngineExitRequest();

	// Cancelled, the next back key asks again instead of quitting.
	ASSERT_TRUE(VornicUITests::PressMessageButton(UI, UI->QuitMessageGuid, false));
	EXPECT_FALSE(UI->QuitMessageGuid.IsValid());
	HUD->BackButtonAction();
	EXPECT_FALSE(IsEngineExitRequested());
	EXPECT_EQ(QuitQuestions(), 1);
	// Confirmed, it quits.
	ASSERT_TRUE(VornicUITests::PressMessageButton(UI, UI->QuitMessageGuid, true));
	EXPECT_TRUE(IsEngineExitRequested());
}

// A game viewport client whose viewport is gone takes no back key: nothing is asked or changed.
TEST_F(HUDBackButton, AGameViewportWithoutItsViewportTakesNoBackKey)
{
	HUD->ShowWidget(ENavigationMode::eNone);
	Play->LocalController->bTouchInterfaceToggled = true;
	FViewport* Live = Play->Viewport->Viewport;
	ASSERT_NE(Live, nullptr);
	Play->Viewport->Viewport = nullptr;
	HUD->BackButtonAction();
	Play->Viewport->Viewport = Live;
	EXPECT_TRUE(Play->LocalController->bTouchInterfaceToggled);
	EXPECT_EQ(QuitQuestions(), 0);
	// With its viewport back, the same key asks to quit.
	HUD->BackButtonAction();
	EXPECT_EQ(QuitQuestions(), 1);
}

TEST_F(HUDBackButton, ADesktopSceneAsksWhileOtherDevicesReturnToTheMainMenu)
{
	struct FCase
	{
		ENavigationMode Mode;
		EOSPlatform Platform;
		EDeviceCategory Category;
		bool bAsks;
	};
	const FCase Cases[] = {
		{ENavigationMode::eDesktop, EOSPlatform::eLinux, EDeviceCategory::eDesktopComputer, true},
		{ENavigationMode::eDesktop, EOSPlatform::eAndroid, EDeviceCategory::eTouchScreen, false},
		{ENavigationMode::e360, EOSPlatform::eIOS, EDeviceCategory::eTouchScreen, false},
	};
	HUD->SetupViewerWidgets();
	ASSERT_NE(HUD->DesktopCharacterWidget, nullptr);
	for (const FCase& C : Cases)
	{
		Instance->RunData.Reset();
		for (const FGuid& Guid : UI->GetMessageBoxGuids())
		{
			UI->DismissMessage(Guid);
		}
		Play->LocalController->DeviceData.Platform = C.Platform;
		Play->LocalController->DeviceData.DeviceCategory = C.Category;
		HUD->ShowWidget(C.Mode);
		HUD->DesktopCharacterWidget->bExitMsgBoxShown = false;
		HUD->BackButtonAction();
		// A scene that may be saved opens the exit dialog, others ask to quit.
		const bool bSavable = Play->GameState->VornicFeatureManagerInstance->IsSavingEnabled();
		EXPECT_EQ(QuitQuestions(), C.bAsks && !bSavable ? 1 : 0) << int32(C.Platform);
		EXPECT_EQ(HUD->DesktopCharacterWidget->bExitMsgBoxShown, C.bAsks && bSavable) << int32(C.Platform);
		EXPECT_EQ(ReturnedToMainMenu(), !C.bAsks) << int32(C.Platform);
	}
}
