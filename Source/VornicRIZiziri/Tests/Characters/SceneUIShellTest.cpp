// The scene-UI shell as the characters use it: the desktop search key opens the shell on its search
// panel.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicDesktopCharacter.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "Widgets/Layout/SDPIScaler.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(SceneUIShell, TheDesktopSearchOpensTheShellOnItsSearchPanelOnlyInTheDesktopModes)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	Play.GameState->StartData.bHasStartView = true;
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);

	// The desktop mode put the shell on screen, closed, over the character widget.
	UVornicSceneUIRootBase* Root = Hud->SceneUIWidget;
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsInViewport());
	EXPECT_FALSE(Root->IsUIVisible());
	// It follows the portal's interface scale.
	ASSERT_NE(Root->GetScaler(), nullptr);
	EXPECT_FLOAT_EQ(Root->GetScaler()->GetDPIScale(), UVornicNewPortalWidget::MobileUIScale());
	ASSERT_NE(Hud->ShownWidget, nullptr);
	EXPECT_EQ(Hud->ShownWidget, static_cast<UUserWidget*>(Hud->DesktopCharacterWidget));
	EXPECT_TRUE(Hud->ShownWidget->IsInViewport());

	// Outside the desktop-like modes the HUD opens no menu.
	Hud->ShowWidget(ENavigationMode::eVR);
	EXPECT_FALSE(Hud->DesktopCharacterWidget->IsInViewport());
	Desktop->ShowSearchMenu();
	EXPECT_FALSE(Hud->IsMenuShown());
	EXPECT_FALSE(Root->IsUIVisible());

	Hud->ShowWidget(ENavigationMode::eDesktop);
	ASSERT_TRUE(Hud->UseNewSceneUI());
	Desktop->ShowSearchMenu();
	EXPECT_EQ(Hud->SceneUIWidget, Root);
	EXPECT_TRUE(Root->IsA<UVornicSceneUIRoot>());
	EXPECT_TRUE(Root->IsUIVisible());
	EXPECT_TRUE(Root->IsPanelShown(EVornicSceneUITool::Search));
	ASSERT_NE(Hud->SceneUIController, nullptr);
	EXPECT_TRUE(Hud->SceneUIController->IsBoundTo(Root));
	EXPECT_TRUE(Desktop->IsMouseCursorEnabled());
	// Closing the menu closes the shell; the same root comes back.
	Hud->ShowMenu(false);
	EXPECT_FALSE(Root->IsUIVisible());
	// The panel stays current for the next opening.
	EXPECT_EQ(Root->GetCurrentTool(), EVornicSceneUITool::Search);
	EXPECT_EQ(Hud->GetOrCreateSceneUI(), Root);
}

TEST(SceneUIShell, TheTouchShellNeitherOpensNorOpensToolsInChromeOnlyMode)
{
	FPlayWorld Play;
	UVornicSceneUIMobileRoot* Touch = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
	ASSERT_NE(Touch, nullptr);
	int32 Changes = 0;
	Touch->OnUIVisibilityChanged.AddLambda([&Changes](bool) { ++Changes; });
	Touch->SetUIVisible(false, false);
	Touch->SetUIVisible(false, false);
	EXPECT_EQ(Changes, 1);
	Touch->ShowPanel(EVornicSceneUITool::Search, true);
	Touch->SetChromeOnly(true);
	EXPECT_TRUE(Touch->IsChromeOnly());
	EXPECT_FALSE(Touch->SupportsChromeOnly());
	EXPECT_EQ(Touch->GetCurrentTool(), EVornicSceneUITool::None);
	Touch->SetUIVisible(true, true);
	Touch->ShowPanel(EVornicSceneUITool::Catalog, true);
	EXPECT_FALSE(Touch->IsUIVisible());
	EXPECT_EQ(Touch->GetCurrentTool(), EVornicSceneUITool::None);
	Touch->SetChromeOnly(false);
	Touch->SetUIVisible(true, true);
	EXPECT_TRUE(Touch->IsUIVisible());
}

