// The scene-UI shell as the characters use it: the desktop search key opens the shell on its search
// panel, and a pointer pressed on the headset's hub menu drags the panel along its ray.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicDesktopCharacter.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicHubMenuGUIActor.h"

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

	// Outside the desktop-like modes the menu opens without the shell.
	Hud->ShowWidget(ENavigationMode::eVR);
	Desktop->ShowSearchMenu();
	EXPECT_TRUE(Hud->IsMenuShown());
	EXPECT_EQ(Hud->SceneUIWidget, nullptr);
	Hud->ShowMenu(false);

	Hud->ShowWidget(ENavigationMode::eDesktop);
	ASSERT_TRUE(Hud->UseNewSceneUI());
	Desktop->ShowSearchMenu();
	UVornicSceneUIRootBase* Root = Hud->SceneUIWidget;
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsA<UVornicSceneUIRoot>());
	EXPECT_TRUE(Root->IsUIVisible());
	EXPECT_TRUE(Root->IsPanelShown(EVornicSceneUITool::Search));
	ASSERT_NE(Hud->SceneUIController, nullptr);
	EXPECT_TRUE(Hud->SceneUIController->IsBoundTo(Root));
	EXPECT_TRUE(Desktop->IsMouseCursorEnabled());
	// Closing the menu closes the shell and its panel; the same root comes back.
	Hud->ShowMenu(false);
	EXPECT_FALSE(Root->IsUIVisible());
	EXPECT_EQ(Root->GetShownPanel(), EVornicSceneUITool::None);
	EXPECT_EQ(Hud->GetOrCreateSceneUI(), Root);
}

TEST(SceneUIShell, ShellPanelsAndToastsKeepTheirRules)
{
	FPlayWorld Play;
	UVornicSceneUIRoot* Root = CreateWidget<UVornicSceneUIRoot>(Play.LocalController);
	ASSERT_NE(Root, nullptr);
	int32 Changes = 0;
	Root->OnUIVisibilityChanged.AddLambda([&Changes](bool, bool) { ++Changes; });
	Root->SetUIVisible(true, true);
	Root->SetUIVisible(true, true);
	EXPECT_EQ(Changes, 1);
	Root->ShowPanel(EVornicSceneUITool::Catalog, true);
	Root->ShowPanel(EVornicSceneUITool::Search, true);
	EXPECT_EQ(Root->GetShownPanel(), EVornicSceneUITool::Search);
	// Hiding another panel leaves the shown one.
	Root->ShowPanel(EVornicSceneUITool::Catalog, false);
	EXPECT_EQ(Root->GetShownPanel(), EVornicSceneUITool::Search);
	Root->ShowPanel(EVornicSceneUITool::Search, false);
	EXPECT_EQ(Root->GetShownPanel(), EVornicSceneUITool::None);
	for (const TCHAR* Text : {TEXT("a"), TEXT(""), TEXT("b"), TEXT("c"), TEXT("d"), TEXT("e")})
	{
		Root->ShowToast(Text);
	}
	EXPECT_EQ(Root->GetToasts(), (TArray<FString>{TEXT("b"), TEXT("c"), TEXT("d"), TEXT("e")}));
	// Only the touch shell can show its frame alone.
	Root->SetChromeOnly(true);
	EXPECT_FALSE(Root->IsChromeOnly());
	UVornicSceneUIMobileRoot* Touch = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
	Touch->SetChromeOnly(true);
	EXPECT_TRUE(Touch->IsChromeOnly());
}

TEST(SceneUIShell, APointerPressedOnTheHubMenuDragsItAlongItsRayUntilReleased)
{
	FPlayWorld Play;
	FActorSpawnParameters Params;
	Params.Owner = Play.LocalController;
	AVornicHubMenuGUIActor* Menu = Play.GetWorld()->SpawnActor<AVornicHubMenuGUIActor>(FVector(200, 0, 100), FRotator::ZeroRotator, Params);
	ASSERT_NE(Menu, nullptr);
	ASSERT_NE(Menu->SceneUIRoot, nullptr);
	Menu->ShowMenu(true);
	EXPECT_TRUE(Menu->SceneUIRoot->IsUIVisible());

	const auto HitAlong = [](const FVector& Start, const FVector& Direction, double Distance) {
		FHitResult Hit;
		Hit.TraceStart = Start;
		Hit.TraceEnd = Start + Direction * 1000.0;
		Hit.Location = Start + Direction * Distance;
		Hit.bBlockingHit = true;
		return Hit;
	};
	constexpr int32 Hand = 3;
	// Held 10 cm above its centre, 200 cm from the hand.
	Menu->OnGUIHit(HitAlong(FVector(0, 0, 110), FVector(1, 0, 0), 200.0), Hand);
	Menu->OnPress(Hand);
	EXPECT_TRUE(Menu->IsMovingGUI());
	EXPECT_TRUE(Menu->SceneUIRoot->IsDragActive());
	// The hand turns 90 degrees: the panel swings round, keeping distance and offset.
	Menu->OnGUIHit(HitAlong(FVector(0, 0, 110), FVector(0, 1, 0), 150.0), Hand);
	EXPECT_TRUE(Menu->GetActorLocation().Equals(FVector(0, 200, 100), 1e-6));
	// Another pointer does not move it.
	Menu->OnGUIHit(HitAlong(FVector(0, 0, 110), FVector(-1, 0, 0), 100.0), 4);
	EXPECT_TRUE(Menu->GetActorLocation().Equals(FVector(0, 200, 100), 1e-6));
	Menu->OnRelease(Hand);
	EXPECT_FALSE(Menu->IsMovingGUI());
	EXPECT_FALSE(Menu->SceneUIRoot->IsDragActive());
	Menu->OnGUIHit(HitAlong(FVector(0, 0, 110), FVector(1, 0, 0), 200.0), Hand);
	EXPECT_TRUE(Menu->GetActorLocation().Equals(FVector(0, 200, 100), 1e-6));

	// A hidden menu is not dragged, and its search panel does not open.
	Menu->ShowMenu(false);
	Menu->OnPress(Hand);
	EXPECT_FALSE(Menu->IsMovingGUI());
	Menu->ShowSearchPanel(true);
	EXPECT_FALSE(Menu->IsSearchPanelShown());
	Menu->ShowMenu(true);
	Menu->ShowSearchPanel(true);
	EXPECT_TRUE(Menu->IsSearchPanelShown());
}
