// The trackpad headset pawn on a scripted Vive session: edge clicks snap-turn (repeating while held,
// never for the left pad, an attached user or the portal), centre clicks without a position wait
// before they aim, sliding round the rim sets the arrival facing, minus the last moment's drift, and
// swipes scroll the panel the hand points at.
#include "../VR/VRSessionFixture.h"

#include "Characters/VornicVRViveCharacter.h"
#include "HeadsetTestTypes.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"

using namespace VornicVRTests;

namespace
{
	const TCHAR* const ViveProfile = TEXT("/interaction_profiles/htc/vive_controller");

	class FTrackpadTest : public FVRSessionTest
	{
	protected:
		static FXRScript ViveScript()
		{
			FXRScript Script = StandingScript();
			Script.Profiles[0] = Script.Profiles[1] = ViveProfile;
			return Script;
		}

		// The pad touched at (X, Y) and clicked from At for Hold seconds; the thumb lifts with the click.
		static void Click(FXRScript& Script, EControllerHand Hand, double At, double Hold, float X, float Y)
		{
			Script.AddInput(At - 0.05, Hand, TEXT("trackpad_x"), X);
			Script.AddInput(At - 0.05, Hand, TEXT("trackpad_y"), Y);
			Script.AddInput(At, Hand, TEXT("trackpad"), 1.0f);
			Script.AddInput(At + Hold, Hand, TEXT("trackpad"), 0.0f);
			Script.AddInput(At + Hold + 0.05, Hand, TEXT("trackpad_x"), 0.0f);
			Script.AddInput(At + Hold + 0.05, Hand, TEXT("trackpad_y"), 0.0f);
		}

		float Yaw() const { return float(Player->GetControlRotation().Yaw); }

		AVornicVRViveCharacter* Vive() const { return Cast<AVornicVRViveCharacter>(Pawn()); }
	};
}

TEST_F(FTrackpadTest, EdgeClicksSnapTurnAndOtherClicksAim)
{
	struct FCase
	{
		const char* Name;
		EControllerHand Hand;
		float X;
		float Y;
		float ExpectedTurn;
		bool bAims;
	};
	const FCase Cases[] = {
		{"right edge", EControllerHand::Right, 0.6f, 0.2f, 22.0f, false},
		{"left side of the right pad", EControllerHand::Right, -0.8f, 0.1f, -22.0f, false},
		{"exactly half way is no edge", EControllerHand::Right, 0.5f, 0.2f, 0.0f, true},
		{"top of the pad", EControllerHand::Right, 0.3f, 0.9f, 0.0f, true},
		{"left pad edge", EControllerHand::Left, 0.9f, 0.0f, 0.0f, false},
	};
	for (const FCase& Case : Cases)
	{
		FXRScript Script = ViveScript();
		Click(Script, Case.Hand, 1.2, 0.2, Case.X, Case.Y);
		ASSERT_NE(Start<AVornicVRViveCharacter>(Script), nullptr) << Case.Name;
		RunTo(1.1);
		const float Before = Yaw();
		RunTo(1.3);
		const AVornicVRActor* Hand = Pawn()->GetVRActor(Case.Hand == EControllerHand::Left ? 4 : 3);
		ASSERT_NE(Hand, nullptr);
		EXPECT_EQ(Hand->bTeleporterActive, Case.bAims) << Case.Name;
		RunTo(1.9);
		EXPECT_NEAR(FRotator::NormalizeAxis(Yaw() - Before), Case.ExpectedTurn, 0.05) << Case.Name;
		TearDown();
	}
}

TEST_F(FTrackpadTest, HeldEdgeClickRepeatsUnlessAttachedOrInThePortal)
{
	struct FCase
	{
		const char* Name;
		bool bAttached;
		bool bPortal;
		float ExpectedTurn;
	};
	// Held for 1 s: turns at the click, after 0.5 s and after 0.85 s.
	for (const FCase& Case : {FCase{"free", false, false, 66.0f}, FCase{"attached", true, false, 0.0f}, FCase{"portal", false, true, 0.0f}})
	{
		FXRScript Script = ViveScript();
		Click(Script, EControllerHand::Right, 1.0, 1.0, 0.9f, 0.0f);
		AVornicVRViveCharacter* Pawn = Start<AVornicVRViveCharacter>(Script);
		ASSERT_NE(Pawn, nullptr);
		Pawn->bUserAttached = Case.bAttached;
		if (Case.bPortal)
		{
			Play->GetGameInstance()->GetUIManager()->SetUIMode(EUIMode::ePORTAL);
		}
		RunTo(0.9);
		const float Before = Yaw();
		RunTo(2.6);
		EXPECT_NEAR(FRotator::NormalizeAxis(Yaw() - Before), Case.ExpectedTurn, 0.05) << Case.Name;
		EXPECT_FALSE(Vive()->GetTrackpadHand(3).bSideClickHeld) << Case.Name;
		TearDown();
	}
}

TEST_F(FTrackpadTest, ClickWithoutPositionAimsOnlyAfterAHold)
{
	struct FCase
	{
		const char* Name;
		double Hold;
		bool bTeleports;
	};
	for (const FCase& Case : {FCase{"quick", 0.1, false}, FCase{"held", 0.4, true}})
	{
		FXRScript Script = ViveScript();
		Script.AddInput(1.0, EControllerHand::Right, TEXT("trackpad"), 1.0f);
		Script.AddInput(1.0 + Case.Hold, EControllerHand::Right, TEXT("trackpad"), 0.0f);
		AVornicVRViveCharacter* Pawn = Start<AVornicVRViveCharacter>(Script);
		ASSERT_NE(Pawn, nullptr);
		RunTo(0.9);
		const FVector Before = Pawn->GetActorLocation();
		const float YawBefore = Yaw();
		RunTo(1.05);
		EXPECT_TRUE(Pawn->GetTrackpadHand(3).bCentreClickPending) << Case.Name;
		EXPECT_FALSE(Pawn->RightHandController->bTeleporterActive) << Case.Name;
		if (Case.bTeleports)
		{
			RunTo(1.3);
			EXPECT_TRUE(Pawn->RightHandController->bTeleporterActive) << Case.Name;
		}
		RunTo(2.5);
		EXPECT_FALSE(Pawn->GetTrackpadHand(3).bCentreClickPending) << Case.Name;
		EXPECT_EQ(FVector::Dist2D(Pawn->GetActorLocation(), Before) > 100.0, Case.bTeleports) << Case.Name;
		EXPECT_NEAR(FRotator::NormalizeAxis(Yaw() - YawBefore), 0.0, 0.05) << Case.Name;
		TearDown();
	}
}

TEST_F(FTrackpadTest, RimSlideSetsTheFacingAndTheReleaseDropsTheLastDrift)
{
	FXRScript Script = ViveScript();
	// Click at the top of the pad (aims at once), then slide to the right rim.
	Script.AddInput(0.95, EControllerHand::Right, TEXT("trackpad_y"), 0.9f);
	Script.AddInput(1.0, EControllerHand::Right, TEXT("trackpad"), 1.0f);
	Script.AddInput(1.3, EControllerHand::Right, TEXT("trackpad_x"), 0.9f);
	Script.AddInput(1.3, EControllerHand::Right, TEXT("trackpad_y"), 0.0f);
	// Just before the release the thumb slips towards the bottom of the rim.
	Script.AddInput(1.92, EControllerHand::Right, TEXT("trackpad_y"), -0.9f);
	AVornicVRViveCharacter* Pawn = Start<AVornicVRViveCharacter>(Script);
	ASSERT_NE(Pawn, nullptr);
	AVornicVRActor* Hand = Pawn->RightHandController;
	RunTo(1.2);
	ASSERT_TRUE(Hand->bTeleporterActive);
	EXPECT_FALSE(Pawn->GetTrackpadHand(3).bAimTurned);
	RunTo(1.8);
	EXPECT_TRUE(Pawn->GetTrackpadHand(3).bAimTurned);
	EXPECT_NEAR(Hand->TeleportRotation.Yaw, 90.0, 0.01);
	RunTo(2.0);
	EXPECT_NEAR(FRotator::NormalizeAxis(Hand->TeleportRotation.Yaw), 135.0, 0.01);
	// The release takes the facing of 0.15 s earlier.
	Pawn->EndTeleportVR_Input(3);
	EXPECT_NEAR(Hand->TeleportRotation.Yaw, 90.0, 0.01);
	EXPECT_TRUE(Pawn->GetTrackpadHand(3).AimHistory.IsEmpty());
}

TEST_F(FTrackpadTest, TouchEmulationAndRecentringAfterBeginPlay)
{
	FXRScript Script = ViveScript();
	Script.AddInput(0.5, EControllerHand::Left, TEXT("trackpad_x"), 0.4f);
	Script.AddInput(0.7, EControllerHand::Left, TEXT("trackpad_x"), 0.0f);
	AVornicVRViveCharacter* Pawn = Start<AVornicVRViveCharacter>(Script);
	ASSERT_NE(Pawn, nullptr);
	RunTo(0.6);
	EXPECT_DOUBLE_EQ(Pawn->GetThumbValue(4).Z, 1.0);
	RunTo(0.8);
	EXPECT_DOUBLE_EQ(Pawn->GetThumbValue(4).Z, -1.0);
	// One second after begin play the locally controlled pawn re-centres.
	Pawn->OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, 40.0));
	RunTo(1.1);
	EXPECT_NEAR(Pawn->OriginComponent->GetRelativeLocation().Z, -25.0, 1e-6);
}

TEST_F(FTrackpadTest, SwipesScrollOnlyAfterTwoFastFramesTheSameWay)
{
	struct FCase
	{
		const char* Name;
		TArray<float> Ys;
		bool bScrolls;
	};
	// Pad Y values one frame apart; a touch starting away from the centre counts as one fast frame.
	const FCase Cases[] = {
		{"one fast frame", {0.3f, 0.3f, 0.3f, 0.6f, 0.6f, 0.6f}, false},
		{"two fast frames", {0.3f, 0.4f, 0.5f, 0.5f}, true},
		{"fast back and forth", {0.3f, 0.3f, 0.5f, 0.3f, 0.5f, 0.3f}, false},
	};
	for (const FCase& Case : Cases)
	{
		FXRScript Script = ViveScript();
		for (int32 Index = 0; Index < Case.Ys.Num(); ++Index)
		{
			// Half a frame after each frame's start, so that each value is read by exactly one frame.
			Script.AddInput(1.01 + Index * double(Frame), EControllerHand::Right, TEXT("trackpad_y"), Case.Ys[Index]);
		}
		AVornicVRViveCharacter* Character = Start<AVornicVRViveCharacter>(Script);
		ASSERT_NE(Character, nullptr);
		AVornicVRActor* Hand = Character->RightHandController;
		ASSERT_NE(Hand, nullptr);
		RunTo(0.5);
		// A panel across the right hand's pointer, a metre ahead.
		AScrollCountingPanel* Panel = Play->GetWorld()->SpawnActor<AScrollCountingPanel>();
		const FVector Ahead = Hand->GetActorLocation() + Hand->GetActorForwardVector() * 100.0;
		AddBox(Panel, Ahead, FVector(5, 300, 300));
		Panel->SetActorRotation(Hand->GetActorRotation());
		Panel->ActivateGUI();
		Play->GameState->GetSceneManager()->RegisterGUIActor(Panel);
		RunTo(0.9);
		ASSERT_TRUE(Character->InteractionHandler->IsTargetingGUI(AVornicVRCharacter::RightHandId)) << Case.Name;
		RunTo(1.01 + Case.Ys.Num() * double(Frame) + 0.1);
		EXPECT_EQ(Panel->Scrolls.Num() > 0, Case.bScrolls) << Case.Name;
		for (const float Amount : Panel->Scrolls)
		{
			EXPECT_GT(Amount, 0.5f) << Case.Name;
		}
		TearDown();
	}
}
