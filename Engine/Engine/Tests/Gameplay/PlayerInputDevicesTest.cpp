// Device input through the game viewport: touches reach the controller's touch state and touch
// bindings, two fingers make a pinch and a rotation, reported gestures drive their keys, mouse
// movement is summed per frame, refused input changes nothing; mouse cursor kinds; commands sent
// through a controller are kept in the console history; the window's close request asks the game.
#include "GameplayTestTypes.h"
#include "Tests/GameplayTestWorld.h"

#include "Framework/Application/IInputProcessor.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerInput.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

namespace
{
	constexpr float Frame = 1.0f / 60.0f;

	struct FTouchWorld
	{
		FTouchWorld()
		{
			World.GameMode->DefaultPawnClass = ATouchTestPawn::StaticClass();
			PC = World.AddPlayer();
			World.BeginPlay();
			Pawn = PC ? Cast<ATouchTestPawn>(PC->GetPawn()) : nullptr;
		}

		void Process() { PC->ProcessPlayerInput(Frame, false); }

		FVector2D Touch(ETouchIndex::Type Finger, bool& bPressed) const
		{
			float X = 0.0f;
			float Y = 0.0f;
			PC->GetInputTouchState(Finger, X, Y, bPressed);
			return FVector2D(X, Y);
		}

		FGameplayTestWorld World;
		APlayerController* PC = nullptr;
		ATouchTestPawn* Pawn = nullptr;
	};
}

TEST(PlayerInputDevices, TouchesReachTheControllerAndTheTouchBindings)
{
	FTouchWorld W;
	ASSERT_NE(W.Pawn, nullptr);
	UGameViewportClient* Viewport = W.World.Viewport;

	ASSERT_TRUE(Viewport->InputTouch(0, ETouchType::Began, FVector2D(100, 200)));
	W.Process();
	bool bPressed = false;
	EXPECT_EQ(W.Touch(ETouchIndex::Touch1, bPressed), FVector2D(100, 200));
	EXPECT_TRUE(bPressed);
	EXPECT_TRUE(W.PC->IsInputKeyDown(EKeys::Touch1));
	ASSERT_EQ(W.Pawn->Pressed.Num(), 1);
	EXPECT_EQ(W.Pawn->Pressed[0], FVector4(0, 100, 200, 0));

	ASSERT_TRUE(Viewport->InputTouch(0, ETouchType::Moved, FVector2D(130, 180)));
	W.Process();
	EXPECT_EQ(W.Touch(ETouchIndex::Touch1, bPressed), FVector2D(130, 180));
	EXPECT_EQ(W.Pawn->Pressed.Num(), 1) << "a move is not a press";

	// Refused: fingers past the tenth and positions or forces that are not finite.
	EXPECT_FALSE(Viewport->InputTouch(ETouchIndex::MAX_TOUCHES, ETouchType::Began, FVector2D(1, 1)));
	EXPECT_FALSE(Viewport->InputTouch(0, ETouchType::Moved, FVector2D(NAN, 5)));
	EXPECT_FALSE(Viewport->InputTouch(0, ETouchType::Moved, FVector2D(5, 5), INFINITY));
	W.Process();
	EXPECT_EQ(W.Touch(ETouchIndex::Touch1, bPressed), FVector2D(130, 180));

	ASSERT_TRUE(Viewport->InputTouch(0, ETouchType::Ended, FVector2D(135, 175)));
	W.Process();
	W.Touch(ETouchIndex::Touch1, bPressed);
	EXPECT_FALSE(bPressed);
	ASSERT_EQ(W.Pawn->Released.Num(), 1);
	EXPECT_EQ(W.Pawn->Released[0], FVector4(0, 135, 175, 0));
}

TEST(PlayerInputDevices, AnalogValuesNoWidgetTakesReachThePlayerAsAGamepadsWould)
{
	FTouchWorld W;
	ASSERT_NE(W.PC, nullptr);
	const bool bOwnApp = !FSlateApplication::IsInitialized();
	if (bOwnApp)
	{
		FSlateApplication::Create();
	}
	FSlateApplication& App = FSlateApplication::Get();
	EXPECT_TRUE(App.OnControllerAnalog(TEXT("Gamepad_LeftX"), 0, 0.75f));
	EXPECT_FLOAT_EQ(W.PC->PlayerInput->GetRawKeyValue(EKeys::Gamepad_LeftX), 0.75f);
	// No player for the user, no key of that name, or a value that is not a number: refused.
	EXPECT_FALSE(App.OnControllerAnalog(TEXT("Gamepad_LeftY"), 3, 1.f));
	EXPECT_FALSE(App.OnControllerAnalog(NAME_None, 0, 1.f));
	EXPECT_FALSE(App.OnControllerAnalog(TEXT("Gamepad_LeftY"), 0, NAN));
	EXPECT_FLOAT_EQ(W.PC->PlayerInput->GetRawKeyValue(EKeys::Gamepad_LeftY), 0.f);

	// A pre-processor that takes analog input keeps it from the player.
	struct FTakesAnalog : IInputProcessor
	{
		void Tick(const float, FSlateApplication&, TSharedRef<ICursor>) override {}
		bool HandleAnalogInputEvent(FSlateApplication&, const FAnalogInputEvent&) override { return true; }
	};
	const TSharedPtr<IInputProcessor> Taker = MakeShared<FTakesAnalog>();
	App.RegisterInputPreProcessor(Taker);
	EXPECT_TRUE(App.OnControllerAnalog(TEXT("Gamepad_LeftX"), 0, -1.f));
	EXPECT_FLOAT_EQ(W.PC->PlayerInput->GetRawKeyValue(EKeys::Gamepad_LeftX), 0.75f);
	App.UnregisterInputPreProcessor(Taker);
	if (bOwnApp)
	{
		FSlateApplication::Shutdown();
	}
}

TEST(PlayerInputDevices, TwoFingersPinchAndTurn)
{
	FTouchWorld W;
	ASSERT_NE(W.Pawn, nullptr);
	W.PC->PlayerInput->AddAxisMapping(FInputAxisKeyMapping(FName(TEXT("Zoom")), EKeys::Gesture_Pinch, 1.0f));
	UGameViewportClient* Viewport = W.World.Viewport;
	UPlayerInput* Input = W.PC->PlayerInput;

	// One finger alone is no gesture.
	Viewport->InputTouch(0, ETouchType::Began, FVector2D(100, 100));
	W.Process();
	EXPECT_FALSE(Input->IsPressed(EKeys::Gesture_Pinch));

	Viewport->InputTouch(1, ETouchType::Began, FVector2D(200, 100));
	W.Process();
	EXPECT_TRUE(Input->IsPressed(EKeys::Gesture_Pinch));
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Pinch), 1.0f);
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Rotate), 0.0f);

	// The second finger moves to twice the distance, a quarter turn round the first.
	Viewport->InputTouch(1, ETouchType::Moved, FVector2D(100, 300));
	W.Process();
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Pinch), 2.0f);
	EXPECT_NEAR(Input->GetKeyValue(EKeys::Gesture_Rotate), 90.0f, 1e-4f);
	EXPECT_FLOAT_EQ(W.Pawn->Zoom, 2.0f) << "the pinch drives axis mappings";

	Viewport->InputTouch(0, ETouchType::Ended, FVector2D(100, 100));
	W.Process();
	EXPECT_FALSE(Input->IsPressed(EKeys::Gesture_Pinch));
	EXPECT_FALSE(Input->IsPressed(EKeys::Gesture_Rotate));
	EXPECT_FLOAT_EQ(W.Pawn->Zoom, 0.0f);
}

TEST(PlayerInputDevices, AQuickSwipeOfOneFingerIsAFlick)
{
	FTouchWorld W;
	ASSERT_NE(W.Pawn, nullptr);
	UGameViewportClient* Viewport = W.World.Viewport;
	W.PC->PlayerInput->AddAxisMapping(FInputAxisKeyMapping(FName(TEXT("Zoom")), EKeys::Gesture_Flick, 1.0f));
	struct FCase
	{
		const char* What;
		FVector2D End;
		int32 Frames;
		bool bSecondFinger;
		bool bFlick;
		float Direction;
	};
	// Frames of 1/60 s between press and release.
	const FCase Cases[] = {
		{"to the right, quickly", FVector2D(260, 200), 3, false, true, 0.0f},
		{"down the screen", FVector2D(200, 300), 3, false, true, 90.0f},
		{"too short", FVector2D(210, 200), 3, false, false, 0.0f},
		{"too slow", FVector2D(260, 200), 30, false, false, 0.0f},
		{"with a second finger", FVector2D(260, 200), 3, true, false, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		W.Pawn->Zoom = -1.0f;
		Viewport->InputTouch(0, ETouchType::Began, FVector2D(200, 200));
		if (Case.bSecondFinger)
		{
			Viewport->InputTouch(1, ETouchType::Began, FVector2D(100, 100));
		}
		for (int32 I = 0; I < Case.Frames; ++I)
		{
			W.Process();
		}
		Viewport->InputTouch(0, ETouchType::Ended, Case.End);
		const bool bFlicked = W.PC->PlayerInput->WasJustPressed(EKeys::Gesture_Flick);
		W.Process();
		EXPECT_EQ(bFlicked, Case.bFlick) << Case.What;
		if (Case.bFlick)
		{
			EXPECT_FLOAT_EQ(W.Pawn->Zoom, Case.Direction) << Case.What;
		}
		if (Case.bSecondFinger)
		{
			Viewport->InputTouch(1, ETouchType::Ended, FVector2D(100, 100));
		}
		W.Process();
	}
}

TEST(PlayerInputDevices, ReportedGesturesDriveTheirKeys)
{
	FTouchWorld W;
	UGameViewportClient* Viewport = W.World.Viewport;
	UPlayerInput* Input = W.PC->PlayerInput;

	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Magnify, FVector2D(1.0, 0.0), ETouchType::Began));
	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Rotate, FVector2D(-30.0, 0.0), ETouchType::Began));
	W.Process();
	EXPECT_TRUE(Input->IsPressed(EKeys::Gesture_Pinch));
	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Magnify, FVector2D(0.5, 0.0)));
	W.Process();
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Pinch), 0.5f);
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Rotate), -30.0f);
	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Magnify, FVector2D(0.5, 0.0), ETouchType::Ended));
	W.Process();
	EXPECT_FALSE(Input->IsPressed(EKeys::Gesture_Pinch));

	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::Gesture_Pinch), 0.0f);

	// A swipe up the screen is a flick of -90 degrees, over within its frame; a scroll turns the wheel.
	ASSERT_NE(W.Pawn, nullptr);
	Input->AddAxisMapping(FInputAxisKeyMapping(FName(TEXT("Zoom")), EKeys::Gesture_Flick, 1.0f));
	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Swipe, FVector2D(0.0, -40.0)));
	ASSERT_TRUE(Viewport->InputGesture(EGestureEvent::Scroll, FVector2D(0.0, 2.0), ETouchType::Moved, true));
	EXPECT_TRUE(Input->WasJustPressed(EKeys::Gesture_Flick));
	EXPECT_TRUE(Input->WasJustReleased(EKeys::Gesture_Flick));
	W.Process();
	EXPECT_FLOAT_EQ(W.Pawn->Zoom, -90.0f);
	EXPECT_FALSE(Input->IsPressed(EKeys::Gesture_Flick));
	EXPECT_FLOAT_EQ(Input->GetKeyValue(EKeys::MouseWheelAxis), -2.0f);
	W.Process();
	EXPECT_FLOAT_EQ(W.Pawn->Zoom, 0.0f);

	EXPECT_FALSE(Viewport->InputGesture(EGestureEvent::LongPress, FVector2D(0.0, 0.0)));
	EXPECT_FALSE(Viewport->InputGesture(EGestureEvent::Magnify, FVector2D(NAN, 0.0)));
	EXPECT_FALSE(Input->InputGesture(EKeys::A, IE_Pressed, 1.0f)) << "only gesture keys";
	EXPECT_FALSE(Input->InputGesture(EKeys::Gesture_Pinch, IE_Axis, 1.0f));
}

TEST(PlayerInputDevices, MouseMovementIsSummedPerFrame)
{
	FTouchWorld W;
	UGameViewportClient* Viewport = W.World.Viewport;
	Viewport->InputAxis(EKeys::MouseX, 3.0f, Frame);
	Viewport->InputAxis(EKeys::MouseX, 2.0f, Frame);
	Viewport->InputAxis(EKeys::MouseY, -1.5f, Frame);
	EXPECT_FALSE(Viewport->InputAxis(EKeys::MouseX, NAN, Frame));
	EXPECT_FALSE(Viewport->InputAxis(EKeys::MouseY, INFINITY, Frame));
	W.Process();
	float X = 0.0f;
	float Y = 0.0f;
	W.PC->GetInputMouseDelta(X, Y);
	EXPECT_FLOAT_EQ(X, 5.0f);
	EXPECT_FLOAT_EQ(Y, -1.5f);
	W.Process();
	W.PC->GetInputMouseDelta(X, Y);
	EXPECT_EQ(X, 0.0f);
	EXPECT_EQ(Y, 0.0f);
}

TEST(PlayerInputDevices, TheCursorKindShowsOnlyWithTheCursor)
{
	FTouchWorld W;
	EXPECT_EQ(W.PC->GetMouseCursor(), EMouseCursor::None) << "hidden by default";
	W.PC->SetShowMouseCursor(true);
	EXPECT_EQ(W.PC->GetMouseCursor(), EMouseCursor::Default);
	W.PC->CurrentMouseCursor = EMouseCursor::Hand;
	EXPECT_EQ(W.PC->GetMouseCursor(), EMouseCursor::Hand);
	W.PC->SetShowMouseCursor(false);
	EXPECT_EQ(W.PC->GetMouseCursor(), EMouseCursor::None);
}

TEST(PlayerInputDevices, CommandsSentThroughAControllerAreKeptInTheConsoleHistory)
{
	FTouchWorld W;
	IConsoleManager& Console = IConsoleManager::Get();
	W.PC->ConsoleCommand(TEXT("r.HistoryTest.A 1"));
	W.PC->ConsoleCommand(TEXT("  r.HistoryTest.B 2 "), false);
	W.PC->ConsoleCommand(TEXT("   "));
	W.PC->ConsoleCommand(TEXT("r.HistoryTest.A 1"));
	TArray<FString> History;
	Console.GetConsoleHistory(TEXT(""), History);
	ASSERT_GE(History.Num(), 2);
	EXPECT_TRUE(History.Last() == TEXT("r.HistoryTest.A 1")) << "a command sent again moves to the end";
	EXPECT_TRUE(History[History.Num() - 2] == TEXT("r.HistoryTest.B 2")) << "trimmed, kept even when not logged";
	EXPECT_EQ(History.FilterByPredicate([](const FString& Line) { return Line == TEXT("r.HistoryTest.A 1"); }).Num(), 1);

	for (int32 I = 0; I < IConsoleManager::ConsoleHistoryMaxEntries + 6; ++I)
	{
		W.PC->ConsoleCommand(FString::Printf(TEXT("r.HistoryTest.N %d"), I));
	}
	Console.GetConsoleHistory(TEXT(""), History);
	ASSERT_EQ(History.Num(), IConsoleManager::ConsoleHistoryMaxEntries);
	EXPECT_TRUE(History[0] == TEXT("r.HistoryTest.N 6"));
	EXPECT_TRUE(History.Last() == FString::Printf(TEXT("r.HistoryTest.N %d"), IConsoleManager::ConsoleHistoryMaxEntries + 5));
	Console.GetConsoleHistory(TEXT("OtherKey"), History);
	EXPECT_TRUE(History.IsEmpty());
}

TEST(PlayerInputDevices, TheWindowCloseRequestAsksTheGameFirst)
{
	FTouchWorld W;
	UGameViewportClient* Viewport = W.World.Viewport;
	EXPECT_TRUE(Viewport->WindowCloseRequested()) << "nobody to ask: the window may close";
	bool bAllow = false;
	int32 Asked = 0;
	Viewport->OnWindowCloseRequested().BindLambda([&]() {
		++Asked;
		return bAllow;
	});
	EXPECT_FALSE(Viewport->WindowCloseRequested());
	bAllow = true;
	EXPECT_TRUE(Viewport->WindowCloseRequested());
	EXPECT_EQ(Asked, 2);

	ResetEngineExitRequest();
	Viewport->CloseRequested();
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();

	// A minimised window keeps its size and comes back when restored.
	TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(640, 480));
	Window->Minimize();
	EXPECT_TRUE(Window->IsWindowMinimized());
	EXPECT_EQ(Window->GetSizeInScreen(), FVector2D(640, 480));
	Window->Restore();
	EXPECT_FALSE(Window->IsWindowMinimized());
}
