// The frame counter's pill on a flat screen: its texts, and where it goes in each corner of a screen
// with a top bar and a left rail: below wide bars, beside what still overlaps, inside the safe zone,
// ignoring chrome that is hidden or nearly transparent; the tick moves it when the chrome changes.
#include "../Play/PlayTestWorld.h"

#include "Components/Border.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class SceneUIFpsCounterTest : public ::testing::Test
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
			UWorld* World = Play->GetWorld();
			// A 1280 x 720 screen: a 60 high bar across the top, a rail 80 wide from 80 to 380 down
			// the left, and the counter over everything.
			Screen = NewObject<UOverlay>(World);
			TopBar = Bar(FVector2D(0.0, 60.0));
			UOverlaySlot* BarSlot = Screen->AddChildToOverlay(TopBar);
			BarSlot->SetHorizontalAlignment(HAlign_Fill);
			BarSlot->SetVerticalAlignment(VAlign_Top);
			Rail = Bar(FVector2D(80.0, 300.0));
			UOverlaySlot* RailSlot = Screen->AddChildToOverlay(Rail);
			RailSlot->SetHorizontalAlignment(HAlign_Left);
			RailSlot->SetVerticalAlignment(VAlign_Top);
			RailSlot->SetPadding(FMargin(0.f, 80.f, 0.f, 0.f));
			Counter = CreateWidget<UVornicSceneUIFpsCounter>(Play->LocalController, UVornicSceneUIFpsCounter::StaticClass());
			ASSERT_NE(Counter, nullptr);
			Screen->AddChildToOverlay(Counter);
			Window = SNew(SVirtualWindow).Size(FVector2D(1280.0, 720.0));
			Window->SetContent(Screen->TakeWidget());
			Counter->SetFps(72);
			Paint();
			ASSERT_NE(Counter->Pill, nullptr);
			ASSERT_GT(Counter->Pill->GetDesiredSize().X, 0.0);
		}
		void TearDown() override
		{
			if (FSlateApplication::IsInitialized())
			{
				FSlateApplication::Get().ResetCustomSafeZone();
			}
			Window.Reset();
			Play.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}
		// A fixed-size dark bar (zero: filling that way).
		USizeBox* Bar(const FVector2D& Size) const
		{
			USizeBox* Box = NewObject<USizeBox>(Play->GetWorld());
			if (Size.X > 0.0)
			{
				Box->SetWidthOverride(float(Size.X));
			}
			Box->SetHeightOverride(float(Size.Y));
			UBorder* Fill = NewObject<UBorder>(Play->GetWorld());
			Fill->SetBrushColor(FLinearColor(0.1f, 0.1f, 0.1f, 1.f));
			Box->SetContent(Fill);
			return Box;
		}
		void Paint()
		{
			Window->PaintWindow(0.0, 0.016f);
			Window->PaintWindow(0.0, 0.016f);
		}
		FVector2D OffsetIn(EVornicFpsCorner Corner)
		{
			Counter->SetCorner(Corner);
			return Counter->ComputeCornerOffset(Counter->WidgetTree->RootWidget->GetCachedGeometry());
		}

		bool bOwnSlate = false;
		std::unique_ptr<FPlayWorld> Play;
		UOverlay* Screen = nullptr;
		USizeBox* TopBar = nullptr;
		USizeBox* Rail = nullptr;
		UVornicSceneUIFpsCounter* Counter = nullptr;
		TSharedPtr<SVirtualWindow> Window;
	};
}

TEST_F(SceneUIFpsCounterTest, TheTextsShowTheRateAndTheDetailLineOnlyWhenThereIsOne)
{
	EXPECT_EQ(Counter->FpsText->GetText().ToString(), TEXT("72 FPS"));
	const int32 Updates = Counter->GetTextUpdates();
	Counter->SetFps(72);
	EXPECT_EQ(Counter->GetTextUpdates(), Updates) << "the same rate changes nothing";
	Counter->SetFps(-5);
	EXPECT_EQ(Counter->FpsText->GetText().ToString(), TEXT("0 FPS"));
	EXPECT_EQ(Counter->GetFps(), 0);

	EXPECT_EQ(Counter->DetailText->GetVisibility(), ESlateVisibility::Collapsed);
	Counter->SetDetail(TEXT("1.2 GiB"));
	EXPECT_EQ(Counter->DetailText->GetVisibility(), ESlateVisibility::HitTestInvisible);
	const int32 WithDetail = Counter->GetTextUpdates();
	Counter->SetDetail(TEXT("1.2 gib"));
	EXPECT_EQ(Counter->GetDetail(), TEXT("1.2 GiB")) << "a change of letter case only is no change";
	EXPECT_EQ(Counter->GetTextUpdates(), WithDetail);
	Counter->SetDetail(FString());
	EXPECT_EQ(Counter->DetailText->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Counter->GetVisibility(), ESlateVisibility::HitTestInvisible) << "clicks go through the counter";
}

TEST_F(SceneUIFpsCounterTest, ThePillKeepsOffTheChromeInEveryCorner)
{
	// Without chrome to avoid, every corner is 14 from its edges.
	for (const EVornicFpsCorner Corner : {EVornicFpsCorner::TopRight, EVornicFpsCorner::TopLeft, EVornicFpsCorner::BottomRight, EVornicFpsCorner::BottomLeft})
	{
		EXPECT_EQ(OffsetIn(Corner), FVector2D(14.0, 14.0)) << int32(Corner);
	}
	Counter->SetAvoidWidgets({TopBar, nullptr, Rail});
	EXPECT_EQ(Counter->NumAvoidWidgets(), 2) << "null entries are skipped";
	struct FCornerCase
	{
		EVornicFpsCorner Corner;
		FVector2D Offset;
	};
	// Top corners go below the bar; the top left then beside the rail it would cover.
	for (const FCornerCase& Case : {FCornerCase{EVornicFpsCorner::TopRight, FVector2D(14.0, 70.0)}, FCornerCase{EVornicFpsCorner::TopLeft, FVector2D(90.0, 70.0)},
			 FCornerCase{EVornicFpsCorner::BottomRight, FVector2D(14.0, 14.0)}, FCornerCase{EVornicFpsCorner::BottomLeft, FVector2D(14.0, 14.0)}})
	{
		const FVector2D Offset = OffsetIn(Case.Corner);
		EXPECT_NEAR(Offset.X, Case.Offset.X, 1e-6) << int32(Case.Corner);
		EXPECT_NEAR(Offset.Y, Case.Offset.Y, 1e-6) << int32(Case.Corner);
	}

	// Chrome that is collapsed or nearly transparent is not avoided.
	Rail->SetVisibility(ESlateVisibility::Collapsed);
	TopBar->SetRenderOpacity(0.04f);
	Paint();
	EXPECT_EQ(OffsetIn(EVornicFpsCorner::TopLeft), FVector2D(14.0, 14.0));
	TopBar->SetRenderOpacity(1.f);
	Rail->SetVisibility(ESlateVisibility::Visible);
	Paint();

	// The safe zone moves the start (and so the clamp) inward.
	FSlateApplication::Get().SetCustomSafeZone(FMargin(0.f, 30.f, 40.f, 0.f));
	EXPECT_EQ(OffsetIn(EVornicFpsCorner::BottomRight), FVector2D(54.0, 14.0));
	EXPECT_EQ(OffsetIn(EVornicFpsCorner::TopRight), FVector2D(54.0, 70.0)) << "the bar is still lower than the safe zone";
}

TEST_F(SceneUIFpsCounterTest, TheTickSlidesThePillAwayAndBackAsTheChromeComesAndGoes)
{
	Counter->SetCorner(EVornicFpsCorner::TopLeft);
	Counter->SetAvoidWidgets({TopBar, Rail});
	Paint();
	EXPECT_EQ(Counter->GetCornerOffset(), FVector2D(90.0, 70.0));
	UOverlaySlot* PillSlot = Cast<UOverlaySlot>(Counter->Pill->Slot);
	ASSERT_NE(PillSlot, nullptr);
	EXPECT_EQ(PillSlot->HorizontalAlignment, HAlign_Left);
	EXPECT_EQ(PillSlot->VerticalAlignment, VAlign_Top);
	EXPECT_EQ(PillSlot->Padding, FMargin(90.f, 70.f, 0.f, 0.f));
	EXPECT_EQ(Counter->FpsText->Justification.GetValue(), ETextJustify::Left);

	Counter->SetAvoidWidgets({});
	Paint();
	EXPECT_EQ(Counter->GetCornerOffset(), FVector2D(14.0, 14.0));
	Counter->SetCorner(EVornicFpsCorner::BottomRight);
	EXPECT_EQ(PillSlot->HorizontalAlignment, HAlign_Right);
	EXPECT_EQ(PillSlot->VerticalAlignment, VAlign_Bottom);
	EXPECT_EQ(PillSlot->Padding, FMargin(0.f, 0.f, 14.f, 14.f));
	EXPECT_EQ(Counter->FpsText->Justification.GetValue(), ETextJustify::Right);
}

TEST_F(SceneUIFpsCounterTest, UnderARightToLeftScreenTheCounterStaysLeftToRight)
{
	// The screen lays its children out right to left (as under a right-to-left culture); the pill of
	// the top-right corner stays at the right, its text and lines in their own order.
	Window->SetFlowDirectionPreference(EFlowDirectionPreference::RightToLeft);
	Counter->SetDetail(TEXT("812 MB"));
	for (const EVornicFpsCorner Corner : {EVornicFpsCorner::TopRight, EVornicFpsCorner::TopLeft})
	{
		Counter->SetCorner(Corner);
		Paint();
		const FGeometry& PillGeometry = Counter->Pill->GetCachedGeometry();
		const double Left = PillGeometry.GetAbsolutePosition().X;
		const double Right = Left + PillGeometry.GetAbsoluteSize().X;
		if (Corner == EVornicFpsCorner::TopRight)
		{
			EXPECT_NEAR(Right, 1280.0 - 14.0, 1.0) << "the pill stays in the right corner";
		}
		else
		{
			EXPECT_NEAR(Left, 14.0, 1.0) << "the pill stays in the left corner";
		}
		// The rate line justified to the corner's side, as left to right.
		const FGeometry& Rate = Counter->FpsText->GetCachedGeometry();
		const FGeometry& Detail = Counter->DetailText->GetCachedGeometry();
		if (Corner == EVornicFpsCorner::TopRight)
		{
			EXPECT_NEAR(Rate.GetAbsolutePosition().X + Rate.GetAbsoluteSize().X, Detail.GetAbsolutePosition().X + Detail.GetAbsoluteSize().X, 1.0);
		}
		else
		{
			EXPECT_NEAR(Rate.GetAbsolutePosition().X, Detail.GetAbsolutePosition().X, 1.0);
		}
	}
	EXPECT_EQ(Counter->GetCachedWidget()->ComputeFlowDirection(), EFlowDirection::LeftToRight);
}
