// What the headset character answers the rest of the viewer: what its hands hold, hand traces that
// redraw the hand's beam, the controller's fly switch, recentring a pawn no machine owns, the middle
// mouse button of a user at the desk, and the hands' beam and arc as they are drawn.
#include "VRSessionFixture.h"

#include "Components/StaticMeshComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "InputAction.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Interaction/VornicInteractionHandler.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, TheHeldListNamesTheRightHandsNodeThenTheLeftHands)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	EXPECT_TRUE(Character->GetGrabbed().IsEmpty());
	AVornicTransformNode* InLeft = GrabbableNodeAt(Character->LeftHandController->GetActorLocation());
	AVornicTransformNode* InRight = GrabbableNodeAt(Character->RightHandController->GetActorLocation());
	// The left hand takes hold first; the list still starts with the right hand.
	ASSERT_TRUE(Handler->ScriptBeginGrab(Left, InLeft));
	ASSERT_TRUE(Handler->ScriptBeginGrab(Right, InRight));
	TArray<FGrabbedInfo> Held = Character->GetGrabbed();
	ASSERT_EQ(Held.Num(), 2);
	EXPECT_EQ(Held[0].Node.Get(), InRight);
	EXPECT_EQ(Held[1].Node.Get(), InLeft);
	EXPECT_FALSE(Held[0].bSceneBuilding);
	Handler->EndGrab(Right);
	Held = Character->GetGrabbed();
	ASSERT_EQ(Held.Num(), 1);
	EXPECT_EQ(Held[0].Node.Get(), InLeft);
}

TEST_F(FVRSessionTest, TakingAwayTheRightToInteractDropsWhatBothHandsHold)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	AVornicTransformNode* InLeft = GrabbableNodeAt(Character->LeftHandController->GetActorLocation());
	AVornicTransformNode* InRight = GrabbableNodeAt(Character->RightHandController->GetActorLocation());
	ASSERT_TRUE(Handler->ScriptBeginGrab(Left, InLeft));
	ASSERT_TRUE(Handler->ScriptBeginGrab(Right, InRight));
	Player->ApplyCollabPermissions(false, true);
	EXPECT_FALSE(Handler->IsGrabbing(Right));
	EXPECT_FALSE(Handler->IsGrabbing(Left));
	EXPECT_TRUE(Character->GetGrabbed().IsEmpty());
}

TEST_F(FVRSessionTest, AHandsHitTargetRedrawsThatHandsBeamForTheHit)
{
	AVornicVRCharacter* Character = Start(StandingScript(FRotator::ZeroRotator));
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	const FVector From = Hand->ArcDirection->GetComponentLocation();
	const FVector Along = Hand->ArcDirection->GetForwardVector();
	AActor* Wall = Play->GetWorld()->SpawnActor<AActor>();
	AddBox(Wall, From + Along * 300.0, FVector(5.0, 200.0, 200.0));

	for (const bool bByChannel : {false, true})
	{
		Hand->bBeamOnTarget = false;
		FHitResult Hit;
		const bool bHit = bByChannel ? Character->GetHitTargetByChannel(Hit, ECC_WorldStatic, Right) : Character->GetHitTarget(Hit, Right);
		ASSERT_TRUE(bHit) << bByChannel;
		EXPECT_EQ(Hit.GetActor(), Wall);
		EXPECT_TRUE(Hand->bBeamOnTarget) << bByChannel;
		EXPECT_LT(FVector::Dist(Hand->BeamEndPoint->GetComponentLocation(), Hit.Location), 1.0) << bByChannel;
	}
	// The other hand's beam is left as it was.
	Character->LeftHandController->bBeamOnTarget = true;
	FHitResult Hit;
	Character->GetHitTarget(Hit, Right);
	EXPECT_TRUE(Character->LeftHandController->bBeamOnTarget);

	// Pointing at nothing: the beam is off target.
	Wall->Destroy();
	Play->Tick(Frame);
	EXPECT_FALSE(Character->GetHitTarget(Hit, Right));
	EXPECT_FALSE(Hand->bBeamOnTarget);
}

TEST_F(FVRSessionTest, TheControllersFlySwitchFliesAHeadsetUserByItsOwnSwitch)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Player->SetUserFlyMode(true);
	EXPECT_TRUE(Character->IsVRFlying());
	EXPECT_EQ(Movement->MovementMode, MOVE_Flying);
	EXPECT_TRUE(Movement->bCheatFlying);
	Player->SetUserFlyMode(false);
	EXPECT_FALSE(Character->IsVRFlying());
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_FALSE(Movement->bCheatFlying);
	// A scene's navigation command takes the same path for a headset user.
	Player->SetUserNavigationMode(TEXT("fly"));
	EXPECT_TRUE(Character->IsVRFlying());
	Player->SetUserNavigationMode(TEXT("Walk"));
	EXPECT_FALSE(Character->IsVRFlying());
}

TEST_F(FVRSessionTest, RecentringAPawnThatNoMachineOwnsPlacesItHere)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	// A headset pawn without a controller: there is no owner's machine to tell.
	AVornicVROculusCharacter* Unowned = Play->GetWorld()->SpawnActor<AVornicVROculusCharacter>(FVector(0.0, 400.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(Unowned, nullptr);
	ASSERT_FALSE(Unowned->IsLocallyControlled());
	Unowned->SetPositionAndView(FVector(250.0, 40.0, 0.0), FRotator(0.0, 90.0, 0.0));
	EXPECT_TRUE(Unowned->GetActorLocation().Equals(FVector(250.0, 40.0, 0.0), 1e-3));
	EXPECT_NEAR(Unowned->GetActorRotation().Yaw, 90.0, 1e-3);
	// Its own call from the server lands here too and changes nothing further.
	Unowned->Client_SetPositionAndView(FVector(-500.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
	EXPECT_TRUE(Unowned->GetActorLocation().Equals(FVector(250.0, 40.0, 0.0), 1e-3));
}

TEST_F(FVRSessionTest, TheMiddleMouseButtonWalksAndOpensTheHubMenu)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	ASSERT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eTeleport);
	ASSERT_EQ(Character->GetHubMenu(), nullptr);
	UEnhancedInputLocalPlayerSubsystem* Input = Player->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
	ASSERT_NE(Character->IAMiddleMouseButton, nullptr);
	// Pressed for a frame and let go.
	Input->InjectInputForAction(Character->IAMiddleMouseButton, FInputActionValue(1.0f));
	Play->Tick(Frame);
	Play->Tick(Frame);
	EXPECT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eWalk);
	ASSERT_NE(Character->GetHubMenu(), nullptr);
	EXPECT_TRUE(Character->GetHubMenu()->IsMenuShown());
}

TEST_F(FVRSessionTest, TheHandsBeamAndArcCarryTheirMeshesAndColours)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	EXPECT_NE(Hand->BeamSpline->GetStaticMesh(), nullptr);
	EXPECT_NE(Hand->BeamEndPoint->GetStaticMesh(), nullptr);
	EXPECT_NE(Hand->TeleportCylinder->GetStaticMesh(), nullptr);
	EXPECT_NE(Hand->Pencil->GetStaticMesh(), nullptr);
	// The beam's colour goes to its own instance, which the end sphere shares.
	ASSERT_NE(Hand->BeamMaterial, nullptr);
	EXPECT_EQ(Hand->BeamEndPoint->GetMaterial(0), Hand->BeamMaterial);
	Hand->SetBeamColor(AVornicVRCharacter::BeamRed);
	FLinearColor Colour;
	ASSERT_TRUE(Hand->BeamMaterial->GetVectorParameterValue(FMaterialParameterInfo(FName(TEXT("Color"))), Colour));
	EXPECT_TRUE(Colour.Equals(AVornicVRCharacter::BeamRed));
}

TEST_F(FVRSessionTest, AControllerThatLosesTrackingHidesItsHandOnlyWhileBothHandsAreThere)
{
	for (const bool bLeftHandGone : {false, true})
	{
		SCOPED_TRACE(bLeftHandGone ? "left hand gone" : "both hands");
		FXRScript Script = StandingScript();
		Script.AddControllerPose(0.5, EControllerHand::Right, ETrackingStatus::NotTracked, FVector(30.0, 20.0, 120.0), FRotator::ZeroRotator);
		AVornicVRCharacter* Character = Start(Script);
		ASSERT_NE(Character, nullptr);
		RunTo(0.2);
		AVornicVRActor* Right = Character->RightHandController;
		ASSERT_NE(Right, nullptr);
		ASSERT_FALSE(Right->IsHidden());
		if (bLeftHandGone)
		{
			Character->LeftHandController->Destroy();
		}
		RunTo(0.8);
		EXPECT_EQ(Right->IsHidden(), !bLeftHandGone);
		TearDown();
	}
}
