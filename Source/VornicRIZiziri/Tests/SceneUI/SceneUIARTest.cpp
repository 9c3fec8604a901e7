// The AR shell and its binder: the start state, the AR-only controls, hiding and showing, the
// readouts, the safe-area padding and the capture flash; the binder's modes, tools, polled scan
// phase and dimensions, confirmations, and captures (named apart, only our own screenshot counts,
// a lost one frees the button after 5 s).
#include "../Play/PlayTestWorld.h"
#include "SceneUIARTestPawn.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/OverlaySlot.h"
#include "Components/TextBlock.h"
#include "Containers/Ticker.h"
#include "GUI/SceneUI/VornicSceneUIARBinder.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicShotGUI.h"
#include "GUI/VornicUserWidget.h"
#include "HAL/FileManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/FileHelper.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Misc/Paths.h"
#include "RendererTestScene.h"
#include "UnrealClient.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace VornicPlayTests;

namespace
{
	// A missing text block gives its own marker, which cannot be mistaken for the "-" of an empty
	// readout.
	FString SceneUIARTextOf(const UTextBlock* Text) { return Text ? Text->GetText().ToString() : FString(TEXT("<none>")); }

	class SceneUIARTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			// The root is built but not yet on screen. Bind below adds it to the viewport, and
			// tests of the widget alone do without that.
			Root = CreateWidget<UVornicSceneUIARRoot>(Play->LocalController);
			ASSERT_TRUE(Root->EnsureLayoutBuilt());
		}
		void TearDown() override
		{
			// The screenshot request is global to the process, so one left queued would be picked
			// up by the next test.
			FScreenshotRequest::Reset();
			Play.reset();
		}
		// Advances the widget's time by hand, so timed effects can be checked at exact moments.
		void Tick(float Delta) { Root->TickFromSlate(FGeometry(), Delta); }

		// A bound binder with the test pawn possessed by the player.
		UVornicSceneUIARBinder* BindWithPawn(ENavigationMode Mode)
		{
			// The pawn is possessed before binding, so the binder finds it from the start.
			Pawn = Play->GetWorld()->SpawnActor<ASceneUIARTestPawn>();
			Play->LocalController->Possess(Pawn);
			return Bind(Mode);
		}
		UVornicSceneUIARBinder* Bind(ENavigationMode Mode)
		{
			UVornicSceneUIARBinder* Binder = NewObject<UVornicSceneUIARBinder>(Play->GetGameInstance());
			// Needed for the polling tests: TickState leaves a root that is out of the viewport
			// untouched.
			Root->AddToViewport(0);
			Binder->Bind(Root, Mode);
			return Binder;
		}
		// What the viewport does with a screenshot request: optionally writes it, then reports it.
		static void ProcessScreenshot(bool bWrite)
		{
			// The name has to be read before Reset clears it. Reset in turn has to come before the
			// broadcast, because the binder takes a processed event as its own just when its
			// request is no longer queued.
			const FString Path = FScreenshotRequest::GetFilename();
			FScreenshotRequest::Reset();
			if (bWrite)
			{
				// The content is no picture. Tests that use this helper check that the file exists
				// and do not decode it.
				FFileHelper::SaveStringToFile(TEXT("png"), *Path);
			}
			FScreenshotRequest::OnScreenshotRequestProcessed().Broadcast();
		}
		// The four readouts, scale, width, height and depth, joined by spaces.
		std::string Dimensions() const
		{
			// Joins the readouts so one comparison covers all four and their order.
			const FString Joined = FString::Join(TArray<FString>({SceneUIARTextOf(Root->ScaleValueText), SceneUIARTextOf(Root->WidthValueText),
													 SceneUIARTextOf(Root->HeightValueText), SceneUIARTextOf(Root->DepthValueText)}),
				TEXT(" "));
			return TCHAR_TO_UTF8(*Joined);
		}

		std::unique_ptr<FPlayWorld> Play;
		UVornicSceneUIARRoot* Root = nullptr;
		// Stays null when a test calls Bind directly instead of BindWithPawn.
		ASceneUIARTestPawn* Pawn = nullptr;
	};
}

TEST_F(SceneUIARTest, ControlsStartShownWithThePillAwayTheScanBannerUpAndMoveHighlighted)
{
	EXPECT_TRUE(Root->IsUIVisible());
	for (UWidget* Shown : {Root->TopBar, Root->LeftRail, Root->RightStack})
	{
		ASSERT_NE(Shown, nullptr);
		EXPECT_NE(Shown->GetVisibility(), ESlateVisibility::Collapsed) << TCHAR_TO_UTF8(*Shown->GetName());
	}
	EXPECT_EQ(Root->ShowPill->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->ShowPill->RenderTransform.Translation, UVornicSceneUIARRoot::VornicARPillHidden);
	// The pill is hidden in three ways: collapsed, shifted and fully transparent. The last two are
	// where its slide and fade begin when it is brought in.
	EXPECT_FLOAT_EQ(Root->ShowPill->GetRenderOpacity(), 0.f);
	EXPECT_EQ(Root->Banner->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(SceneUIARTextOf(Root->BannerTitle), TEXT("Scanning your space"));
	EXPECT_EQ(Root->Reticle->GetVisibility(), ESlateVisibility::Collapsed);
	// The counts are asserted first because the loop indexes both arrays.
	ASSERT_EQ(Root->ToolPlates.Num(), 4);
	ASSERT_EQ(Root->ToolIcons.Num(), 4);
	for (int32 Tool = 0; Tool < 4; ++Tool)
	{
		const bool bSelected = Tool == 0;
		EXPECT_EQ(Root->ToolPlates[Tool]->Background.TintColor.GetSpecifiedColor(),
			bSelected ? FVornicNewPortalStyle::Accent() : FLinearColor::Transparent) << Tool;
		EXPECT_EQ(Root->ToolIcons[Tool]->Tint, bSelected ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text1()) << Tool;
	}
	EXPECT_EQ(Dimensions(), "- - - -");
	TArray<UWidget*> Chrome;
	Root->GetHudChrome(Chrome);
	EXPECT_EQ(Chrome, TArray<UWidget*>({Root->TopBar, Root->LeftRail, Root->RightStack, Root->ShowPill}));
	// The AR bar belongs to this shell alone, so code asking for the shared top bar must cope with
	// null here.
	EXPECT_EQ(Root->GetTopBar(), nullptr) << "not the shell's shared top bar";
	EXPECT_FALSE(Root->SupportsChromeOnly());
}

TEST_F(SceneUIARTest, WithoutARFeaturesTheARControlsGoAndNoPhaseShowsBannerOrReticle)
{
	struct FCase
	{
		EVornicARScanPhase Phase;
		bool bFeatures;
		ESlateVisibility Banner;
		ESlateVisibility Reticle;
		const TCHAR* Title;
	};
	const ESlateVisibility Off = ESlateVisibility::Collapsed;
	// Drawn, but not taking touches, so the banner and reticle never block what lies beneath them.
	const ESlateVisibility On = ESlateVisibility::HitTestInvisible;
	// The rows share one root, so their order matters. Phase None leaves the title as it was, and
	// the third row expects "Ready to place" from the row before it.
	for (const FCase& Case : {FCase{EVornicARScanPhase::Scanning, true, On, Off, TEXT("Scanning your space")},
			 FCase{EVornicARScanPhase::ReadyToPlace, true, On, On, TEXT("Ready to place")}, FCase{EVornicARScanPhase::None, true, Off, Off, TEXT("Ready to place")},
			 FCase{EVornicARScanPhase::Scanning, false, Off, Off, TEXT("Scanning your space")},
			 FCase{EVornicARScanPhase::ReadyToPlace, false, Off, Off, TEXT("Ready to place")}})
	{
		// The phase is written straight into the field. The call after it refreshes the banner and
		// reticle from both phase and feature flag, so both must be set in this order.
		Root->ScanPhase = Case.Phase;
		Root->SetARFeaturesEnabled(Case.bFeatures);
		EXPECT_EQ(Root->Banner->GetVisibility(), Case.Banner) << int32(Case.Phase) << Case.bFeatures;
		EXPECT_EQ(Root->Reticle->GetVisibility(), Case.Reticle) << int32(Case.Phase) << Case.bFeatures;
		EXPECT_EQ(SceneUIARTextOf(Root->BannerTitle), Case.Title);
		EXPECT_EQ(Root->RealScaleWidget->GetVisibility(), Case.bFeatures ? ESlateVisibility::Visible : Off);
		EXPECT_EQ(Root->CaptureButton->GetVisibility(), Case.bFeatures ? ESlateVisibility::Visible : Off);
		// The button shows where it leads, not where the user is: "3D" while the AR features are
		// on, and "AR" while they are off.
		EXPECT_EQ(Root->SwitchViewButton->GetGlyph(), Case.bFeatures ? FName(TEXT("box")) : FName(TEXT("scan-box")));
		EXPECT_EQ(Root->SwitchViewButton->GetTooltip(), Case.bFeatures ? TEXT("3D") : TEXT("AR"));
	}
}

TEST_F(SceneUIARTest, HidingSlidesTheControlsAwayOnceAndThePillBringsThemBack)
{
	// Records each visibility event, so a repeated call that announced itself again would show as
	// an extra entry.
	TArray<bool> Events;
	Root->OnUIVisibilityChanged.AddLambda([&Events](bool bVisible) { Events.Add(bVisible); });
	Root->SetUIVisible(false, true);
	Root->SetUIVisible(false, true);
	EXPECT_EQ(Events, TArray<bool>({false})) << "the second call does nothing";
	// Moves the slide past its end by hand. The controls collapse and reach their hidden offsets
	// while the pill arrives at zero offset and full opacity.
	Root->AdvanceShell(0.31f);
	EXPECT_EQ(Root->ShowPill->GetVisibility(), ESlateVisibility::Visible);
	for (UWidget* Hidden : {Root->TopBar, Root->LeftRail, Root->RightStack})
	{
		EXPECT_EQ(Hidden->GetVisibility(), ESlateVisibility::Collapsed);
	}
	EXPECT_EQ(Root->TopBar->RenderTransform.Translation, UVornicSceneUIARRoot::VornicARTopBarHidden);
	EXPECT_EQ(Root->LeftRail->RenderTransform.Translation, UVornicSceneUIARRoot::VornicARRailHidden);
	EXPECT_EQ(Root->RightStack->RenderTransform.Translation, UVornicSceneUIARRoot::VornicARStackHidden);
	EXPECT_EQ(Root->ShowPill->RenderTransform.Translation, FVector2D::ZeroVector);
	EXPECT_FLOAT_EQ(Root->ShowPill->GetRenderOpacity(), 1.f);

	// Without animation the end state is there at once, so no AdvanceShell is needed before
	// checking it.
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Events, TArray<bool>({false, true}));
	EXPECT_EQ(Root->TopBar->RenderTransform.Translation, FVector2D::ZeroVector);
	EXPECT_NE(Root->TopBar->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->ShowPill->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(SceneUIARTest, ReadoutsShowDashesForEmptyValuesAndSafeInsetsPadTheSideControls)
{
	Root->SetDimensions(TEXT("1.50x"), TEXT("0.82m"), TEXT("0.94m"), TEXT("0.80m"));
	EXPECT_EQ(Dimensions(), "1.50x 0.82m 0.94m 0.80m");
	Root->SetDimensions(FString(), FString(), FString(), FString());
	EXPECT_EQ(Dimensions(), "- - - -");

	// Reads the padding from the overlay slot, so it works just for widgets placed directly in an
	// overlay.
	auto PaddingOf = [](UWidget* Widget) { return Cast<UOverlaySlot>(Widget->Slot)->Padding; };
	// 100 pixels at scale 2 is 50 layout units, clamped to 48.
	const float Left = UVornicSceneUIMobileRoot::InsetFor(100.f, 2.f);
	// 20 pixels at scale 2 are 10 layout units, below the limit of 48 and so kept as they are.
	const float Right = UVornicSceneUIMobileRoot::InsetFor(20.f, 2.f);
	Root->ApplyInsets(Left, Right);
	// Insets are added to the controls' own margins: the rail has 14 + 48 = 62 on its left, the
	// pill 16 + 48 = 64, and the right stack 14 + 10 = 24 on its right. The top margins do not
	// change.
	EXPECT_EQ(PaddingOf(Root->LeftRail), FMargin(62.f, 68.f, 0.f, 0.f));
	EXPECT_EQ(PaddingOf(Root->ShowPill), FMargin(64.f, 16.f, 0.f, 0.f));
	EXPECT_EQ(PaddingOf(Root->RightStack), FMargin(0.f, 68.f, 24.f, 0.f));
}

TEST_F(SceneUIARTest, TheCaptureFlashFadesLinearlyAndCollapsesAfterItsTime)
{
	Root->StartFlash();
	EXPECT_EQ(Root->Flash->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_FLOAT_EQ(Root->Flash->GetRenderOpacity(), 1.f);
	Tick(0.08f);
	// A quarter of the opacity is gone after 0.08 s, so the whole fade takes 0.32 s. After 0.24 s
	// in total a quarter is left, as checked next.
	EXPECT_NEAR(Root->Flash->GetRenderOpacity(), 0.75f, 1e-5f);
	Tick(0.16f);
	EXPECT_NEAR(Root->Flash->GetRenderOpacity(), 0.25f, 1e-5f);
	EXPECT_NE(Root->Flash->GetVisibility(), ESlateVisibility::Collapsed);
	// The total of 0.34 s overshoots the fade by 0.02 s. The remaining time must stop at zero and
	// not turn negative.
	Tick(0.1f);
	EXPECT_FLOAT_EQ(Root->FlashRemaining, 0.f);
	EXPECT_EQ(Root->Flash->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(SceneUIARTest, BindingIn3DHidesTheARControlsAndTheTickerNeverSetsAPhase)
{
	UVornicSceneUIARBinder* Binder = BindWithPawn(ENavigationMode::eARMech);
	EXPECT_FALSE(Root->bARFeaturesEnabled);
	EXPECT_EQ(Root->ScanPhase, EVornicARScanPhase::None);
	EXPECT_EQ(Root->Banner->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->SwitchViewButton->GetTooltip(), TEXT("AR"));
	Pawn->bScanDone = true;
	// The return value keeps the poll alive. In 3D it goes on running but ignores the finished
	// scan, so a later switch to AR can pick it up.
	EXPECT_TRUE(Binder->TickState(0.2f));
	EXPECT_EQ(Root->ScanPhase, EVornicARScanPhase::None);

	// Back in AR the poll follows the session: scanning, ready, placed.
	Binder->Bind(Root, ENavigationMode::eAR);
	EXPECT_TRUE(Root->bARFeaturesEnabled);
	struct FCase
	{
		bool bScanDone;
		bool bPlaced;
		EVornicARScanPhase Phase;
	};
	// The rows follow a session in order. Placement wins over the finished scan: with both flags
	// set the phase is None and not ReadyToPlace.
	for (const FCase& Case : {FCase{false, false, EVornicARScanPhase::Scanning}, FCase{true, false, EVornicARScanPhase::ReadyToPlace},
			 FCase{true, true, EVornicARScanPhase::None}})
	{
		Pawn->bScanDone = Case.bScanDone;
		Pawn->bPlaced = Case.bPlaced;
		Binder->TickState(0.2f);
		EXPECT_EQ(Root->ScanPhase, Case.Phase) << Case.bScanDone << Case.bPlaced;
	}
	// Confirming a placement reset asks for a new scan at once, before the next poll.
	Binder->HandleResetPlacement();
	// The reset goes through a message box. Sending the click of its confirm button stands in for
	// the user, and the pawn's counter shows that exactly one reset was carried out.
	UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager();
	const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
	ASSERT_EQ(Boxes.Num(), 1);
	UI->GetMessageModal(Boxes[0])->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_EQ(Pawn->Resets, 1);
	// No TickState has run since the click, so the new phase was set by the confirmation itself.
	EXPECT_EQ(Root->ScanPhase, EVornicARScanPhase::Scanning);
	EXPECT_EQ(SceneUIARTextOf(Root->BannerTitle), TEXT("Scanning your space"));
	Binder->Unbind();
}

TEST_F(SceneUIARTest, ShownControlsPutThePawnInToolModeAndFlipKeepsTheChosenTool)
{
	UVornicSceneUIARBinder* Binder = BindWithPawn(ENavigationMode::eAR);
	EXPECT_EQ(Pawn->GetARInteractionMode(), EARInteractionMode::Tool);
	Root->SetUIVisible(false, false);
	// Hiding the controls hands the pawn to gestures, and showing them returns it to the tools.
	EXPECT_EQ(Pawn->GetARInteractionMode(), EARInteractionMode::Gesture);
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Pawn->GetARInteractionMode(), EARInteractionMode::Tool);

	Root->OnARTool.Broadcast(1);
	// Tool 3 acts at once and is not a mode to stay in. Pressing it twice must leave tool 1
	// active, both in the binder and in the highlighted plate.
	Root->OnARTool.Broadcast(3);
	Root->OnARTool.Broadcast(3);
	EXPECT_EQ(Binder->ActiveTool, 1);
	EXPECT_EQ(Root->ActiveTool, 1);
	EXPECT_EQ(Root->ToolPlates[1]->Background.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());

	// After unbinding the root's events reach the binder no more; binding again binds them once.
	Binder->Unbind();
	Root->OnARTool.Broadcast(2);
	EXPECT_EQ(Binder->ActiveTool, 1);
	Binder->Bind(Root, ENavigationMode::eAR);
	// The second Bind must replace the first one's subscriptions. If they piled up, the single
	// press below would open two message boxes.
	Binder->Bind(Root, ENavigationMode::eAR);
	Root->OnResetTransform.Broadcast();
	EXPECT_EQ(Play->GetGameInstance()->GetUIManager()->NumMessageBoxes(), 1) << "one confirmation per press";
	Binder->Unbind();
}

TEST_F(SceneUIARTest, DimensionsFollowTheModelsHeightScaleAndAZeroStartScaleShowsDashes)
{
	UVornicSceneUIARBinder* Binder = Bind(ENavigationMode::eAR);
	AVornicTransformNode* Model = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	ASSERT_NE(Model, nullptr);
	ASSERT_NE(Model->GetRootComponent(), nullptr);
	// A component has to be movable before its scale can be changed in a running world.
	Model->SetNodeMobility(EComponentMobility::Movable);
	// The model and its base values are planted by hand, so the expected readouts can be worked
	// out from plain numbers.
	Binder->SceneModel = Model;
	Binder->BaseSizeMeters = FVector(1.0, 2.0, 3.0);
	Binder->BaseScale = FVector(1.0, 1.0, 1.0);
	Model->SetActorScale3D(FVector(3.0, 5.0, 2.0));
	Binder->TickState(0.2f);
	// The factor is the height scale alone, 2 / 1 = 2; the scales 3 and 5 on the other axes are
	// ignored. The base size (1, 2, 3) becomes width 2 from X, height 6 from Z and depth 4 from Y.
	EXPECT_EQ(Dimensions(), "2.00x 2.00m 6.00m 4.00m");

	// A base height of zero would mean dividing by zero, so there is no factor to show.
	Binder->BaseScale = FVector(1.0, 1.0, 0.0);
	Binder->TickState(0.2f);
	EXPECT_EQ(Dimensions(), "- - - -");

	// A root out of the viewport is left alone; a root that went away ends the poll.
	Root->RemoveFromParent();
	// The base scale is valid again, so dashes that remain show the readouts were not written,
	// rather than a value that could not be computed.
	Binder->BaseScale = FVector(1.0, 1.0, 1.0);
	EXPECT_TRUE(Binder->TickState(0.2f));
	EXPECT_EQ(SceneUIARTextOf(Root->ScaleValueText), TEXT("-"));
	Binder->Unbind();
	// False tells the ticker to drop the poll, since there is no root left to serve.
	EXPECT_FALSE(Binder->TickState(0.2f));
}

TEST_F(SceneUIARTest, CapturesAreNamedApartAndOnlyOurOwnProcessedScreenshotShowsTheShot)
{
	UVornicSceneUIARBinder* Binder = Bind(ENavigationMode::eAR);
	Binder->HandleCapture();
	ASSERT_TRUE(Binder->IsCapturePending());
	// Copied now, because the next capture overwrites the pending path.
	const FString First = Binder->PendingShotPath;
	EXPECT_EQ(FScreenshotRequest::GetFilename(), First);
	EXPECT_FALSE(FScreenshotRequest::ShouldShowUI()) << "the shell is not in the picture";
	EXPECT_FLOAT_EQ(Root->FlashRemaining, UVornicSceneUIARRoot::FlashDuration);

	// A press while pending is ignored, and does not restart the flash.
	Root->FlashRemaining = 0.1f;
	// The remaining time was set to 0.1 beforehand, so a restarted flash would show as the full
	// duration.
	Binder->HandleCapture();
	EXPECT_EQ(Binder->PendingShotPath, First);
	EXPECT_FLOAT_EQ(Root->FlashRemaining, 0.1f);

	// A processed event while our request is still queued was somebody else's.
	FScreenshotRequest::OnScreenshotRequestProcessed().Broadcast();
	EXPECT_TRUE(Binder->IsCapturePending());

	ProcessScreenshot(true);
	EXPECT_FALSE(Binder->IsCapturePending());
	ASSERT_NE(Binder->CaptureWidget, nullptr);
	EXPECT_TRUE(Binder->CaptureWidget->IsInViewport());
	// Kept to check below that later captures show their picture in this same widget instead of
	// creating another.
	UVornicShotGUI* Shot = Binder->CaptureWidget;
	// A classic interface widget: text scaling, and show and hide that leave a headset's panel alone.
	EXPECT_TRUE(Shot->IsA<UVornicUserWidget>());

	// The next capture within the same second gets its own file; the shot widget is reused.
	Binder->HandleCapture();
	const FString Second = Binder->PendingShotPath;
	EXPECT_NE(Second, First);
	ProcessScreenshot(true);
	EXPECT_EQ(Binder->CaptureWidget, Shot);
	EXPECT_TRUE(IFileManager::Get().FileExists(*First));
	EXPECT_TRUE(IFileManager::Get().FileExists(*Second));

	// A screenshot that was not written ends the capture without a shot.
	Shot->RemoveFromParent();
	Binder->HandleCapture();
	const FString Third = Binder->PendingShotPath;
	// The request is reported as processed but no file exists. The shot was taken off the screen
	// before this capture, so finding it there would mean the missing file was shown.
	ProcessScreenshot(false);
	EXPECT_FALSE(Binder->IsCapturePending());
	EXPECT_FALSE(Shot->IsInViewport());
	for (const FString& Path : {First, Second, Third})
	{
		// Keeps the files written by this test from piling up in the screenshot folder.
		IFileManager::Get().Delete(*Path);
	}
	// Parts are padded with zeros to a fixed width: 10 hours, 9 minutes and 5 seconds give 100905,
	// and number 7 gives 007.
	EXPECT_EQ(UVornicSceneUIARBinder::CaptureFileName(FDateTime(2026, 9, 14, 10, 9, 5), 7), TEXT("Vornic_AR_20260914_100905_007.png"));
	Binder->Unbind();
}

TEST_F(SceneUIARTest, AScreenshotThatNeverCompletesFreesCaptureAfterFiveSeconds)
{
	UVornicSceneUIARBinder* Binder = Bind(ENavigationMode::eAR);
	Binder->HandleCapture();
	ASSERT_TRUE(Binder->IsCapturePending());
	// The shared ticker is advanced by hand, so no real time passes. 4.9 s is just short of the
	// limit, and the next 0.2 s brings it to 5.1 s.
	FTSTicker::GetCoreTicker().Tick(4.9f);
	EXPECT_TRUE(Binder->IsCapturePending());
	FTSTicker::GetCoreTicker().Tick(0.2f);
	EXPECT_FALSE(Binder->IsCapturePending());
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested()) << "our stale request is withdrawn";
	Binder->HandleCapture();
	EXPECT_TRUE(Binder->IsCapturePending()) << "a new press starts a new capture";
	Binder->Unbind();
	// Unbinding also gives up a capture that is still waiting.
	EXPECT_FALSE(Binder->IsCapturePending());
}

TEST_F(SceneUIARTest, TwoCapturesThroughTheRenderedViewAreTwoPngsWithoutTheShell)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// The captures go to this process's own screenshot folder.
	const FString SavedBefore = FPaths::ProjectSavedDir();
	// The process number in the folder name keeps test runs going on at the same time from mixing
	// their captures.
	const FString Saved = FPaths::Combine(FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().string().c_str())),
		FString::Printf(TEXT("vornic-ar-captures-%d/"), int32(getpid())));
	FPaths::SetProjectSavedDir(Saved);
	// Restores from its destructor, so it also runs when an assertion leaves the test early. That
	// is still before TearDown destroys the play world, so the engine does not keep a pointer to
	// its viewport.
	struct FRestore
	{
		FString Dir;
		FString Saved;
		~FRestore()
		{
			FPaths::SetProjectSavedDir(Dir);
			// A folder that was never created is no error, and its contents are removed with it.
			IFileManager::Get().DeleteDirectory(*Saved, false, true);
			GEngine->GameViewport = nullptr;
		}
	} Restore{SavedBefore, Saved};

	RendererTest::BuildCubeScene(Play->GetWorld());
	// The pictures take the viewport's size, which is checked against the PNGs further down.
	Play->Viewport->SetViewportSize(FVector2D(320, 240));
	GEngine->GameViewport = Play->Viewport;
	UVornicSceneUIARBinder* Binder = BindWithPawn(ENavigationMode::eAR);
	Play->Tick();

	TArray<FString> Captures;
	for (int32 Press = 0; Press < 2; ++Press)
	{
		Binder->HandleCapture();
		ASSERT_TRUE(Binder->IsCapturePending());
		Captures.Add(Binder->PendingShotPath);
		// The limit of 100 frames turns a capture that never completes into a failure instead of
		// an endless loop.
		for (int32 Frame = 0; Frame < 100 && Binder->IsCapturePending(); ++Frame)
		{
			Play->Tick();
		}
		ASSERT_FALSE(Binder->IsCapturePending()) << Press;
		ASSERT_NE(Binder->CaptureWidget, nullptr);
		EXPECT_TRUE(Binder->CaptureWidget->IsInViewport());
	}
	ASSERT_NE(Captures[0], Captures[1]);
	for (const FString& Path : Captures)
	{
		EXPECT_TRUE(Path.StartsWith(FPaths::ScreenShotDir())) << TCHAR_TO_UTF8(*Path);
		const std::string File = TCHAR_TO_UTF8(*Path);
		// Runs the external pngcheck tool, which must be installed. An exit code of 0 means the
		// file is a well-formed PNG; the paths are quoted in case they contain spaces.
		EXPECT_EQ(std::system(("pngcheck -q '" + File + "'").c_str()), 0) << File;
		const FRenderedImage Image = RendererTest::ReadPng(Path);
		ASSERT_TRUE(Image.IsValid()) << File;
		EXPECT_EQ(Image.Size, FIntPoint(320, 240));
	}
	// Numbered one after the other (the names' last three digits).
	const int32 FirstNumber = FCString::Atoi(*FPaths::GetBaseFilename(Captures[0]).Right(3));
	EXPECT_EQ(FCString::Atoi(*FPaths::GetBaseFilename(Captures[1]).Right(3)), FirstNumber + 1);

	// The same view with its widgets shows the shell's top bar; the capture does not.
	Binder->CaptureWidget->RemoveFromParent();
	const FString WithUI = FPaths::ScreenShotDir() / TEXT("with-ui.png");
	// The second argument asks for the widgets to be in the picture, and the third keeps the file
	// name exactly as given so it can be read back below.
	FScreenshotRequest::RequestScreenshot(WithUI, true, false);
	Play->Tick();
	const FRenderedImage Shown = RendererTest::ReadPng(WithUI);
	const FRenderedImage Captured = RendererTest::ReadPng(Captures[1]);
	ASSERT_TRUE(Shown.IsValid() && Captured.IsValid());
	int32 Differ = 0;
	// The top sixth of the picture, 240 / 6 = 40 rows, is where the bar is looked for.
	const int32 Rows = Shown.Size.Y / 6;
	for (int32 Y = 0; Y < Rows; ++Y)
	{
		for (int32 X = 0; X < Shown.Size.X; ++X)
		{
			const FLinearColor A = Shown.Pixels[Y * Shown.Size.X + X];
			const FLinearColor B = Captured.Pixels[Y * Captured.Size.X + X];
			// A pixel counts as different when its three channel differences add up to more than
			// 0.05, so slight rendering variations are not counted.
			Differ += FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B) > 0.05f ? 1 : 0;
		}
	}
	// One twentieth of the compared area: 320 x 40 / 20 = 640 of 12800 pixels must differ. A few
	// stray pixels are therefore not taken for the bar.
	EXPECT_GT(Differ, Shown.Size.X * Rows / 20) << "the shell's bar is missing from the picture with widgets";
	Binder->Unbind();
}
