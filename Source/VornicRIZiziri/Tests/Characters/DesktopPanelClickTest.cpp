// A desktop user clicks an in-world panel with the mouse: the character's widget pointer carries the
// press and release to the button under the cursor (the scene-building bar's copy disc here).
#include "../Play/PlayTestWorld.h"
#include "BlockingBoxes.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneBuildMenu.h"
#include "GUI/VornicMoveablesGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicSceneBuildingMode.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	class DesktopPanelClick : public testing::Test
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			Play = std::make_unique<FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			SpawnBlockingBox(Play->GetWorld(), FVector(0, 0, -50), FVector(5000, 5000, 50));
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Pawn = Cast<AVornicDesktopCharacter>(Player->GetPawn());
			ASSERT_NE(Pawn, nullptr);
			Play->Tick();
		}
		void TearDown() override
		{
			Play.reset();
			FSlateApplication::Shutdown();
		}

		// A click of the primary interaction, a few frames long.
		void Click()
		{
			Pawn->BeginInteraction(0);
			Play->Tick();
			Pawn->EndInteraction(0);
			Play->Tick();
		}

		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
		AVornicDesktopCharacter* Pawn = nullptr;
	};
}

TEST_F(DesktopPanelClick, AClickAtTheCursorPressesTheInWorldPanelsButton)
{
	// The one widget pointer answers every pointer id and is switched on for the local user.
	UWidgetInteractionComponent* Pointer = Pawn->GetWidgetInteraction(0);
	ASSERT_NE(Pointer, nullptr);
	EXPECT_EQ(Pawn->GetWidgetInteraction(3), Pointer);
	EXPECT_TRUE(Pointer->IsActive());

	// A chair chosen for scene building with a click at the view's centre brings up its bar.
	const FVector Eye = Pawn->CameraComponent->GetComponentLocation();
	TWeakObjectPtr<AVornicTransformNode> Chair = SpawnBlockingBoxNode(Play->GetWorld(), Eye + FVector(300, 0, 0), true);
	UVornicInteractionHandler* Handler = Pawn->InteractionHandler;
	ASSERT_NE(Handler, nullptr);
	Handler->SetSceneBuildingActive(true);
	Play->Tick();
	Click();
	ASSERT_EQ(Handler->GetSceneBuildingTarget(), Chair.Get());
	UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Mode, nullptr);
	TWeakObjectPtr<AVornicMoveablesGUIActor> Panel = Mode->MoveablesGUI;
	ASSERT_TRUE(Panel.IsValid());
	Panel->ShowMenu(true, false);
	Play->Tick();
	UVornicSceneBuildMenu* Menu = Panel->MenuWidget;
	ASSERT_NE(Menu, nullptr);

	// The mouse cursor on the copy disc, as the screen shows it.
	const FVector2D Pixel = Menu->GetDisc(ESceneBuildDisc::Copy)->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	const FVector OnDisc = Panel->MenuWidgetComponent->GetWorldLocationOfLocalPoint(Pixel);
	FVector2D Screen;
	ASSERT_TRUE(Player->ProjectWorldLocationToScreen(OnDisc, Screen));
	Pawn->ToggleMouse(true);
	Play->Viewport->SetMousePosition(Screen);
	Play->TickFor(0.1f);
	ASSERT_TRUE(Handler->IsTargetingGUI(0)) << "the pointer is on the bar";

	const int32 CopiesBefore = Chair->GetCopiesOfThisNode().Num();
	Click();
	EXPECT_EQ(Chair->GetCopiesOfThisNode().Num(), CopiesBefore + 1) << "the disc under the cursor was clicked";
}

TEST_F(DesktopPanelClick, TheWidgetPointerSwitchesOnlyWhenItsStateChanges)
{
	UWidgetInteractionComponent* Pointer = Pawn->GetWidgetInteraction(0);
	ASSERT_NE(Pointer, nullptr);
	Pawn->SetWidgetInteractionActive(false, 7);
	EXPECT_FALSE(Pointer->IsActive());
	EXPECT_EQ(Pointer->VirtualUserIndex, 0) << "switching off keeps the user index";
	Pawn->SetWidgetInteractionActive(true, 7);
	EXPECT_TRUE(Pointer->IsActive());
	EXPECT_EQ(Pointer->VirtualUserIndex, 7);
	Pawn->SetWidgetInteractionActive(true, 2);
	EXPECT_EQ(Pointer->VirtualUserIndex, 7) << "already on: nothing changes";
}
