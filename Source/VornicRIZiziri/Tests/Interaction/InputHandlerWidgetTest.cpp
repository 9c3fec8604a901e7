// The input handler beside the viewport's own widgets: a touch press on a visible widget is no press
// (and its release no click), while a desktop user whose mouse cursor is hidden is never tested
// against widgets.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicController.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerInput.h"
#include "Interaction/VornicInputHandler.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SOverlay.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class InputHandlerWidgets : public testing::Test
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			Play->Viewport->SetViewportSize(FVector2D(800, 600));
			// A panel over the viewport's top-left 500 x 400, the viewport's centre included.
			const TSharedRef<SOverlay> Layer = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
				[SNew(SBox).WidthOverride(500.f).HeightOverride(400.f)[SNew(SBorder)]];
			// The layer itself lets presses through; only the panel takes them.
			Layer->SetVisibility(EVisibility::SelfHitTestInvisible);
			Play->Viewport->AddViewportWidgetContent(Layer);
			FSlateApplication::Get().Tick(0.016f);
			AActor* Owner = Play->GetWorld()->SpawnActor<AActor>();
			Input = NewObject<UVornicInputHandler>(Owner);
			Input->RegisterComponent();
			Input->SetInputIDs({0});
			Input->OnClickDelegate.BindLambda([this](int32) { ++Reports; });
		}
		void TearDown() override
		{
			Play.reset();
			FSlateApplication::Shutdown();
		}
		void Finger(const FVector2D& At, bool bDown) { Player->PlayerInput->Touches[0] = FVector(At.X, At.Y, bDown ? 1.0 : 0.0); }
		// A still press and release of id 0, then the wait for the series to be reported.
		void Click()
		{
			Input->BeginClick(0);
			Input->EndClick(0);
			Play->TickFor(0.3f);
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		AVornicController* Player = nullptr;
		UVornicInputHandler* Input = nullptr;
		int32 Reports = 0;
	};
}

TEST_F(InputHandlerWidgets, TouchPressesOnAWidgetAreIgnoredAndAHiddenCursorIsNeverTested)
{
	ASSERT_TRUE(Player->IsScreenPositionOverUI(FVector2D(50, 50)));
	ASSERT_FALSE(Player->IsScreenPositionOverUI(FVector2D(700, 500)));

	Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	struct FCase
	{
		FVector2D At;
		int32 Reports;
	};
	for (const FCase& Case : {FCase{FVector2D(50, 50), 0}, FCase{FVector2D(700, 500), 1}})
	{
		Reports = 0;
		Finger(Case.At, true);
		Input->BeginClick(0);
		EXPECT_EQ(Input->GetInputData()[0].State, Case.Reports == 0 ? 0 : 1) << TCHAR_TO_UTF8(*Case.At.ToString());
		Input->EndClick(0);
		Finger(Case.At, false);
		Play->TickFor(0.3f);
		EXPECT_EQ(Reports, Case.Reports) << TCHAR_TO_UTF8(*Case.At.ToString());
	}

	// A desktop with the cursor hidden points at the viewport's centre, over the panel: still a click.
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	Player->SetShowMouseCursor(false);
	Reports = 0;
	Click();
	EXPECT_EQ(Reports, 1);
	EXPECT_EQ(Input->GetInputData()[0].ClickPosition, FVector2D(400, 300));
}
