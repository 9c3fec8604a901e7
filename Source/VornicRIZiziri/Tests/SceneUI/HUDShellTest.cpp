// The HUD's screens: the character widget and the closed shell of the desktop modes, put on screen
// once play begins; the shell following the device and the hub menu; the menu releasing the mouse;
// the info box through the UI manager (kept until play begins), on screen after a failed VR start;
// the shell rebuilt for a new branding; the mode display told of the character's mode; a toast at
// the top right of the screen that fades away by itself.
#include "../Play/PlayTestWorld.h"
#include "RendererTestScene.h"
#include "SceneUITestTools.h"
#include "ViewportShots.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Components/Border.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "HAL/FileManager.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "UnrealClient.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	void SetHubMenu(FPlayWorld& Play, bool bEnabled)
	{
		UVornicFeatureManager* Features = Play.GameState->VornicFeatureManagerInstance;
		ASSERT_NE(Features, nullptr);
		FVornicPermissionGUISettingData Settings = Features->GetPermGUISettings();
		Settings.bVRMenuEnabled = bEnabled;
		Features->SetPermGUISettings(Settings);
	}
}

TEST(HUDShell, BeforePlayNothingReachesTheScreenAndAnInfoBoxWaitsForPlay)
{
	// The portal's own level, where play starts no scene (a starting scene clears the overlay).
	FPlayOptions Options;
	Options.bBeginPlay = false;
	Options.bSceneRun = false;
	FPlayWorld Play(Options);
	Play.GetWorld()->SetMapPath(VornicMaps::PortalLevel);
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	Hud->SetupViewerWidgets();
	ASSERT_NE(Hud->DesktopCharacterWidget, nullptr);
	EXPECT_FALSE(Hud->DesktopCharacterWidget->IsInViewport()) << "made, not shown";
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	const int32 Boxes = UI->NumMessageBoxes();

	// Hiding before anything was shown dismisses nothing.
	Hud->HideInfoBox();
	EXPECT_FALSE(Hud->InfoBoxGuid.IsValid());
	Hud->ShowWidget(ENavigationMode::eDesktop);
	Hud->ShowInfoBox(FText::FromString(TEXT("Save and exit")), FText::FromString(TEXT("Saving...")));
	EXPECT_FALSE(Hud->DesktopCharacterWidget->IsInViewport());
	EXPECT_EQ(Hud->SceneUIWidget, nullptr);
	EXPECT_TRUE(Hud->bPendingInfoBox);
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes);

	Play.GetWorld()->BeginPlay();
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Hud->InfoBoxGuid);
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetTitleText(), TEXT("Save and exit"));
	EXPECT_EQ(Box->GetMessageText(), TEXT("Saving..."));
	EXPECT_FALSE(Hud->bPendingInfoBox);
	Hud->HideInfoBox();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes);

	// In play the desktop mode shows the character widget and, on a desktop computer with the hub
	// menu, the closed shell over it; another mode takes the widget away again.
	Hud->ShowWidget(ENavigationMode::eDesktop);
	EXPECT_EQ(Hud->ShownWidget, static_cast<UUserWidget*>(Hud->DesktopCharacterWidget));
	EXPECT_TRUE(Hud->DesktopCharacterWidget->IsInViewport());
	ASSERT_NE(Hud->SceneUIWidget, nullptr);
	EXPECT_TRUE(Hud->SceneUIWidget->IsInViewport());
	EXPECT_FALSE(Hud->SceneUIWidget->IsUIVisible()) << "closed";
	EXPECT_EQ(Hud->GetCharacterWidget(), Hud->DesktopCharacterWidget);
	Hud->ShowWidget(ENavigationMode::e360);
	EXPECT_FALSE(Hud->DesktopCharacterWidget->IsInViewport());
	EXPECT_EQ(Hud->ShownWidget, nullptr);
	EXPECT_EQ(Hud->GetCharacterWidget(), nullptr);
}

TEST(HUDShell, TheShellFollowsTheDeviceAndTheHubMenu)
{
	struct FCase
	{
		const TCHAR* Device;
		bool bHub;
		bool bShell;
		bool bChromeOnly;
		bool bOpens;
	};
	const FCase Cases[] = {
		{TEXT("DesktopComputer"), true, true, false, true},
		// Without the hub menu a desktop gets the character widget only; the menu key still opens
		// the shell's chrome.
		{TEXT("DesktopComputer"), false, false, true, true},
		// A touch screen always has the shell; without the hub menu it shows only its chrome and
		// never opens.
		{TEXT("TouchScreen"), true, true, false, true},
		{TEXT("TouchScreen"), false, true, true, false},
	};
	for (const FCase& Case : Cases)
	{
		SceneUIUseDevice(Case.Device);
		{
			FPlayWorld Play;
			SetHubMenu(Play, Case.bHub);
			AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			const FString What = FString::Printf(TEXT("%s, hub menu %d"), Case.Device, int32(Case.bHub));
			Hud->ShowWidget(ENavigationMode::eDesktop);
			EXPECT_EQ(Hud->SceneUIWidget != nullptr, Case.bShell) << TCHAR_TO_UTF8(*What);
			Hud->ShowMenu(true);
			UVornicSceneUIRootBase* Root = Hud->SceneUIWidget;
			ASSERT_NE(Root, nullptr) << TCHAR_TO_UTF8(*What);
			EXPECT_EQ(Root->IsA<UVornicSceneUIMobileRoot>(), FString(Case.Device) == TEXT("TouchScreen")) << TCHAR_TO_UTF8(*What);
			EXPECT_EQ(Root->IsChromeOnly(), Case.bChromeOnly) << TCHAR_TO_UTF8(*What);
			EXPECT_EQ(Hud->IsMenuShown(), Case.bOpens) << TCHAR_TO_UTF8(*What);
			Hud->ShowMenu(false);
			EXPECT_FALSE(Hud->IsMenuShown()) << TCHAR_TO_UTF8(*What);
		}
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
}

TEST(HUDShell, TheOpenMenuReleasesTheMouseAndTheModeDisplayFollowsTheCharacter)
{
	SceneUIUseDevice(TEXT("DesktopComputer"));
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	Play.GameState->StartData.bHasStartView = true;
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	Desktop->ToggleMouse(false);
	Hud->ShowMenu(true);
	EXPECT_TRUE(Desktop->IsMouseCursorEnabled()) << "the cursor is free over the open menu";
	Hud->ShowMenu(false);
	EXPECT_FALSE(Desktop->IsMouseCursorEnabled());

	// The character's mode change reaches the shell's mode dock.
	UVornicSceneUIRootBase* Root = Hud->SceneUIWidget;
	ASSERT_NE(Root, nullptr);
	ASSERT_TRUE(Root->EnsureLayoutBuilt());
	ASSERT_NE(Root->ModeDock, nullptr);
	ASSERT_EQ(Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Select);
	Desktop->SetInteractionMode(EInteractionMode::Measurement);
	EXPECT_EQ(Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Measurement);

	// A new branding builds a new shell, on screen and driven by the controller.
	UVornicVRBranding* Branding = Play.GetGameInstance()->GetSubsystem<UVornicVRBranding>();
	ASSERT_NE(Branding, nullptr);
	Branding->OnBrandingApplied.Broadcast();
	ASSERT_NE(Hud->SceneUIWidget, nullptr);
	EXPECT_NE(Hud->SceneUIWidget, Root);
	EXPECT_FALSE(Root->IsInViewport());
	EXPECT_TRUE(Hud->SceneUIWidget->IsInViewport());
	EXPECT_TRUE(Hud->SceneUIController->IsBoundTo(Hud->SceneUIWidget));
}

TEST(HUDShell, TheTouchShellsMenuHidesTheSticksAndBackFromItTheButtonSuitsTheHand)
{
	SceneUIUseDevice(TEXT("TouchScreen"));
	{
		FPlayWorld Play;
		SetHubMenu(Play, true);
		AVornicController* Player = Play.LocalController;
		Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
		Player->bTouchInterfaceToggled = true;
		Play.GameState->StartData.bHasStartView = true;
		Player->SetNavigationType(ENavigationMode::eMobile, FVector(0, 0, 92), FQuat::Identity);
		AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
		UVornicSceneUIMobileRoot* Root = Cast<UVornicSceneUIMobileRoot>(Hud->SceneUIWidget);
		ASSERT_NE(Root, nullptr);
		ASSERT_TRUE(Root->EnsureLayoutBuilt());
		UVornicSceneUITouchControls* Controls = Hud->GetTouchControls();
		ASSERT_NE(Controls, nullptr);
		ASSERT_TRUE(Controls->EnsureLayoutBuilt());
		Hud->SetTouchJoysticksVisible(true);
		Hud->SetTouchInteractionButtonHidden(true);

		Hud->ShowMenu(true);
		EXPECT_FALSE(Hud->AreTouchJoysticksVisible()) << "the open menu hides the sticks";
		Hud->ShowMenu(false);
		EXPECT_TRUE(Hud->AreTouchJoysticksVisible());
		// Not holding anything: the button offers to grab, the slider is away.
		EXPECT_EQ(Controls->ButtonCard->GetVisibility(), ESlateVisibility::Visible);
		EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
		EXPECT_EQ(Controls->SliderCard->GetVisibility(), ESlateVisibility::Collapsed);
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
}

TEST(HUDShell, AFailedVRStartShowsItsInfoBoxOnScreen)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
	VornicViewportShots::FViewedScene View;
	FPlayWorld& Play = View.Play;
	AVornicController* Player = Play.LocalController;
	const auto Shot = [&View](const TCHAR* Name) { return View.Shot(Name); };
	const FRenderedImage Before = Shot(TEXT("hud_before_vr"));

	// No headset here: the desktop pawn comes back with the message box.
	Player->SetNavigationType(ENavigationMode::eVR, FVector(-400, 0, 92), FQuat::Identity);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Hud->InfoBoxGuid);
	ASSERT_NE(Box, nullptr);
	EXPECT_TRUE(Box->IsInViewport());
	EXPECT_EQ(Box->GetTitleText(), TEXT("Error"));
	EXPECT_EQ(Box->GetMessageText(), TEXT("Failed To Start VR.\nNo VR Device Found."));
	const FRenderedImage WithBox = Shot(TEXT("hud_failed_vr_info_box"));
	ASSERT_TRUE(Before.IsValid() && WithBox.IsValid());
	ASSERT_EQ(Before.Size, WithBox.Size);

	// The box covers the middle of the screen: its dark face over the dark sky changes little, its
	// outline, icon, texts and button change a good part of the middle.
	const auto Changed = [&Before](const FRenderedImage& Later, float X0, float Y0, float X1, float Y1) {
		return VornicViewportShots::Changed(Before, Later, X0, Y0, X1, Y1);
	};
	EXPECT_GT(Changed(WithBox, 0.3f, 0.27f, 0.7f, 0.73f), 0.2f) << "the box is in the middle";

	Hud->HideInfoBox();
	const FRenderedImage After = Shot(TEXT("hud_after_info_box"));
	ASSERT_TRUE(After.IsValid());
	EXPECT_LT(Changed(After, 0.3f, 0.27f, 0.7f, 0.73f), 0.02f) << "the box is gone";
}

TEST(HUDShell, AToastStandsAtTheTopRightOverTheSceneAndFadesAwayByItself)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
	VornicViewportShots::FViewedScene View;
	FPlayWorld& Play = View.Play;
	AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	UVornicSceneUIRootBase* Root = Hud->SceneUIWidget;
	ASSERT_NE(Root, nullptr);
	const auto Shot = [&View](const TCHAR* Name) { return View.Shot(Name); };
	const FRenderedImage Before = Shot(TEXT("hud_before_toast"));
	ASSERT_TRUE(Before.IsValid());
	const auto Changed = [&Before](const FRenderedImage& Later, float X0, float Y0, float X1, float Y1) {
		return VornicViewportShots::Changed(Before, Later, X0, Y0, X1, Y1);
	};

	// The shell's own clock: the toasts age in the root's frames.
	Root->ShowToast(TEXT("Dana Whitfield joined the room"));
	Root->AdvanceShell(0.3f);
	const FRenderedImage WithToast = Shot(TEXT("hud_toast"));
	ASSERT_TRUE(WithToast.IsValid());
	ASSERT_EQ(Before.Size, WithToast.Size);
	EXPECT_GT(Changed(WithToast, 0.6f, 0.f, 1.f, 0.15f), 0.02f) << "the card with its text stands in the top-right corner";
	EXPECT_LT(Changed(WithToast, 0.98f, 0.f, 1.f, 0.15f), 0.005f) << "it keeps its margin from the right edge";
	EXPECT_LT(Changed(WithToast, 0.f, 0.f, 0.4f, 0.15f), 0.005f) << "nothing shows at the top left";
	EXPECT_LT(Changed(WithToast, 0.6f, 0.3f, 1.f, 1.f), 0.005f) << "nor below the stack";

	Root->AdvanceShell(3.f);
	const FRenderedImage After = Shot(TEXT("hud_toast_gone"));
	ASSERT_TRUE(After.IsValid());
	EXPECT_LT(Changed(After, 0.6f, 0.f, 1.f, 0.15f), 0.005f) << "the toast has faded away";
}
