// The navigation controller on a desktop player: navigation modes and speeds chosen in the top bar
// reach the pawn, interaction modes picked in the dock reach the character, and both show back.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "GUI/VornicCharacterWidget.h"
#include "Interaction/VornicInteractionHandler.h"
#include "System/VornicViewerGameState.h"
#include "GUI/SceneUI/Controllers/VornicSceneUINavController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "Managers/VornicFeatureManager.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/VornicHUD.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// A desktop player with its HUD and shell, ready for use once constructed. The raw pointers
	// refer to objects of the play world held in the same struct, so they must not be kept beyond
	// the shell's lifetime.
	struct FDesktopShell
	{
		FDesktopShell()
		{
			Player = Play.LocalController;
			Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
			Play.GameState->StartData.bHasStartView = true;
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Hud = Player->GetHUD<AVornicHUD>();
			Hud->SetupViewerWidgets();
			Hud->ShowWidget(ENavigationMode::eDesktop);
			Root = Cast<UVornicSceneUIRoot>(Hud->GetOrCreateSceneUI());
			// Fatal test assertions cannot be used in a constructor, so a failed cast just leaves
			// Root null. Tests that need the shell check it themselves before going on.
			if (Root)
			{
				Root->EnsureLayoutBuilt();
				// The controller binds to the widgets the layout made.
				Hud->SceneUIController->Shutdown();
				// Shutdown comes first so that Init starts from a controller without bindings.
				Hud->SceneUIController->Init(Hud, Root);
			}
		}
		// The pawn is looked up on each call because a navigation switch can replace it. The
		// result is null in mechanical mode. A touch character passes the cast too, since it
		// derives from the desktop one.
		AVornicDesktopCharacter* Desktop() const { return Cast<AVornicDesktopCharacter>(Player->GetPawn()); }
		// Root is dereferenced without a check, so it must be known to be valid before this is
		// called.
		UVornicSceneUITopBar* Bar() const { return Cast<UVornicSceneUITopBar>(Root->GetTopBar()); }

		FPlayWorld Play;
		AVornicController* Player = nullptr;
		AVornicHUD* Hud = nullptr;
		UVornicSceneUIRoot* Root = nullptr;
	};
}

TEST(SceneUINavController, FlyingIsAppliedAtOnceAndAgainLaterClosesTheShellAndShowsBack)
{
	FDesktopShell Shell;
	ASSERT_NE(Shell.Root, nullptr);
	ASSERT_NE(Shell.Desktop(), nullptr);
	ASSERT_NE(Shell.Bar(), nullptr);
	// The menu is opened first, so that the closing caused by the navigation choice can be
	// observed.
	Shell.Hud->ShowMenu(true);
	ASSERT_TRUE(Shell.Root->IsUIVisible());
	Shell.Bar()->HandleNavButtonClicked(EVornicSceneUINavMode::Flying);
	EXPECT_TRUE(Shell.Desktop()->IsFlying());
	EXPECT_FALSE(Shell.Root->IsUIVisible());
	UVornicSceneUINavController* Nav = Shell.Hud->SceneUIController->NavController;
	// The choice has already taken effect, yet it stays pending for the delayed second
	// application. Only the flag of the chosen mode may be set, or the later pass would apply the
	// wrong one.
	EXPECT_TRUE(Nav->bPendingFly);
	EXPECT_FALSE(Nav->bPendingExplore);
	// Half a second later the choice is applied again (a navigation switch in between may undo it).
	Shell.Player->SetFlyMode(false);
	ASSERT_FALSE(Shell.Desktop()->IsFlying());
	// 0.6 s lies past the second application at 0.5 s but short of the refresh at 0.7 s, so this
	// step shows the re-applied flying on its own.
	Shell.Play.TickFor(0.6f);
	EXPECT_TRUE(Shell.Desktop()->IsFlying());

	// The bar is told the real mode by the refresh after 0.7 s.
	Shell.Bar()->SetNavMode(EVornicSceneUINavMode::Walking);
	// The bar was given a wrong mode at 0.6 s. Another 0.8 s brings the clock to 1.4 s, well past
	// the refresh at 0.7 s, which must replace Walking with the pawn's real mode.
	Shell.Play.TickFor(0.8f);
	EXPECT_TRUE(Shell.Desktop()->IsFlying());
	EXPECT_EQ(Shell.Bar()->GetNavMode(), EVornicSceneUINavMode::Flying);

	Shell.Bar()->HandleNavButtonClicked(EVornicSceneUINavMode::Explore);
	// Explore ends flying at once, without waiting for a timer. The 0.8 s below then covers both
	// the second application and the refresh.
	EXPECT_FALSE(Shell.Desktop()->IsFlying());
	EXPECT_TRUE(Shell.Desktop()->IsExploreMode());
	Shell.Play.TickFor(0.8f);
	EXPECT_EQ(Shell.Bar()->GetNavMode(), EVornicSceneUINavMode::Explore);
}

TEST(SceneUINavController, SpeedStepsAreClampedToWalkJogRun)
{
	// Three steps exist, 0 to 2. A step of 5 is clamped to 2 and reads Run, -1 is clamped to 0 and
	// reads Walk, and 1 is in range and reads Jog.
	EXPECT_STREQ(TCHAR_TO_UTF8(UVornicSceneUINavController::SpeedWordFor(5)), "Run");
	EXPECT_STREQ(TCHAR_TO_UTF8(UVornicSceneUINavController::SpeedWordFor(-1)), "Walk");
	EXPECT_STREQ(TCHAR_TO_UTF8(UVornicSceneUINavController::SpeedWordFor(1)), "Jog");
	FDesktopShell Shell;
	ASSERT_NE(Shell.Desktop(), nullptr);
	// The slider's value goes to the nearest step: 1.6 becomes 2, where cutting off the fraction
	// would give 1, and 0.2 becomes 0. Run is set before Walk, so the second result cannot be a
	// leftover starting speed.
	Shell.Bar()->HandleSpeedSliderChanged(1.6f);
	EXPECT_EQ(Shell.Desktop()->GetSpeedMode(), ECharacterSpeedMode::eRunSpeed);
	Shell.Bar()->HandleSpeedSliderChanged(0.2f);
	EXPECT_EQ(Shell.Desktop()->GetSpeedMode(), ECharacterSpeedMode::eWalkSpeed);
}

TEST(SceneUINavController, DockModesReachTheCharacterAndTheCharactersModeShowsBack)
{
	struct FCase
	{
		EVornicSceneUIInteractionMode Shell;
		// The character's mode as a raw number, so that the table pins the values themselves in
		// both directions.
		uint8 Character;
	};
	// Each pair must survive the round trip: List goes to 3, and 3 comes back as List. A new shell
	// mode needs a row here and an entry in both conversions.
	for (const FCase Case : {FCase{EVornicSceneUIInteractionMode::SceneBuilding, 4}, FCase{EVornicSceneUIInteractionMode::List, 3},
			 FCase{EVornicSceneUIInteractionMode::LargeNavigation, 2}, FCase{EVornicSceneUIInteractionMode::Measurement, 5},
			 FCase{EVornicSceneUIInteractionMode::Drawing, 7}, FCase{EVornicSceneUIInteractionMode::Capture, 9},
			 FCase{EVornicSceneUIInteractionMode::Select, 0}})
	{
		EXPECT_EQ(UVornicSceneUINavController::CharacterModeFor(Case.Shell), Case.Character);
		EXPECT_EQ(UVornicSceneUINavController::ShellModeFor(Case.Character), Case.Shell);
	}
	// These character modes have no counterpart in the shell and fall back to Select, so the way
	// back is lossy: 6 becomes Select, and Select becomes 0.
	for (uint8 Other : {uint8(1), uint8(6), uint8(8), uint8(10)})
	{
		EXPECT_EQ(UVornicSceneUINavController::ShellModeFor(Other), EVornicSceneUIInteractionMode::Select);
	}

	FDesktopShell Shell;
	ASSERT_NE(Shell.Desktop(), nullptr);
	Shell.Hud->ShowMenu(true);
	// Capture leaves the shell open; Drawing closes it.
	Shell.Root->OnInteractionModeSelected.Broadcast(EVornicSceneUIInteractionMode::Capture);
	// The broadcast stands in for a pick in the dock. The character must have changed by the time
	// it returns, as nothing ticks in between.
	EXPECT_EQ(Shell.Desktop()->GetInteractionModeType(), EInteractionMode::Capture);
	EXPECT_TRUE(Shell.Root->IsUIVisible());
	// Drawing leaves the note that was drawn on and closes the shell.
	UVornicSceneUINotesController* Notes = Cast<UVornicSceneUINotesController>(Shell.Hud->SceneUIController->NotesController);
	ASSERT_NE(Notes, nullptr);
	// A key is planted so that its clearing can be seen; an empty one would pass the check below
	// without any work done.
	Notes->DrawingKey = TEXT("note-1");
	Shell.Root->OnInteractionModeSelected.Broadcast(EVornicSceneUIInteractionMode::Drawing);
	EXPECT_EQ(Shell.Desktop()->GetInteractionModeType(), EInteractionMode::Drawing);
	EXPECT_TRUE(Notes->DrawingKey.IsEmpty());
	EXPECT_FALSE(Shell.Root->IsUIVisible());

	// The character's mode shows in the dock and, with the shell closed, in the indicator.
	Shell.Hud->SceneUIController->NotifyInteractionModeChanged();
	// The notification carries no mode. The controller asks the character for it, which keeps the
	// character the one source of truth for dock and indicator.
	EXPECT_EQ(Shell.Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Drawing);
	// Shown, but the indicator's own area does not catch clicks, so they can reach what lies
	// behind it.
	EXPECT_EQ(Shell.Root->ModeIndicator->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	// A mode the shell does not offer shows as Select, without the indicator.
	Shell.Desktop()->SetInteractionMode(EInteractionMode::EditMaterial);
	// Confirms that the character accepted the mode. Had it stayed in Drawing, the checks below
	// would fail for a misleading reason.
	ASSERT_EQ(Shell.Desktop()->GetInteractionModeType(), EInteractionMode::EditMaterial);
	Shell.Hud->SceneUIController->NotifyInteractionModeChanged();
	EXPECT_EQ(Shell.Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Select);
	EXPECT_EQ(Shell.Root->ModeIndicator->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST(CharacterWidgetNav, BothSwitchesStartAtTheScenesStartAndAskForTheDevicesDesktopMode)
{
	struct FCase
	{
		const char* Name;
		EDeviceCategory Device;
		ENavigationMode DesktopMode;
	};
	// Each device gets a fresh shell, so nothing carries over from one case to the other.
	for (const FCase& Case : {FCase{"desktop computer", EDeviceCategory::eDesktopComputer, ENavigationMode::eDesktop},
			 FCase{"touch screen", EDeviceCategory::eTouchScreen, ENavigationMode::eMobile}})
	{
		FDesktopShell Shell;
		AVornicController* Player = Shell.Player;
		// The fixture has already set up a desktop pawn. The category is replaced afterwards, so
		// the touch case starts from a desktop character and meets the touch one only after the
		// switch.
		Player->DeviceData.DeviceCategory = Case.Device;
		UVornicCharacterWidget* Widget = Shell.Hud->DesktopCharacterWidget;
		ASSERT_NE(Widget, nullptr) << Case.Name;
		AVornicViewerGameState* State = Shell.Play.GameState;
		const FVector Start(300, -200, 92);
		State->SceneStartLocation = Start;
		State->SceneStartDirection = FVector(0, 1, 0);
		// The direction (0, 1, 0) points along Y, which is a yaw of 90 degrees. The pawn's yaw is
		// checked against that number further down.
		const FQuat StartRotation = State->SceneStartDirection.ToOrientationQuat();
		// The user walked away and turned: the switches still start at the scene's start.
		ASSERT_NE(Shell.Desktop(), nullptr) << Case.Name;
		// Position and view are moved well away from the scene's start, so a switch that started
		// from where the user stands would give different numbers.
		Shell.Desktop()->SetActorLocation(FVector(-800, 600, 92));
		Player->SetControlRotation(FRotator(0, -45, 0));

		Widget->SwitchToMechanicalNav();
		EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eMechanical) << Case.Name;
		EXPECT_EQ(Player->NavigationStartPosition, Start) << Case.Name;
		EXPECT_TRUE(Player->NavigationStartRotation.Equals(StartRotation, 1e-6)) << Case.Name;
		// Once there, asking again requests nothing.
		State->SceneStartLocation = FVector(1, 2, 3);
		// The scene's start was changed to (1, 2, 3) as bait: a repeated request would copy it
		// into the player's start position, which must still read (300, -200, 92).
		Widget->SwitchToMechanicalNav();
		EXPECT_EQ(Player->NavigationStartPosition, Start) << Case.Name;
		// No desktop character in mechanical mode: fly mode has nothing to switch.
		Widget->EnableFlyMode(true);
		EXPECT_EQ(Widget->GetDesktopCharacter(), nullptr) << Case.Name;
		// The real start is put back before the next switch that is meant to happen.
		State->SceneStartLocation = Start;

		Widget->SwitchToDesktopNav(true);
		EXPECT_EQ(Player->GetViewerMode(), Case.DesktopMode) << Case.Name;
		EXPECT_EQ(Player->NavigationStartPosition, Start) << Case.Name;
		EXPECT_TRUE(Player->NavigationStartRotation.Equals(StartRotation, 1e-6)) << Case.Name;
		AVornicDesktopCharacter* Desktop = Shell.Desktop();
		ASSERT_NE(Desktop, nullptr) << Case.Name;
		// Both devices yield a desktop character, so the type test is what tells the touch pawn
		// from the plain one.
		EXPECT_EQ(Desktop->IsA<AVornicTouchCharacter>(), Case.Device == EDeviceCategory::eTouchScreen) << Case.Name;
		EXPECT_TRUE(Desktop->IsFlying()) << Case.Name << ": the switch asked for flying";
		// Height is left out of the distance, so only the place on the ground counts, within one
		// unit.
		EXPECT_NEAR(FVector::Dist2D(Desktop->GetActorLocation(), Start), 0.0, 1.0) << Case.Name;
		// Normalising brings the yaw between -180 and 180, so an equal angle written as -270 or
		// 450 still compares as 90.
		EXPECT_NEAR(FRotator::NormalizeAxis(Desktop->GetActorRotation().Yaw), 90.0, 1e-3) << Case.Name;
		EXPECT_EQ(Widget->GetDesktopCharacter(), Desktop) << Case.Name;

		// In a desktop mode already: nothing, whatever the argument.
		State->SceneStartLocation = FVector(1, 2, 3);
		// The argument is false while the character flies, so a call that did act would end the
		// flying. The unchanged pointer shows that no new pawn was made either.
		Widget->SwitchToDesktopNav(false);
		EXPECT_EQ(Shell.Desktop(), Desktop) << Case.Name;
		EXPECT_TRUE(Desktop->IsFlying()) << Case.Name;
		State->SceneStartLocation = Start;
		// Without the fly switch the user walks.
		Widget->SwitchToMechanicalNav();
		// The way leads through mechanical mode, because asking from a desktop mode does nothing
		// and would leave the old flying character in place.
		Widget->SwitchToDesktopNav(false);
		ASSERT_NE(Shell.Desktop(), nullptr) << Case.Name;
		EXPECT_FALSE(Shell.Desktop()->IsFlying()) << Case.Name;
	}
}

TEST(CharacterWidgetNav, ReloadingTheCurrentModeShowsTheCharactersModeInTheShell)
{
	FDesktopShell Shell;
	ASSERT_NE(Shell.Root, nullptr);
	AVornicDesktopCharacter* Desktop = Shell.Desktop();
	ASSERT_NE(Desktop, nullptr);
	// The character measures without telling the shell; the widget's reload brings the dock up to date.
	Desktop->InteractionHandler->SetMeasurementActive(true, {});
	ASSERT_EQ(Desktop->GetInteractionModeType(), EInteractionMode::Measurement);
	// Shows that the dock is really behind the character. If it had already followed, the reload
	// below would prove nothing.
	ASSERT_EQ(Shell.Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Select);
	Shell.Hud->DesktopCharacterWidget->ReloadCurrentMode();
	EXPECT_EQ(Shell.Root->ModeDock->GetActiveMode(), EVornicSceneUIInteractionMode::Measurement);
}

TEST(SceneUIActionsController, ThePermissionPassHidesToolsDimsTheRailAndModesAndSetsChromeOnly)
{
	FDesktopShell Shell;
	ASSERT_NE(Shell.Root, nullptr);
	UVornicFeatureManager* Features = Shell.Hud->SceneUIController->GetFeatureManager();
	ASSERT_NE(Features, nullptr);
	UVornicSceneUIToolRail* Rail = Shell.Root->ToolRail;
	ASSERT_NE(Rail, nullptr);
	// A local copy: changes count only after it is set back and the controller is told. It is used
	// again at the end of the test, with the catalog still switched off.
	FVornicPermissionGUISettingData Settings = Features->GetPermGUISettings();
	Settings.bVRCatalogEnabled = false;
	Features->SetPermGUISettings(Settings);
	Shell.Hud->SceneUIController->HandlePermissionChanged();
	EXPECT_EQ(Rail->GetButton(EVornicSceneUITool::Catalog)->GetVisibility(), ESlateVisibility::Collapsed);
	// The counterpart to the line above: only the tool whose setting was turned off goes, not the
	// whole rail.
	EXPECT_NE(Rail->GetButton(EVornicSceneUITool::Environment)->GetVisibility(), ESlateVisibility::Collapsed);
	// Notes need a scene that collects notes for a dashboard.
	EXPECT_EQ(Rail->GetButton(EVornicSceneUITool::Notes)->GetVisibility(), ESlateVisibility::Collapsed);

	// The room takes interaction away: the rail dims, an open panel closes, the modes dim.
	Shell.Hud->ShowMenu(true);
	Shell.Root->ShowPanel(EVornicSceneUITool::Environment, false);
	Shell.Player->ApplyCollabPermissions(false, true);
	// Permission from the room dims a button to 0.4 and leaves it in place, while a setting of the
	// document collapses it. The two passes must not be mixed up.
	EXPECT_FLOAT_EQ(Rail->GetButton(EVornicSceneUITool::Environment)->GetRenderOpacity(), 0.4f);
	EXPECT_EQ(Shell.Root->GetCurrentTool(), EVornicSceneUITool::None);
	EXPECT_FLOAT_EQ(Shell.Root->ModeDock->Buttons[int32(EVornicSceneUIInteractionMode::List)]->GetRenderOpacity(), 0.4f);
	// Giving interaction back must restore full opacity on rail and dock alike, so the dimming
	// cannot be a one-way step.
	Shell.Player->ApplyCollabPermissions(true, true);
	EXPECT_FLOAT_EQ(Rail->GetButton(EVornicSceneUITool::Environment)->GetRenderOpacity(), 1.f);
	EXPECT_FLOAT_EQ(Shell.Root->ModeDock->Buttons[int32(EVornicSceneUIInteractionMode::List)]->GetRenderOpacity(), 1.f);

	// A document without the hub menu keeps only the top bar.
	Settings.bVRMenuEnabled = false;
	Features->SetPermGUISettings(Settings);
	Shell.Hud->SceneUIController->HandlePermissionChanged();
	EXPECT_TRUE(Shell.Root->IsChromeOnly());
	// The bar itself stays in chrome-only, but its navigation modes go.
	EXPECT_EQ(Shell.Bar()->NavModesPlate->GetVisibility(), ESlateVisibility::Collapsed);
}
