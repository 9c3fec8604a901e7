// Clicks of the input handler from touch positions, and the free mode's dwell on a node action.
#include "InteractionTestWorld.h"

#include "GameFramework/PlayerInput.h"
#include "Interaction/VornicFreeInteractionMode.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>


namespace
{
	class InteractionInputTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		UVornicInputHandler* MakeInput()
		{
			Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
			UVornicInputHandler* Input = NewObject<UVornicInputHandler>(Pawn);
			Input->RegisterComponent();
			Input->SetInputIDs({0});
			Input->OnClickDelegate.BindLambda([this, Input](int32 Id) { Reports.Add(Input->GetInputData()[Id].ClickCount); });
			return Input;
		}
		void Finger(const FVector2D& At, bool bDown) { Player->PlayerInput->Touches[0] = FVector(At.X, At.Y, bDown ? 1.0 : 0.0); }
		// A press at From, a tick, the finger at To and the release there.
		void Click(UVornicInputHandler* Input, const FVector2D& From, const FVector2D& To)
		{
			Finger(From, true);
			Input->BeginClick(0);
			Play->Tick();
			Finger(To, true);
			Play->Tick();
			Input->EndClick(0);
			Finger(To, false);
		}

		TArray<int32> Reports;
	};
}

TEST_F(InteractionInputTest, AReleaseNearItsPressIsAClickAndQuickClicksAreReportedOnce)
{
	UVornicInputHandler* Input = MakeInput();
	struct FCase
	{
		double Distance;
		bool bClick;
	};
	for (const FCase& Case : {FCase{0.0, true}, FCase{4.9, true}, FCase{5.0, false}, FCase{40.0, false}})
	{
		Reports.Reset();
		Click(Input, FVector2D(100, 100), FVector2D(100 + Case.Distance, 100));
		FVector2D At;
		EXPECT_EQ(Input->GetValidClick(At), Case.bClick) << Case.Distance;
		Play->TickFor(0.3f);
		EXPECT_EQ(Reports.Num(), Case.bClick ? 1 : 0) << Case.Distance;
		EXPECT_FALSE(Input->GetValidClick(At));
	}
	// A drag moves (any movement at all) and keeps its last movement after the release.
	Finger(FVector2D(0, 0), true);
	Input->BeginClick(0);
	Play->Tick();
	Finger(FVector2D(0.5, 0), true);
	Play->Tick();
	EXPECT_EQ(Input->GetInputData()[0].State, 3);
	Finger(FVector2D(10, 0), true);
	Play->Tick();
	EXPECT_EQ(Input->GetInputData()[0].State, 3);
	Finger(FVector2D(50, 0), true);
	Play->Tick();
	Input->EndClick(0);
	EXPECT_EQ(Input->GetInputData()[0].State, 2);
	Play->Tick();
	EXPECT_EQ(Input->GetInputData()[0].State, 0);
	EXPECT_DOUBLE_EQ(Input->GetInputData()[0].Delta.X, 40.0);
	Finger(FVector2D(50, 0), false);
	Play->TickFor(0.3f);
	// The next drag starts with no movement, not the last one's 40; then it measures its own.
	Finger(FVector2D(200, 0), true);
	Input->BeginClick(0);
	Play->Tick();
	Finger(FVector2D(210, 0), true);
	Play->Tick();
	EXPECT_EQ(Input->GetInputData()[0].State, 3);
	EXPECT_TRUE(Input->GetInputData()[0].Delta.IsZero());
	Finger(FVector2D(213, 4), true);
	Play->Tick();
	EXPECT_TRUE(Input->GetInputData()[0].Delta.Equals(FVector2D(3, 4), 1e-9));
	Input->EndClick(0);
	Finger(FVector2D(213, 4), false);
	Play->TickFor(0.3f);

	// Two clicks 0.15 s apart are one report of two; 0.25 s apart two reports of one.
	Reports.Reset();
	Click(Input, FVector2D(10, 10), FVector2D(10, 10));
	Play->TickFor(0.1f);
	Click(Input, FVector2D(10, 10), FVector2D(10, 10));
	Play->TickFor(0.3f);
	EXPECT_EQ(Reports, TArray<int32>({2}));
	Reports.Reset();
	Click(Input, FVector2D(10, 10), FVector2D(10, 10));
	Play->TickFor(0.22f);
	Click(Input, FVector2D(10, 10), FVector2D(10, 10));
	Play->TickFor(0.3f);
	EXPECT_EQ(Reports, TArray<int32>({1, 1}));

	// A release without a press seen does nothing; unknown ids are ignored.
	Input->EndClick(0);
	Input->BeginClick(5);
	Play->TickFor(0.3f);
	EXPECT_EQ(Reports.Num(), 2);
}

TEST_F(InteractionInputTest, AClickNeedsAPressPositionAndNotAShortHold)
{
	UVornicInputHandler* Input = MakeInput();
	// A long still press is a click, also when the finger is already reported up at its release.
	Finger(FVector2D(30, 40), true);
	Input->BeginClick(0);
	Play->TickFor(2.0f);
	Finger(FVector2D(30, 40), false);
	Input->EndClick(0);
	FVector2D At;
	ASSERT_TRUE(Input->GetValidClick(At));
	EXPECT_EQ(At, FVector2D(30, 40));
	Play->TickFor(0.3f);
	EXPECT_EQ(Reports, TArray<int32>({1}));

	// A press that has no position (the finger is not down) is never a click, wherever it is released.
	for (const bool bDownAtRelease : {false, true})
	{
		Reports.Reset();
		Finger(FVector2D(30, 40), false);
		Input->BeginClick(0);
		EXPECT_EQ(Input->GetInputData()[0].State, 1);
		Play->Tick();
		Finger(FVector2D(30, 40), bDownAtRelease);
		Input->EndClick(0);
		EXPECT_FALSE(Input->GetValidClick(At)) << bDownAtRelease;
		Play->TickFor(0.3f);
		EXPECT_TRUE(Reports.IsEmpty()) << bDownAtRelease;
	}

	// Without a callback the series still ends: its count goes back to 0.
	Input->OnClickDelegate.Unbind();
	Finger(FVector2D(30, 40), true);
	Input->BeginClick(0);
	Input->EndClick(0);
	EXPECT_EQ(Input->GetInputData()[0].ClickCount, 1);
	Play->TickFor(0.3f);
	EXPECT_EQ(Input->GetInputData()[0].ClickCount, 0);
}

TEST_F(InteractionInputTest, TheFreeModeFiresAnActionAfterThreeSecondsOfDwellAndOnlyOnce)
{
	UCountingAction* Action = nullptr;
	MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	Handler->SetInteractionMode(EInteractionMode::Free);
	UVornicFreeInteractionMode* Free = Handler->GetActiveModeAs<UVornicFreeInteractionMode>();
	ASSERT_NE(Free, nullptr);
	Play->TickFor(2.9f);
	EXPECT_EQ(Action->Begins, 0);
	EXPECT_EQ(Action->HoverBegins, 1);
	EXPECT_GT(Free->Progress, 0.8f);
	Play->TickFor(0.25f);
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	Play->TickFor(4.0f);
	EXPECT_EQ(Action->Begins, 1);

	// A sub-mode asked for twice is made once; a dwell action in large navigation drops it.
	Free->SetInternalMode(EInteractionMode::LargeNavigation, true);
	UVornicInteractionMode* Sub = Free->GetFreeInternalMode();
	Free->SetInternalMode(EInteractionMode::LargeNavigation, true);
	EXPECT_EQ(Free->GetFreeInternalMode(), Sub);
	EXPECT_EQ(Free->GetFreeInteractionModeType(), EInteractionMode::LargeNavigation);
	Free->SetInternalMode(EInteractionMode::LargeNavigation, false);
	EXPECT_EQ(Free->GetFreeInteractionModeType(), EInteractionMode::Free);
}
