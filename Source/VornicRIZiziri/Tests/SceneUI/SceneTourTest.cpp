// The in-scene guided tours: the step catalogues of the scene, panel and mode tours, and the world
// subsystem's start rule driven in a desktop play world with the shell laid out on a 1600 x 1000 screen,
// and in an AR world on a phone's screen.
#include "../Play/PlayTestWorld.h"
#include "SceneUIARTestPawn.h"
#include "WidgetPicture.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/Tour/VornicSceneTourSubsystem.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/Tour/VornicTourOverlay.h"
#include "GUI/Tour/VornicTourRunner.h"
#include "GUI/Tour/VornicTourStore.h"
#include "GUI/VornicHUD.h"
#include "InputMappingContext.h"
#include "Managers/VornicUIManager.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;
using ESceneTourShell = UVornicSceneTourSubsystem::EShell;
using ESceneTourKind = UVornicSceneTourSubsystem::ETourKind;

namespace
{
	// Reduces a step list to its titles in order, so one comparison checks count, order and
	// wording together. An empty list gives an empty result.
	TArray<FString> SceneTourTitles(const TArray<FVornicTourStep>& Steps)
	{
		TArray<FString> Out;
		for (const FVornicTourStep& Step : Steps)
		{
			Out.Add(Step.Title);
		}
		return Out;
	}
}

TEST(SceneTourSteps, DesktopTourHasTenCardsWithTheMenuAndFourWithoutWithTheMatchingDoneText)
{
	const TArray<FVornicTourStep> WithMenu = UVornicSceneTourSubsystem::BuildDesktopSteps(true);
	const TArray<FVornicTourStep> Without = UVornicSceneTourSubsystem::BuildDesktopSteps(false);
	// Both counts are asserted before any card is indexed: WithMenu[8] and Last() below would read
	// outside a shorter list, so a wrong count has to end the test here.
	ASSERT_EQ(WithMenu.Num(), 10);
	ASSERT_EQ(Without.Num(), 4);
	EXPECT_EQ(SceneTourTitles(Without), (TArray<FString>{TEXT("You're inside the model"), TEXT("Move"), TEXT("Look and use"), TEXT("Enjoy the model")}));
	EXPECT_EQ(Without.Last().Body, TEXT("Replay this guide from Settings, About on the home screen."));
	EXPECT_EQ(WithMenu.Last().Body, TEXT("Press Tab any time for the menu. Replay this guide from Settings, About on the home screen."));
	EXPECT_EQ(WithMenu[4].Anchor, VornicTourAnchor::SceneTools);
	EXPECT_EQ(WithMenu[8].Anchor, VornicTourAnchor::SceneActions);
	// Centred cards carry an icon, anchored ones none; the move card's first row has four key caps.
	for (const FVornicTourStep& Step : WithMenu)
	{
		// Comparing the two flags for inequality acts as an exclusive or. A card with neither an
		// anchor nor an icon fails, and so does a card with both.
		EXPECT_NE(Step.Anchor.IsNone(), Step.Icon.IsNone()) << TCHAR_TO_UTF8(*Step.Title);
		EXPECT_TRUE(Step.bRequireAnchor);
	}
	ASSERT_EQ(WithMenu[1].Controls.Num(), 4);
	EXPECT_EQ(WithMenu[1].Controls[0].Keys, (TArray<FString>{TEXT("W"), TEXT("A"), TEXT("S"), TEXT("D")}));
	EXPECT_EQ(WithMenu[3].Controls[0].Keys, (TArray<FString>{TEXT("Tab"), TEXT("Middle click")}));
}

// Every key the desktop guide names is one the keyboard-and-mouse mapping binds.
TEST(SceneTourSteps, TheDesktopGuideNamesOnlyKeysTheMappingBinds)
{
	// A play world reads the content descriptions.
	const std::unique_ptr<FPlayWorld> Play = std::make_unique<FPlayWorld>();
	// The mapping is loaded from game content, so it comes after the play world. LoadObject gives
	// null when the asset cannot be found, which the assertion turns into a clear failure.
	const UInputMappingContext* Mapping = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	ASSERT_NE(Mapping, nullptr);
	// A set is enough, since the question is whether a key is bound at all. A key bound to several
	// actions collapses into one entry.
	TSet<FKey> Bound;
	for (const FEnhancedActionKeyMapping& Entry : Mapping->GetMappings())
	{
		Bound.Add(Entry.Key);
	}
	// Translates the caps as the guide spells them into engine keys. "Shift" is checked as the
	// left shift key and "Mouse" as the horizontal axis alone. A new cap in the desktop guide
	// needs a row here, or the lookup below ends the test.
	const TMap<FString, FKey> KeyOfCap = {{TEXT("W"), EKeys::W}, {TEXT("A"), EKeys::A}, {TEXT("S"), EKeys::S}, {TEXT("D"), EKeys::D},
		{TEXT("Shift"), EKeys::LeftShift}, {TEXT("C"), EKeys::C}, {TEXT("Space"), EKeys::SpaceBar}, {TEXT("Mouse"), EKeys::MouseX},
		{TEXT("Left click"), EKeys::LeftMouseButton}, {TEXT("G"), EKeys::G}, {TEXT("P"), EKeys::P}, {TEXT("Tab"), EKeys::Tab}, {TEXT("Middle click"), EKeys::MiddleMouseButton}, {TEXT("Esc"), EKeys::Escape}};
	for (const FVornicTourStep& Step : UVornicSceneTourSubsystem::BuildDesktopSteps(true))
	{
		for (const FVornicTourControl& Control : Step.Controls)
		{
			for (const FString& Cap : Control.Keys)
			{
				const FKey* Key = KeyOfCap.Find(Cap);
				// An unknown cap ends the test because there is no key to look up. A known but
				// unbound key is only recorded, so one run reports all unbound caps.
				ASSERT_NE(Key, nullptr) << "a key cap the test does not know: " << TCHAR_TO_UTF8(*Cap);
				EXPECT_TRUE(Bound.Contains(*Key)) << TCHAR_TO_UTF8(*Cap) << " is named but not bound";
			}
		}
	}
}

TEST(SceneTourSteps, TouchAndHeadsetAndARToursFollowTheirTables)
{
	// Without a world the touch tour keeps the navigation cards; the sticks' cards never need their anchors.
	const TArray<FVornicTourStep> Touch = UVornicSceneTourSubsystem::BuildMobileSteps(nullptr, true);
	ASSERT_EQ(Touch.Num(), 12);
	EXPECT_FALSE(Touch[1].bRequireAnchor);
	EXPECT_FALSE(Touch[2].bRequireAnchor);
	EXPECT_TRUE(Touch[3].bRequireAnchor) << "the jump card is dropped when its button is not on screen";
	// The second argument decides the length: twelve cards with it, six without.
	EXPECT_EQ(UVornicSceneTourSubsystem::BuildMobileSteps(nullptr, false).Num(), 6);
	for (const FVornicTourStep& Step : Touch)
	{
		EXPECT_TRUE(Step.Controls.IsEmpty());
		EXPECT_TRUE(static_cast<bool>(Step.OnEnter)) << "every touch card opens or closes the menu";
		Step.OnEnter(); // a missing HUD is no crash
	}

	const TArray<FVornicTourStep> VR = UVornicSceneTourSubsystem::BuildVRSteps();
	ASSERT_EQ(VR.Num(), 5);
	for (const FVornicTourStep& Step : VR)
	{
		// Headset cards have nothing to point at, so all five are centred.
		EXPECT_TRUE(Step.Anchor.IsNone());
	}
	EXPECT_EQ(VR[3].Controls[0].Keys, (TArray<FString>{TEXT("A"), TEXT("B"), TEXT("X")}));

	const TArray<FVornicTourStep> AR = UVornicSceneTourSubsystem::BuildARSteps(nullptr);
	ASSERT_EQ(AR.Num(), 14);
	EXPECT_EQ(AR[1].Anchor, VornicTourAnchor::ARMove);
	EXPECT_EQ(AR[12].Anchor, VornicTourAnchor::ARHideUI);
	EXPECT_EQ(AR[12].Controls.Num(), 3);
	// The same key has another English default in the AR tour; the text table's text wins over both.
	EXPECT_EQ(AR.Last().Body, TEXT("Replay this guide from Settings, About on the home screen."));
	for (const FVornicTourStep& Step : AR)
	{
		// Asserted rather than expected, because the next line calls the function and an unset
		// TFunction must not be called. With a null argument the call also shows that the AR cards
		// cope without a HUD.
		ASSERT_TRUE(static_cast<bool>(Step.OnEnter));
		Step.OnEnter();
	}
}

TEST(SceneTourSteps, ModeToursByShellAndTheirIds)
{
	// One row for a mode and shell pair. Rows counts the control rows of the first card, not of
	// the whole tour, and Id is the name the tour is stored under.
	struct FCase
	{
		bool bDrawing;
		ESceneTourShell Shell;
		int32 Steps;
		int32 Rows;
		const TCHAR* Id;
	};
	// The two touch rows expect a second card that points at the action button; the others are a
	// single centred card. The AR row stands out: it has no control rows and expects the id that
	// ends in VR, so the name alone does not tell the AR shell from the headset.
	const FCase Cases[] = {
		{false, ESceneTourShell::Desktop, 1, 4, TEXT("Mode.Measurement.Desktop")},
		{true, ESceneTourShell::Desktop, 1, 2, TEXT("Mode.Drawing.Desktop")},
		{true, ESceneTourShell::Mobile, 2, 1, TEXT("Mode.Drawing.Mobile")},
		{false, ESceneTourShell::Mobile, 2, 1, TEXT("Mode.Measurement.Mobile")},
		{false, ESceneTourShell::VR, 1, 2, TEXT("Mode.Measurement.VR")},
		{true, ESceneTourShell::AR, 1, 0, TEXT("Mode.Drawing.VR")},
	};
	for (const FCase& Case : Cases)
	{
		// Adds the row's id to failure messages, since the assertions below read the same for all
		// rows.
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Id));
		const TArray<FVornicTourStep> Steps = UVornicSceneTourSubsystem::BuildModeSteps(Case.bDrawing, Case.Shell);
		ASSERT_EQ(Steps.Num(), Case.Steps);
		EXPECT_TRUE(Steps[0].Anchor.IsNone());
		EXPECT_EQ(Steps[0].Controls.Num(), Case.Rows);
		EXPECT_EQ(UVornicSceneTourSubsystem::ModeTourId(Case.bDrawing, Case.Shell), FName(Case.Id));
		if (Case.Steps == 2)
		{
			EXPECT_EQ(Steps[1].Anchor, VornicTourAnchor::SceneTouchAction);
		}
	}
	const TArray<FVornicTourStep> Measure = UVornicSceneTourSubsystem::BuildModeSteps(false, ESceneTourShell::Desktop);
	EXPECT_EQ(Measure[0].Controls.Last().Keys, (TArray<FString>{TEXT("U")}));
}

TEST(SceneTourSteps, PanelToursEndWithTheHelpCardAndPickTheirTextsByInput)
{
	// Steps includes the closing help card. For None that card is the whole tour, which is why its
	// row expects 1 and why Last() below has an element in each row.
	struct FCase
	{
		EVornicSceneUITool Tool;
		int32 Steps;
	};
	for (const FCase& Case : {FCase{EVornicSceneUITool::Catalog, 3}, FCase{EVornicSceneUITool::Environment, 6},
			 FCase{EVornicSceneUITool::Material, 6}, FCase{EVornicSceneUITool::Notes, 4}, FCase{EVornicSceneUITool::Search, 5},
			 FCase{EVornicSceneUITool::None, 1}})
	{
		const TArray<FVornicTourStep> Steps = UVornicSceneTourSubsystem::BuildPanelSteps(Case.Tool, nullptr, ESceneTourShell::Desktop);
		// The tool is cast to a number because a scoped enum has no stream output of its own.
		ASSERT_EQ(Steps.Num(), Case.Steps) << static_cast<int>(Case.Tool);
		EXPECT_EQ(Steps.Last().Anchor, VornicTourAnchor::PanelHelp);
		EXPECT_EQ(Steps.Last().Title, TEXT("This guide again"));
	}
	// Without the compose surface on screen the notes tour is the list's.
	EXPECT_EQ(UVornicSceneTourSubsystem::BuildPanelSteps(EVornicSceneUITool::Notes, nullptr, ESceneTourShell::Desktop)[0].Anchor, VornicTourAnchor::NotesCreate);
	// Builds the catalog tour for a shell and returns the body of its second card, the one whose
	// wording depends on the input. The null root is enough because no anchor is looked at here.
	const auto GridBody = [](ESceneTourShell Shell) { return UVornicSceneTourSubsystem::BuildPanelSteps(EVornicSceneUITool::Catalog, nullptr, Shell)[1].Body; };
	EXPECT_TRUE(GridBody(ESceneTourShell::Mobile).StartsWith(TEXT("Tap an item")));
	EXPECT_TRUE(GridBody(ESceneTourShell::VR).StartsWith(TEXT("Point at an item")));
	EXPECT_TRUE(GridBody(ESceneTourShell::Desktop).StartsWith(TEXT("Click an item")));
	// The AR shell gets the same "Click" wording as the desktop. Just the touch and headset shells
	// have openings of their own.
	EXPECT_TRUE(GridBody(ESceneTourShell::AR).StartsWith(TEXT("Click an item")));
	// Without anchors on screen only the material panel's lead card and the catalog and search ids stand.
	EXPECT_EQ(UVornicSceneTourSubsystem::PanelTourId(EVornicSceneUITool::Catalog, nullptr), FName(TEXT("Panel.Catalog")));
	EXPECT_EQ(UVornicSceneTourSubsystem::PanelTourId(EVornicSceneUITool::Search, nullptr), FName(TEXT("Panel.Search")));
	// A none name means there is no tour to offer. Notes gets it without a root, although
	// BuildPanelSteps still returns the list's cards for the same null root: building the cards
	// and deciding whether they may start are separate questions.
	EXPECT_TRUE(UVornicSceneTourSubsystem::PanelTourId(EVornicSceneUITool::Notes, nullptr).IsNone());
	EXPECT_TRUE(UVornicSceneTourSubsystem::PanelTourId(EVornicSceneUITool::None, nullptr).IsNone());
}

namespace
{
	// A standalone desktop viewer in a started scene, its shell on screen, the tour store empty.
	class SceneTourWorldTest : public ::testing::Test
	{
	protected:
		// Builds the state in dependency order: Slate, world, player, HUD, shell, controller, and
		// last the flags that mark the scene as started. A failed assertion here keeps the test
		// body from running, so the bodies can use the pointers without checking them again.
		void SetUp() override
		{
			FSlateApplication::Create();
			Play = std::make_unique<FPlayWorld>();
			Play->Viewport->SetViewportSize(FVector2D(1600, 1000));
			// Done marks outlast a single world, so they are cleared before the first frame. A
			// mark left by an earlier test would keep the tour under test from starting.
			FVornicTourStore::ResetAll();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			// The device category and the start view are in place before the navigation type is
			// set, so the switch to desktop already finds them.
			Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
			Play->GameState->StartData.bHasStartView = true;
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Hud = Player->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Hud->SetupViewerWidgets();
			Hud->ShowWidget(ENavigationMode::eDesktop);
			// The cast gives null if the HUD built a shell of another class, and the assertion
			// then stops the fixture before a layout is requested.
			Root = Cast<UVornicSceneUIRoot>(Hud->GetOrCreateSceneUI());
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			// Shutting down before Init lets the controller start over on exactly this HUD and
			// this root, whatever creating the shell left it bound to.
			Hud->SceneUIController->Shutdown();
			Hud->SceneUIController->Init(Hud, Root);
			// Set after the shell is ready. SetUp runs no frames after this, so waiting times are
			// counted from a test's first call to Frames.
			Play->GameState->bIsSceneStarted = true;
			UI = Play->GetGameInstance()->GetUIManager();
			ASSERT_NE(UI, nullptr);
			UI->SetUIMode(EUIMode::eSCENE);
			Tours = Play->GetWorld()->GetSubsystem<UVornicSceneTourSubsystem>();
			ASSERT_NE(Tours, nullptr);
			// The tests that use Desktop() dereference it directly, so the possessed pawn must be
			// the desktop character before they begin.
			ASSERT_NE(Desktop(), nullptr);
		}
		// Undoes SetUp in reverse. The world and its widgets go before Slate, which they depend
		// on, and the store is cleared so no done mark reaches the next test.
		void TearDown() override
		{
			FVornicTourStore::ResetAll();
			Play.reset();
			FSlateApplication::Shutdown();
		}
		// Game frames of 50 ms with the window laid out after each.
		void Frames(float Seconds) const
		{
			// Rounding keeps a division such as 0.3 / 0.05, which may land just under 6 in
			// floating point, from losing a frame. 1.5 s gives 30 frames and 2.3 s gives 46.
			for (int32 Frame = 0; Frame < FMath::RoundToInt(Seconds / 0.05f); ++Frame)
			{
				// The world ticks first, so the layout pass that follows already sees what the
				// game frame changed. The next game frame then finds current geometry when it
				// looks for anchors.
				Play->Tick(0.05f);
				FSlateApplication::Get().Tick(0.05f);
			}
		}
		// Null once another kind of pawn is possessed, as in the mechanical pawn test.
		AVornicDesktopCharacter* Desktop() const { return Cast<AVornicDesktopCharacter>(Player->GetPawn()); }
		// May still be null before a first tour has run, so tests that expect no tour check the
		// pointer before asking whether it runs.
		UVornicTourRunner* Runner() const { return Tours->GetRunner(); }
		bool Running(const TCHAR* Id) const { return Runner() && Runner()->IsRunning() && Runner()->GetTourId() == FName(Id); }
		// The scene tour counts as seen, so panel and mode tours may start.
		void SkipSceneTour() const
		{
			// The mark has to be followed by frames, because the subsystem notices it while
			// ticking. Two frames are far below the two-second wait, so the scene tour cannot slip
			// in.
			FVornicTourStore::MarkDone(FVornicTourStore::SceneDesktop);
			Frames(0.1f);
			ASSERT_TRUE(Tours->IsSceneTourChecked());
		}
		// Shows the menu, then the panel, and lays both out with a Slate tick alone. No game frame
		// passes, so the time a panel counts as open starts with the next call to Frames.
		void OpenPanel(EVornicSceneUITool Tool) const
		{
			Hud->ShowMenu(true);
			Root->ShowPanel(Tool, false);
			FSlateApplication::Get().Tick(0.05f);
		}

		// Owns the world. The raw pointers below point at objects living in it and must not be
		// used after TearDown has reset it.
		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
		AVornicHUD* Hud = nullptr;
		UVornicSceneUIRoot* Root = nullptr;
		UVornicUIManager* UI = nullptr;
		UVornicSceneTourSubsystem* Tours = nullptr;
	};
}

TEST_F(SceneTourWorldTest, TheSceneTourWaitsForTwoQuietSecondsOpensTheMenuAndPutsItBackWhenSkipped)
{
	// The hidden menu is the state the tour must restore, so it is pinned down before the tour
	// opens it.
	ASSERT_FALSE(Hud->IsMenuShown());
	Frames(1.5f);
	EXPECT_GT(Tours->GetQuietTime(), 1.f);
	// A frame without a started scene starts the wait again.
	Play->GameState->bIsSceneStarted = false;
	Frames(0.05f);
	EXPECT_EQ(Tours->GetQuietTime(), 0.f);
	Play->GameState->bIsSceneStarted = true;
	Frames(1.5f);
	// 1.5 s have passed on each side of the interruption. Had the first stretch still counted, the
	// total of 3 s would have started the tour by now.
	EXPECT_FALSE(Running(TEXT("Scene.Desktop")));
	EXPECT_FALSE(FVornicTourStore::IsDone(FVornicTourStore::SceneDesktop));
	// Brings the unbroken wait to 2.3 s, just past the two seconds.
	Frames(0.8f);
	ASSERT_TRUE(Running(TEXT("Scene.Desktop")));
	// The menu was opened a frame before the first card, so its parts are pointed at.
	EXPECT_TRUE(Runner()->GetSteps().ContainsByPredicate([](const FVornicTourStep& Step) { return Step.Anchor == VornicTourAnchor::SceneTools; }));
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::Scene);
	EXPECT_TRUE(FVornicTourStore::IsDone(FVornicTourStore::SceneDesktop)) << "marked as soon as the first card shows";
	EXPECT_TRUE(Hud->IsMenuShown()) << "the menu is opened so its parts can be pointed at";
	EXPECT_TRUE(FVornicTourAnchors::IsOnScreen(Runner()->GetOverlay()));
	// For looking at by hand: the shell with the tour's first four cards (VORNIC_RENDER_TEST_OUTPUT).
	if (RendererTest::EnsureHeadlessRenderer())
	{
		for (const TCHAR* Name : {TEXT("scene_tour_desktop_card_1"), TEXT("scene_tour_desktop_card_2"), TEXT("scene_tour_desktop_card_3"), TEXT("scene_tour_desktop_card_4")})
		{
			// A few frames let the card settle before it is drawn. Next is sent after each
			// picture, and four steps forward do not reach the end of the ten-card catalogue, so
			// the skip below still meets a running tour.
			Frames(0.3f);
			RendererTest::Dump(VornicWidgetPicture::Draw(Root, FVector2D(1600.0, 1000.0), 1, 0.05f), Name);
			Runner()->GetOverlay()->OnNext.Broadcast();
		}
	}

	Runner()->GetOverlay()->OnSkip.Broadcast();
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::None);
	EXPECT_FALSE(Hud->IsMenuShown()) << "the menu goes back to how it was";
	// Longer than the two-second wait, so a tour that could start again would have done so.
	Frames(3.f);
	EXPECT_FALSE(Runner()->IsRunning()) << "once per world and installation";
}

TEST_F(SceneTourWorldTest, LosingTheSceneAbortsARunningTourWithoutItsCallback)
{
	Frames(2.3f);
	ASSERT_TRUE(Running(TEXT("Scene.Desktop")));
	Play->GameState->bIsSceneStarted = false;
	// One frame is enough for the subsystem to notice that the scene is gone.
	Frames(0.05f);
	EXPECT_FALSE(Runner()->IsRunning());
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::None);
	// This is the visible difference from skipping: the skip's callback hides the menu again,
	// while after an abort it stays as the tour left it.
	EXPECT_TRUE(Hud->IsMenuShown()) << "an abort runs no callback";
	Play->GameState->bIsSceneStarted = true;
	Frames(3.f);
	EXPECT_FALSE(Runner()->IsRunning()) << "the tour was marked at its start";
}

TEST_F(SceneTourWorldTest, APanelTourStartsAfterItsPanelStaysOpenAndClosingThePanelAbortsIt)
{
	SkipSceneTour();
	OpenPanel(EVornicSceneUITool::Search);
	Frames(0.4f);
	// Switching panels before 0.6 s starts the wait again.
	Root->ShowPanel(EVornicSceneUITool::Catalog, false);
	// Both panels together have been open for 0.8 s, but Catalog for just 0.4 s. A wait that was
	// not restarted by the switch would already have started a tour.
	Frames(0.4f);
	EXPECT_FALSE(Runner() && Runner()->IsRunning());
	// Catalog has now been open for 0.7 s, past the 0.6 s wait.
	Frames(0.3f);
	ASSERT_TRUE(Running(TEXT("Panel.Catalog")));
	EXPECT_EQ(Tours->GetRunningTool(), EVornicSceneUITool::Catalog);
	EXPECT_EQ(Runner()->GetSteps().Last().Anchor, VornicTourAnchor::PanelHelp);

	Root->ShowPanel(EVornicSceneUITool::None, false);
	Frames(0.05f);
	EXPECT_FALSE(Runner()->IsRunning());
	OpenPanel(EVornicSceneUITool::Catalog);
	// Well past the 0.6 s wait, so the missing tour is due to its earlier run and not to a short
	// wait.
	Frames(1.f);
	EXPECT_FALSE(Runner()->IsRunning()) << "an aborted panel tour is not offered again";
}

TEST_F(SceneTourWorldTest, TheMaterialTourWaitsForTheTypeRowOnScreen)
{
	SkipSceneTour();
	OpenPanel(EVornicSceneUITool::Material);
	UVornicSceneUIMaterialPanel* Panel = Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel);
	ASSERT_NE(Panel, nullptr);
	// Set right after opening and before any game frame, so the tour never sees the panel with its
	// type row showing.
	Panel->SetHasSelection(false);
	Frames(1.f);
	EXPECT_FALSE(Runner() && Runner()->IsRunning()) << "without a picked material the type row is hidden";
	EXPECT_FALSE(FVornicTourStore::IsDone(TEXT("Panel.Material")));
	Panel->SetHasSelection(true);
	// Two frames are enough although the wait is 0.6 s. The panel has been open for a second
	// already, and that time counts even while the type row was hidden.
	Frames(0.1f);
	EXPECT_TRUE(Running(TEXT("Panel.Material")));
}

TEST_F(SceneTourWorldTest, WithTheMechanicalPawnNoSceneTourStartsButPanelToursDo)
{
	AVornicMechanicalCharacter* Mechanical = Play->GetWorld()->SpawnActor<AVornicMechanicalCharacter>();
	ASSERT_NE(Mechanical, nullptr);
	// Replaces the desktop character, so Desktop() returns null from here on.
	Player->Possess(Mechanical);
	// The mode is still desktop. What holds the scene tour back is therefore the kind of pawn and
	// not the navigation mode.
	ASSERT_EQ(Player->GetNavigationMode(), ENavigationMode::eDesktop);
	Frames(3.f);
	EXPECT_FALSE(Runner() && Runner()->IsRunning());
	EXPECT_FALSE(FVornicTourStore::IsDone(FVornicTourStore::SceneDesktop)) << "the scene tour waits for another pawn";
	OpenPanel(EVornicSceneUITool::Search);
	// The panel tour starts although the scene tour was never marked done: a scene tour that
	// cannot run with this pawn does not block the others.
	Frames(0.7f);
	EXPECT_TRUE(Running(TEXT("Panel.Search")));
}

TEST_F(SceneTourWorldTest, TheHelpButtonReplaysADoneTourAndAbortsAnotherFirst)
{
	SkipSceneTour();
	FVornicTourStore::MarkDone(TEXT("Panel.Catalog"));
	OpenPanel(EVornicSceneUITool::Catalog);
	// A done tour must stay away by itself first. Otherwise the replay below could not be credited
	// to the help button.
	Frames(1.f);
	ASSERT_FALSE(Runner() && Runner()->IsRunning());
	Root->OnPanelHelpRequested.Broadcast(EVornicSceneUITool::Catalog);
	// The press just notes the tool. The tour starts on the next game frame, and the note is then
	// cleared so one press gives one replay.
	EXPECT_EQ(Tours->GetPendingHelpTool(), EVornicSceneUITool::Catalog);
	Frames(0.05f);
	ASSERT_TRUE(Running(TEXT("Panel.Catalog")));
	EXPECT_EQ(Tours->GetPendingHelpTool(), EVornicSceneUITool::None);

	// A press while that tour runs aborts it, then serves the press on the next frame.
	Root->ShowPanel(EVornicSceneUITool::Search, false);
	// Slate alone is ticked, so the subsystem has not yet seen the panel change. The abort checked
	// below therefore comes from the press itself and not from the closed Catalog panel.
	FSlateApplication::Get().Tick(0.05f);
	Root->OnPanelHelpRequested.Broadcast(EVornicSceneUITool::Search);
	EXPECT_FALSE(Runner()->IsRunning());
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::None);
	Frames(0.05f);
	EXPECT_TRUE(Running(TEXT("Panel.Search")));
}

TEST_F(SceneTourWorldTest, TheMeasuringTourShowsThePointerAndHidesItAgainWhenDone)
{
	SkipSceneTour();
	Hud->ShowMenu(false);
	Desktop()->SetInteractionMode(EInteractionMode::Measurement);
	ASSERT_EQ(Desktop()->GetInteractionModeType(), EInteractionMode::Measurement);
	// The pointer has to be off beforehand. If it were already showing, neither the tour turning
	// it on nor the end turning it off could be observed.
	if (Desktop()->IsMouseCursorEnabled())
	{
		Desktop()->ToggleMouse(false);
	}
	// A single frame starts the mode tour; it has no waiting time like those of the scene and
	// panel tours.
	Frames(0.05f);
	ASSERT_TRUE(Running(TEXT("Mode.Measurement.Desktop")));
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::Mode);
	// The subsystem remembers that it turned the pointer on itself, and drops that note when it
	// puts the pointer back.
	EXPECT_TRUE(Tours->IsCursorForced());
	EXPECT_TRUE(Desktop()->IsMouseCursorEnabled());
	ASSERT_EQ(Runner()->GetSteps().Num(), 1);
	// The tour has one card, as asserted above, so moving on from it finishes the tour.
	Runner()->Next();
	EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::None);
	EXPECT_FALSE(Tours->IsCursorForced());
	EXPECT_FALSE(Desktop()->IsMouseCursorEnabled());
	Frames(0.5f);
	EXPECT_FALSE(Runner()->IsRunning());
}

TEST_F(SceneTourWorldTest, TheEnvironmentTourSelectsTheTabOfEachCardItShows)
{
	UVornicSceneUIEnvironmentPanel* Panel = Root->EnvironmentPanel;
	ASSERT_NE(Panel, nullptr);
	const TArray<FVornicTourStep> Steps = UVornicSceneTourSubsystem::BuildPanelSteps(EVornicSceneUITool::Environment, Root, ESceneTourShell::Desktop);
	// Calls the entry functions directly, with no runner. Card 4 must select tab 3, card 3 tab 2,
	// and so on down to card 1 and tab 0. Walking backwards makes each call move to a different
	// tab than the one before.
	for (int32 Index : {4, 3, 2, 1})
	{
		Steps[Index].OnEnter();
		EXPECT_EQ(Panel->GetSelectedTab(), Index - 1);
	}
	Steps[0].OnEnter();
	EXPECT_EQ(Panel->GetSelectedTab(), 0);
}

TEST_F(SceneTourWorldTest, TheEnvironmentAndNotesToursKeepTheirAnchoredCardsInTheShell)
{
	SkipSceneTour();
	struct FCase
	{
		// Anchors lists cards that must survive into the running tour. An empty Prepare means the
		// panel is tested on the page it opens with.
		EVornicSceneUITool Tool;
		const TCHAR* Id;
		TArray<FName> Anchors;
		// Brings the panel to the page the tour is about, once it is open.
		TFunction<void()> Prepare;
	};
	const auto OpenOwnNote = [this]() {
		FVornicSceneUINote Note;
		Note.Id = TEXT("tour-note");
		Note.Title = TEXT("Handrail");
		Note.bMine = true;
		// The note must be in the list before the compose page is opened, since OpenCompose finds
		// it by its id. The Slate tick afterwards puts the compose page on screen, which is what
		// turns the Notes id into Panel.NotesCompose.
		Root->NotesPanel->SetNotes({Note});
		Root->NotesPanel->OpenCompose(Note.Id);
		FSlateApplication::Get().Tick(0.05f);
	};
	const FCase Cases[] = {
		{EVornicSceneUITool::Environment, TEXT("Panel.Environment"), {VornicTourAnchor::EnvTabs, VornicTourAnchor::EnvPage}, nullptr},
		{EVornicSceneUITool::Notes, TEXT("Panel.Notes"), {VornicTourAnchor::NotesCreate, VornicTourAnchor::NotesChips}, nullptr},
		{EVornicSceneUITool::Notes, TEXT("Panel.NotesCompose"), {VornicTourAnchor::NotesSnapshot, VornicTourAnchor::NotesDraw, VornicTourAnchor::NotesRecord},
			OpenOwnNote},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Id));
		OpenPanel(Case.Tool);
		if (Case.Prepare)
		{
			Case.Prepare();
		}
		// Asked after Prepare, because for the same tool the id depends on which page is on
		// screen.
		EXPECT_EQ(UVornicSceneTourSubsystem::PanelTourId(Case.Tool, Root), FName(Case.Id));
		Frames(0.7f);
		ASSERT_TRUE(Running(Case.Id));
		// The full catalogue for the same screen. The runner may leave out cards whose anchor is
		// missing, so equal counts show that all of them were kept.
		const TArray<FVornicTourStep> Built = UVornicSceneTourSubsystem::BuildPanelSteps(Case.Tool, Root, ESceneTourShell::Desktop);
		EXPECT_EQ(Runner()->GetSteps().Num(), Built.Num()) << "no card was dropped for a missing anchor";
		for (const FName& Anchor : Case.Anchors)
		{
			EXPECT_TRUE(Runner()->GetSteps().ContainsByPredicate([&Anchor](const FVornicTourStep& Step) { return Step.Anchor == Anchor; }))
				<< TCHAR_TO_UTF8(*Anchor.ToString());
		}
		Runner()->GetOverlay()->OnSkip.Broadcast();
		// Closing the panel and running a frame lets the subsystem see it closed. The next row
		// then opens its panel afresh, even when it is the same tool, as in the two notes rows.
		Root->ShowPanel(EVornicSceneUITool::None, false);
		Frames(0.05f);
	}
}

TEST(SceneTourARWorld, TheARTourWaitsForThePlacedModelThenPointsAtTheARControls)
{
	FSlateApplication::Create();
	{
		// The inner block ends the world's life before Slate is shut down after it, the same order
		// the desktop fixture keeps in TearDown.
		FPlayWorld Play;
		Play.Viewport->SetViewportSize(FVector2D(1000, 1600));
		FVornicTourStore::ResetAll();
		AVornicController* Player = Play.LocalController;
		ASSERT_NE(Player, nullptr);
		Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
		Play.GameState->StartData.bHasStartView = true;
		Player->SetNavigationType(ENavigationMode::eAR, FVector(0, 0, 92), FQuat::Identity);
		ASceneUIARTestPawn* Pawn = Play.GetWorld()->SpawnActor<ASceneUIARTestPawn>();
		ASSERT_NE(Pawn, nullptr);
		// Replaces the pawn that came with AR navigation by one whose scan and placement flags the
		// test sets itself, so no real AR session is needed.
		Player->Possess(Pawn);
		AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
		ASSERT_NE(Hud, nullptr);
		// The HUD picks one of two shells. The AR one must be in use and the other not, and the AR
		// root must be what it reports as on screen.
		ASSERT_TRUE(Hud->UseNewARSceneUI());
		EXPECT_FALSE(Hud->UseNewSceneUI());
		UVornicSceneUIARRoot* Root = Hud->ARRootWidget;
		ASSERT_NE(Root, nullptr);
		EXPECT_EQ(Hud->GetOnScreenSceneUIRoot(), Root);
		Play.GameState->bIsSceneStarted = true;
		Play.GetGameInstance()->GetUIManager()->SetUIMode(EUIMode::eSCENE);
		UVornicSceneTourSubsystem* Tours = Play.GetWorld()->GetSubsystem<UVornicSceneTourSubsystem>();
		ASSERT_NE(Tours, nullptr);
		const auto Frames = [&Play](float Seconds) {
			for (int32 Frame = 0; Frame < FMath::RoundToInt(Seconds / 0.05f); ++Frame)
			{
				Play.Tick(0.05f);
				FSlateApplication::Get().Tick(0.05f);
			}
		};

		// While the room is scanned and the model not placed, the wait does not start.
		Frames(3.f);
		EXPECT_NE(Root->ScanPhase, EVornicARScanPhase::None);
		EXPECT_EQ(Tours->GetQuietTime(), 0.f);
		EXPECT_FALSE(Tours->GetRunner() && Tours->GetRunner()->IsRunning());

		Pawn->bScanDone = true;
		Pawn->bPlaced = true;
		Frames(1.5f);
		EXPECT_FALSE(Tours->GetRunner() && Tours->GetRunner()->IsRunning());
		// 2.5 s after placement. The half second beyond the wait leaves room for the shell to
		// notice that the scan phase is over.
		Frames(1.f);
		// Fetched just now, because before the first tour there may be no runner to get.
		UVornicTourRunner* Runner = Tours->GetRunner();
		ASSERT_TRUE(Runner && Runner->IsRunning());
		EXPECT_EQ(Runner->GetTourId(), FVornicTourStore::SceneAR);
		EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::Scene);
		EXPECT_TRUE(FVornicTourStore::IsDone(FVornicTourStore::SceneAR));
		EXPECT_TRUE(FVornicTourAnchors::IsInside(Runner->GetOverlay(), Root)) << "hosted by the AR shell";
		EXPECT_TRUE(Runner->GetSteps().ContainsByPredicate([](const FVornicTourStep& Step) { return Step.Anchor == VornicTourAnchor::ARMove; }))
			<< "the AR controls are pointed at";

		Runner->GetOverlay()->OnSkip.Broadcast();
		EXPECT_EQ(Tours->GetRunningKind(), ESceneTourKind::None);
		Frames(3.f);
		EXPECT_FALSE(Runner->IsRunning()) << "once per world and installation";
		FVornicTourStore::ResetAll();
	}
	FSlateApplication::Shutdown();
}
