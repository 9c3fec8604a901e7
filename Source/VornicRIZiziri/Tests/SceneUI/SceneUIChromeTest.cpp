// The shell's tool rail and top bar: toggling tools, enabling and hiding them, navigation modes and
// the speed steps.
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "Components/Border.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace
{
	// Needs only a bare world: the widgets are driven through their own methods and button events,
	// with no player, HUD or controller behind them.
	class SceneUIChromeTest : public ::testing::Test
	{
	protected:
		// Returns the widget with its layout not yet built. Tests call EnsureLayoutBuilt()
		// themselves, which lets them set something first, such as bShowExplore or the indicator's
		// mode.
		template <typename T>
		T* Make() const
		{
			return CreateWidget<T>(Test.GetWorld(), T::StaticClass());
		}
		FTestWorld Test;
	};
}

TEST_F(SceneUIChromeTest, TheRailTogglesItsToolAndFollowsPanelsOpenedElsewhere)
{
	UVornicSceneUIToolRail* Rail = Make<UVornicSceneUIToolRail>();
	ASSERT_TRUE(Rail->EnsureLayoutBuilt());
	ASSERT_EQ(Rail->Buttons.Num(), 5);
	TArray<EVornicSceneUITool> Clicked;
	Rail->OnToolClicked.AddLambda([&Clicked](EVornicSceneUITool Tool) { Clicked.Add(Tool); });
	Rail->GetButton(EVornicSceneUITool::Catalog)->OnClicked.Broadcast();
	Rail->GetButton(EVornicSceneUITool::Catalog)->OnClicked.Broadcast();
	// The second click on the tool that is already active reports None, which is how the rail asks
	// for the panel to close.
	EXPECT_EQ(Clicked, (TArray<EVornicSceneUITool>{EVornicSceneUITool::Catalog, EVornicSceneUITool::None}));
	Rail->SetActiveTool(EVornicSceneUITool::Notes);
	// Setting the tool from code lights its button but raises no click. Otherwise a panel opened
	// elsewhere would come back as a request from the user.
	EXPECT_EQ(Clicked.Num(), 2);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		// ButtonTools runs parallel to Buttons: the same index gives the button and its tool.
		// Exactly the Notes button may be lit.
		EXPECT_EQ(Rail->Buttons[Index]->IsActive(), Rail->ButtonTools[Index] == EVornicSceneUITool::Notes);
	}
}

TEST_F(SceneUIChromeTest, TheRailDimsDisabledToolsAndCollapsesWhenNoToolShows)
{
	UVornicSceneUIToolRail* Rail = Make<UVornicSceneUIToolRail>();
	ASSERT_TRUE(Rail->EnsureLayoutBuilt());
	UVornicNewPortalIconButton* Search = Rail->GetButton(EVornicSceneUITool::Search);
	UVornicNewPortalIconButton* Catalog = Rail->GetButton(EVornicSceneUITool::Catalog);
	Rail->SetToolEnabled(EVornicSceneUITool::Search, false);
	// Repeated on purpose: the tool must be listed as disabled once, so that a single enable later
	// is enough to undo it.
	Rail->SetToolEnabled(EVornicSceneUITool::Search, false);
	EXPECT_EQ(Rail->GetDisabledTools().Num(), 1);
	EXPECT_FLOAT_EQ(Search->GetRenderOpacity(), 0.4f);
	EXPECT_FALSE(Search->GetIsEnabled());
	Rail->SetRailEnabled(false);
	EXPECT_FLOAT_EQ(Catalog->GetRenderOpacity(), 0.4f);
	Rail->SetRailEnabled(true);
	EXPECT_FLOAT_EQ(Catalog->GetRenderOpacity(), 1.f);
	// The rail-wide switch lies over the per-tool state and does not replace it. Catalog goes 1,
	// 0.4, 1, while Search stays at 0.4 because it was disabled by itself before.
	EXPECT_FLOAT_EQ(Search->GetRenderOpacity(), 0.4f);
	Rail->SetToolEnabled(EVornicSceneUITool::Search, true);
	EXPECT_TRUE(Search->GetIsEnabled());

	UWidget* Plate = Rail->WidgetTree->RootWidget;
	// Remembered so that the plate can be compared with the visibility it was built with, whatever
	// that value is.
	const ESlateVisibility Built = Plate->GetVisibility();
	for (EVornicSceneUITool Tool : Rail->ButtonTools)
	{
		Rail->SetToolVisible(Tool, false);
	}
	EXPECT_EQ(Plate->GetVisibility(), ESlateVisibility::Collapsed);
	Rail->SetToolVisible(EVornicSceneUITool::Notes, true);
	EXPECT_EQ(Plate->GetVisibility(), Built);
}

TEST_F(SceneUIChromeTest, TheTopBarMirrorsNavigationAndSnapsTheSpeedToSteps)
{
	UVornicSceneUITopBar* Bar = Make<UVornicSceneUITopBar>();
	// Has to be set before the layout is built, because that is when the bar decides whether to
	// make the Explore button.
	Bar->bShowExplore = false;
	ASSERT_TRUE(Bar->EnsureLayoutBuilt());
	EXPECT_EQ(Bar->ExploreButton, nullptr);
	// The bar is filled with the chrome colour.
	const UBorder* Fill = Cast<UBorder>(Bar->WidgetTree->FindWidget(TEXT("SceneUITopBarFill")));
	ASSERT_NE(Fill, nullptr);
	EXPECT_EQ(Fill->Background.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Chrome());
	TArray<EVornicSceneUINavMode> Modes;
	TArray<int32> Speeds;
	Bar->OnNavModeChanged.AddLambda([&Modes](EVornicSceneUINavMode Mode) { Modes.Add(Mode); });
	Bar->OnNavSpeedChanged.AddLambda([&Speeds](int32 Step) { Speeds.Add(Step); });

	// Walking stands in for Explore on a bar without it.
	Bar->SetNavMode(EVornicSceneUINavMode::Explore);
	EXPECT_TRUE(Bar->WalkButton->IsActive());
	Bar->SetNavMode(EVornicSceneUINavMode::Mechanical);
	EXPECT_EQ(Bar->SpeedGroup->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Bar->MechButton->IsActive());
	Bar->WalkButton->OnClicked.Broadcast();
	Bar->WalkButton->OnClicked.Broadcast();
	// The two SetNavMode calls raised nothing, the first click changed Mechanical to Walking, and
	// the second changed nothing. That leaves one entry.
	EXPECT_EQ(Modes, (TArray<EVornicSceneUINavMode>{EVornicSceneUINavMode::Walking}));
	EXPECT_EQ(Bar->SpeedGroup->GetVisibility(), ESlateVisibility::Visible);
	Bar->SetNavModesVisible(false);
	EXPECT_EQ(Bar->NavModesPlate->GetVisibility(), ESlateVisibility::Collapsed);
	// Walking normally shows the speed group, so here it is hidden because the modes are, not
	// because of the mode itself.
	EXPECT_EQ(Bar->SpeedGroup->GetVisibility(), ESlateVisibility::Collapsed);
	Bar->SetNavModesVisible(true);

	struct FCase
	{
		float Dragged;
		int32 Step;
	};
	// The speed is the scene UI's slider, keyed "Nav.Speed"; a user's move snaps to a whole step.
	ASSERT_NE(Bar->SpeedSlider, nullptr);
	EXPECT_EQ(Bar->SpeedSlider->Key, FName(TEXT("Nav.Speed")));
	EXPECT_FLOAT_EQ(Bar->SpeedSlider->MaxValue, 2.f);
	// The order matters, since each drag starts from the step the one before left. 2.9 lies past
	// the slider's maximum of 2 and still ends on step 2.
	for (const FCase Case : {FCase{1.4f, 1}, FCase{1.5f, 2}, FCase{0.49f, 0}, FCase{2.9f, 2}})
	{
		Bar->SpeedSlider->HandleSliderChanged(Case.Dragged);
		EXPECT_EQ(Bar->GetNavSpeed(), Case.Step) << Case.Dragged;
		// The slider itself is put back on the whole step, so a drag to 0.49 leaves it at 0.
		EXPECT_FLOAT_EQ(Bar->SpeedSlider->Value, float(Case.Step)) << Case.Dragged;
	}
	// 1.4 on step 1 raised nothing; 1.5, 0.49 and 2.9 each moved the step.
	EXPECT_EQ(Speeds, (TArray<int32>{2, 0, 2}));
	Bar->SetNavSpeed(7);
	EXPECT_EQ(Bar->GetNavSpeed(), 2);
	Bar->SetNavSpeed(-3);
	EXPECT_EQ(Bar->GetNavSpeed(), 0);
	// Values set from code are clamped, 7 to 2 and -3 to 0, and raise no event even though the
	// second one moved the step. The count stays at the 3 from the drags.
	EXPECT_EQ(Speeds.Num(), 3);
}

TEST_F(SceneUIChromeTest, TheModeDockTogglesBackToSelectAndIgnoresCaptureAndDisabledModes)
{
	UVornicSceneUIModeDock* Dock = Make<UVornicSceneUIModeDock>();
	ASSERT_TRUE(Dock->EnsureLayoutBuilt());
	ASSERT_EQ(Dock->Buttons.Num(), 6);
	TArray<EVornicSceneUIInteractionMode> Picked;
	Dock->OnModeSelected.AddLambda([&Picked](EVornicSceneUIInteractionMode Mode) { Picked.Add(Mode); });
	Dock->Buttons[0]->OnClicked.Broadcast();
	Dock->Buttons[4]->OnClicked.Broadcast();
	Dock->Buttons[4]->OnClicked.Broadcast();
	// Button 0 is Select, which was already active, so its click adds nothing. Button 4 gives
	// Measurement and, pressed again, falls back to Select.
	EXPECT_EQ(Picked, (TArray<EVornicSceneUIInteractionMode>{EVornicSceneUIInteractionMode::Measurement, EVornicSceneUIInteractionMode::Select}));

	// Capture has no button among the six, so making it active must leave all of them unlit.
	Dock->SetActiveMode(EVornicSceneUIInteractionMode::Capture);
	for (UVornicNewPortalIconButton* Button : Dock->Buttons)
	{
		EXPECT_FALSE(Button->IsActive());
	}
	Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Capture, false);
	Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Drawing, false);
	EXPECT_FLOAT_EQ(Dock->Buttons[5]->GetRenderOpacity(), 0.4f);
	// Raising the event directly gets past the disabled widget, so the dock's own handler has to
	// refuse the click.
	Dock->Buttons[5]->OnClicked.Broadcast();
	EXPECT_EQ(Picked.Num(), 2);
	Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Drawing, true);
	EXPECT_FLOAT_EQ(Dock->Buttons[5]->GetRenderOpacity(), 1.f);
	// Nothing here may have been dimmed, in particular not by disabling Capture, which has no
	// button to dim.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_FLOAT_EQ(Dock->Buttons[Index]->GetRenderOpacity(), 1.f);
	}
}

TEST_F(SceneUIChromeTest, TheModeIndicatorShowsGlyphNameAndNumber)
{
	UVornicSceneUIModeIndicator* Indicator = Make<UVornicSceneUIModeIndicator>();
	// Set before the layout exists, so the indicator has to keep the mode and show it once it is
	// built.
	Indicator->SetMode(EVornicSceneUIInteractionMode::LargeNavigation);
	ASSERT_TRUE(Indicator->EnsureLayoutBuilt());
	EXPECT_EQ(Indicator->Icon->GetGlyph(), FName(TEXT("switch-camera")));
	EXPECT_EQ(Indicator->Label->GetText().ToString(), TEXT("Large Navigation"));
	// The number counts from 1: Large Navigation is button 3 on the dock and shows 4. Capture
	// shows 7, one past the dock's six buttons.
	EXPECT_EQ(Indicator->NumberText->GetText().ToString(), TEXT("4"));
	Indicator->SetMode(EVornicSceneUIInteractionMode::Capture);
	EXPECT_EQ(Indicator->NumberText->GetText().ToString(), TEXT("7"));
	EXPECT_EQ(Indicator->Icon->GetGlyph(), FName(TEXT("camera")));
}
