// The headset character in a scripted headset session: its set-up and hands, the teleport arc and
// the teleport, the navigation modes, the stick turns and thumb teleport of the headset families,
// recentring, and poses that are not numbers.
#include "VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "MotionControllerComponent.h"
#include "Interaction/VornicInteractionHandler.h"

#include <limits>

using namespace VornicVRTests;

namespace
{
	// A quiet NaN stands in for a bad coordinate or axis value. It compares unequal even to
	// itself, so the checks on it below use ContainsNaN or compare with a known good value.
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

// A null or empty text gives the default of 1. Otherwise the leading number counts and is held
// between 0 and 10: "3x" reads as 3, "-4" rises to 0, and "1e9" and "inf" fall to 10. Text with no
// number, and "nan", give 0 and not the default.
TEST(VRThrowStrength, ReadsTheLeadingNumberWithinRange)
{
	struct FCase
	{
		const char* Text;
		float Expected;
	};
	const FCase Cases[] = {
		{nullptr, 1.0f}, {"", 1.0f}, {"2.5", 2.5f}, {"abc", 0.0f}, {"3x", 3.0f}, {"-4", 0.0f}, {"1e9", 10.0f}, {"inf", 10.0f}, {"nan", 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(AVornicVRCharacter::ReadThrowStrength(Case.Text), Case.Expected) << (Case.Text ? Case.Text : "(unset)");
	}
}

TEST_F(FVRSessionTest, SetUpGivesBothHandsTheirIdsAndTheFloorOrigin)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	EXPECT_TRUE(Character->IsVRPawnSetUp());
	EXPECT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eTeleport);
	EXPECT_EQ(UHeadMountedDisplayFunctionLibrary::GetTrackingOrigin(), EHMDTrackingOrigin::LocalFloor);
	// The floor-origin family recentres: a short capsule and the origin 25 below the root.
	EXPECT_FLOAT_EQ(Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 25.0f);
	// The capsule's centre is 25 above its bottom, so an origin 25 below the root puts the
	// tracking space's floor at the capsule's foot. If one of the two numbers changes, the other
	// has to follow.
	EXPECT_NEAR(Character->OriginComponent->GetRelativeLocation().Z, -25.0, 1e-6);

	// The hand id ties these parts together: the same number finds the actor, its motion
	// controller and its interaction slot, and serves as the widget pointer index. The two hands'
	// meshes also have different collision channels.
	struct FHand
	{
		int32 Id;
		AVornicVRActor* Actor;
		ECollisionChannel Channel;
		FName Side;
	};
	const FHand Hands[] = {{3, Character->RightHandController, ECC_GameTraceChannel3, FName(TEXT("Right"))},
		{4, Character->LeftHandController, ECC_GameTraceChannel5, FName(TEXT("Left"))}};
	for (const FHand& Hand : Hands)
	{
		ASSERT_NE(Hand.Actor, nullptr) << Hand.Id;
		EXPECT_EQ(Character->GetVRActor(Hand.Id), Hand.Actor);
		EXPECT_EQ(Hand.Actor->GetOwner(), Character);
		EXPECT_EQ(Hand.Actor->GetHandSide(), Hand.Side);
		EXPECT_EQ(Hand.Actor->ControllerMesh->GetCollisionObjectType(), Hand.Channel);
		EXPECT_EQ(int32(Hand.Actor->WidgetInteraction->PointerIndex), Hand.Id);
		// The cast makes both sides plain scene component pointers. It is the hand's root that
		// hangs on the motion controller, so the whole hand actor moves with the tracked pose.
		EXPECT_EQ(Hand.Actor->GetRootComponent()->GetAttachParent(), static_cast<USceneComponent*>(Character->GetMotionController(Hand.Id)));
		EXPECT_TRUE(Character->InteractionHandler->IsInteractionEnabled(Hand.Id));
	}
	// Id 0 belongs to the mouse at the desk. It has no hand actor, and its interaction stays off
	// while the pawn starts in teleport mode.
	EXPECT_EQ(Character->GetVRActor(0), nullptr);
	EXPECT_FALSE(Character->InteractionHandler->IsInteractionEnabled(0));

	// A second request for hands keeps the first pair.
	AVornicVRActor* Right = Character->RightHandController;
	// Even empty device data must not replace the pair. A second spawn would leave anything
	// holding a pointer to the first hands with stale actors.
	Character->Server_SetupVRControllers(FDeviceData());
	EXPECT_EQ(Character->RightHandController, Right);

	// The hands follow the controllers, which follow the script.
	RunTo(0.2);
	// The script gives poses in tracking space, so the expected place goes through the origin
	// component. With an upright, unscaled pawn the scripted height of 120 ends up 120 - 25 = 95
	// above the root.
	const FVector Expected = Character->OriginComponent->GetComponentTransform().TransformPosition(FVector(30.0, 20.0, 120.0));
	EXPECT_NEAR(FVector::Dist(Right->GetActorLocation(), Expected), 0.0, 1e-3);
}

TEST_F(FVRSessionTest, TeleportArcLandsOnGroundAndTheTeleportKeepsTheYaw)
{
	// After the set-up's recentring the user steps 40 cm to the side and looks 30 degrees right.
	FXRScript Script = StandingScript(FRotator(-20.0, 0.0, 0.0));
	// The step comes at 0.2 s so that the recentring during set-up cannot absorb it. The run to
	// 0.3 s then leaves a real 40 cm offset for the teleport to take back.
	Script.AddHMDPose(0.2, FVector(0.0, 40.0, 170.0), FRotator(0.0, 30.0, 0.0));
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	RunTo(0.3);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	const float YawBefore = float(Character->GetActorRotation().Yaw);

	Character->BeginTeleportVR_Input(AVornicVRCharacter::RightHandId);
	EXPECT_TRUE(Hand->bTeleporterActive);
	// One hand aims at a time.
	Character->BeginTeleportVR(AVornicVRCharacter::LeftHandId);
	EXPECT_FALSE(Character->LeftHandController->bTeleporterActive);
	// The trace results and arc points are read only after a frame has run with the teleporter
	// active.
	Play->Tick(Frame);

	// The arc starts at the hand, falls under gravity and ends on the ground node's top.
	ASSERT_TRUE(Hand->bTeleportTraceHit);
	EXPECT_TRUE(Hand->bValidTeleportGround);
	EXPECT_EQ(Hand->GetTeleportColor(), AVornicVRActor::ValidGroundColor);
	// There are two fewer meshes than points, so three points is the least that gives a visible
	// piece of arc.
	ASSERT_GE(Hand->ArcPoints.Num(), 3);
	EXPECT_NEAR(FVector::Dist(Hand->ArcPoints[0], Hand->ArcDirection->GetComponentLocation()), 0.0, 1e-6);
	EXPECT_EQ(Hand->ArcSplineMeshes.Num(), Hand->ArcPoints.Num() - 2);
	// Two neighbouring height changes are compared at a time. The last point is left out, because
	// a final piece cut short by the ground can drop less than the one before it. With five
	// points, the indices 2 and 3 are checked.
	for (int32 Index = 2; Index + 1 < Hand->ArcPoints.Num(); ++Index)
	{
		const double Drop1 = Hand->ArcPoints[Index - 1].Z - Hand->ArcPoints[Index - 2].Z;
		const double Drop2 = Hand->ArcPoints[Index].Z - Hand->ArcPoints[Index - 1].Z;
		// The changes are signed, so falling faster means a smaller number: -14 after -10 passes,
		// -6 after -10 fails.
		EXPECT_LT(Drop2, Drop1 + 1e-6) << Index;
	}
	// The target is copied before the release, so the landing is compared with what was aimed at
	// and not with whatever the hand holds afterwards.
	const FVector Target = Hand->TeleportLocation;
	EXPECT_NEAR(Target.Z, 10.0, 1e-3);
	EXPECT_GT(Target.X, 150.0);
	EXPECT_LT(Target.X, 450.0);
	EXPECT_TRUE(Hand->ArcEndPoint->IsVisible());

	Character->EndTeleportVR_Input(AVornicVRCharacter::RightHandId);
	// The release only starts the teleport, and the move itself finishes within the next 0.1 s.
	// Reading the pawn's place straight away would be too early.
	EXPECT_TRUE(Character->IsTeleportInProgress());
	RunFor(0.1);
	EXPECT_FALSE(Character->IsTeleportInProgress());
	EXPECT_FALSE(Hand->bTeleporterActive);
	// On the target, raised by the capsule's half-height, facing as before; the user's offset in
	// the tracking space is taken back by the origin.
	const double HalfHeight = Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	EXPECT_NEAR(Character->GetActorLocation().X, Target.X, 1.0);
	EXPECT_NEAR(Character->GetActorLocation().Y, Target.Y, 1.0);
	EXPECT_NEAR(Character->GetActorLocation().Z, Target.Z + HalfHeight, 3.0);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, YawBefore, 1e-3);
	// The head is 40 to the side in tracking space, so the origin moves to -40 and the two cancel
	// out: the user's head, not just the pawn's root, arrives over the target. The head's 30
	// degree turn is not added to the pawn's yaw.
	EXPECT_NEAR(Character->OriginComponent->GetRelativeLocation().Y, -40.0, 1e-3);
	EXPECT_NEAR(Character->OriginComponent->GetRelativeLocation().X, 0.0, 1e-3);
}

TEST_F(FVRSessionTest, TeleportOverInvalidGroundNeitherFadesNorMoves)
{
	// Aiming up at nothing, then at the floor, which is no node.
	for (const FRotator& Aim : {FRotator(60.0, 0.0, 0.0), FRotator(-80.0, 0.0, 0.0)})
	{
		AVornicVROculusCharacter* Character = Start(StandingScript(Aim));
		ASSERT_NE(Character, nullptr);
		RunTo(0.3);
		const FVector Before = Character->GetActorLocation();
		Character->BeginTeleportVR_Input(AVornicVRCharacter::RightHandId);
		Play->Tick(Frame);
		AVornicVRActor* Hand = Character->RightHandController;
		// Finding no hit and hitting something that is not a node have the same outcome here:
		// invalid ground and the invalid colour.
		EXPECT_FALSE(Hand->bValidTeleportGround) << Aim.Pitch;
		EXPECT_EQ(Hand->GetTeleportColor(), AVornicVRActor::InvalidGroundColor);
		Character->EndTeleportVR_Input(AVornicVRCharacter::RightHandId);
		// Refusal shows at once, with no teleport ever in progress, yet the release still switches
		// the teleporter off.
		EXPECT_FALSE(Character->IsTeleportInProgress());
		EXPECT_FALSE(Hand->bTeleporterActive);
		RunFor(0.1);
		// Only the horizontal distance counts, so a pawn settling in height does not fail the
		// check.
		EXPECT_NEAR(FVector::Dist2D(Character->GetActorLocation(), Before), 0.0, 1e-3);
		// The session is closed by hand so that the second aim starts with a fresh one. The test
		// framework calls TearDown once more after the body, so it has to cope with a repeated
		// call.
		TearDown();
	}
}

// The capsule sits 90 below the view (at the view while flying), and its place goes to the
// replicated copy on the host's own pawn as on a client's.
TEST_F(FVRSessionTest, TheOverlapCapsuleFollowsTheViewAndItsPlaceIsShared)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	ASSERT_TRUE(Character->HasAuthority());
	for (const bool bFly : {false, true})
	{
		Character->SetVRNavigationMode(bFly ? EVornicVRNavigationMode::eFly : EVornicVRNavigationMode::eTeleport);
		RunFor(0.1);
		FVector View;
		FRotator ViewRotation;
		Character->GetView(View, ViewRotation);
		EXPECT_NEAR(FVector::Dist(Character->OverlapComponent->GetComponentLocation(), bFly ? View : View - FVector(0.0, 0.0, 90.0)), 0.0, 1.0) << bFly;
		// The shared copy holds the transform relative to the parent, not the world place compared
		// just above.
		EXPECT_TRUE(Character->ServerOverlapCapsuleTransform.Equals(Character->OverlapComponent->GetRelativeTransform(), 1e-3)) << bFly;
	}
}

TEST_F(FVRSessionTest, FlyingEndsForTheTeleportAndComesBack)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	UCapsuleComponent* Overlap = Cast<UCapsuleComponent>(Character->OverlapComponent);
	Character->SetVRNavigationMode(EVornicVRNavigationMode::eFly);
	EXPECT_TRUE(Character->IsVRFlying());
	EXPECT_EQ(Movement->MovementMode, MOVE_Flying);
	EXPECT_FLOAT_EQ(Movement->MaxAcceleration, 256.0f);
	// Flying shrinks the overlap capsule around the view. Otherwise its half-height is 90 and it
	// sits 90 below the view, so unscaled it reaches from the eyes to 180 below them.
	EXPECT_FLOAT_EQ(Overlap->GetUnscaledCapsuleHalfHeight(), 12.5f);

	// Leaving flying restores walking.
	Character->SetVRNavigationMode(EVornicVRNavigationMode::eTeleport);
	EXPECT_FALSE(Character->IsVRFlying());
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_FLOAT_EQ(Movement->MaxAcceleration, 2048.0f);
	EXPECT_FLOAT_EQ(Overlap->GetUnscaledCapsuleHalfHeight(), 90.0f);
	// The desk's mouse ids come with eWalk and go again.
	Character->SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	EXPECT_TRUE(Character->InteractionHandler->IsInteractionEnabled(0));
	Character->SetVRNavigationMode(EVornicVRNavigationMode::eVRWalk);
	EXPECT_FALSE(Character->InteractionHandler->IsInteractionEnabled(0));

	// A teleport released while flying, with or without a move, ends flying for the teleport and
	// brings it back afterwards.
	for (const bool bAim : {false, true})
	{
		// Flying is set again for both rounds. The round without an aim has no valid target, so it
		// shows that flying comes back even when the teleport is refused.
		Character->SetVRNavigationMode(EVornicVRNavigationMode::eFly);
		if (bAim)
		{
			Character->BeginTeleportVR_Input(AVornicVRCharacter::RightHandId);
			Play->Tick(Frame);
		}
		Character->EndTeleportVR_Input(AVornicVRCharacter::RightHandId);
		// The mode changes within the release call itself, and flying returns only during the
		// frames that follow.
		EXPECT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eTeleport) << bAim;
		RunFor(0.1);
		EXPECT_TRUE(Character->IsVRFlying()) << bAim;
		EXPECT_EQ(Movement->MovementMode, MOVE_Flying) << bAim;
	}
}

TEST_F(FVRSessionTest, RightStickSnapTurnsAndTheThumbTeleports)
{
	FXRScript Script = StandingScript();
	// A sideways push of the right stick, held 0.1 s.
	ASSERT_TRUE(Script.AddInput(0.5, EControllerHand::Right, TEXT("thumbstick_x"), 1.0f));
	ASSERT_TRUE(Script.AddInput(0.6, EControllerHand::Right, TEXT("thumbstick_x"), 0.0f));
	// Later a forward push of the right stick, then letting go.
	ASSERT_TRUE(Script.AddInput(2.0, EControllerHand::Right, TEXT("thumbstick_y"), 1.0f));
	ASSERT_TRUE(Script.AddInput(2.2, EControllerHand::Right, TEXT("thumbstick_y"), 0.0f));
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	RunTo(0.45);
	// The yaw is taken before the push at 0.5 s. The turn is later measured against it once the
	// easing has had time to end, and before the forward push at 2.0 s.
	const double Yaw0 = Player->GetControlRotation().Yaw;

	RunTo(0.52);
	EXPECT_NEAR(Character->GetThumbValue(AVornicVRCharacter::RightHandId).X, 1.0, 1e-6);
	RunTo(1.5);
	// One snap of 22 degrees, eased in, for the short push.
	EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw0), 22.0, 0.05);
	EXPECT_NEAR(Character->GetPendingTurn(AVornicVRCharacter::RightHandId), 0.0, 0.05);

	// The forward push aims; letting go teleports onto the ground ahead.
	RunTo(2.1);
	EXPECT_TRUE(Character->RightHandController->bTeleporterActive);
	const FVector Before = Character->GetActorLocation();
	RunTo(2.5);
	EXPECT_FALSE(Character->RightHandController->bTeleporterActive);
	EXPECT_GT(FVector::Dist2D(Character->GetActorLocation(), Before), 100.0);
	EXPECT_NEAR(Character->GetActorLocation().Z, 10.0 + Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(), 2.0);
}

TEST_F(FVRSessionTest, StickTurnsNeedTheTurningPermission)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	Character->bCanRotate = false;
	const double Yaw0 = Player->GetControlRotation().Yaw;
	// The axis is set directly instead of by script; false selects the sideways one. The push
	// lasts 0.1 s, like the one that turns 22 degrees when turning is allowed, so an unchanged yaw
	// shows that the permission decides.
	Character->SetThumbAxis(AVornicVRCharacter::RightHandId, false, 1.0f);
	RunFor(0.1);
	Character->SetThumbAxis(AVornicVRCharacter::RightHandId, false, 0.0f);
	RunFor(0.5);
	EXPECT_NEAR(Player->GetControlRotation().Yaw, Yaw0, 1e-6);
}

TEST_F(FVRSessionTest, RecentringFacesTheViewAndResetsTheTrackingSpace)
{
	FXRScript Script = StandingScript();
	// The standing script's own head poses are removed first, so the head is off-centre and turned
	// from the very start.
	Script.HMDKeys.Reset();
	Script.AddHMDPose(0.0, FVector(50.0, 30.0, 170.0), FRotator(0.0, 70.0, 0.0));
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	Character->SetPositionAndView(FVector(300.0, 0.0, 100.0), FRotator(0.0, 90.0, 0.0));
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);
	EXPECT_NEAR(Character->GetActorLocation().X, 300.0, 1e-3);
	// The head's yaw of 70 becomes the tracking base. The view then reads 70 - 70 + 90 = 90, where
	// without the new base the head's turn would be added to the pawn's.
	EXPECT_NEAR(System->GetBaseRotation().Yaw, 70.0, 1e-3);
	Play->Tick(Frame);
	// The head now sits at the tracking space's centre, looking the way the view asked.
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	EXPECT_NEAR(View.X, 300.0, 1e-3);
	EXPECT_NEAR(View.Y, 0.0, 1e-3);
	EXPECT_NEAR(ViewRotation.Yaw, 90.0, 1e-3);
}

TEST_F(FVRSessionTest, PosesThatAreNotNumbersAreRefused)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	const FTransform Good(FRotator(0.0, 10.0, 0.0), FVector(1.0, 2.0, 170.0));
	// A good pose is stored first. Finding it unchanged at the end proves that the bad ones were
	// dropped, not merely that nothing was ever written.
	Character->Server_SendHMDTransform(Good);
	// Being a number is not enough. Besides the NaN cases, the list has a rotation whose squared
	// length is 0.25 + 0.25 = 0.5 instead of 1, a scale of zero on one axis, and a place far out
	// of range.
	const FTransform Bad[] = {
		FTransform(FQuat(NaN, 0.0, 0.0, 1.0), FVector::ZeroVector),
		FTransform(FQuat::Identity, FVector(0.0, NaN, 0.0)),
		FTransform(FQuat(0.0, 0.0, 0.5, 0.5), FVector::ZeroVector),
		FTransform(FQuat::Identity, FVector::ZeroVector, FVector(0.0, 1.0, 1.0)),
		FTransform(FQuat::Identity, FVector(1.0e12, 0.0, 0.0)),
	};
	for (const FTransform& Pose : Bad)
	{
		EXPECT_FALSE(Character->Server_SendHMDTransform_Validate(Pose));
		// The bad pose goes first in this check and second in the send below, so one bad half is
		// enough to refuse the pair.
		EXPECT_FALSE(Character->Server_SendMotionControllerTransform_Validate(Pose, Good));
		EXPECT_FALSE(Character->Server_SendOverlapTransform_Validate(Pose));
		Character->Server_SendHMDTransform(Pose);
		Character->Server_SendMotionControllerTransform(Good, Pose);
	}
	EXPECT_TRUE(Character->ServerHMDTransform.Equals(Good, 1e-6));
	EXPECT_FALSE(Character->ServerRightMotionControllerTransform.ContainsNaN());

	const FVector Location = Character->GetActorLocation();
	EXPECT_FALSE(Character->Server_SendVRPawnTransform_Validate(FVector(NaN, 0.0, 0.0), FRotator::ZeroRotator));
	Character->Server_SendVRPawnTransform(FVector(NaN, 0.0, 0.0), FRotator::ZeroRotator);
	Character->SetPositionAndView(FVector(0.0, NaN, 0.0), FRotator::ZeroRotator);
	Character->Server_UpdateVRCharacterHeight(FVector(0.0, 0.0, NaN));
	Character->Server_SendHandVelocity(FVector(NaN, 0.0, 0.0), AVornicVRCharacter::RightHandId);
	// NaN survives the narrowing to float. Refusing it leaves the stick at exactly 0, so no turn
	// can build up from it during the frames that follow.
	Character->SetThumbAxis(AVornicVRCharacter::RightHandId, false, float(NaN));
	RunFor(0.2);
	EXPECT_FALSE(Character->GetActorLocation().ContainsNaN());
	EXPECT_NEAR(FVector::Dist(Character->GetActorLocation(), Location), 0.0, 1.0);
	EXPECT_FALSE(Character->OriginComponent->GetRelativeLocation().ContainsNaN());
	EXPECT_FALSE(Character->GetPhysicsHandInfo(AVornicVRCharacter::RightHandId).HandVelocity.ContainsNaN());
	EXPECT_EQ(Character->GetThumbValue(AVornicVRCharacter::RightHandId).X, 0.0);
}

TEST_F(FVRSessionTest, TheGrabButtonLightsTheGrabbablesOrSwitchesTheMoveablesCollisionInSceneBuilding)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	ASSERT_NE(Handler, nullptr);
	RunTo(0.2);
	Character->ToggleGrab(AVornicVRCharacter::RightHandId);
	EXPECT_TRUE(Handler->IsForceGrabHighlightOn());
	// The highlight is cleared so that the later checks for it being off start from a known state.
	Handler->StopForceGrabHighlight();

	Handler->SetSceneBuildingActive(true);
	// The setting is read rather than assumed, since only the switch to its opposite matters.
	const bool bCollision = Handler->IsMoveablesCollisionEnabled();
	Character->ToggleGrab(AVornicVRCharacter::LeftHandId);
	EXPECT_NE(Handler->IsMoveablesCollisionEnabled(), bCollision);
	EXPECT_FALSE(Handler->IsForceGrabHighlightOn());
	// A user who may not interact changes neither.
	Player->Server_SetEnableInteract(false);
	Character->ToggleGrab(AVornicVRCharacter::RightHandId);
	// The value is still the opposite of the first reading. Had the refused press been obeyed, it
	// would have switched back and matched again.
	EXPECT_NE(Handler->IsMoveablesCollisionEnabled(), bCollision);
	// Leaving scene building brings back the highlight meaning of the button, so the refusal is
	// tried on that path too.
	Handler->SetSceneBuildingActive(false);
	Character->ToggleGrab(AVornicVRCharacter::RightHandId);
	EXPECT_FALSE(Handler->IsForceGrabHighlightOn());
}
