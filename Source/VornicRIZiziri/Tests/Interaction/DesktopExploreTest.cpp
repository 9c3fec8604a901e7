// The desktop character's mouse driven by injected input: look and mouse-cursor modes, the explore
// mode's click, hold and drag, the hover highlight under the cursor, the interaction modes switched
// through the handler, and the hand pushed with the wheel.
#include "InteractionTestWorld.h"

#include "Components/SkeletalMeshComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerInput.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionMode.h"
#include "Widgets/Layout/SBorder.h"

#include <gtest/gtest.h>

namespace
{
	class DesktopExplore : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		UEnhancedInputLocalPlayerSubsystem* Input() const { return Player->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(); }
		// One frame with the action held, the mouse moved by MouseX pixels.
		void Hold(const UInputAction* Action, float MouseX = 0.0f, float Dt = 1.0f / 60.0f)
		{
			ASSERT_NE(Action, nullptr);
			Input()->InjectInputForAction(Action, FInputActionValue(1.0f));
			if (MouseX != 0.0f)
			{
				Play->Viewport->InputAxis(EKeys::MouseX, MouseX, Dt, 1, false, 0);
			}
			Play->Tick(Dt);
		}
		void HoldFor(const UInputAction* Action, float Seconds, float MouseXPerFrame = 0.0f)
		{
			const float Dt = 1.0f / 60.0f;
			for (float T = 0.0f; T < Seconds - 1e-4f; T += Dt)
			{
				Hold(Action, MouseXPerFrame, Dt);
			}
		}
		// A frame without the action: a held one completes.
		void Release() { Play->Tick(); }

		// A node ahead with a counting action on the handler's channel.
		UCountingAction* ActionAhead()
		{
			UCountingAction* Action = nullptr;
			MakeNode(Eye + FVector(300, 0, 0), Handler->GetTriggerChannel(), &Action);
			Play->Tick();
			return Action;
		}
	};
}

TEST_F(DesktopExplore, MouseModesAndExploreModePinningTheCursor)
{
	EXPECT_FALSE(Pawn->IsMouseCursorEnabled());
	// The P key toggles the cursor (and is a scene key as well).
	const int32 P = Pawn->KeyActionTexts.IndexOfByKey(FString(TEXT("P")));
	ASSERT_TRUE(Pawn->KeyActions.IsValidIndex(P));
	Hold(Pawn->KeyActions[P]);
	Release();
	EXPECT_TRUE(Pawn->IsMouseCursorEnabled());
	EXPECT_TRUE(Player->ShouldShowMouseCursor());
	FVector2D Mouse;
	ASSERT_TRUE(Play->Viewport->GetMousePosition(Mouse));
	EXPECT_EQ(Mouse, FVector2D(640, 360));
	Hold(Pawn->KeyActions[P]);
	Release();
	EXPECT_FALSE(Pawn->IsMouseCursorEnabled());
	EXPECT_FALSE(Player->ShouldShowMouseCursor());

	// Explore mode keeps the cursor: asking for look mode stays in mouse-cursor mode.
	Pawn->SetExploreMode(true);
	EXPECT_TRUE(Pawn->IsMouseCursorEnabled());
	Pawn->ToggleMouse(false);
	EXPECT_TRUE(Pawn->IsMouseCursorEnabled());
	EXPECT_TRUE(Player->ShouldShowMouseCursor());
	Pawn->SetExploreMode(false);
	EXPECT_FALSE(Pawn->IsMouseCursorEnabled());
	EXPECT_FALSE(Player->ShouldShowMouseCursor());
}

TEST_F(DesktopExplore, AShortStillPressClicksALongOneHoldsAndADragTurnsTheView)
{
	UCountingAction* Action = ActionAhead();
	Pawn->SetExploreMode(true);

	// 0.2 s moving the mouse 3 pixels: nothing until the release, then one click.
	HoldFor(Pawn->IAInteract0, 0.2f, 1.0f / 4.0f);
	EXPECT_TRUE(Pawn->IsExplorePressActive());
	EXPECT_EQ(Action->Begins, 0);
	Release();
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	EXPECT_FALSE(Pawn->IsExplorePressActive());

	// 0.5 s still: the pointer's interaction begins at 0.35 s with the beam; the tap lands at the release.
	HoldFor(Pawn->IAInteract0, 0.3f);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	HoldFor(Pawn->IAInteract0, 0.2f);
	EXPECT_TRUE(Pawn->IsExploreHoldInteraction());
	EXPECT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	EXPECT_TRUE(Pawn->IsBeamWanted());
	Release();
	EXPECT_EQ(Action->Begins, 2);
	EXPECT_EQ(Action->Ends, 2);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	EXPECT_FALSE(Pawn->IsBeamWanted());

	// Moving 5 pixels turns the view and interacts with nothing, even past the hold time.
	const double Yaw = Player->GetControlRotation().Yaw;
	HoldFor(Pawn->IAInteract0, 0.1f, 1.0f);
	EXPECT_TRUE(Pawn->IsExploreLookHeld());
	HoldFor(Pawn->IAInteract0, 0.5f);
	for (int32 i = 0; i < 5; ++i)
	{
		Input()->InjectInputForAction(Pawn->IAInteract0, FInputActionValue(1.0f));
		Input()->InjectInputForAction(Pawn->IATurn, FInputActionValue(3.0f));
		Play->Tick();
	}
	EXPECT_GT(FMath::Abs(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw)), 1.0);
	Release();
	EXPECT_EQ(Action->Begins, 2);
	EXPECT_EQ(Action->Ends, 2);
	EXPECT_FALSE(Pawn->IsExploreLookHeld());
}

TEST_F(DesktopExplore, ADragCancelsABegunHoldAndLeavingExploreSwallowsTheRelease)
{
	UCountingAction* Action = ActionAhead();
	Pawn->SetExploreMode(true);
	HoldFor(Pawn->IAInteract0, 0.4f);
	ASSERT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	HoldFor(Pawn->IAInteract0, 0.1f, 2.0f);
	EXPECT_FALSE(Pawn->IsExploreHoldInteraction());
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	EXPECT_FALSE(Pawn->IsBeamWanted());
	Release();
	EXPECT_EQ(Action->Ends, 0);

	// Explore mode left during a held press: the interaction is cancelled and the release swallowed.
	HoldFor(Pawn->IAInteract0, 0.4f);
	ASSERT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	Pawn->SetExploreMode(false);
	EXPECT_FALSE(Pawn->IsExplorePressActive());
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	Release();
	EXPECT_EQ(Action->Begins, 0);
	EXPECT_EQ(Action->Ends, 0);
	// The next press is an ordinary one again: its tap lands at the release (the drag turned the
	// view away, so it looks at the node again).
	Player->SetControlRotation(FRotator::ZeroRotator);
	Play->Tick();
	Hold(Pawn->IAInteract0);
	EXPECT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	Release();
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
}

TEST_F(DesktopExplore, APressOverOnScreenUIDoesNothingInTheScene)
{
	UCountingAction* Action = ActionAhead();
	Pawn->SetExploreMode(true);
	// A panel over the whole view, under the (centred) mouse, on the UI layer.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	const TSharedRef<SBorder> Panel = SNew(SBorder);
	Play->Viewport->AddViewportWidgetContent(Panel);
	// Laid out and painted, as each frame of a shown window is.
	FSlateApplication::Get().Tick();
	FVector2D Mouse;
	ASSERT_TRUE(Player->GetMousePosition(Mouse));
	ASSERT_TRUE(Player->IsScreenPositionOverUI(Mouse));
	HoldFor(Pawn->IAInteract0, 0.5f);
	EXPECT_FALSE(Pawn->IsExplorePressActive());
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	// Nor does its release reach the node behind the panel.
	Release();
	EXPECT_EQ(Action->Begins, 0);
	EXPECT_EQ(Action->Ends, 0);
	// Without the panel the same click reaches the node.
	Play->Viewport->RemoveViewportWidgetContent(Panel);
	FSlateApplication::Get().Tick();
	ASSERT_FALSE(Player->IsScreenPositionOverUI(Mouse));
	HoldFor(Pawn->IAInteract0, 0.1f);
	Release();
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);

	// Out of explore mode, with the cursor shown: a click on the panel reaches nothing either.
	Pawn->SetExploreMode(false);
	Pawn->ToggleMouse(true);
	Play->Viewport->AddViewportWidgetContent(Panel);
	FSlateApplication::Get().Tick();
	ASSERT_TRUE(Player->GetMousePosition(Mouse));
	ASSERT_TRUE(Player->IsScreenPositionOverUI(Mouse));
	Hold(Pawn->IAInteract0);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	Release();
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	Play->Viewport->RemoveViewportWidgetContent(Panel);
	FSlateApplication::Get().Tick();
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

TEST_F(DesktopExplore, TheActionUnderTheCursorIsHighlightedWithTheHandCursor)
{
	UCountingAction* Action = ActionAhead();
	Play->Tick();
	// Only in explore mode.
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), nullptr);
	Pawn->SetExploreMode(true);
	Play->Tick();
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), Action);
	EXPECT_EQ(Player->CurrentMouseCursor, EMouseCursor::Hand);
	// The cursor leaves the node: no candidate, the arrow again.
	Play->Viewport->SetMousePosition(FVector2D(10, 10));
	Play->Tick();
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), nullptr);
	EXPECT_EQ(Player->CurrentMouseCursor, EMouseCursor::Default);
	// Back on it, then interaction withdrawn: nothing is offered.
	Play->Viewport->SetMousePosition(FVector2D(640, 360));
	Play->Tick();
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), Action);
	Player->Server_SetEnableInteract(false);
	Play->Tick();
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), nullptr);
	// Leaving explore mode forgets the hovered action.
	Player->Server_SetEnableInteract(true);
	Play->Tick();
	ASSERT_EQ(Pawn->GetExploreHoverResponder(), Action);
	Pawn->SetExploreMode(false);
	EXPECT_EQ(Pawn->GetExploreHoverResponder(), nullptr);
}

TEST_F(DesktopExplore, ModeKeysSwitchTheHandlersModeAndTheActiveKeyDoesNothing)
{
	ASSERT_NE(Pawn->IAMeasurmentMode, nullptr);
	Hold(Pawn->IAMeasurmentMode);
	Release();
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Measurement);
	EXPECT_EQ(Pawn->GetInteractionModeType(), EInteractionMode::Measurement);
	UVornicInteractionMode* Measuring = Pawn->GetInteractionMode();
	ASSERT_NE(Measuring, nullptr);
	// Drawing replaces measuring; the default key goes back to no mode.
	Hold(Pawn->IADrawingMode);
	Release();
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Drawing);
	Hold(Pawn->IADefaultMode);
	Release();
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
	// A scene without teleport cameras has no large-scene navigation.
	Hold(Pawn->IALargeSceneNavigation);
	Release();
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
	// Mode keys do nothing while interaction is withdrawn; the script call still switches.
	Player->Server_SetEnableInteract(false);
	Hold(Pawn->IAMeasurmentMode);
	Release();
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
	Pawn->SetInteractionMode(EInteractionMode::Measurement);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Measurement);
	Pawn->SetInteractionMode(EInteractionMode::None);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
}

TEST_F(DesktopExplore, TheWheelPushesTheShownHandAndAHeldNodeFollows)
{
	Pawn->ToggleHandShown();
	ASSERT_TRUE(Pawn->HandShown());
	const FVector Rest = Pawn->MeshHand->GetRelativeLocation();
	Hold(Pawn->IAMouseWheel);
	EXPECT_NEAR(Pawn->MeshHand->GetRelativeLocation().X, Rest.X + 1.0, 1e-6);
	Pawn->OnMouseWheel(-4.0f);
	EXPECT_NEAR(Pawn->MeshHand->GetRelativeLocation().X, Rest.X - 3.0, 1e-6);
	// With the hold-to-drag key, moving the mouse up pulls the hand instead of looking.
	Pawn->EnableHoldToDragDeskHand();
	const double Pitch = Player->GetControlRotation().Pitch;
	Pawn->LookUp(2.0f);
	EXPECT_NEAR(Pawn->MeshHand->GetRelativeLocation().X, Rest.X - 5.0, 1e-6);
	EXPECT_DOUBLE_EQ(Player->GetControlRotation().Pitch, Pitch);
	Pawn->DisableHoldToDragDeskHand();

	// Holding a node, the grab sphere follows the hand.
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(300, 0, 0));
	Play->Tick();
	Hold(Pawn->IAInteract0);
	ASSERT_TRUE(Handler->IsGrabbing(0));
	Pawn->OnMouseWheel(10.0f);
	EXPECT_TRUE(Pawn->GrabComponent->GetRelativeLocation().Equals(Pawn->MeshHand->GetRelativeLocation(), 1e-6));
	Release();
	(void)Node;
}
