// The loading screen: it covers the whole screen with its backdrop and centres the logo stage and the
// progress; the status line from texts, keys, counts and progress stages; the eased progress; the
// logo's reveal and scan line on the fill edge; the indeterminate bar's sweep.
#include "../Play/PlayTestWorld.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VornicPlayTests;

namespace
{
	class SceneUILoadingScreenTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			Play = std::make_unique<FPlayWorld>();
			Screen = CreateWidget<UVornicSceneUILoadingScreen>(Play->LocalController, UVornicSceneUILoadingScreen::StaticClass());
			ASSERT_NE(Screen, nullptr);
			Window = SNew(SVirtualWindow).Size(FVector2D(1280.0, 720.0));
			Window->SetContent(Screen->TakeWidget());
			Window->PaintWindow(0.0, 0.f, false);
		}
		void TearDown() override
		{
			Window.Reset();
			Play.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}
		void Tick(float Delta) { Screen->TickFromSlate(FGeometry(), Delta); }
		static FBox2D BoxOf(const UWidget* Widget)
		{
			const FGeometry& G = Widget->GetCachedGeometry();
			return FBox2D(G.GetAbsolutePosition(), G.GetAbsolutePosition() + G.GetAbsoluteSize());
		}

		bool bOwnSlate = false;
		std::unique_ptr<FPlayWorld> Play;
		UVornicSceneUILoadingScreen* Screen = nullptr;
		TSharedPtr<SVirtualWindow> Window;
	};
}

TEST_F(SceneUILoadingScreenTest, TheBackdropFillsTheScreenAndTheStageAndBarSitInTheMiddle)
{
	const FBox2D Backdrop = BoxOf(Screen->WidgetTree->FindWidget(TEXT("LoadingBackdrop")));
	EXPECT_EQ(Backdrop.Min, FVector2D(0.0, 0.0));
	EXPECT_EQ(Backdrop.Max, FVector2D(1280.0, 720.0));
	const FBox2D Grid = BoxOf(Screen->GridImage);
	EXPECT_NEAR(Grid.Min.Y, 0.48 * 720.0, 0.5) << "the floor grid fills the lower 52 %";
	EXPECT_NEAR(Grid.Max.Y, 720.0, 0.5);
	EXPECT_EQ(Screen->GridFrames.Num(), 8);

	const FBox2D Stage = BoxOf(Screen->LogoWobble);
	EXPECT_NEAR(Stage.GetSize().X, 210.0, 0.5);
	EXPECT_NEAR(Stage.GetCenter().X, 640.0, 0.5);
	const FBox2D Bar = BoxOf(Screen->WidgetTree->FindWidget(TEXT("BarTrackBox")));
	EXPECT_NEAR(Bar.GetSize().X, 380.0, 0.5);
	EXPECT_NEAR(Bar.GetCenter().X, 640.0, 0.5);
	EXPECT_NEAR(Bar.Min.Y - Stage.Max.Y, 34.0, 0.5) << "34 below the stage";
	// Stage, gap and progress are centred as one column.
	const FBox2D Progress = BoxOf(Screen->WidgetTree->FindWidget(TEXT("LoadingProgress")));
	EXPECT_NEAR((Stage.Min.Y + Progress.Max.Y) * 0.5, 360.0, 0.5);
}

TEST_F(SceneUILoadingScreenTest, TheStatusLineComesFromTextsKeysCountsOrTheProgressStage)
{
	struct FCase
	{
		const TCHAR* Status;
		float Displayed;
		bool bIndeterminate;
		int32 Done, Total;
		const TCHAR* Item;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{TEXT("Node 3 of 9"), 0.f, false, 0, 0, TEXT(""), TEXT("Node 3 of 9")},
		{TEXT("NoSuchKeyAnywhere"), 0.f, false, 0, 0, TEXT(""), TEXT("NoSuchKeyAnywhere")},
		{TEXT("Reading files"), 0.f, false, 3, 9, TEXT(""), TEXT("Reading files  3 / 9")},
		{TEXT("Reading files"), 0.f, false, 3, 9, TEXT("chair.glb"), TEXT("Reading files  3 / 9 chair.glb")},
		{TEXT("Reading files"), 0.f, false, 3, 0, TEXT("chair.glb"), TEXT("Reading files")},
		{TEXT(""), 0.f, false, 3, 9, TEXT(""), TEXT("Preparing scene")},
		{TEXT(""), 24.9f, false, 0, 0, TEXT(""), TEXT("Preparing scene")},
		{TEXT(""), 25.f, false, 0, 0, TEXT(""), TEXT("Loading geometry")},
		{TEXT(""), 50.f, false, 0, 0, TEXT(""), TEXT("Streaming textures")},
		{TEXT(""), 99.4f, false, 0, 0, TEXT(""), TEXT("Finalizing")},
		{TEXT(""), 99.5f, false, 0, 0, TEXT(""), TEXT("Ready")},
		{TEXT(""), 100.f, true, 0, 0, TEXT(""), TEXT("Finalizing")},
	};
	for (const FCase& Case : Cases)
	{
		Screen->SetStatusText(Case.Status);
		Screen->SetItemCounts(Case.Done, Case.Total, Case.Item);
		Screen->SetIndeterminate(Case.bIndeterminate);
		Screen->DisplayedProgress = Case.Displayed;
		Screen->TargetProgress = Case.Displayed;
		Tick(0.f);
		EXPECT_EQ(Screen->GetShownStatus(), Case.Expected) << TCHAR_TO_UTF8(Case.Status) << " " << Case.Displayed;
	}
	// The percentage goes while indeterminate and comes back with a measured value.
	EXPECT_TRUE(Screen->GetShownPercent().IsEmpty());
	Screen->SetIndeterminate(false);
	Screen->SetProgress(42.9f);
	// The percentage is the drawn progress, rounded down, in step with the bar.
	Screen->DisplayedProgress = 17.8f;
	Tick(0.f);
	EXPECT_EQ(Screen->GetShownPercent(), TEXT("17%"));
	Screen->DisplayedProgress = 42.9f;
	Tick(0.f);
	EXPECT_EQ(Screen->GetShownPercent(), TEXT("42%"));
}

TEST_F(SceneUILoadingScreenTest, ProgressEasesFastOverLargeGapsAndJumpsBackOnAFall)
{
	Screen->SetProgress(250.f);
	EXPECT_FLOAT_EQ(Screen->GetTargetProgress(), 100.f);
	EXPECT_FLOAT_EQ(Screen->GetDisplayedProgress(), 0.f) << "only the tick moves the drawn bar";
	// Gap 100: speed 15.5; a frame of 0.02 s closes 31 %.
	Tick(0.02f);
	EXPECT_NEAR(Screen->GetDisplayedProgress(), 31.f, 1e-3f);
	// A long frame counts as 50 ms: gap 69, speed 11.78, 58.9 % of it.
	Tick(1.f);
	EXPECT_NEAR(Screen->GetDisplayedProgress(), 31.f + 69.f * 0.589f, 1e-2f);
	// Falling back by more than 5 jumps; by less it eases.
	Screen->SetProgress(10.f);
	Tick(0.001f);
	EXPECT_FLOAT_EQ(Screen->GetDisplayedProgress(), 10.f);
	Screen->DisplayedProgress = 14.f;
	Tick(0.02f);
	EXPECT_GT(Screen->GetDisplayedProgress(), 10.f);
	EXPECT_LT(Screen->GetDisplayedProgress(), 14.f);
	Screen->SetProgress(std::numeric_limits<float>::quiet_NaN());
	EXPECT_FLOAT_EQ(Screen->GetTargetProgress(), 0.f);
}

TEST_F(SceneUILoadingScreenTest, TheRevealAndScanLineFollowTheFillAndTheIndeterminateBarSweeps)
{
	UCanvasPanelSlot* Reveal = Cast<UCanvasPanelSlot>(Screen->RevealBox->Slot);
	UCanvasPanelSlot* Line = Cast<UCanvasPanelSlot>(Screen->ScanLineBox->Slot);
	ASSERT_TRUE(Reveal && Line);
	const float H = Screen->LogoHeight;
	ASSERT_GT(H, 0.f);
	struct FCase
	{
		float Progress;
		float Fraction;
	};
	for (const FCase& Case : {FCase{0.f, 0.06f}, FCase{6.f, 0.06f}, FCase{50.f, 0.5f}, FCase{100.f, 1.f}})
	{
		Screen->DisplayedProgress = Screen->TargetProgress = Case.Progress;
		Tick(0.f);
		EXPECT_NEAR(Reveal->GetSize().Y, Case.Fraction * H, 1e-3f) << Case.Progress;
		// The 2-unit line's top is the fill edge: 12.16 below the top of its 38-unit box.
		const double LineTop = -Line->GetPosition().Y + 38.0 - 12.16;
		EXPECT_NEAR(LineTop, Screen->LogoBottom + Case.Fraction * H, 1e-3) << Case.Progress;
		EXPECT_NEAR(Screen->BarFill->WidthOverride, Case.Progress * 3.8f, 1e-3f);
	}

	Screen->SetIndeterminate(true);
	Screen->AnimTime = 0.f;
	Tick(0.7f);
	EXPECT_FLOAT_EQ(Screen->BarFill->WidthOverride, 152.f);
	EXPECT_NEAR(Screen->BarFill->RenderTransform.Translation.X, 0.5 * 532.0 - 152.0, 1e-3);
	// The reveal swells between 0.08 and 0.94 of the logo.
	EXPECT_NEAR(Reveal->GetSize().Y, ((FMath::Sin(6.28318530718f * 0.7f / 2.8f) * 0.5f + 0.5f) * 0.86f + 0.08f) * H, 1e-2f);
	Tick(0.7f);
	EXPECT_NEAR(Screen->BarFill->RenderTransform.Translation.X, 0.0 * 532.0 - 152.0, 1e-2) << "a new sweep every 1.4 s";
}

// The scan line and the status dot breathe between 0.55 and 0.9, every 1.1 s and 1.2 s.
TEST_F(SceneUILoadingScreenTest, TheScanLineAndTheStatusDotPulse)
{
	ASSERT_TRUE(Screen->ScanLine && Screen->StatusDot);
	struct FCase
	{
		float Time;
		float Line;
		float Dot;
	};
	const auto Pulse = [](float Time, float Period) { return (FMath::Sin(6.28318530718f * Time / Period) * 0.5f + 0.5f) * 0.35f + 0.55f; };
	for (const FCase& Case : {FCase{0.f, 0.725f, 0.725f}, FCase{0.3f, Pulse(0.3f, 1.1f), 0.9f}, FCase{0.9f, Pulse(0.9f, 1.1f), 0.55f}})
	{
		Screen->AnimTime = Case.Time;
		Tick(0.f);
		EXPECT_NEAR(Screen->ScanLine->GetRenderOpacity(), Case.Line, 1e-4f) << Case.Time;
		EXPECT_NEAR(Screen->StatusDot->GetRenderOpacity(), Case.Dot, 1e-4f) << Case.Time;
	}
}
