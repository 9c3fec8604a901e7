// The UI manager's screens as the player sees them over a scene: the loading overlay dims the view
// and shows its card, the frame counter stands in its corner in front of the overlay, a message box
// dims both, and the short screen messages stand in front of everything, stacked in order of arrival
// and each gone ten seconds after its arrival.
#include "SceneUITestTools.h"
#include "ViewportShots.h"

#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "Managers/VornicUIManager.h"
#include "Misc/ConfigCacheIni.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Pure green text, far from every colour of the scene and the portal's dark palette.
	bool IsMessageGreen(const FLinearColor& C)
	{
		return C.G > 0.6f && C.R < 0.25f && C.B < 0.25f;
	}

	float Brightness(const FLinearColor& C)
	{
		return (C.R + C.G + C.B) / 3.f;
	}

	// The rows of the picture that hold message-green pixels, as runs: the first row of each run.
	TArray<int32> GreenRuns(const FRenderedImage& Picture)
	{
		TArray<int32> Runs;
		bool bInRun = false;
		for (int32 Y = 0; Y < Picture.Size.Y; ++Y)
		{
			bool bGreen = false;
			for (int32 X = 0; X < Picture.Size.X && !bGreen; ++X)
			{
				bGreen = IsMessageGreen(Picture.At(X, Y));
			}
			if (bGreen && !bInRun)
			{
				Runs.Add(Y);
			}
			bInRun = bGreen;
		}
		return Runs;
	}
}

TEST(UIManagerScreens, MessagesStandBeforeTheBoxWhichDimsTheCounterThatStandsBeforeTheLoadingOverlay)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	SceneUIUseDevice(TEXT("DesktopComputer"));
	VornicViewportShots::FViewedScene View;
	FPlayWorld& Play = View.Play;
	struct FRestore
	{
		~FRestore() { GConfig->RemoveKey(TEXT("VornicNewPortal"), TEXT("FpsPosition"), GGameUserSettingsIni); }
	} Restore;
	UVornicUIManager* UI = Play.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	const auto Shot = [&View](const TCHAR* Name) { return View.Shot(Name); };
	using VornicViewportShots::Changed;
	using RendererTest::Average;
	const FRenderedImage Scene = Shot(TEXT("ui_manager_scene"));
	ASSERT_TRUE(Scene.IsValid());

	// The loading overlay (z-order 400) darkens the whole view and holds its card in the middle.
	const FGuid Loading = UI->ShowLoading(TEXT("Downloading"), true);
	ASSERT_NE(UI->GetLoadingWidget(Loading), nullptr);
	UI->GetLoadingWidget(Loading)->SetProgress(40);
	const FRenderedImage Overlay = Shot(TEXT("ui_manager_loading"));
	ASSERT_TRUE(Overlay.IsValid());
	EXPECT_LT(Brightness(Average(Overlay, 0.f, 0.f, 0.2f, 0.2f)), Brightness(Average(Scene, 0.f, 0.f, 0.2f, 0.2f)) * 0.8f + 0.01f)
		<< "the overlay dims the scene's corner";

	// The frame counter (450) in the top-left corner stands in front of the overlay.
	GConfig->SetInt(TEXT("VornicNewPortal"), TEXT("FpsPosition"), 1, GGameUserSettingsIni);
	Play.GameState->bEnableStatFPS = true;
	UI->RefreshFpsCounter();
	Play.TickFor(0.6f);
	ASSERT_NE(UI->FpsCounter, nullptr);
	ASSERT_TRUE(UI->FpsCounter->IsInViewport());
	const FRenderedImage Counter = Shot(TEXT("ui_manager_counter"));
	ASSERT_TRUE(Counter.IsValid());
	EXPECT_GT(Changed(Overlay, Counter, 0.f, 0.f, 0.12f, 0.1f), 0.05f) << "the counter shows in the top-left corner over the overlay";
	EXPECT_LT(Changed(Overlay, Counter, 0.88f, 0.f, 1.f, 0.1f), 0.01f) << "and in no other corner";

	// A message box (500) dims the counter too and holds the middle.
	UI->ShowMessage(TEXT("Error"), TEXT("StartModelFailed"), FMessageCallbacks(), true);
	const FRenderedImage Box = Shot(TEXT("ui_manager_message_box"));
	ASSERT_TRUE(Box.IsValid());
	EXPECT_GT(Changed(Counter, Box, 0.35f, 0.35f, 0.65f, 0.65f), 0.15f) << "the box is in the middle";
	EXPECT_LT(Brightness(Average(Box, 0.f, 0.f, 0.12f, 0.1f)), Brightness(Average(Counter, 0.f, 0.f, 0.12f, 0.1f)))
		<< "the box's backdrop lies over the counter";

	// Screen messages (600) stand in front of all of it, one line each.
	UI->ShowScreenMessage(TEXT("First line"), FLinearColor(0.f, 1.f, 0.f));
	Play.TickFor(4.f);
	UI->ShowScreenMessage(TEXT("Second line"), FLinearColor(0.f, 1.f, 0.f));
	const FRenderedImage Lines = Shot(TEXT("ui_manager_screen_messages"));
	ASSERT_TRUE(Lines.IsValid());
	const TArray<int32> Runs = GreenRuns(Lines);
	EXPECT_EQ(Runs.Num(), 2) << "two lines of green text over the box, its backdrop and the overlay";
	EXPECT_TRUE(GreenRuns(Box).IsEmpty()) << "no green before the messages";

	// Ten seconds after its arrival each line leaves: the first now, the second four seconds later.
	Play.TickFor(6.5f);
	const FRenderedImage OneLeft = Shot(TEXT("ui_manager_one_message_left"));
	ASSERT_TRUE(OneLeft.IsValid());
	EXPECT_EQ(GreenRuns(OneLeft).Num(), 1) << "the second line stays its ten seconds";
	Play.TickFor(4.f);
	const FRenderedImage NoneLeft = Shot(TEXT("ui_manager_no_message_left"));
	ASSERT_TRUE(NoneLeft.IsValid());
	EXPECT_TRUE(GreenRuns(NoneLeft).IsEmpty());
	UI->ClearOverlay();
	SceneUIUseDevice(TEXT("DesktopComputer"));
}
