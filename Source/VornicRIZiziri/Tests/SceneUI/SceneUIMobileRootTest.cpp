// The touch shell's root: what a closed shell shows for each navigation mode, the mode indicator
// after a mode was picked, the horizontal safe-area insets, the panels' height clamp, and what the
// HUD passes on from the touch character.
#include "../Play/PlayTestWorld.h"
#include "SceneUITestTools.h"

#include "Components/Border.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIVirtualJoystick.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "Characters/VornicController.h"
#include "Characters/VornicTouchCharacter.h"
#include "GUI/VornicHUD.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Returns (-1, -1) for a null widget or one that sits in no canvas slot. No position expected
	// in these tests equals that, so a widget missing from the canvas fails its comparison instead
	// of crashing the test.
	FVector2D SlotPosition(const UWidget* Widget)
	{
		const UCanvasPanelSlot* Slot = Widget ? Cast<UCanvasPanelSlot>(Widget->Slot) : nullptr;
		return Slot ? Slot->GetPosition() : FVector2D(-1.0, -1.0);
	}
}

// One root is carried through all its states in turn (closed, each navigation mode, open, closed
// again, chrome-only), so each step starts from what the step before left behind. Moving a block
// changes what the later checks prove.
TEST(SceneUIMobileRoot, AClosedShellShowsTheTouchControlsTheNavigationModeAllows)
{
	FPlayWorld Play;
	UVornicSceneUIMobileRoot* Root = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
	ASSERT_TRUE(Root->EnsureLayoutBuilt());
	ASSERT_NE(Root->TopBar, nullptr);
	EXPECT_NE(Root->GetCollabBar(), nullptr) << "the top bar carries the collaboration bar";
	EXPECT_EQ(Root->ActionStack->GetCollabBar(), nullptr);
	// Position, opacity and translation are read right after this call with no tick in between, so
	// the closed state has to be in place when the call returns.
	Root->SetUIVisible(false, false);
	EXPECT_EQ(Root->MenuButtonCard->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(SlotPosition(Root->MenuButtonCard), FVector2D(16.0, 16.0));
	EXPECT_FLOAT_EQ(Root->MenuButtonCard->GetRenderOpacity(), 1.f);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Collapsed);
	// Closed means two things for the bar: it is shifted 72 units up and it is collapsed as well,
	// so it neither draws nor takes layout space.
	EXPECT_EQ(Root->TopBar->RenderTransform.Translation, FVector2D(0.0, -72.0));
	EXPECT_EQ(Root->TopBar->GetVisibility(), ESlateVisibility::Collapsed);

	struct FCase
	{
		EVornicSceneUINavMode Mode;
		bool bControls;
		bool bJump;
	};
	// Flying is the row that separates the two columns: the sticks stay while the jump goes.
	// Mechanical takes both away, and the other two modes keep both.
	const FCase Cases[] = {
		{EVornicSceneUINavMode::Walking, true, true},
		{EVornicSceneUINavMode::Mechanical, false, false},
		{EVornicSceneUINavMode::Flying, true, false},
		{EVornicSceneUINavMode::Explore, true, true},
	};
	for (const FCase& Case : Cases)
	{
		Root->SetNavMode(Case.Mode);
		EXPECT_EQ(Root->TouchControls->GetVisibility() != ESlateVisibility::Collapsed, Case.bControls) << int32(Case.Mode);
		EXPECT_EQ(Root->JumpButtonCard->GetVisibility() == ESlateVisibility::Visible, Case.bJump) << int32(Case.Mode);
	}
	// Open: the in-scene controls go; a mode set meanwhile waits for the closing.
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Root->TouchControls->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->MenuButtonCard->GetVisibility(), ESlateVisibility::Collapsed);
	// Walking allows the jump, so a collapsed jump button on the next line can only come from the
	// open shell. The same stored mode is what brings the button back after the closing below.
	Root->SetNavMode(EVornicSceneUINavMode::Walking);
	EXPECT_EQ(Root->JumpButtonCard->GetVisibility(), ESlateVisibility::Collapsed);

	// A mode picked in the dock shows on the indicator once the shell closes.
	Root->ModeDock->SetActiveMode(EVornicSceneUIInteractionMode::Measurement);
	Root->SetUIVisible(false, false);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Root->ModeIndicator->GetMode(), EVornicSceneUIInteractionMode::Measurement);
	// The indicator shares the menu button's top of 16 and starts 72 units to the right of the
	// button's left edge: 16 + 72 = 88.
	EXPECT_EQ(SlotPosition(Root->ModeIndicator), FVector2D(88.0, 16.0));
	EXPECT_EQ(Root->JumpButtonCard->GetVisibility(), ESlateVisibility::Visible);

	// The sticks stay collapsed when their own layout is built later; only the player shows them.
	ASSERT_TRUE(Root->LeftJoystick->EnsureLayoutBuilt());
	// Building a child's layout late must not reset the visibility its parent gave it. The open
	// and close that follow check that the root still governs the touch controls once they are
	// built.
	ASSERT_TRUE(Root->TouchControls->EnsureLayoutBuilt());
	EXPECT_EQ(Root->LeftJoystick->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Root->TouchControls->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetUIVisible(false, false);

	// Chrome-only: closed for good, no way back in; hiding the sticks re-centres them.
	Root->SetChromeOnly(true);
	// The shell is closed with Measurement active here, a state that showed both the menu button
	// and the indicator a moment ago. Their collapse is therefore the work of chrome-only alone.
	EXPECT_EQ(Root->MenuButtonCard->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Collapsed);
	// Chrome-only does not reach the sticks, which still follow this call. They are shown first so
	// that the hiding below is a real change of state.
	Root->SetTouchJoysticksVisible(true);
	EXPECT_EQ(Root->LeftJoystick->GetVisibility(), ESlateVisibility::Visible);
	Root->SetTouchJoysticksVisible(false);
	EXPECT_EQ(Root->RightJoystick->GetVisibility(), ESlateVisibility::Collapsed);
	// No tick runs after the hiding, so the counter still stands at its full starting value.
	EXPECT_EQ(Root->LeftJoystick->GetZeroFramesLeft(), UVornicSceneUIVirtualJoystick::ZeroFramesAfterRelease);
}

// The insets change X only. The top of 72 stays the same in each case for both the rail and the
// action stack.
TEST(SceneUIMobileRoot, SafeAreaInsetsMoveTheSideChromeAndThePanelsKeepWithinTheHeight)
{
	FPlayWorld Play;
	UVornicSceneUIMobileRoot* Root = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
	ASSERT_TRUE(Root->EnsureLayoutBuilt());
	struct FCase
	{
		float Margin;
		float Scale;
		double RailX;
	};
	// The rail's X is 16 plus the inset. A margin of 60 at scale 2 gives 30, hence 46. A margin of
	// 200 at scale 2 would give 100 but is capped at 48, hence 64. No margin leaves the plain 16.
	for (const FCase& Case : {FCase{60.f, 2.f, 46.0}, FCase{200.f, 2.f, 64.0}, FCase{0.f, 1.f, 16.0}})
	{
		const float Inset = UVornicSceneUIMobileRoot::InsetFor(Case.Margin, Case.Scale);
		Root->ApplySafeInsets(Inset, Inset);
		EXPECT_EQ(SlotPosition(Root->ToolRail), FVector2D(Case.RailX, 72.0)) << Case.Margin;
		// The panels start to the right of the rail, so they must move with it: 46 + 64 + 12 = 122
		// in the first case, 140 in the second and 92 in the third.
		EXPECT_DOUBLE_EQ(Cast<UCanvasPanelSlot>(Root->PanelHost->Slot)->GetOffsets().Left, Case.RailX + 64.0 + 12.0);
		// The action stack mirrors the rail, with the same distance negated.
		EXPECT_EQ(SlotPosition(Root->ActionStack), FVector2D(-Case.RailX, 72.0));
	}
	// The clamp takes 112 off the height, 600 - 112 = 488, but does not go below 220: a height of
	// 300 would leave 188 and gets 220 instead.
	EXPECT_FLOAT_EQ(UVornicSceneUIMobileRoot::PanelMaxHeightFor(600.f), 488.f);
	EXPECT_FLOAT_EQ(UVornicSceneUIMobileRoot::PanelMaxHeightFor(300.f), 220.f);
}

TEST(SceneUIMobileRoot, TheHudPassesTheTouchCharactersButtonSliderAndSticksToTheTouchShell)
{
	// The device is chosen before the play world exists, because the cast to the touch root below
	// depends on it. The inner scope ends the world before the device is set back.
	SceneUIUseDevice(TEXT("TouchScreen"));
	{
		FPlayWorld Play;
		AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
		ASSERT_NE(Hud, nullptr);
		// The touch controls belong to the desktop-like modes.
		Hud->ShowWidget(ENavigationMode::eMobile);
		UVornicSceneUIMobileRoot* Root = Cast<UVornicSceneUIMobileRoot>(Hud->GetOrCreateSceneUI());
		ASSERT_NE(Root, nullptr);
		ASSERT_TRUE(Root->EnsureLayoutBuilt());
		ASSERT_TRUE(Root->TouchControls->EnsureLayoutBuilt());
		Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_DrawErase);
		EXPECT_EQ(Root->TouchControls->InteractionButton->GetGlyph(), FName(TEXT("eraser")));
		// A value away from the middle is planted first, so the 0.5 read below proves that showing
		// the slider re-centres it.
		Root->TouchControls->LastSliderValue = 0.8f;
		Hud->SetTouchGrabSliderVisible(true);
		EXPECT_EQ(Root->TouchControls->SliderCard->GetVisibility(), ESlateVisibility::Visible);
		EXPECT_FLOAT_EQ(Root->TouchControls->LastSliderValue, 0.5f);
		Hud->SetTouchInteractionButtonHidden(true);
		EXPECT_EQ(Root->TouchControls->ButtonCard->GetVisibility(), ESlateVisibility::Collapsed);
		Hud->SetTouchJoysticksVisible(true);
		EXPECT_EQ(Root->LeftJoystick->GetVisibility(), ESlateVisibility::Visible);
		EXPECT_TRUE(Hud->AreTouchJoysticksVisible());
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
}

TEST(SceneUIMobileRoot, TheJumpButtonContextButtonAndHeldGrabSliderReachTheTouchCharacterUntilTheShellLetsGo)
{
	SceneUIUseDevice(TEXT("TouchScreen"));
	{
		FPlayWorld Play;
		// The switch has to come before the pawn is read: the touch character is the pawn that
		// mobile navigation gives the player.
		Play.LocalController->SetNavigationType(ENavigationMode::eMobile, FVector(0, 0, 92), FQuat::Identity);
		AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(Play.LocalController->GetPawn());
		ASSERT_NE(Touch, nullptr);
		AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
		UVornicSceneUIMobileRoot* Root = Cast<UVornicSceneUIMobileRoot>(Hud->GetOrCreateSceneUI());
		ASSERT_NE(Root, nullptr);
		ASSERT_TRUE(Root->EnsureLayoutBuilt());
		UVornicSceneUITouchControls* Controls = Root->GetTouchControls();
		ASSERT_NE(Controls, nullptr);
		ASSERT_TRUE(Controls->EnsureLayoutBuilt());

		// Broadcasting the delegate stands in for a tap. What is under test is the binding between
		// shell and character, not the button itself.
		Root->OnJumpPressed.Broadcast();
		EXPECT_TRUE(Touch->bPressedJump);
		Controls->HandleSliderGrabbed();
		EXPECT_TRUE(Touch->bGrabSliderHeld);
		Controls->HandleSliderReleased();
		EXPECT_FALSE(Touch->bGrabSliderHeld);

		// Without a touch grab the context button toggles grabbing and re-centres the slider.
		ASSERT_FALSE(Touch->IsTouchGrabActive());
		// Again an off-centre value, so that the reset to 0.5 is visible.
		Controls->LastSliderValue = 0.8f;
		Controls->OnInteractionPressed.Broadcast();
		EXPECT_FLOAT_EQ(Controls->LastSliderValue, 0.5f);

		// Unbound from the root, the shell's controls reach the character no more.
		Hud->DetachSceneUIController(Root);
		// The held flag is already false from the release above, so only a binding that survived
		// the detach could turn it true here.
		Controls->HandleSliderGrabbed();
		EXPECT_FALSE(Touch->bGrabSliderHeld);
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
}

TEST(SceneUIMobileRoot, TheNavigationRefreshTellsTheClosedTouchShellWhichControlsTheModeAllows)
{
	SceneUIUseDevice(TEXT("TouchScreen"));
	{
		FPlayWorld Play;
		AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
		Play.LocalController->SetNavigationType(ENavigationMode::eMobile, FVector(0, 0, 92), FQuat::Identity);
		UVornicSceneUIMobileRoot* Root = Cast<UVornicSceneUIMobileRoot>(Hud->GetOrCreateSceneUI());
		ASSERT_NE(Root, nullptr);
		ASSERT_TRUE(Root->EnsureLayoutBuilt());
		Root->SetUIVisible(false, false);
		ASSERT_NE(Hud->SceneUIController, nullptr);
		// The mode is not handed to the root by the test. The refresh has to read it from the
		// player and pass it on.
		Hud->SceneUIController->RefreshAll();
		EXPECT_EQ(Root->JumpButtonCard->GetVisibility(), ESlateVisibility::Visible);

		// Mechanical navigation: the refresh takes the jump and the touch interaction away.
		Play.LocalController->SetNavigationType(ENavigationMode::eMechanical, FVector(0, 0, 92), FQuat::Identity);
		// The root is fetched again instead of reusing the old pointer, so the checks below
		// address the shell that belongs to the new navigation mode.
		Root = Cast<UVornicSceneUIMobileRoot>(Hud->GetOrCreateSceneUI());
		ASSERT_NE(Root, nullptr);
		Root->SetUIVisible(false, false);
		Hud->SceneUIController->RefreshAll();
		EXPECT_EQ(Root->JumpButtonCard->GetVisibility(), ESlateVisibility::Collapsed);
		EXPECT_EQ(Root->TouchControls->GetVisibility(), ESlateVisibility::Collapsed);
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
}

TEST(SceneUIMobileRoot, BeforeItsFirstPaintThePanelClampReadsTheViewportInLayoutUnits)
{
	FPlayWorld Play;
	// The engine's viewport pointer is global. It is saved here and put back before the first
	// check that can leave the test early, so it does not go on pointing at this world's viewport.
	UGameViewportClient* const Saved = GEngine->GameViewport;
	GEngine->GameViewport = Play.Viewport;
	Play.Viewport->SetViewportSize(FVector2D(3840, 2160));
	const float NetScale = UVornicNewPortalWidget::PortalNetUIScale();
	UVornicSceneUIMobileRoot* Root = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
	ASSERT_TRUE(Root->EnsureLayoutBuilt());
	// The root has not been painted, so it has no laid-out size of its own and the height must
	// come from the viewport: 2160 pixels at scale 2 are 1080 layout units. Using the raw 2160
	// would let the panels grow far too tall.
	Root->UpdatePanelMaxHeight();
	GEngine->GameViewport = Saved;
	EXPECT_FLOAT_EQ(NetScale, 2.f);
	TArray<UVornicSceneUIPanelBase*> Panels;
	Root->GetToolPanels(Panels);
	// Without this check an empty list would skip the loop and the test would pass having compared
	// nothing.
	ASSERT_FALSE(Panels.IsEmpty());
	for (UVornicSceneUIPanelBase* Panel : Panels)
	{
		ASSERT_NE(Panel->BodyClamp, nullptr);
		EXPECT_FLOAT_EQ(Panel->BodyClamp->MaxDesiredHeight, UVornicSceneUIMobileRoot::PanelMaxHeightFor(1080.f));
	}
}
