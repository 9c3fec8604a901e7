// The headset families' sticks on a scripted session: a held right stick snaps again and again,
// more often than its cooldown alone allows, and turns the view by exactly the snap's degrees
// whatever the look speed; where on the stick a push snaps; while aiming the stick sets the arrival
// facing; a touch-sensing stick aims while the thumb rests on it; the standalone headsets'
// co-location, marker and portal guards; the Oculus release that waits for the teleport button; the
// panel scroll threshold; and the Windows mixed-reality body centred under the head.
#include "../VR/VRSessionFixture.h"

#include "AprilTag/VornicAprilTagPlacementSubsystem.h"
#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"
#include "HeadsetTestTypes.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"

using namespace VornicVRTests;

namespace
{
	constexpr double Snap = 22.0;

	enum class EFamily
	{
		Oculus,
		Meta,
		Pico,
		WindowsMR,
	};

	const char* FamilyName(EFamily Family)
	{
		switch (Family)
		{
		case EFamily::Oculus:
			return "Oculus";
		case EFamily::Meta:
			return "standalone Meta";
		case EFamily::Pico:
			return "Pico";
		case EFamily::WindowsMR:
			return "Windows MR";
		}
		return "?";
	}

	class FHeadsetSticksTest : public FVRSessionTest
	{
	protected:
		AVornicVRCharacter* StartFamily(EFamily Family, const FXRScript& Script)
		{
			switch (Family)
			{
			case EFamily::Oculus:
				return Start<AVornicVROculusCharacter>(Script);
			case EFamily::Meta:
				return Start<AVornicVROculusMobileCharacter>(Script);
			case EFamily::Pico:
				return Start<AVornicVRPicoNeo2Pawn>(Script);
			case EFamily::WindowsMR:
				return Start<AVornicVRWindowsMRCharacter>(Script);
			}
			return nullptr;
		}

		void TearDown() override
		{
			FVRSessionTest::TearDown();
			UMarkerLockingPlacementSubsystem::bMadeForNewWorlds = false;
		}

		// The stick held at (X, Y) for a number of frames.
		void Hold(int32 Hand, float X, float Y, int32 Frames)
		{
			Pawn()->SetThumbAxis(Hand, false, X);
			Pawn()->SetThumbAxis(Hand, true, Y);
			for (; Frames > 0; --Frames)
			{
				Play->Tick(Frame);
			}
		}

		// Degrees of yaw the view has turned since Yaw0, plus the input the controller takes at its
		// next tick and what the sticks still queue.
		double Turned(double Yaw0) const
		{
			return FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw0) + Player->RotationInput.Yaw + Pawn()->GetPendingTurn(Right)
				+ Pawn()->GetPendingTurn(Left);
		}

		bool Aiming() const { return Pawn()->RightHandController && Pawn()->RightHandController->bTeleporterActive; }
	};
}

TEST_F(FHeadsetSticksTest, AHeldRightStickSnapsTwiceAsOftenAsItsCooldownAndTurnsByTheSnapWhateverTheLookSpeed)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.3);
	// A fast look speed: the view still turns by the snaps' own degrees.
	Player->SetDeprecatedInputYawScale(2.5f);
	const double Yaw0 = Player->GetControlRotation().Yaw;

	// Fully right for 45 frames (0.9 s): the cooldown runs out twice a frame, so snaps come at
	// frames 1, 10, 20, 29 and 39 (a 0.35 s cooldown alone would give three).
	Hold(Right, 1.0f, 0.0f, 45);
	EXPECT_NEAR(Turned(Yaw0), 5 * Snap, 1e-3);

	// Back under the threshold for one frame while cooling: the next push snaps at once, with the
	// thumb lifted and with it resting on the stick.
	Hold(Right, 0.0f, 0.0f, 1);
	Hold(Right, 1.0f, 0.0f, 1);
	EXPECT_NEAR(Turned(Yaw0), 6 * Snap, 1e-3);
	Character->RightThumbTouchDown();
	Hold(Right, 0.0f, 0.0f, 1);
	Hold(Right, 1.0f, 0.0f, 1);
	EXPECT_NEAR(Turned(Yaw0), 7 * Snap, 1e-3);

	// Eased in, the turn is exactly seven snaps.
	Hold(Right, 0.0f, 0.0f, 50);
	EXPECT_NEAR(Character->GetPendingTurn(Right), 0.0, 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw0), FRotator::NormalizeAxis(7 * Snap), 0.01);
}

TEST_F(FHeadsetSticksTest, OnlyTheRightStickPushedFarAndFarEnoughSidewaysSnaps)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.3);
	struct FCase
	{
		int32 Hand;
		float X;
		float Y;
		int32 Snaps;
	};
	const FCase Cases[] = {
		{Right, 0.5f, 0.5f, 0},	  // not far enough (0.71)
		{Right, 0.7f, 0.6f, 1},	  // far (0.92) and sideways beyond 0.6
		{Right, -0.9f, 0.1f, -1}, // to the left
		{Right, 0.6f, -0.7f, 0},  // far, but sideways only 0.6
		{Left, 1.0f, 0.0f, 0},	  // the left stick never turns
		{Left, -1.0f, 0.0f, 0},
	};
	for (const FCase& Case : Cases)
	{
		const double Yaw0 = Player->GetControlRotation().Yaw;
		const double Before = Turned(Yaw0);
		Hold(Case.Hand, Case.X, Case.Y, 3);
		Hold(Case.Hand, 0.0f, 0.0f, 1);
		EXPECT_NEAR(Turned(Yaw0) - Before, Case.Snaps * Snap, 1e-3) << Case.Hand << " (" << Case.X << ", " << Case.Y << ")";
		// Let the turn ease in before the next case.
		Hold(Case.Hand, 0.0f, 0.0f, 50);
	}
	EXPECT_FALSE(Aiming());
}

TEST_F(FHeadsetSticksTest, WhileAimingTheStickSetsTheArrivalFacingAndNeverSnaps)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.3);
	const double Yaw0 = Player->GetControlRotation().Yaw;
	Hold(Right, 0.0f, 1.0f, 3);
	ASSERT_TRUE(Aiming());
	struct FCase
	{
		float X;
		float Y;
		double Yaw;
	};
	// Forward 0, right +90, left -90, back -180 (a push under 0.85 with the thumb lifted would be
	// the release).
	const FCase Cases[] = {{0.0f, 1.0f, 0.0}, {1.0f, 0.0f, 90.0}, {-0.9f, 0.0f, -90.0}, {0.0f, -1.0f, -180.0}, {0.7f, 0.7f, 45.0}};
	for (const FCase& Case : Cases)
	{
		Hold(Right, Case.X, Case.Y, 2);
		ASSERT_TRUE(Aiming()) << Case.X << ", " << Case.Y;
		const FRotator Facing = Character->RightHandController->TeleportRotation;
		EXPECT_NEAR(FRotator::NormalizeAxis(Facing.Yaw - Case.Yaw), 0.0, 1e-3) << Case.X << ", " << Case.Y;
		EXPECT_EQ(Facing.Pitch, 0.0);
		EXPECT_EQ(Facing.Roll, 0.0);
	}
	EXPECT_NEAR(Turned(Yaw0), 0.0, 1e-6);
}

TEST_F(FHeadsetSticksTest, ATouchSensingStickKeepsAimingWhileTheThumbRestsOnIt)
{
	FXRScript Script = StandingScript();
	// The thumb rests on the right stick, pushes it forward and lets it spring back, then lifts.
	ASSERT_TRUE(Script.AddInput(0.5, EControllerHand::Right, TEXT("thumbstick_touch"), 1.0f));
	ASSERT_TRUE(Script.AddInput(0.6, EControllerHand::Right, TEXT("thumbstick_y"), 1.0f));
	ASSERT_TRUE(Script.AddInput(0.8, EControllerHand::Right, TEXT("thumbstick_y"), 0.0f));
	ASSERT_TRUE(Script.AddInput(1.5, EControllerHand::Right, TEXT("thumbstick_touch"), 0.0f));
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	RunTo(0.7);
	EXPECT_EQ(Character->GetThumbValue(Right).Z, 1.0);
	ASSERT_TRUE(Aiming());
	RunTo(1.4);
	EXPECT_TRUE(Aiming());
	const FVector Before = Character->GetActorLocation();
	RunTo(1.8);
	EXPECT_EQ(Character->GetThumbValue(Right).Z, -1.0);
	EXPECT_FALSE(Aiming());
	EXPECT_GT(FVector::Dist2D(Character->GetActorLocation(), Before), 100.0);

	// A Windows mixed-reality controller senses no touch.
	FXRScript Windows = StandingScript();
	Windows.Profiles[0] = Windows.Profiles[1] = TEXT("/interaction_profiles/microsoft/motion_controller");
	EXPECT_FALSE(Windows.AddInput(0.5, EControllerHand::Right, TEXT("thumbstick_touch"), 1.0f));
}

TEST_F(FHeadsetSticksTest, StandaloneHeadsetsIgnoreTheSticksWhileCoLocatedAndTheMetaOneWhileMarkersHoldTheScene)
{
	struct FCase
	{
		EFamily Family;
		bool bCoLocated;
		bool bMarkersLocked;
		bool bSticksWork;
	};
	const FCase Cases[] = {
		{EFamily::Oculus, true, false, true},
		{EFamily::Meta, true, false, false},
		{EFamily::Pico, true, false, false},
		{EFamily::Meta, false, true, false},
		{EFamily::Pico, false, true, true},
		{EFamily::Meta, false, false, true},
	};
	for (const FCase& Case : Cases)
	{
		const char* Name = FamilyName(Case.Family);
		UMarkerLockingPlacementSubsystem::bMadeForNewWorlds = Case.bMarkersLocked;
		AVornicVRCharacter* Character = StartFamily(Case.Family, StandingScript());
		ASSERT_NE(Character, nullptr) << Name;
		if (Case.bMarkersLocked)
		{
			UVornicAprilTagPlacementSubsystem* Placement = Play->GetWorld()->GetSubsystem<UVornicAprilTagPlacementSubsystem>();
			ASSERT_NE(Placement, nullptr) << Name;
			Placement->PlacementActors.Add(Play->GetWorld()->SpawnActor<AVornicTransformNode>(), nullptr);
			ASSERT_TRUE(UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(Play->GetWorld())) << Name;
		}
		if (Case.bCoLocated)
		{
			Character->SetVRNavigationMode(EVornicVRNavigationMode::eMRCoLoc);
		}
		RunTo(0.3);
		const double Yaw0 = Player->GetControlRotation().Yaw;
		Hold(Right, 1.0f, 0.0f, 3);
		Hold(Right, 0.0f, 0.0f, 1);
		EXPECT_NEAR(Turned(Yaw0), Case.bSticksWork ? Snap : 0.0, 1e-3) << Name << " turn";
		Hold(Right, 0.0f, 1.0f, 3);
		EXPECT_EQ(Aiming(), Case.bSticksWork) << Name << " aim";
		TearDown();
	}
}

TEST_F(FHeadsetSticksTest, ThePortalStopsTheStandaloneLeftStickFlyingAndTheMetaStickRelease)
{
	struct FCase
	{
		EFamily Family;
		bool bReleaseTeleports;
		bool bLeftStickFlies;
	};
	const FCase Cases[] = {
		{EFamily::Oculus, true, true},
		{EFamily::Meta, false, false},
		{EFamily::Pico, true, false},
	};
	for (const FCase& Case : Cases)
	{
		const char* Name = FamilyName(Case.Family);
		AVornicVRCharacter* Character = StartFamily(Case.Family, StandingScript());
		ASSERT_NE(Character, nullptr) << Name;
		RunTo(0.3);
		// Aiming in the scene; then the portal comes up and the stick is let go.
		Hold(Right, 0.0f, 1.0f, 3);
		ASSERT_TRUE(Aiming()) << Name;
		Play->GetGameInstance()->GetUIManager()->SetUIMode(EUIMode::ePORTAL);
		Hold(Right, 0.0f, 0.0f, 2);
		EXPECT_EQ(Aiming(), !Case.bReleaseTeleports) << Name << " release";
		// Flying is the chosen locomotion; a left push would switch to it.
		Character->SetVRFlyMode(true);
		Hold(Left, 1.0f, 0.0f, 2);
		EXPECT_EQ(Character->GetVRNavigationMode() == EVornicVRNavigationMode::eFly, Case.bLeftStickFlies) << Name << " fly";
		TearDown();
	}
}

TEST_F(FHeadsetSticksTest, TheOculusStickReleaseWaitsForTheTeleportButton)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.3);
	Character->BeginTeleportVR_Input(Right);
	RunFor(0.1);
	ASSERT_TRUE(Aiming());
	// A forward push and its release while the button stays held: still aiming.
	Hold(Right, 0.0f, 1.0f, 3);
	Hold(Right, 0.0f, 0.0f, 3);
	EXPECT_TRUE(Aiming());
	const FVector Before = Character->GetActorLocation();
	// Letting go of the button teleports.
	Character->EndTeleportVR_Input(Right);
	RunFor(0.5);
	EXPECT_FALSE(Aiming());
	EXPECT_GT(FVector::Dist2D(Character->GetActorLocation(), Before), 100.0);
}

TEST_F(FHeadsetSticksTest, TheStickScrollsAPointedPanelOnlyBeyondAQuarter)
{
	for (const EFamily Family : {EFamily::Oculus, EFamily::Meta, EFamily::Pico, EFamily::WindowsMR})
	{
		const char* Name = FamilyName(Family);
		AVornicVRCharacter* Character = StartFamily(Family, StandingScript());
		ASSERT_NE(Character, nullptr) << Name;
		AVornicVRActor* Hand = Character->RightHandController;
		ASSERT_NE(Hand, nullptr) << Name;
		RunTo(0.5);
		// A panel across the right hand's pointer, a metre ahead.
		AScrollCountingPanel* Panel = Play->GetWorld()->SpawnActor<AScrollCountingPanel>();
		AddBox(Panel, Hand->GetActorLocation() + Hand->GetActorForwardVector() * 100.0, FVector(5, 300, 300));
		Panel->SetActorRotation(Hand->GetActorRotation());
		Panel->ActivateGUI();
		Play->GameState->GetSceneManager()->RegisterGUIActor(Panel);
		RunTo(0.9);
		ASSERT_TRUE(Character->InteractionHandler->IsTargetingMovementBlockingGUI(Right)) << Name;
		for (const float Y : {0.25f, -0.25f, 0.26f, -0.26f})
		{
			Panel->Scrolls.Reset();
			Hold(Right, 0.0f, Y, 1);
			const bool bScrolls = FMath::Abs(Y) > 0.25f;
			ASSERT_EQ(Panel->Scrolls.Num(), bScrolls ? 1 : 0) << Name << " " << Y;
			if (bScrolls)
			{
				EXPECT_FLOAT_EQ(Panel->Scrolls[0], Y) << Name;
			}
		}
		TearDown();
	}
}

TEST_F(FHeadsetSticksTest, WindowsMixedRealityCentresTheBodyUnderTheHeadAndLeavesTheTrackedSpace)
{
	// The user steps aside in the tracked space after the set-up has recentred it.
	FXRScript Script = StandingScript();
	Script.AddHMDPose(0.5, FVector(40.0, 25.0, 170.0), FRotator::ZeroRotator);
	AVornicVRWindowsMRCharacter* Character = Start<AVornicVRWindowsMRCharacter>(Script);
	ASSERT_NE(Character, nullptr);
	RunTo(0.7);
	UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
	const FVector Head = Character->CameraComponent->GetComponentLocation();
	const FTransform Origin = Character->OriginComponent->GetComponentTransform();
	const double CapsuleZ = Capsule->GetComponentLocation().Z;
	ASSERT_GT(FVector::Dist2D(Capsule->GetComponentLocation(), Head), 40.0);

	Character->SnapCapsuleToHMD();
	EXPECT_NEAR(FVector::Dist2D(Capsule->GetComponentLocation(), Head), 0.0, 1e-3);
	EXPECT_NEAR(Capsule->GetComponentLocation().Z, CapsuleZ, 1e-3);
	EXPECT_TRUE(Character->OriginComponent->GetComponentTransform().Equals(Origin, 1e-3));
	EXPECT_EQ(Character->OriginComponent->GetAttachParent(), static_cast<USceneComponent*>(Capsule));
	EXPECT_NEAR(FVector::Dist(Character->CameraComponent->GetComponentLocation(), Head), 0.0, 1e-3);
}
