// The headset character's teleport and stick rules: where and how a teleport lands, the half second
// it holds the new facing, the sideways stick flick that turns instead of aiming, the stick dead
// zones and the fly step that pauses the pose stream.
#include "VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "Tests/StoppedClock.h"

using VornicTests::FStoppedClock;

using namespace VornicVRTests;

namespace
{
	// Makes the hand report valid ground at Target with an extra yaw dialled into the arrow.
	void AimAt(AVornicVRActor* Hand, const FVector& Target, double ExtraYaw)
	{
		// The result of a ground trace is written straight into the hand. No tick may come between
		// this and the teleport call under test, or the hand's own update could replace these
		// values.
		Hand->bTeleporterActive = true;
		Hand->bValidTeleportGround = true;
		Hand->bTeleportTraceHit = true;
		Hand->TeleportLocation = Target;
		Hand->TeleportRotation = FRotator(0.0, ExtraYaw, 0.0);
	}
}

TEST_F(FVRSessionTest, ATeleportTurnsByTheArrowsYawWhereverTheHeadLooksAndLandsRaised)
{
	struct FCase
	{
		const char* Name;
		double HeadYaw;
		double ExtraYaw;
		bool bOculusGo;
	};
	// The head's yaw differs from the arrow's in each case, so a landing that mixed the two would
	// show. With the head at 60 and the arrow at -30 the pawn must turn by -30, not by 30.
	const FCase Cases[] = {
		{"head ahead, arrow +45", 0.0, 45.0, false},
		{"head right 60, arrow -30", 60.0, -30.0, false},
		{"standalone Go, arrow 90", -40.0, 90.0, true},
	};
	for (const FCase& Case : Cases)
	{
		// The user stands 30 cm forward and 20 cm left of the tracking origin.
		FXRScript Script = StandingScript();
		// This key follows the standing pose at 0.0, so running to 0.3 s is enough to have the
		// head at its offset.
		Script.AddHMDPose(0.2, FVector(30.0, -20.0, 170.0), FRotator(0.0, Case.HeadYaw, 0.0));
		AVornicVRCharacter* Character = Start(Script);
		ASSERT_NE(Character, nullptr) << Case.Name;
		if (Case.bOculusGo)
		{
			// Set after Start, on this character alone; it selects the fixed raise of 180 expected
			// below.
			Character->VRDeviceData.AndroidVRType = EAndroidVRDeviceType::eOculusGo;
		}
		RunTo(0.3);
		AVornicVRActor* Hand = Character->RightHandController;
		ASSERT_NE(Hand, nullptr) << Case.Name;
		const double YawBefore = Character->GetActorRotation().Yaw;
		const FVector Target(300.0, 40.0, 10.0);
		AimAt(Hand, Target, Case.ExtraYaw);

		// Called directly, without the release that normally leads to it, so the result can be
		// checked with no tick in between.
		Character->ExecuteTeleport(Hand);
		EXPECT_FALSE(Hand->bTeleporterActive) << Case.Name;
		// The difference is normalised because yaws wrap: a remainder of 360 degrees is the same
		// facing and has to compare as 0.
		EXPECT_NEAR(FRotator::NormalizeAxis(Character->GetActorRotation().Yaw - YawBefore - Case.ExtraYaw), 0.0, 1e-3) << Case.Name;
		// The target is a point on the ground while the actor's location lies above it. For the Go
		// the expected height is 10 + 180 = 190; for the others it is 10 plus half the capsule.
		const double Raise = Case.bOculusGo ? 180.0 : Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
		EXPECT_NEAR(Character->GetActorLocation().X, Target.X, 1e-3) << Case.Name;
		EXPECT_NEAR(Character->GetActorLocation().Y, Target.Y, 1e-3) << Case.Name;
		EXPECT_NEAR(Character->GetActorLocation().Z, Target.Z + Raise, 2.5) << Case.Name;
		// The user's offset inside the tracking space is taken back by the origin.
		EXPECT_NEAR(Character->OriginComponent->GetRelativeLocation().X, -30.0, 1e-3) << Case.Name;
		// The head stood at Y -20, so the origin moves to +20 and the head ends up over the
		// target.
		EXPECT_NEAR(Character->OriginComponent->GetRelativeLocation().Y, 20.0, 1e-3) << Case.Name;
		// The pose stream pauses for 0.3 s after the move.
		EXPECT_NEAR(Character->GetLastPoseSendTime(), Play->GetWorld()->GetTimeSeconds() + 0.3, 1e-6) << Case.Name;
		// Each case needs a new world and headset, so the fixture is torn down by hand. The
		// framework's own call after the last case then finds Play empty and System invalid and
		// does nothing.
		TearDown();
	}
}

TEST_F(FVRSessionTest, ATargetLostBeforeTheMoveLeavesThePawnWhereItWas)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	const FVector Before = Character->GetActorLocation();
	const double PosesBefore = Character->GetLastPoseSendTime();
	AimAt(Hand, FVector(300.0, 0.0, 10.0), 45.0);
	// Only the ground flag is withdrawn. The teleporter stays active and the trace stays a hit, so
	// this flag alone has to stop the move.
	Hand->bValidTeleportGround = false;

	Character->ExecuteTeleport(Hand);
	EXPECT_FALSE(Character->IsTeleportInProgress());
	EXPECT_FALSE(Hand->bTeleporterActive);
	EXPECT_NEAR(FVector::Dist(Character->GetActorLocation(), Before), 0.0, 1e-3);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 0.0, 1e-3);
	// Compared exactly, because a refused teleport must not write the time at all.
	EXPECT_EQ(Character->GetLastPoseSendTime(), PosesBefore);
	// A missing hand changes nothing either.
	Character->ExecuteTeleport(nullptr);
	EXPECT_NEAR(FVector::Dist(Character->GetActorLocation(), Before), 0.0, 1e-3);
}

TEST_F(FVRSessionTest, AFlyingUserWhoseTeleportDoesNotHappenFliesOnAndALaterTeleportDoesNotStartFlying)
{
	// The two ways a teleport can come to nothing: a release with no aim, and an aim whose ground
	// is gone when the move is due.
	for (const bool bAimed : {false, true})
	{
		SCOPED_TRACE(bAimed ? "target lost before the move" : "released without aiming");
		AVornicVRCharacter* Character = Start(StandingScript());
		ASSERT_NE(Character, nullptr);
		RunTo(0.2);
		AVornicVRActor* Hand = Character->RightHandController;
		ASSERT_NE(Hand, nullptr);
		Player->SetUserFlyMode(true);
		ASSERT_TRUE(Character->IsVRFlying());
		if (bAimed)
		{
			AimAt(Hand, FVector(300.0, 0.0, 10.0), 0.0);
			Character->EndTeleportVR(AVornicVRCharacter::RightHandId);
			// The release only begins the teleport; the move itself comes later. That gap is where
			// the ground is lost here.
			ASSERT_TRUE(Character->IsTeleportInProgress());
			Hand->bValidTeleportGround = false;
			Character->ExecuteTeleport(Hand);
		}
		else
		{
			Character->EndTeleportVR(AVornicVRCharacter::RightHandId);
		}
		EXPECT_TRUE(Character->IsVRFlying());
		// Walking, a teleport that does happen leaves the user walking.
		Player->SetUserFlyMode(false);
		ASSERT_FALSE(Character->IsVRFlying());
		// The same hand now aims at valid ground, so this teleport goes through. It must not bring
		// back the flying state from before the refused one.
		AimAt(Hand, FVector(300.0, 0.0, 10.0), 0.0);
		Character->EndTeleportVR(AVornicVRCharacter::RightHandId);
		Character->ExecuteTeleport(Hand);
		EXPECT_FALSE(Character->IsVRFlying());
		TearDown();
	}
}

TEST_F(FVRSessionTest, ForHalfASecondAfterATeleportTheFacingSnapsBackFromADriftOverOneDegree)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	AimAt(Hand, FVector(300.0, 0.0, 10.0), 90.0);
	const double Yaw = FRotator::NormalizeAxis(Character->GetActorRotation().Yaw + 90.0);
	// The clock has to stand still before the teleport, so that the half second is counted from a
	// known moment and not from however long the test takes.
	const FStoppedClock Clock;
	Character->ExecuteTeleport(Hand);

	struct FDrift
	{
		double By;
		double Expected;
	};
	// Within a degree the late rotation stays; beyond it the teleport's facing comes back.
	const FDrift Drifts[] = {{0.9, Yaw + 0.9}, {5.0, Yaw}, {-170.0, Yaw}};
	// Each drift is set from Yaw and not from the previous result, so the cases do not add up: 0.9
	// stays at Yaw + 0.9, while 5 and -170 both return to Yaw.
	for (const FDrift& Drift : Drifts)
	{
		Player->SetControlRotation(FRotator(0.0, Yaw + Drift.By, 0.0));
		Character->TickTeleportCheck();
		EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Drift.Expected), 0.0, 1e-3) << Drift.By;
		if (Drift.Expected == Yaw)
		{
			EXPECT_NEAR(FRotator::NormalizeAxis(Character->GetActorRotation().Yaw - Yaw), 0.0, 1e-3) << Drift.By;
		}
	}

	// Once the platform clock passes the half second a drift is left alone.
	FPlatformTime::AdvanceManualClock(0.49);
	Player->SetControlRotation(FRotator(0.0, Yaw + 3.0, 0.0));
	Character->TickTeleportCheck();
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw), 0.0, 1e-3);
	FPlatformTime::AdvanceManualClock(0.02);
	// This check runs past the half second before the new drift is set, and the 20 degrees must
	// then survive the following check.
	Character->TickTeleportCheck();
	Player->SetControlRotation(FRotator(0.0, Yaw + 20.0, 0.0));
	Character->TickTeleportCheck();
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw - 20.0), 0.0, 1e-3);
}

TEST_F(FVRSessionTest, ASidewaysFlickOfTheTouchedStickTurnsInsteadOfAimingOnLighthouseMagicLeapAndGo)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Device;
		bool bGo;
		bool bTouch;
		float X;
		float Y;
		bool bAims;
	};
	// A turn needs the right device, a touching thumb, X beyond 0.6 and a long enough push; the
	// aiming cases each miss one of these. The push (0.58, 0.7) is about 0.91 long but its X is
	// too small, while (0.7, 0.3) has the X but is only about 0.76 long. The shortest push that
	// turns here is 0.85.
	const FCase Cases[] = {
		{"lighthouse flick", TEXT("SteamVR/OpenXR : lighthouse"), false, true, 0.9f, 0.0f, false},
		{"Magic Leap flick", TEXT("MagicLeap"), false, true, -0.7f, 0.5f, false},
		{"Go flick", TEXT(""), true, true, 0.85f, 0.0f, false},
		{"lighthouse, thumb not touching", TEXT("SteamVR/OpenXR : lighthouse"), false, false, 0.9f, 0.0f, true},
		{"lighthouse, X not beyond 0.6", TEXT("SteamVR/OpenXR : lighthouse"), false, true, 0.58f, 0.7f, true},
		{"lighthouse, push too short", TEXT("SteamVR/OpenXR : lighthouse"), false, true, 0.7f, 0.3f, true},
		{"other headset flick", TEXT("OculusHMD"), false, true, 0.9f, 0.0f, true},
		{"Windows mixed reality flick", TEXT("Windows Mixed Reality"), false, true, 0.9f, 0.0f, true},
	};
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	for (const FCase& Case : Cases)
	{
		Character->VRDeviceData.VRDeviceName = Case.Device;
		Character->VRDeviceData.AndroidVRType = Case.bGo ? EAndroidVRDeviceType::eOculusGo : EAndroidVRDeviceType::eUnknown;
		// Touch and both axes are in place before the teleport begins, since the choice between
		// turning and aiming is checked right after that call. The bool picks the axis: false for
		// X, true for Y.
		Character->SetThumbTouch(Right, Case.bTouch);
		Character->SetThumbAxis(Right, false, Case.X);
		Character->SetThumbAxis(Right, true, Case.Y);

		Character->BeginTeleportVR(Right);
		EXPECT_EQ(Hand->bTeleporterActive, Case.bAims) << Case.Name;
		EXPECT_EQ(Character->GetHandTurnFlag(Right), !Case.bAims) << Case.Name;
		EXPECT_TRUE(Character->GetHandTurnVector(Right).Equals(FVector2D(Case.X, Case.Y), 1e-6)) << Case.Name;
		if (!Case.bAims)
		{
			EXPECT_EQ(Character->GetHandTurnValue(Right), 0.0f) << Case.Name;
		}
		// The release clears the flick and drops an aim that found no ground yet.
		Character->EndTeleportVR(Right);
		EXPECT_FALSE(Character->GetHandTurnFlag(Right)) << Case.Name;
		// Five frames give the character time to drop the aim, which is still active right after
		// the release.
		RunFor(0.1);
		ASSERT_FALSE(Hand->bTeleporterActive) << Case.Name;
		// All cases share one character, so the stick is let go here and the next case starts from
		// rest.
		Character->SetThumbTouch(Right, false);
		Character->SetThumbAxis(Right, false, 0.0f);
		Character->SetThumbAxis(Right, true, 0.0f);
	}
}

TEST_F(FVRSessionTest, SmallStickValuesNeitherWalkNorStrafeAndAStillFlyStepSendsNothing)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	struct FCase
	{
		bool bForward;
		float Value;
		bool bMoves;
	};
	// The limits are 0.1 forward and 0.4 sideways, and the limit itself already moves: 0.09 and
	// 0.39 do nothing, 0.1 and 0.4 do. Negative values follow the same sizes.
	const FCase Cases[] = {
		{true, 0.09f, false}, {true, -0.09f, false}, {true, 0.1f, true}, {true, -0.5f, true},
		{false, 0.39f, false}, {false, -0.39f, false}, {false, 0.4f, true}, {false, -0.8f, true},
	};
	for (const FCase& Case : Cases)
	{
		// Movement input accumulates until it is consumed. Emptying it first leaves only this
		// case's call in the vector read below.
		Character->ConsumeMovementInputVector();
		if (Case.bForward)
		{
			Character->MoveCharacterForward(Case.Value);
		}
		else
		{
			Character->MoveCharacterRight(Case.Value);
		}
		const FVector Input = Character->ConsumeMovementInputVector();
		EXPECT_EQ(!Input.IsNearlyZero(), Case.bMoves) << (Case.bForward ? "forward " : "right ") << Case.Value;
		if (Case.bMoves)
		{
			// Forward along the camera's facing, right across it, scaled by the value.
			const FVector Axis = Case.bForward ? FVector::ForwardVector : FVector::RightVector;
			// Only the camera's yaw is used, so looking up or down does not tilt the walk. A
			// forward value of -0.5 gives a vector half a unit long pointing backward.
			const FRotator Yaw(0.0, Character->CameraComponent->GetComponentRotation().Yaw, 0.0);
			EXPECT_TRUE(Input.Equals(Yaw.RotateVector(Axis) * Case.Value, 1e-4)) << Case.Value;
		}
	}

	// A fly step of 0 neither moves nor pauses the pose stream; any other value does both.
	const double Before = Character->GetLastPoseSendTime();
	Character->ConsumeMovementInputVector();
	Character->MoveCharacterDirection(FVector::ForwardVector, 0.0f);
	EXPECT_TRUE(Character->ConsumeMovementInputVector().IsNearlyZero());
	EXPECT_EQ(Character->GetLastPoseSendTime(), Before);
	// Straight up at 0.5 must give exactly (0, 0, 0.5), with no turning by the camera, and set the
	// pose time 0.3 s ahead of the world's clock.
	Character->MoveCharacterDirection(FVector::UpVector, 0.5f);
	EXPECT_TRUE(Character->ConsumeMovementInputVector().Equals(FVector(0.0, 0.0, 0.5), 1e-6));
	EXPECT_NEAR(Character->GetLastPoseSendTime(), Play->GetWorld()->GetTimeSeconds() + 0.3, 1e-6);
}
