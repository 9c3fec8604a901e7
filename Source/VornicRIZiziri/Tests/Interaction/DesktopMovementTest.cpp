// The desktop character moved by real keys and mouse motion through the keyboard-and-mouse mapping:
// a short tap of W in fly mode moves the view about one step and stops, and a mouse move in look
// mode turns the view by the engine's mouse sensitivity times the character's look scale.
#include "InteractionTestWorld.h"

#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
	class DesktopMovement : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		static constexpr float Frame = 1.0f / 60.0f;

		// Holds Key for Seconds of frames, then lets it go.
		void Tap(const FKey& Key, float Seconds)
		{
			Play->Viewport->InputKey(Key, IE_Pressed);
			for (float T = 0.0f; T < Seconds - 1e-4f; T += Frame)
			{
				Play->Tick(Frame);
			}
			Play->Viewport->InputKey(Key, IE_Released);
		}
		FVector View() const { return Pawn->CameraComponent->GetComponentLocation(); }
	};
}

TEST_F(DesktopMovement, ATapOfWInFlyModeMovesAboutOneStepAndStops)
{
	Pawn->SetFlyMode(true);
	ASSERT_TRUE(Pawn->IsFlying());
	Play->Tick(Frame);
	const FVector Start = View();
	Tap(EKeys::W, 0.1f);
	// Within a second of letting go the view has stopped.
	for (float T = 0.0f; T < 1.0f; T += Frame)
	{
		Play->Tick(Frame);
	}
	const FVector Stopped = View();
	const double Step = FVector::Dist(Start, Stopped);
	EXPECT_GT(Step, 15.0) << "moved " << Step << " cm";
	EXPECT_LT(Step, 100.0) << "moved " << Step << " cm";
	EXPECT_TRUE(Pawn->GetCharacterMovement()->Velocity.IsNearlyZero(1.0)) << Pawn->GetCharacterMovement()->Velocity.Size() << " cm/s";
	for (float T = 0.0f; T < 9.0f; T += 0.1f)
	{
		Play->Tick(0.1f);
	}
	EXPECT_LT(FVector::Dist(Stopped, View()), 1.0) << "glided on by " << FVector::Dist(Stopped, View()) << " cm";
	std::printf("One 0.1 s tap of W in fly mode moved the view %.1f cm\n", Step);
}

TEST_F(DesktopMovement, AMouseMoveInLookModeTurnsTheViewByTheMouseSensitivity)
{
	ASSERT_FALSE(Pawn->IsMouseCursorEnabled());
	const double Yaw = Player->GetControlRotation().Yaw;
	// 400 pixels in one frame: 400 x 0.07 (the engine's mouse sensitivity) x 0.875 (the character's
	// yaw scale, half the look factor times 1.75) = 24.5 degrees.
	Play->Viewport->InputAxis(EKeys::MouseX, 400.0f, Frame);
	Play->Tick(Frame);
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw), 24.5, 0.5);
}
