// The touch shell's sticks and controls: a stick held by a finger in a window drives the local
// player's gamepad axes every frame, ignores other fingers, and sends zero on release and on eight
// more ticks; the knob stays within its circle; the grab slider steps while held and springs back.
#include "../Play/PlayTestWorld.h"

#include "Components/Border.h"
#include "Components/Slider.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerInput.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIVirtualJoystick.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "Input/Events.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class SceneUITouchSticksTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The order matters: the world supplies the local player that the sticks are created
			// for, and Slate must exist before their widgets are taken and the window is added.
			Play = std::make_unique<FPlayWorld>();
			FSlateApplication::Create();
			for (bool bLeft : {true, false})
			{
				UVornicSceneUIVirtualJoystick* Stick = CreateWidget<UVornicSceneUIVirtualJoystick>(Play->LocalController);
				// The side is chosen before TakeWidget below, so the Slate widget is built with it
				// already set.
				Stick->bLeftStick = bLeft;
				(bLeft ? Left : Right) = Stick;
			}
			// Auto-sized slots place the sticks side by side at their own size, so a touch at the
			// centre of one cannot land on the other.
			Window = SNew(SWindow).ClientSize(FVector2D(400, 300))
				[
					SNew(SVerticalBox)
					+ SVerticalBox::Slot().AutoHeight()
					[
						SNew(SHorizontalBox)
						+ SHorizontalBox::Slot().AutoWidth()[Left->TakeWidget()]
						+ SHorizontalBox::Slot().AutoWidth()[Right->TakeWidget()]
					]
				];
			FSlateApplication::Get().AddWindow(Window.ToSharedRef());
			// One frame lays out and paints the window. Centre reads the painted geometry, which
			// would not be filled in without it.
			Tick();
		}
		void TearDown() override
		{
			// Teardown runs in reverse: the window lets go of the widgets, then Slate shuts down,
			// and the world that owns the player goes last.
			Window.Reset();
			FSlateApplication::Shutdown();
			Play.reset();
		}
		static void Tick() { FSlateApplication::Get().Tick(1.f / 60.f); }
		static FVector2D Centre(UVornicSceneUIVirtualJoystick* Stick)
		{
			// The coordinates are fractions of the widget's size, so (0.5, 0.5) is its middle in
			// the same absolute space that the touch events use.
			return Stick->GetCachedWidget()->GetPaintSpaceGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
		}
		// The position is passed as both the current and the last one, so the event carries no
		// movement of its own; a drag shows only in where the finger is.
		static FPointerEvent Finger(uint32 Index, const FVector2D& At) { return FPointerEvent(0, Index, At, At, 1.f, true); }
		// What the player's input holds for the key now (before the frame's processing).
		float Value(const FKey& Key) const { return Play->LocalController->PlayerInput->GetRawKeyValue(Key); }

		// The raw stick pointers below belong to this world's player and must not be used once it
		// is reset.
		std::unique_ptr<FPlayWorld> Play;
		UVornicSceneUIVirtualJoystick* Left = nullptr;
		UVornicSceneUIVirtualJoystick* Right = nullptr;
		TSharedPtr<SWindow> Window;
	};
}

TEST_F(SceneUITouchSticksTest, AHeldStickDrivesTheGamepadAxesAndItsReleaseSendsZeroForEightMoreTicks)
{
	FSlateApplication& App = FSlateApplication::Get();
	const FVector2D At = Centre(Left);
	ASSERT_TRUE(App.ProcessTouchStartedEvent(Finger(0, At)));
	ASSERT_TRUE(Left->IsHeld());
	// The drag is twice the knob's reach of 32, so the axis stops at 1 and the knob at 32 instead
	// of following the finger to 64.
	App.ProcessTouchMovedEvent(Finger(0, At + FVector2D(64.0, 0.0)));
	Tick();
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftX), 1.f);
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftY), 0.f);
	EXPECT_EQ(Left->Knob->RenderTransform.Translation, FVector2D(32.0, 0.0));

	// A second finger on the held stick, and its moves, change nothing.
	EXPECT_FALSE(App.ProcessTouchStartedEvent(Finger(1, At)));
	App.ProcessTouchMovedEvent(Finger(1, At - FVector2D(64.0, 0.0)));
	Tick();
	// The stick still belongs to finger 0. Had finger 1 taken over, its drag to the left would
	// have turned the axis to -1.
	EXPECT_EQ(Left->GetPointerIndex(), 0);
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftX), 1.f);

	// Release: zero at once, then on the next eight ticks, then nothing more.
	App.ProcessTouchEndedEvent(Finger(0, At + FVector2D(64.0, 0.0)));
	EXPECT_FALSE(Left->IsHeld());
	// This is read before any tick, so the first zero must come from the release itself.
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftX), 0.f);
	for (int32 Frame = 0; Frame < 8; ++Frame)
	{
		// Another source pushes 0.3 before each tick. The axis reads zero afterwards only if the
		// stick sends its own zero again in that frame.
		App.OnControllerAnalog(TEXT("Gamepad_LeftX"), 0, 0.3f);
		Tick();
		EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftX), 0.f) << Frame;
	}
	EXPECT_EQ(Left->GetZeroFramesLeft(), 0);
	// The same push on the ninth frame survives, which shows that the stick has stopped writing
	// and no longer blocks a real gamepad.
	App.OnControllerAnalog(TEXT("Gamepad_LeftX"), 0, 0.3f);
	Tick();
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftX), 0.3f);
}

TEST_F(SceneUITouchSticksTest, TheKnobStaysInItsCircleAndTheRightStickSendsTheRightAxesUpPositive)
{
	struct FCase
	{
		FVector2D Drag;
		FVector2D Axis;
	};
	// A drag of 32 units is a full axis, so -16 gives -0.5 and (-8, 4) gives (-0.25, 0.125). The
	// drag (100, 100) is about 141 long and is cut back to length 1 in the same direction, hence
	// 0.7071 on both axes. Y still points down the screen here.
	const FCase Cases[] = {
		{FVector2D(64.0, 0.0), FVector2D(1.0, 0.0)},
		{FVector2D(0.0, -16.0), FVector2D(0.0, -0.5)},
		{FVector2D(100.0, 100.0), FVector2D(0.70710678, 0.70710678)},
		{FVector2D(-8.0, 4.0), FVector2D(-0.25, 0.125)},
	};
	const FGeometry& Geometry = Right->GetCachedWidget()->GetPaintSpaceGeometry();
	for (const FCase& Case : Cases)
	{
		// ApplyDrag is called directly with an absolute position, so no finger has to hold the
		// stick and each case starts from the centre again.
		Right->ApplyDrag(Geometry, Centre(Right) + Case.Drag);
		EXPECT_NEAR(Right->GetAxis().X, Case.Axis.X, 1e-6) << Case.Drag.X << "," << Case.Drag.Y;
		EXPECT_NEAR(Right->GetAxis().Y, Case.Axis.Y, 1e-6);
		// The small margin absorbs rounding in the length of the diagonal case.
		EXPECT_LE(Right->Knob->RenderTransform.Translation.Size(), 32.0 + 1e-9);
	}
	EXPECT_EQ(Right->GetFlowDirectionPreference(), EFlowDirectionPreference::LeftToRight) << "never mirrored";
	// Up is negative on the screen but positive on a gamepad, so the sign of Y flips on sending:
	// -0.5 arrives as 0.5.
	Right->SendAxis(FVector2D(0.0, -0.5));
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_RightY), 0.5f);
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_RightX), 0.f);
	EXPECT_FLOAT_EQ(Value(EKeys::Gamepad_LeftY), 0.f);
}

TEST_F(SceneUITouchSticksTest, TheGrabSliderStepsWhileHeldAndSpringsBackWithoutAStep)
{
	UVornicSceneUITouchControls* Controls = CreateWidget<UVornicSceneUITouchControls>(Play->LocalController);
	ASSERT_TRUE(Controls->EnsureLayoutBuilt());
	EXPECT_EQ(Controls->SliderCard->GetVisibility(), ESlateVisibility::Collapsed);
	TArray<float> Steps;
	TArray<bool> Held;
	// The handlers write into local arrays by reference, so the control must not broadcast after
	// this test returns.
	Controls->OnGrabDistanceStep.AddLambda([&Steps](float Step) { Steps.Add(Step); });
	Controls->OnGrabSliderHeld.AddLambda([&Held](bool bHeld) { Held.Add(bHeld); });
	// Moves while not held only remember the value.
	Controls->HandleSliderValueChanged(0.7f);
	// The grab has to start from 0.5. Measured from the remembered 0.7, the move to 0.6 would give
	// a negative step.
	Controls->GrabSlider->SetValue(0.5f);
	Controls->HandleSliderGrabbed();
	Controls->HandleSliderValueChanged(0.6f);
	// Repeating the value is a change of zero and must not send a second step.
	Controls->HandleSliderValueChanged(0.6f);
	Controls->HandleSliderReleased();
	ASSERT_EQ(Steps.Num(), 1);
	// The move from 0.5 to 0.6 is 0.1 of the slider and gives a step of 30, that is 300 for its
	// full length.
	EXPECT_NEAR(Steps[0], 30.f, 1e-3f);
	EXPECT_EQ(Held, (TArray<bool>{true, false}));
	// Springing back from 0.6 would itself count as a step of -30 if it were reported; the single
	// entry in Steps shows that it was not. The remembered value returns to 0.5 as well, so the
	// next grab starts level.
	EXPECT_FLOAT_EQ(Controls->GrabSlider->GetValue(), 0.5f);
	EXPECT_FLOAT_EQ(Controls->LastSliderValue, 0.5f);

	// The context button's faces, with the plain hand for values outside the table.
	Controls->SetInteractionButtonType(ETouchInteractionButtonType::eTouchInteractionType_DrawErase);
	EXPECT_EQ(Controls->InteractionButton->GetGlyph(), FName(TEXT("eraser")));
	EXPECT_EQ(Controls->InteractionButton->GetTooltip(), TEXT("Erase"));
	// The cast makes a value with no face of its own, which must fall back to the hand and not
	// keep the eraser set just before.
	Controls->SetInteractionButtonType(static_cast<ETouchInteractionButtonType>(40));
	EXPECT_EQ(Controls->InteractionButton->GetGlyph(), FName(TEXT("hand")));
	EXPECT_EQ(Controls->InteractionButton->GetTooltip(), TEXT("Show hand"));
}
