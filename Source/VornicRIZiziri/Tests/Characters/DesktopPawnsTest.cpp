// Desktop, touch and mechanical pawns driven by injected input: speed modes and running, walking
// with its dead zones, flying, explore mode, grabbing with the virtual hand at the view's hit, the
// touch grab that outlives the finger, the mechanical wheel zoom and the footsteps.
#include "../Play/PlayTestWorld.h"
#include "BlockingBoxes.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Components/ArrowComponent.h"
#include "Characters/VornicCharacterMovementComponent.h"
#include "Tools/VornicPreviewLinesActor.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "Components/BoxComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Components/AudioComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/DrawSphereComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "EnhancedInputSubsystems.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Sound/SoundWave.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	class DesktopPawns : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			Play->GameState->StartData.bHasStartView = true;
			// A floor to walk on.
			Block(FVector(0, 0, -50), FVector(5000, 5000, 50));
		}
		void TearDown() override { Play.reset(); }

		UBoxComponent* Block(const FVector& Centre, const FVector& HalfSize)
		{
			return SpawnBlockingBox(Play->GetWorld(), Centre, HalfSize);
		}

		// A grabbable node: a blocking box with a grab action.
		AVornicTransformNode* GrabbableNode(const FVector& Centre) { return SpawnBlockingBoxNode(Play->GetWorld(), Centre, true); }

		template <typename T>
		T* Switch(ENavigationMode Mode, const FVector& Where = FVector(0, 0, 92))
		{
			Player->SetNavigationType(Mode, Where, FQuat::Identity);
			return Cast<T>(Player->GetPawn());
		}

		UEnhancedInputLocalPlayerSubsystem* Input() const
		{
			return Player->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
		}
		// One frame with the action held at Value.
		void Hold(const UInputAction* Action, float Value, float Dt = 1.0f / 60.0f)
		{
			ASSERT_NE(Action, nullptr);
			Input()->InjectInputForAction(Action, FInputActionValue(Value));
			Play->Tick(Dt);
		}
		void Press(const UInputAction* Action) { Hold(Action, 1.0f); }
		// A frame without the action: a held one completes.
		void Release() { Play->Tick(); }

		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
	};
}

TEST_F(DesktopPawns, SpeedModesAndRunningSetTheSpeeds)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UCharacterMovementComponent* Movement = Desktop->GetCharacterMovement();
	struct FCase
	{
		ECharacterSpeedMode Mode;
		float Speed;
	};
	for (const FCase& Case : {FCase{ECharacterSpeedMode::eWalkSpeed, 150.f}, FCase{ECharacterSpeedMode::eJogSpeed, 400.f},
			 FCase{ECharacterSpeedMode::eRunSpeed, 1000.f}})
	{
		Desktop->SetSpeedMode(Case.Mode);
		EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, Case.Speed);
		EXPECT_FLOAT_EQ(Movement->MaxFlySpeed, Case.Speed);
		Hold(Desktop->IARun, 1.0f);
		EXPECT_TRUE(Desktop->IsRunning());
		EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, Case.Speed + 1000.f);
		Release();
		EXPECT_FALSE(Desktop->IsRunning());
		EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, Case.Speed);
	}
	// The speed key toggles walk and jog; from run it goes to walk.
	Press(Desktop->IAToggleCharacterSpeed);
	Release();
	EXPECT_EQ(Desktop->GetSpeedMode(), ECharacterSpeedMode::eWalkSpeed);
	Press(Desktop->IAToggleCharacterSpeed);
	Release();
	EXPECT_EQ(Desktop->GetSpeedMode(), ECharacterSpeedMode::eJogSpeed);
	// The multiplier scales every mode.
	Desktop->SpeedMultiplier = 2.0f;
	Desktop->SetSpeedMode(ECharacterSpeedMode::eWalkSpeed);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 300.f);
}

TEST_F(DesktopPawns, WalkingFollowsTheViewWithItsDeadZones)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.5f);
	const FVector Start = Desktop->GetActorLocation();
	// Sideways input below 0.4 moves nothing.
	for (int32 i = 0; i < 30; ++i)
	{
		Hold(Desktop->IAMoveRight, 0.3f);
	}
	EXPECT_NEAR((Desktop->GetActorLocation() - Start).Size2D(), 0.0, 1.0);
	// Forward input moves along the view at most at the jog speed.
	for (int32 i = 0; i < 60; ++i)
	{
		Hold(Desktop->IAMoveForward, 1.0f);
	}
	const FVector Moved = Desktop->GetActorLocation() - Start;
	EXPECT_GT(Moved.X, 200.0);
	EXPECT_LE(Moved.X, 401.0);
	EXPECT_NEAR(Moved.Y, 0.0, 1.0);
	// Turning the view turns the walk.
	for (int32 i = 0; i < 10; ++i)
	{
		Hold(Desktop->IATurn, 3.0f);
	}
	EXPECT_GT(FMath::Abs(Player->GetControlRotation().Yaw), 1.0);
}

TEST_F(DesktopPawns, ATeleportLeavesTheUserWeightlessAtRestUntilTheNextStep)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UCharacterMovementComponent* Movement = Desktop->GetCharacterMovement();
	Play->TickFor(0.5f);
	const double Yaw = Desktop->GetActorRotation().Yaw;
	Desktop->TeleportToLocation(FTransform(FRotator(0, Yaw + 90.0, 0), FVector(500, 0, 400)));
	EXPECT_TRUE(Desktop->GetActorLocation().Equals(FVector(500, 0, 400), 1e-3));
	EXPECT_NEAR(Desktop->GetActorRotation().Yaw, Yaw, 1e-3) << "the rotation is not used";
	EXPECT_EQ(Movement->GravityScale, 0.0f);
	EXPECT_TRUE(Movement->Velocity.IsZero());
	Play->TickFor(0.5f);
	EXPECT_NEAR(Desktop->GetActorLocation().Z, 400.0, 1.0);
	// The first step ends the weightless state and the user falls to the floor.
	Hold(Desktop->IAMoveForward, 1.0f);
	EXPECT_EQ(Movement->GravityScale, 1.0f);
	Play->TickFor(1.0f);
	EXPECT_LT(Desktop->GetActorLocation().Z, 200.0);
}

TEST_F(DesktopPawns, FlyingShrinksTheCapsuleAtTheEyeAndLookingUpClimbs)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.5f);
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	Player->SetFlyMode(true);
	EXPECT_TRUE(Desktop->IsFlying());
	EXPECT_NEAR(Desktop->GetActorLocation().Z, Eye.Z, 1e-3);
	EXPECT_NEAR(Desktop->CameraComponent->GetComponentLocation().Z, Eye.Z, 1e-3);
	EXPECT_LE(Desktop->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), Desktop->GetCapsuleComponent()->GetUnscaledCapsuleRadius());
	// Looking up and flying forward climbs.
	Player->SetControlRotation(FRotator(45, 0, 0));
	for (int32 i = 0; i < 30; ++i)
	{
		Hold(Desktop->IAMoveForward, 1.0f);
	}
	EXPECT_GT(Desktop->GetActorLocation().Z, Eye.Z + 20.0);
	// Landing: half height 90 with the capsule centre 84.96 below the eye.
	const FVector FlyingEye = Desktop->CameraComponent->GetComponentLocation();
	Player->SetFlyMode(false);
	EXPECT_FALSE(Desktop->IsFlying());
	EXPECT_FLOAT_EQ(Desktop->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 90.f);
	EXPECT_NEAR(Desktop->GetActorLocation().Z, FlyingEye.Z - 84.96, 1e-3);
	EXPECT_NEAR(Desktop->CameraComponent->GetComponentLocation().Z, FlyingEye.Z, 1e-3);
	// The mechanical mode has no fly mode.
	Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	Player->bFlyMode = false;
	Player->SetFlyMode(true);
	EXPECT_FALSE(Player->bFlyMode);
}

TEST_F(DesktopPawns, ExploreModeShowsTheCursorAndTurnsOnlyWhileHeld)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Player->SetExploreMode(true);
	EXPECT_TRUE(Desktop->IsExploreMode());
	EXPECT_TRUE(Player->ShouldShowMouseCursor());
	const double Yaw = Player->GetControlRotation().Yaw;
	for (int32 i = 0; i < 5; ++i)
	{
		Hold(Desktop->IATurn, 3.0f);
	}
	EXPECT_NEAR(Player->GetControlRotation().Yaw, Yaw, 1e-6);
	Desktop->SetExploreLookHeld(true);
	for (int32 i = 0; i < 5; ++i)
	{
		Hold(Desktop->IATurn, 3.0f);
	}
	EXPECT_GT(FMath::Abs(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw)), 1.0);
	Player->SetExploreMode(false);
	EXPECT_FALSE(Player->ShouldShowMouseCursor());
}

TEST_F(DesktopPawns, TheHandGrabsTheNodeAtTheHitAndReturnsToRestOnRelease)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.3f);
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(300, 0, 0));
	UVornicActionGrabComponent* Action = Node->FindComponentByClass<UVornicActionGrabComponent>();

	// Without the hand a press grabs nothing, and its release leaves the hidden hand's animation be.
	Desktop->MeshHand->Play(false);
	Desktop->MeshHand->SetPosition(0.4f);
	Press(Desktop->IAInteract0);
	Release();
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_TRUE(Desktop->MeshHand->IsPlaying());
	EXPECT_GT(Desktop->MeshHand->GetPosition(), 0.4f);

	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	EXPECT_TRUE(Desktop->MeshHand->GetRelativeLocation().Equals(AVornicDesktopCharacter::HandRestLocation, 1e-6));
	Play->Tick();
	// Reaching: the grab sphere rests on the node's near face.
	EXPECT_NEAR(Desktop->GrabComponent->GetComponentLocation().X, Eye.X + 280.0, 1.0);

	Press(Desktop->IAInteract0);
	EXPECT_TRUE(Desktop->isGrabbing);
	EXPECT_TRUE(Desktop->InteractionHandler->IsGrabbing(0));
	EXPECT_TRUE(Action->IsGrabbingActive());
	EXPECT_NEAR(Desktop->MeshHand->GetComponentLocation().X, Eye.X + 280.0, 1.0);
	// The held node follows the view.
	Hold(Desktop->IAInteract0, 1.0f);
	Desktop->SetActorLocation(Desktop->GetActorLocation() + FVector(0, 100, 0));
	Hold(Desktop->IAInteract0, 1.0f);
	EXPECT_NEAR(Node->GetActorLocation().Y, 100.0, 1.0);
	// While it holds, the hand's velocity is kept for the throw.
	Desktop->MeshHand->SetPhysicsLinearVelocity(FVector(250, 0, 40));
	Hold(Desktop->IAInteract0, 1.0f);
	EXPECT_TRUE(Desktop->GetPhysicsHandInfo(0).HandVelocity.Equals(FVector(250, 0, 40), 1e-6));

	Desktop->MeshHand->SetPosition(0.4f);
	Release();
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_FALSE(Action->IsGrabbingActive());
	EXPECT_TRUE(Desktop->MeshHand->GetRelativeLocation().Equals(AVornicDesktopCharacter::HandRestLocation, 1e-6));
	EXPECT_NEAR(Node->GetActorLocation().Y, 100.0, 1.0);
	// The release stops the shown hand's animation at its first frame.
	EXPECT_FALSE(Desktop->MeshHand->IsPlaying());
	EXPECT_FLOAT_EQ(Desktop->MeshHand->GetPosition(), 0.f);

	// Beyond the hand's reach nothing is grabbed and the hand stays at rest.
	Node->SetActorLocation(Eye + FVector(3000, 100, 0));
	Play->Tick();
	Press(Desktop->IAInteract0);
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_TRUE(Desktop->MeshHand->GetRelativeLocation().Equals(AVornicDesktopCharacter::HandRestLocation, 1e-6));
	Release();
	// Withdrawing the permission to interact lets go of the node and hides the hand.
	Node->SetActorLocation(Eye + FVector(300, 100, 0));
	Play->Tick();
	Press(Desktop->IAInteract0);
	ASSERT_TRUE(Desktop->isGrabbing);
	Player->ApplyCollabPermissions(false, true);
	EXPECT_FALSE(Desktop->HandShown());
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_FALSE(Action->IsGrabbingActive());
	Release();
	Player->ApplyCollabPermissions(true, true);
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	// Another interaction mode hides the hand, and the hand cannot be shown in it.
	Desktop->SetInteractionMode(EInteractionMode::Measurement);
	EXPECT_FALSE(Desktop->HandShown());
	Desktop->ToggleHandShown();
	EXPECT_FALSE(Desktop->HandShown());
}

// A touch press grabs what the finger touched: the grab sphere stays at the touched point, not at
// what lies ahead of the view.
TEST_F(DesktopPawns, ATouchPressGrabsTheTouchedNodeNotTheOneAheadOfTheView)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.3f);
	int32 SizeX = 0;
	int32 SizeY = 0;
	Player->GetViewportSize(SizeX, SizeY);
	ASSERT_GT(SizeX, 0);
	Player->SetShowMouseCursor(true);
	Player->GetLocalPlayer()->ViewportClient->SetMousePosition(FVector2D(SizeX * 0.8, SizeY * 0.5));
	FVector Origin;
	FVector Direction;
	ASSERT_TRUE(Player->DeprojectMousePositionToWorld(Origin, Direction));
	AVornicTransformNode* Ahead = GrabbableNode(Desktop->CameraComponent->GetComponentLocation() + Desktop->CameraComponent->GetForwardVector() * 300.0);
	AVornicTransformNode* Touched = GrabbableNode(Origin + Direction * 250.0);
	Player->bTouchInterfaceToggled = true;
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	Play->Tick();
	Press(Desktop->IAInteract0);
	ASSERT_TRUE(Desktop->isGrabbing);
	EXPECT_TRUE(Touched->FindComponentByClass<UVornicActionGrabComponent>()->IsGrabbingActive());
	EXPECT_FALSE(Ahead->FindComponentByClass<UVornicActionGrabComponent>()->IsGrabbingActive());
	Release();
	Player->bTouchInterfaceToggled = false;
}

// On the other machines the hand shows and hides what it carries; the own machine's toggle leaves
// the hand's children as they are.
TEST_F(DesktopPawns, AnotherMachineShowsAndHidesTheHandWithWhatItCarries)
{
	AVornicDesktopCharacter* Pawn = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Pawn, nullptr);
	USceneComponent* Carried = NewObject<USceneComponent>(Pawn);
	Carried->SetupAttachment(Pawn->MeshHand);
	Carried->RegisterComponent();
	Carried->SetVisibility(false);
	Pawn->bServerMeshHandVisiblity = true;
	Pawn->OnRep_MeshHandVisiblity();
	EXPECT_TRUE(Pawn->HandShown());
	EXPECT_TRUE(Carried->IsVisible());
	EXPECT_EQ(Pawn->GrabComponent->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	Pawn->bServerMeshHandVisiblity = false;
	Pawn->OnRep_MeshHandVisiblity();
	EXPECT_FALSE(Pawn->HandShown());
	EXPECT_FALSE(Carried->IsVisible());
	EXPECT_EQ(Pawn->GrabComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	Pawn->ToggleHandShown();
	ASSERT_TRUE(Pawn->HandShown());
	EXPECT_FALSE(Carried->IsVisible());
}

TEST_F(DesktopPawns, AnActionBoundAsAnInteractionBeginsItOnPressAndEndsItOnRelease)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.3f);
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	GrabbableNode(Eye + FVector(300, 0, 0));
	Desktop->ToggleHandShown();
	Play->Tick();
	// A fresh action, bound like the interact keys: the desktop character's own press and release
	// handlers run (the hand grabs and lets go), with the id given at binding.
	UInputAction* Action = NewObject<UInputAction>();
	ASSERT_NE(Desktop->InputComponent, nullptr);
	Desktop->AddInteractionBinding(Desktop->InputComponent, Action, 0);
	Press(Action);
	EXPECT_TRUE(Desktop->isGrabbing);
	EXPECT_TRUE(Desktop->InteractionHandler->IsGrabbing(0));
	Hold(Action, 1.0f);
	EXPECT_TRUE(Desktop->isGrabbing) << "holding the action keeps the interaction";
	Release();
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_FALSE(Desktop->InteractionHandler->IsGrabbing(0));
	// Nothing is bound for a missing action.
	Desktop->AddInteractionBinding(Desktop->InputComponent, nullptr, 0);
	Play->Tick();
}

TEST_F(DesktopPawns, WhatTheShownHandsGrabSphereTouchesReachesTheHandler)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.3f);
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(300, 0, 0));
	auto Touched = [&] {
		const FVornicOverlapData* Record = Desktop->InteractionHandler->GetOverlapData(0);
		return Record && Record->GripNodes.ContainsByPredicate([&](const TWeakObjectPtr<AVornicTransformNode>& Held) { return Held.Get() == Node; });
	};
	Play->Tick();
	EXPECT_FALSE(Touched()) << "the hidden hand touches nothing";
	// Shown, the hand reaches the node's face and its sphere touches it.
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	Play->Tick();
	EXPECT_TRUE(Touched());
	// The node goes out of reach: the touch ends.
	Node->SetActorLocation(Eye + FVector(300, 0, 2000));
	Play->Tick();
	EXPECT_FALSE(Touched());
}

TEST_F(DesktopPawns, ADesktopCharacterTakesTheScenesViewAndBringsItsPreviewLinesForItsTime)
{
	Play->GameState->StartData.FieldOfView = 75.0f;
	Play->GameState->StartData.bDisableVRFlyingCollision = true;
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	EXPECT_FLOAT_EQ(Desktop->CameraComponent->FieldOfView, 75.0f);
	EXPECT_TRUE(Desktop->bFlyThrough);
	const TWeakObjectPtr<AVornicPreviewLinesActor> Lines = Desktop->LinesActor;
	ASSERT_TRUE(Lines.IsValid());
	// The preview's lines appear once its picture has faded in.
	Desktop->ShowPreviewTexture(FVector(300, 0, 100), nullptr);
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Play->Tick();
	}
	ASSERT_NE(Lines->Line1, nullptr);
	EXPECT_TRUE(Lines->Line1->IsVisible());
	// The lines go with the character.
	Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	Play->Tick();
	EXPECT_TRUE(!Lines.IsValid() || Lines->IsActorBeingDestroyed());

	// Before a scene gives a field of view the camera keeps its own.
	Play->GameState->StartData.FieldOfView = 0.0f;
	Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	EXPECT_GT(Desktop->CameraComponent->FieldOfView, 0.0f);
}

TEST_F(DesktopPawns, ACharacterSunkIntoWhatItStandsOnClimbsOutUpwards)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UVornicCharacterMovementComponent* Movement = Cast<UVornicCharacterMovementComponent>(Desktop->GetCharacterMovement());
	ASSERT_NE(Movement, nullptr);
	UBoxComponent* Floor = Block(FVector(0, 0, -200), FVector(100, 100, 50));
	UBoxComponent* Wall = Block(FVector(300, 0, 0), FVector(10, 100, 100));
	Movement->CurrentFloor.bBlockingHit = true;
	Movement->CurrentFloor.FloorDist = 0.0f;
	Movement->CurrentFloor.HitResult = FHitResult(Floor->GetOwner(), Floor, FVector::ZeroVector, FVector::UpVector);
	const auto Push = [](UPrimitiveComponent* Out, const FVector& Normal) {
		FHitResult Hit(Out->GetOwner(), Out, FVector::ZeroVector, Normal);
		Hit.bStartPenetrating = true;
		Hit.PenetrationDepth = 5.0f;
		return Hit;
	};
	const double Length = 5.125;
	// Sideways out of the floor's own box: straight up instead, as far.
	EXPECT_TRUE(Movement->GetPenetrationAdjustment(Push(Floor, FVector(1, 0, 0))).Equals(FVector(0, 0, Length), 1e-4));
	// Out of another actor, or a push tilted well off the horizontal: as computed.
	EXPECT_TRUE(Movement->GetPenetrationAdjustment(Push(Wall, FVector(1, 0, 0))).Equals(FVector(Length, 0, 0), 1e-4));
	const FVector Tilted = FVector(1, 0, 0.5).GetSafeNormal();
	EXPECT_TRUE(Movement->GetPenetrationAdjustment(Push(Floor, Tilted)).Equals(Tilted * Length, 1e-4));
	// Not while hovering above the floor.
	Movement->CurrentFloor.FloorDist = 1.0f;
	EXPECT_TRUE(Movement->GetPenetrationAdjustment(Push(Floor, FVector(1, 0, 0))).Equals(FVector(Length, 0, 0), 1e-4));
}

TEST_F(DesktopPawns, ATargetThatAsksForSceneBuildingSwitchesItOnWithTheNodeAsTheHandlersTarget)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UVornicInteractionHandler* Handler = Desktop->InteractionHandler;
	ASSERT_NE(Handler, nullptr);
	AVornicTransformNode* Node = GrabbableNode(FVector(300, 0, 92));
	// A target that does not ask for scene building while it is off changes nothing in the handler,
	// and the character has no target.
	FVornicSetTargetInfo Info;
	Desktop->SetSceneBuildTarget(Node, Info);
	EXPECT_FALSE(Handler->IsSceneBuildingActive());
	int32 Id = 7;
	EXPECT_EQ(Desktop->GetSceneBuildTarget(Id), nullptr);
	EXPECT_EQ(Id, 7) << "left as it was while scene building is off";
	// One that asks for it switches it on, with the node as the handler's target.
	Info.bEnableSceneBuild = true;
	Desktop->SetSceneBuildTarget(Node, Info);
	EXPECT_TRUE(Handler->IsSceneBuildingActive());
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), Node);
	EXPECT_EQ(Desktop->GetSceneBuildTarget(Id), Node);
	EXPECT_EQ(Id, Handler->GetMoveTargetID());

	// Switched to another node, the character answers the handler's new target.
	AVornicTransformNode* Other = GrabbableNode(FVector(300, 200, 92));
	Desktop->SetSceneBuildTarget(Other, Info);
	EXPECT_EQ(Desktop->GetSceneBuildTarget(Id), Other);
	// Switched off, it has none, whatever it was given last.
	Handler->SetSceneBuildingActive(false);
	ASSERT_FALSE(Handler->IsSceneBuildingActive());
	Id = 7;
	EXPECT_EQ(Desktop->GetSceneBuildTarget(Id), nullptr);
	EXPECT_EQ(Id, 7);
}

TEST_F(DesktopPawns, WritingPutsTheHandAwayAndTheDefaultModeLeavesIt)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UVornicInteractionHandler* Handler = Desktop->InteractionHandler;
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	Desktop->SetInteractionMode(EInteractionMode::Writing);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Writing);
	EXPECT_FALSE(Desktop->HandShown());
	// The default reset knows no writing of its own: the character still leaves it.
	Desktop->SetInteractionMode(EInteractionMode::None);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
}

TEST_F(DesktopPawns, APawnThatBuildsNoSceneKeepsNoTargetAndLeavesTheIdAsItWas)
{
	// A room peer's avatar offers no scene building of its own: the character defaults answer.
	AVornicCollabPeerAvatar* Avatar = Play->GetWorld()->SpawnActor<AVornicCollabPeerAvatar>();
	ASSERT_NE(Avatar, nullptr);
	IVornicCharacterInterface* Character = Avatar;
	FVornicSetTargetInfo Info;
	Info.bEnableSceneBuild = true;
	Info.InteractionID = 0;
	Character->SetSceneBuildTarget(GrabbableNode(FVector(300, 0, 92)), Info);
	Character->SetInteractionMode(EInteractionMode::SceneBuilding);
	int32 Id = 5;
	EXPECT_EQ(Character->GetSceneBuildTarget(Id), nullptr);
	EXPECT_EQ(Id, 5);
	EXPECT_EQ(Character->GetInteractionModeType(), EInteractionMode::None);
}

TEST_F(DesktopPawns, TheHUDDrawsTheCrosshairForTheDotTheHandExploreLookAndThePointersKindAndTheWidgetTheScissors)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	Hud->SetupViewerWidgets();
	UVornicCharacterWidget* Widget = Hud->GetCharacterWidget();
	ASSERT_NE(Widget, nullptr);
	const auto Drawn = [&] {
		Hud->PostRender();
		return Hud->GetCrosshair().bDrawn;
	};
	EXPECT_FALSE(Drawn());

	// The dot is the HUD's crosshair at the viewport's centre, in the dot's colour; the widget's own
	// dot and the sphere stay hidden.
	Desktop->ShowDotCursor(true, FColor::Red);
	ASSERT_TRUE(Drawn());
	int32 Width = 0;
	int32 Height = 0;
	Player->GetViewportSize(Width, Height);
	EXPECT_TRUE(Hud->GetCrosshair().Centre.Equals(FVector2D(Width * 0.5, Height * 0.5)));
	EXPECT_EQ(Hud->GetCrosshair().Color, FColor::Red);
	EXPECT_FALSE(Widget->IsDotShown());
	EXPECT_FALSE(Desktop->SphereTargetComponent->IsVisible());
	// Not while the mouse cursor is shown.
	Desktop->ToggleMouse(true);
	EXPECT_FALSE(Drawn());
	Desktop->ToggleMouse(false);
	Desktop->ShowDotCursor(false, FColor::White);
	EXPECT_FALSE(Drawn());

	// While the hand is shown the crosshair stays, whatever the request.
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	Desktop->ShowDotCursor(false, FColor::Green);
	EXPECT_TRUE(Drawn());
	EXPECT_EQ(Hud->GetCrosshair().Color, FColor::Green);
	// On the touch interface there is none.
	Player->bTouchInterfaceToggled = true;
	Desktop->ShowDotCursor(true, FColor::White);
	EXPECT_FALSE(Desktop->bDotCursorShown);
	EXPECT_FALSE(Drawn());
	Player->bTouchInterfaceToggled = false;
	Desktop->ToggleHandShown();
	Desktop->ShowDotCursor(false, FColor::White);

	// Explore-look held draws a white one with the cursor shown.
	Desktop->SetExploreMode(true);
	EXPECT_FALSE(Drawn());
	Desktop->SetExploreLookHeld(true);
	ASSERT_TRUE(Drawn());
	EXPECT_EQ(Hud->GetCrosshair().Color, FColor::White);
	Desktop->SetExploreLookHeld(false);
	Desktop->SetExploreMode(false);

	// The scissors are the widget's.
	Desktop->ShowScissorsCursor(true);
	EXPECT_TRUE(Widget->IsScissorsShown());
	EXPECT_TRUE(Desktop->IsScissorsCursorShown());
	Desktop->ShowScissorsCursor(false);
	EXPECT_FALSE(Widget->IsScissorsShown());

	// The pointer indicator picks a white or red dot or the scissors by its kind (the handler's
	// record of the pointer set as its tracing would).
	FInteractionData* Record = const_cast<FInteractionData*>(Desktop->InteractionHandler->GetInteractionData(0));
	ASSERT_NE(Record, nullptr);
	struct FCase
	{
		bool bIndicator;
		EVornicIndicator Kind;
		bool bShown;
		bool bDot;
		FColor Colour;
		bool bScissors;
	};
	const FCase Cases[] = {
		{true, 0, true, true, FColor::White, false},
		{true, 1, true, true, FColor(255, 0, 0, 255), false},
		{true, 4, true, false, FColor::White, true},
		{true, 6, true, true, FColor::White, false},
		{true, 7, false, false, FColor::White, false},
		{false, 2, false, false, FColor::White, false},
	};
	for (const FCase& Case : Cases)
	{
		Record->bShowIndicator = Case.bIndicator;
		Record->Indicator = Case.Kind;
		EXPECT_EQ(Desktop->UpdateIndicator(0), Case.bShown) << "kind " << Case.Kind;
		Hud->PostRender();
		EXPECT_EQ(Hud->GetCrosshair().bDrawn, Case.bDot) << "kind " << Case.Kind;
		if (Case.bDot)
		{
			EXPECT_EQ(Hud->GetCrosshair().Color, Case.Colour) << "kind " << Case.Kind;
		}
		EXPECT_EQ(Widget->IsScissorsShown(), Case.bScissors) << "kind " << Case.Kind;
	}
	// With the mouse cursor shown there is no indicator.
	Record->bShowIndicator = true;
	Record->Indicator = 0;
	Desktop->ToggleMouse(true);
	EXPECT_FALSE(Desktop->UpdateIndicator(0));
	Hud->PostRender();
	EXPECT_FALSE(Hud->GetCrosshair().bDrawn);
}

TEST_F(DesktopPawns, TheTouchGrabOutlivesTheFingerUntilReleased)
{
	AVornicTouchCharacter* Touch = Switch<AVornicTouchCharacter>(ENavigationMode::eMobile);
	ASSERT_NE(Touch, nullptr);
	Play->TickFor(0.3f);
	const FVector Eye = Touch->CameraComponent->GetComponentLocation();
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(200, 0, 0));
	Touch->ToggleHandShown();
	Play->Tick();
	Press(Touch->IAInteract0);
	EXPECT_TRUE(Touch->IsTouchGrabActive());
	Release();
	// The finger lifted; the node is still held.
	EXPECT_TRUE(Touch->InteractionHandler->IsGrabbing(0));
	EXPECT_TRUE(Node->FindComponentByClass<UVornicActionGrabComponent>()->IsGrabbingActive());
	Press(Touch->IAReleaseTouchGrab);
	Release();
	EXPECT_FALSE(Touch->IsTouchGrabActive());
	EXPECT_FALSE(Touch->InteractionHandler->IsGrabbing(0));

	// A touch within half a second of the last accepted one begins nothing.
	Press(Touch->IAInteract0);
	Release();
	EXPECT_FALSE(Touch->IsTouchGrabActive());
	Play->TickFor(AVornicTouchCharacter::TouchInteractionPause);
	Press(Touch->IAInteract0);
	EXPECT_TRUE(Touch->IsTouchGrabActive());
}

// The orbit camera tells its controller's listeners that it was possessed, as every user pawn does
// (worn gadgets move onto the new pawn through it).
TEST_F(DesktopPawns, AMechanicalPawnAnnouncesItsPossession)
{
	TArray<APawn*> Announced;
	Player->PawnPossessedEvent.AddLambda([&Announced](APawn* Pawn) { Announced.Add(Pawn); });
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	EXPECT_EQ(Announced.FilterByPredicate([Mechanical](const APawn* Pawn) { return Pawn == Mechanical; }).Num(), 1);
}

// The orbit camera floats: no capsule under it and nothing of it blocks, so no trace or walking user
// meets it, on any channel.
TEST_F(DesktopPawns, TheOrbitCameraIsAFloatingPawnThatNothingMeets)
{
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	EXPECT_EQ(Cast<UPrimitiveComponent>(Mechanical->GetRootComponent()), nullptr);
	EXPECT_NE(Cast<UFloatingPawnMovement>(Mechanical->GetMovementComponent()), nullptr);
	Mechanical->SetActorLocation(FVector(0, 0, 300));
	for (const ECollisionChannel Channel : {ECC_Pawn, ECC_Visibility, ECC_WorldStatic, ECC_GameTraceChannel1})
	{
		SCOPED_TRACE(int32(Channel));
		FHitResult Hit;
		Play->GetWorld()->LineTraceSingleByChannel(Hit, FVector(-500, 0, 300), FVector(500, 0, 300), Channel);
		EXPECT_NE(Hit.GetActor(), Mechanical);
		Play->GetWorld()->LineTraceSingleByChannel(Hit, FVector(0, 0, 800), FVector(0, 0, 100), Channel);
		EXPECT_NE(Hit.GetActor(), Mechanical);
	}
}

TEST_F(DesktopPawns, TheMechanicalWheelZoomsTowardsTheTargetAndNeverPastIt)
{
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	// An empty scene has nothing to frame (no bounds): fitting leaves the camera where it is.
	Play->MakeMainDocument();
	Mechanical->SetActorLocation(FVector(300, -200, 150));
	const FVector Before = Mechanical->GetActorLocation();
	Mechanical->FitScene();
	EXPECT_TRUE(Mechanical->GetActorLocation().Equals(Before, 1e-6));

	Mechanical->SetTarget(FVector(0, 0, 100), 1000.f, false);
	const FVector Target(0, 0, 100);
	EXPECT_NEAR((Mechanical->GetActorLocation() - Target).Size(), 1000.0, 1e-3);
	// One wheel step: a tenth of the distance, spread over the following frames.
	Hold(Mechanical->IAMouseWheel, 1.0f);
	Play->TickFor(1.0f);
	EXPECT_NEAR((Mechanical->GetActorLocation() - Target).Size(), 900.0, 5.0);
	// A huge wheel step still leaves the camera in front of the target.
	const FVector Side = (Mechanical->GetActorLocation() - Target).GetSafeNormal();
	Mechanical->OnMouseWheelZoom(1000.0f);
	Play->Tick(1.0f);
	const FVector After = Mechanical->GetActorLocation() - Target;
	EXPECT_GT(After.Size(), 0.0);
	EXPECT_GT(FVector::DotProduct(After, Side), 0.0);
}

TEST_F(DesktopPawns, LettersDigitsAndTheGraveAccentReachTheSceneLogicWhileInteractionIsAllowed)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	ASSERT_EQ(Desktop->KeyActions.Num(), 37);
	TArray<FString> Pressed;
	TArray<FString> Released;
	const FDelegateHandle OnPress = AVornicController::OnKeyPressed.AddLambda([&](const FString& Key, AVornicController*) { Pressed.Add(Key); });
	const FDelegateHandle OnRelease = AVornicController::OnKeyReleased.AddLambda([&](const FString& Key, AVornicController*) { Released.Add(Key); });
	for (const int32 Index : {0, 25, 26, 35, 36})
	{
		Press(Desktop->KeyActions[Index]);
		Release();
	}
	const TArray<FString> Expected = {TEXT("A"), TEXT("Z"), TEXT("0"), TEXT("9"), TEXT("`")};
	EXPECT_EQ(Pressed, Expected);
	EXPECT_EQ(Released, Expected);
	// With interaction switched off no key reaches the scene.
	Player->ToggleAllInteractions(false);
	Press(Desktop->KeyActions[0]);
	Release();
	EXPECT_EQ(Pressed.Num(), 5);
	AVornicController::OnKeyPressed.Remove(OnPress);
	AVornicController::OnKeyReleased.Remove(OnRelease);
}

TEST_F(DesktopPawns, FootstepsPlayWhileWalkingWithThePitchOfTheSpeed)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	// The build's own footstep: a short sound, not a loop.
	const USoundWave* Built = Cast<USoundWave>(Desktop->FootstepSound);
	ASSERT_NE(Built, nullptr);
	EXPECT_GT(Built->GetDuration(), 0.1f);
	EXPECT_LT(Built->GetDuration(), 1.0f);
	EXPECT_FALSE(Built->IsLooping());
	USoundWave* Steps = NewObject<USoundWave>(Desktop);
	Steps->Duration = 0.5f;
	Desktop->FootstepSound = Steps;
	Play->TickFor(0.5f);
	EXPECT_EQ(Desktop->GetFootstepAudio(), nullptr);
	for (int32 i = 0; i < 10; ++i)
	{
		Hold(Desktop->IAMoveForward, 1.0f);
	}
	UAudioComponent* Audio = Desktop->GetFootstepAudio();
	ASSERT_NE(Audio, nullptr);
	EXPECT_EQ(Audio->GetSound(), Steps);
	EXPECT_TRUE(Audio->IsPlaying());
	// Jog (0.4 of the base speed) times 3.5; running adds 1.
	EXPECT_FLOAT_EQ(Audio->PitchMultiplier, 0.4f * 3.5f);
	Input()->InjectInputForAction(Desktop->IARun, FInputActionValue(1.0f));
	Hold(Desktop->IAMoveForward, 1.0f);
	EXPECT_FLOAT_EQ(Desktop->GetFootstepAudio()->PitchMultiplier, 0.4f * 3.5f + 1.0f);
	// The sound ended while walking on: a new one starts.
	for (int32 i = 0; i < 40; ++i)
	{
		Hold(Desktop->IAMoveForward, 1.0f);
	}
	ASSERT_NE(Desktop->GetFootstepAudio(), nullptr);
	EXPECT_TRUE(Desktop->GetFootstepAudio()->IsPlaying());
	// Standing still stops the steps at once.
	Desktop->GetCharacterMovement()->StopMovementImmediately();
	Play->Tick();
	EXPECT_EQ(Desktop->GetFootstepAudio(), nullptr);
}

TEST_F(DesktopPawns, TheShownHandGrabsANodeOnlyWithinItsReach)
{
	struct FCase
	{
		double Distance;
		bool bGrabs;
	};
	const FCase Cases[] = {{1300.0, true}, {1700.0, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Distance);
		AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
		ASSERT_NE(Desktop, nullptr);
		Play->TickFor(0.3f);
		AVornicTransformNode* Node = GrabbableNode(Desktop->CameraComponent->GetComponentLocation() + FVector(Case.Distance, 0, 0));
		Desktop->ToggleHandShown();
		ASSERT_TRUE(Desktop->HandShown());
		Play->Tick();
		Press(Desktop->IAInteract0);
		EXPECT_EQ(Desktop->InteractionHandler->IsGrabbing(0), Case.bGrabs);
		Release();
		Node->Destroy();
	}
}

TEST_F(DesktopPawns, TheHandIsSeeThroughWhileItHoldsAndItsPlacesAreSentOnlyWhenTheyChange)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	ASSERT_NE(Desktop->HandMaterial, nullptr);
	EXPECT_NE(Desktop->MeshHand->GetAnimInstance(), nullptr) << "the hand is posed by its animation class";
	EXPECT_NE(Desktop->HandGrabAnimSequence, nullptr) << "the hand's idle clip is loaded with it";
	// The grab sphere draws its outline only when shown; it is hidden in game.
	ASSERT_TRUE(Desktop->GrabComponent->IsA<UDrawSphereComponent>());
	EXPECT_FALSE(Desktop->GrabComponent->IsVisible());
	Play->TickFor(0.3f);
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	GrabbableNode(Eye + FVector(300, 0, 0));
	Desktop->ToggleHandShown();
	ASSERT_TRUE(Desktop->HandShown());
	Play->TickFor(0.2f);
	// Standing still: nothing more goes to the server.
	const int32 HandSends = Desktop->GetHandTransformSends();
	const int32 GrabSends = Desktop->GetGrabTransformSends();
	EXPECT_GT(HandSends, 0);
	EXPECT_GT(GrabSends, 0);
	Play->TickFor(0.2f);
	EXPECT_EQ(Desktop->GetHandTransformSends(), HandSends);
	EXPECT_EQ(Desktop->GetGrabTransformSends(), GrabSends);
	// The wheel pushes the hand: one send for the change.
	Desktop->OnMouseWheel(5.0f);
	Play->TickFor(0.2f);
	EXPECT_EQ(Desktop->GetHandTransformSends(), HandSends + 1);

	Press(Desktop->IAInteract0);
	ASSERT_TRUE(Desktop->isGrabbing);
	EXPECT_FLOAT_EQ(Desktop->GetHandOpacity(), 0.3f);
	Release();
	EXPECT_FALSE(Desktop->isGrabbing);
	EXPECT_FLOAT_EQ(Desktop->GetHandOpacity(), 1.0f);

	// The server refuses places that are no transforms.
	FTransform Bad = FTransform::Identity;
	Bad.SetTranslation(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0));
	EXPECT_FALSE(Desktop->Server_SendGrabTransform_Validate(Bad));
	EXPECT_FALSE(Desktop->Server_SendHandTransform_Validate(Bad));
	Desktop->Server_SendGrabTransform_Implementation(Bad);
	EXPECT_FALSE(Desktop->ServerGrabTransform.ContainsNaN());
}

TEST_F(DesktopPawns, OtherMachinesDrawTheBeamToTheHitOrStraightOnFromInsideAWall)
{
	// Another user's character as this machine holds it: not controlled here.
	AVornicDesktopCharacter* Other = Play->GetWorld()->SpawnActor<AVornicDesktopCharacter>(FVector(0, 0, 92), FRotator::ZeroRotator);
	ASSERT_NE(Other, nullptr);
	ASSERT_FALSE(Other->IsLocallyControlled());
	ASSERT_NE(Other->BeamMaterial, nullptr);
	EXPECT_FALSE(Other->BeamSpline->IsVisible());
	// Drawn over in-world panels.
	for (const UPrimitiveComponent* Part : {static_cast<UPrimitiveComponent*>(Other->BeamSpline), static_cast<UPrimitiveComponent*>(Other->BeamEndPoint)})
	{
		EXPECT_TRUE(Part->bRenderCustomDepth);
		EXPECT_EQ(Part->CustomDepthStencilValue, 200);
	}
	Block(FVector(600, 0, 150), FVector(50, 500, 500));
	Other->Multicast_ShowBeam_Implementation(true);
	EXPECT_TRUE(Other->BeamSpline->IsVisible());
	EXPECT_TRUE(Other->BeamEndPoint->IsVisible());
	Play->Tick();
	const FVector Eye = Other->CameraComponent->GetComponentLocation();
	ASSERT_TRUE(Other->bBeamHitTarget);
	EXPECT_NEAR(Other->BeamSpline->GetEndPosition().X, 550.0, 0.5);
	EXPECT_NEAR(Other->BeamSpline->GetEndPosition().Z, Eye.Z, 0.5);
	EXPECT_TRUE(Other->BeamSpline->GetStartPosition().Equals(Other->ArcDirection->GetComponentLocation(), 1e-6));
	EXPECT_NEAR(Other->BeamEndPoint->GetComponentScale().X, 0.05, 1e-6) << "beyond 100 cm the end sphere keeps its full size";

	// The owner's colour reaches the other copies.
	Other->Multicast_SetBeamColor_Implementation(FLinearColor::Red);
	EXPECT_EQ(Other->BeamMaterial->K2_GetVectorParameterValue(TEXT("Color")), FLinearColor::Red);

	// From inside the wall the beam runs 1000 cm along the arrow.
	Other->SetActorLocation(FVector(600, 0, 92), false, nullptr, ETeleportType::TeleportPhysics);
	Play->Tick();
	EXPECT_FALSE(Other->bBeamHitTarget);
	const FVector Arrow = Other->ArcDirection->GetComponentLocation();
	EXPECT_TRUE(Other->BeamSpline->GetEndPosition().Equals(Arrow + Other->ArcDirection->GetForwardVector() * 1000.0, 0.5));

	Other->Multicast_ShowBeam_Implementation(false);
	EXPECT_FALSE(Other->BeamSpline->IsVisible());
	EXPECT_FALSE(Other->BeamEndPoint->IsVisible());
}

TEST_F(DesktopPawns, OnALadderForwardClimbsUnlessTheTopLetsTheUserStepOffAlongTheView)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	struct FCase
	{
		bool bForward;
		double Pitch;
		bool bAlongView;
	};
	for (const FCase& Case : {FCase{false, -45.0, false}, FCase{false, -20.0, false}, FCase{true, -45.0, false}, FCase{true, -20.0, true}})
	{
		SCOPED_TRACE(testing::Message() << Case.bForward << " " << Case.Pitch);
		Desktop->bOnLadder = true;
		Desktop->bLadderForward = Case.bForward;
		Desktop->CameraComponent->SetWorldRotation(FRotator(Case.Pitch, 0.0, 0.0));
		Desktop->ConsumeMovementInputVector();
		Desktop->MoveCharacterForward(1.0f);
		const FVector Input = Desktop->ConsumeMovementInputVector();
		const FVector Expected = Case.bAlongView ? Desktop->CameraComponent->GetForwardVector() : Desktop->GetActorUpVector();
		EXPECT_TRUE(Input.Equals(Expected, 1e-6)) << TCHAR_TO_UTF8(*Input.ToString());
	}
	// Letting go of the key stops a climber at once; off the ladder the character coasts on.
	Desktop->GetCharacterMovement()->Velocity = FVector(0, 0, 120);
	Desktop->StopCharacter();
	EXPECT_TRUE(Desktop->GetCharacterMovement()->Velocity.IsZero());
	Desktop->bOnLadder = false;
	Desktop->GetCharacterMovement()->Velocity = FVector(120, 0, 0);
	Desktop->StopCharacter();
	EXPECT_EQ(Desktop->GetCharacterMovement()->Velocity, FVector(120, 0, 0));
	Desktop->ConsumeMovementInputVector();
	Desktop->MoveCharacterForward(1.0f);
	EXPECT_NEAR(Desktop->ConsumeMovementInputVector().Z, 0.0, 1e-9) << "off the ladder the user walks";
}

TEST_F(DesktopPawns, TheTouchButtonShowsTheHandReleasesAndSwitchesTheToolsBetweenDrawingAndErasing)
{
	AVornicTouchCharacter* Touch = Switch<AVornicTouchCharacter>(ENavigationMode::eMobile);
	ASSERT_NE(Touch, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	Play->TickFor(0.3f);
	// On a desktop the touch interface goes on without the joysticks, which the controller shows on a
	// touch screen only.
	Touch->ToggleTouchInterface(true);
	EXPECT_TRUE(Player->bTouchInterfaceToggled);
	EXPECT_FALSE(Hud->AreTouchJoysticksVisible());
	EXPECT_TRUE(Hud->IsMobileGUIShown());
	EXPECT_EQ(Player->GetLocalPlayer()->ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);
	// On a touch screen it goes on with them and off without them; a second request changes nothing.
	Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	Touch->ToggleTouchInterface(false);
	EXPECT_FALSE(Player->bTouchInterfaceToggled);
	Touch->ToggleTouchInterface(true);
	EXPECT_TRUE(Hud->AreTouchJoysticksVisible());
	Touch->ToggleTouchInterface(false);
	EXPECT_FALSE(Hud->AreTouchJoysticksVisible());
	Touch->ToggleTouchInterface(true);
	Hud->SetTouchJoysticksVisible(false);
	Touch->ToggleTouchInterface(true);
	EXPECT_FALSE(Hud->AreTouchJoysticksVisible());
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;

	// The button shows the hand beside the camera, with what rides on it, and hides it again;
	// presses closer than 0.15 s count once.
	USceneComponent* OnHand = NewObject<USceneComponent>(Touch);
	OnHand->SetupAttachment(Touch->MeshHand);
	OnHand->RegisterComponent();
	OnHand->SetVisibility(false);
	Touch->ToggleInteractionButton();
	ASSERT_TRUE(Touch->HandShown());
	EXPECT_TRUE(OnHand->IsVisible());
	EXPECT_TRUE(Touch->MeshHand->GetRelativeLocation().Equals(AVornicDesktopCharacter::HandRestLocation, 1e-6));
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabHide);
	Touch->ToggleInteractionButton();
	EXPECT_TRUE(Touch->HandShown());
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_FALSE(Touch->HandShown());
	EXPECT_FALSE(OnHand->IsVisible());
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabLock);

	// In drawing mode the button switches between drawing and erasing; touches then erase (id 2).
	Touch->SetInteractionMode(EInteractionMode::Drawing);
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_TRUE(Touch->IsEraseMode());
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_DrawErase);
	EXPECT_FALSE(Touch->HandShown()) << "no hand in another mode";
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_FALSE(Touch->IsEraseMode());
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_DrawEnable);
	Touch->SetInteractionMode(EInteractionMode::Measurement);
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_MeasureErase);
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_MeasureDraw);
	Touch->SetInteractionMode(EInteractionMode::None);

	// Without the right to interact the button does nothing.
	Player->Server_SetEnableInteract(false);
	Play->TickFor(0.2f);
	Touch->ToggleInteractionButton();
	EXPECT_FALSE(Touch->HandShown());
	Player->Server_SetEnableInteract(true);

	// Touch characters show neither the dot cursor nor a beam.
	Touch->ShowBeam(true, true);
	EXPECT_FALSE(Touch->IsBeamWanted());
}

TEST_F(DesktopPawns, ATouchDragMovesTheHeldNodeOnlyWhenItStartsOnItAndAPermissionLossLetsGo)
{
	AVornicTouchCharacter* Touch = Switch<AVornicTouchCharacter>(ENavigationMode::eMobile);
	ASSERT_NE(Touch, nullptr);
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	UGameViewportClient* Viewport = Player->GetLocalPlayer()->ViewportClient;
	int32 SizeX = 0;
	int32 SizeY = 0;
	Player->GetViewportSize(SizeX, SizeY);
	ASSERT_GT(SizeX, 0);
	const FVector2D Centre(SizeX * 0.5, SizeY * 0.5);
	// The pointer: a visible cursor at the viewport's centre.
	Player->SetShowMouseCursor(true);
	Viewport->SetMousePosition(Centre);
	Play->TickFor(0.3f);
	const FVector Eye = Touch->CameraComponent->GetComponentLocation();
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(200, 0, 0));
	Touch->ToggleInteractionButton();
	ASSERT_TRUE(Touch->HandShown());
	Play->Tick();
	Press(Touch->IAInteract0);
	ASSERT_TRUE(Touch->IsTouchGrabActive());
	EXPECT_TRUE(Touch->IsDragGrabActive());
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabRelease);
	EXPECT_TRUE(Hud->IsTouchGrabSliderVisible());
	Hold(Touch->IAInteract0, 1.0f);
	EXPECT_TRUE(Touch->IsGrabTargetVerified()) << "the drag started on the held node";
	const FVector Forward = Touch->CameraComponent->GetForwardVector();
	const double Depth = Forward | (Touch->MeshHand->GetComponentLocation() - Eye);

	// Dragging to the right: the hand and the node slide in the plane facing the camera.
	const FVector Before = Node->GetActorLocation();
	Viewport->SetMousePosition(Centre + FVector2D(SizeX * 0.1, 0.0));
	for (int32 i = 0; i < 3; ++i)
	{
		Hold(Touch->IAInteract0, 1.0f);
	}
	const FVector Hand = Touch->MeshHand->GetComponentLocation();
	EXPECT_GT(Hand.Y, Eye.Y + 10.0);
	EXPECT_NEAR(Forward | (Hand - Eye), Depth, 0.5) << "the hand keeps its depth";
	EXPECT_GT(Node->GetActorLocation().Y, Before.Y + 10.0);
	Release();
	EXPECT_TRUE(Touch->IsTouchGrabActive()) << "the grab outlives the finger";
	EXPECT_FALSE(Touch->IsGrabTargetVerified());

	// A drag that starts beside the node does not move it.
	Viewport->SetMousePosition(FVector2D(SizeX * 0.05, SizeY * 0.5));
	Play->Tick();
	const FVector Held = Node->GetActorLocation();
	Hold(Touch->IAInteract0, 1.0f);
	Hold(Touch->IAInteract0, 1.0f);
	EXPECT_FALSE(Touch->IsGrabTargetVerified());
	EXPECT_TRUE(Node->GetActorLocation().Equals(Held, 1e-3));
	Release();

	// Losing the right to interact lets go and puts the hand back to rest, hidden.
	Player->ApplyCollabPermissions(false, true);
	EXPECT_FALSE(Touch->IsTouchGrabActive());
	EXPECT_FALSE(Touch->InteractionHandler->IsGrabbing(0));
	EXPECT_FALSE(Touch->HandShown());
	EXPECT_TRUE(Touch->MeshHand->GetRelativeLocation().Equals(AVornicDesktopCharacter::HandRestLocation, 1e-6));
	EXPECT_FLOAT_EQ(Touch->GetHandOpacity(), 1.0f);
	EXPECT_EQ(Hud->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
	EXPECT_FALSE(Hud->IsTouchInteractionButtonHidden());
}

TEST_F(DesktopPawns, TheMechanicalPointerOrbitsPansAndADoubleClickFramesTheNodeThenItsAssembly)
{
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	UGameViewportClient* Viewport = Player->GetLocalPlayer()->ViewportClient;
	int32 SizeX = 0;
	int32 SizeY = 0;
	Player->GetViewportSize(SizeX, SizeY);
	ASSERT_GT(SizeX, 0);
	const FVector2D Centre(SizeX * 0.5, SizeY * 0.5);
	Player->SetShowMouseCursor(true);
	Viewport->SetMousePosition(Centre);
	const FVector Target(0, 0, 100);
	Mechanical->SetTarget(Target, 1000.f, false);
	Play->Tick();

	// Dragging with the first button orbits the target at the same distance.
	const FRotator Before = Mechanical->GetMechanicalCamera()->GetComponentRotation();
	Press(Mechanical->IAInteract0);
	for (int32 i = 1; i <= 10; ++i)
	{
		Viewport->SetMousePosition(Centre + FVector2D(10.0 * i, 0.0));
		Hold(Mechanical->IAInteract0, 1.0f);
	}
	Release();
	Play->TickFor(1.0f);
	EXPECT_NEAR((Mechanical->GetActorLocation() - Target).Size(), 1000.0, 0.5);
	EXPECT_GT(FMath::Abs(FRotator::NormalizeAxis(Mechanical->GetMechanicalCamera()->GetComponentRotation().Yaw - Before.Yaw)), 5.0);

	// Dragging with the second button pans: camera and target move together.
	const FVector Camera = Mechanical->GetActorLocation();
	Viewport->SetMousePosition(Centre);
	Press(Mechanical->IAInteract1);
	for (int32 i = 1; i <= 5; ++i)
	{
		Viewport->SetMousePosition(Centre + FVector2D(0.0, 10.0 * i));
		Hold(Mechanical->IAInteract1, 1.0f);
	}
	Release();
	EXPECT_GT((Mechanical->OrbitTarget - Target).Size(), 10.0);
	EXPECT_NEAR((Mechanical->GetActorLocation() - Mechanical->OrbitTarget).Size(), 1000.0, 0.5);
	EXPECT_TRUE((Mechanical->GetActorLocation() - Camera).Equals(Mechanical->OrbitTarget - Target, 0.5));

	// A part of an assembly straight ahead: a double click flies to it, a second one to the assembly.
	AVornicTransformNode* Assembly = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	AVornicTransformNode* Part = GrabbableNode(Mechanical->GetActorLocation() + Mechanical->GetMechanicalCamera()->GetForwardVector() * 400.0);
	GrabbableNode(Part->GetActorLocation() + FVector(0, 0, 300))->SetParentNode(Assembly, TEXT("KeepWorld"));
	Part->SetParentNode(Assembly, TEXT("KeepWorld"));
	Viewport->SetMousePosition(Centre);
	const auto DoubleClick = [&] {
		for (int32 i = 0; i < 2; ++i)
		{
			Press(Mechanical->IAInteract0);
			Release();
		}
		Play->TickFor(0.3f);
	};
	// The view is the orbit camera's.
	FVector ViewLocation;
	FRotator ViewRotation;
	Player->GetPlayerViewPoint(ViewLocation, ViewRotation);
	EXPECT_TRUE(ViewLocation.Equals(Mechanical->GetMechanicalCamera()->GetComponentLocation(), 1e-3));
	DoubleClick();
	EXPECT_EQ(Mechanical->LastFocusedNode.Get(), Part);
	DoubleClick();
	EXPECT_EQ(Mechanical->LastFocusedNode.Get(), Assembly);
	DoubleClick();
	EXPECT_EQ(Mechanical->LastFocusedNode.Get(), Part) << "a third double click frames the part again";

	// A flight ends the distance away from the target, along the view.
	const FVector Goal(500, 500, 100);
	Mechanical->SetTarget(Goal, 300.f, true);
	EXPECT_TRUE(Mechanical->bFollowingTarget);
	Play->TickFor(3.0f);
	EXPECT_FALSE(Mechanical->bFollowingTarget);
	EXPECT_NEAR((Mechanical->GetActorLocation() - Goal).Size(), 300.0, 1e-3);
}

TEST_F(DesktopPawns, LargeSceneNavigationNeedsATeleportCameraAndKeepsPointingAfterAReleaseOnNothing)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	UVornicInteractionHandler* Handler = Desktop->InteractionHandler;
	ASSERT_NE(Handler, nullptr);
	// A scene without a teleport camera cannot be navigated that way.
	Desktop->EnableInteractionMode(EInteractionMode::LargeNavigation, true);
	EXPECT_FALSE(Handler->IsLargeNavModeActive());
	AVornicVRCamera* Lens = Play->GetWorld()->SpawnActor<AVornicVRCamera>();
	ASSERT_NE(Lens, nullptr);
	Lens->bIsTeleportCamera = true;
	Play->GameState->GetSceneManager()->RegisterVRCamera(Lens);
	Desktop->EnableInteractionMode(EInteractionMode::LargeNavigation, true);
	ASSERT_TRUE(Handler->IsLargeNavModeActive());
	const FInteractionData* Pointer = Handler->GetInteractionData(0);
	ASSERT_NE(Pointer, nullptr);
	EXPECT_TRUE(Pointer->bIsInteracting);
	// Letting go where no target is keeps the mode and its pointer alive.
	Desktop->EndInteraction(0);
	EXPECT_TRUE(Handler->IsLargeNavModeActive());
	Pointer = Handler->GetInteractionData(0);
	ASSERT_NE(Pointer, nullptr);
	EXPECT_TRUE(Pointer->bIsInteracting);
	// Its key again, or the default mode's, leaves it.
	Desktop->EnableInteractionMode(EInteractionMode::None, true);
	EXPECT_FALSE(Handler->IsLargeNavModeActive());
}

TEST_F(DesktopPawns, TheMechanicalCameraOffersOnlyItsOwnModesAndAimsAtTheViewsCentreWithoutACursor)
{
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	UVornicInteractionHandler* Handler = Mechanical->InteractionHandler;
	ASSERT_NE(Handler, nullptr);
	// The walking modes are not the orbit camera's.
	for (const EInteractionMode Mode : {EInteractionMode::SceneBuilding, EInteractionMode::LargeNavigation})
	{
		Mechanical->SetInteractionMode(Mode);
		EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None) << int32(Mode);
	}
	// The list opens, and asking again while it is open leaves it open.
	Mechanical->SetInteractionMode(EInteractionMode::List);
	EXPECT_TRUE(Handler->IsSceneStateListActive());
	Mechanical->SetInteractionMode(EInteractionMode::List);
	EXPECT_TRUE(Handler->IsSceneStateListActive());
	// Measuring replaces the list; none closes what is open.
	Mechanical->SetInteractionMode(EInteractionMode::Measurement);
	EXPECT_TRUE(Handler->IsMeasurementActive());
	EXPECT_FALSE(Handler->IsSceneStateListActive());
	Mechanical->SetInteractionMode(EInteractionMode::None);
	EXPECT_FALSE(Handler->IsMeasurementActive());
	Mechanical->SetInteractionMode(EInteractionMode::EditMaterial);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::EditMaterial);
	Mechanical->SetInteractionMode(EInteractionMode::None);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);

	// Pointing: with the cursor hidden the view's centre is the pointer, wherever the mouse is.
	Mechanical->SetTarget(FVector(0, 0, 100), 1000.f, false);
	Play->Tick();
	AVornicTransformNode* Ahead = GrabbableNode(Mechanical->GetActorLocation() + Mechanical->GetMechanicalCamera()->GetForwardVector() * 400.0);
	Play->Tick();
	Player->GetLocalPlayer()->ViewportClient->SetMousePosition(FVector2D(5, 5));
	Player->SetShowMouseCursor(false);
	FHitResult Hit;
	ASSERT_TRUE(Mechanical->GetHitTarget(Hit, 0));
	EXPECT_EQ(Hit.GetActor(), Ahead);
	// With the cursor shown, the mouse (in the corner) points past the node.
	Player->SetShowMouseCursor(true);
	Hit = FHitResult();
	Mechanical->GetHitTarget(Hit, 0);
	EXPECT_NE(Hit.GetActor(), Ahead);
}

TEST_F(DesktopPawns, TheMechanicalCameraReachesTheServerOnlyAsAValidTransformAndTheSpaceMouseWaitsForItsSwitch)
{
	AVornicMechanicalCharacter* Mechanical = Switch<AVornicMechanicalCharacter>(ENavigationMode::eMechanical);
	ASSERT_NE(Mechanical, nullptr);
	const FVector Where = Mechanical->GetActorLocation();
	struct FCase
	{
		const char* Name;
		FTransform Transform;
		bool bTaken;
	};
	FTransform Stretched(FQuat(0.0, 0.0, 0.0, 2.0), FVector(5, 5, 5));
	FTransform NotANumber(FQuat::Identity, FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0));
	const FCase Cases[] = {
		{"unnormalised rotation", Stretched, false},
		{"not a number", NotANumber, false},
		{"valid", FTransform(FRotator(-30, 10, 0).Quaternion(), FVector(100, 200, 300)), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Mechanical->SendMechMovement_Implementation(Case.Transform);
		EXPECT_EQ(Mechanical->GetActorLocation().Equals(FVector(100, 200, 300), 1e-6), Case.bTaken);
		EXPECT_FALSE(Mechanical->ServerMoveTransform.ContainsNaN());
	}
	EXPECT_FALSE(Where.Equals(FVector(100, 200, 300), 1e-6));
	// A standalone pawn has authority: its camera is the replicated one.
	Play->Tick();
	EXPECT_TRUE(Mechanical->ServerMoveTransform.GetTranslation().Equals(Mechanical->GetActorLocation(), 1e-6));

	// The space mouse's axes are left to the device's own navigation unless switched off.
	Mechanical->SetTarget(FVector(0, 0, 100), 1000.f, false);
	Mechanical->SpaceMouseMove(FVector(1, 0, 0));
	Mechanical->SpaceMouseOrbit(FVector(1, 1, 0));
	EXPECT_EQ(Mechanical->ZoomVelocity, 0.0f);
	EXPECT_TRUE(Mechanical->OrbitVelocity.IsZero());
	Mechanical->bUseTessaryNavigation = false;
	Mechanical->SpaceMouseMove(FVector(0.00005, 0.00005, 0));
	EXPECT_EQ(Mechanical->ZoomVelocity, 0.0f) << "inside the dead zone";
	Play->Tick();
	Mechanical->SpaceMouseMove(FVector(1, 0, 0));
	EXPECT_GT(Mechanical->ZoomVelocity, 0.0f);
	Mechanical->bObjectMetaphor = true;
	Mechanical->ZoomVelocity = 0.0f;
	Mechanical->SpaceMouseMove(FVector(1, 0, 0));
	EXPECT_LT(Mechanical->ZoomVelocity, 0.0f) << "the object metaphor inverts";
}

TEST_F(DesktopPawns, TheSpaceMouseWalksAndTurnsOnlyWhenSwitchedOnAndTheFitButtonPicksTheOrbitNode)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	Play->TickFor(0.2f);
	Desktop->ConsumeMovementInputVector();
	const double Yaw = Player->GetControlRotation().Yaw;
	// Left to the device's own navigation by default.
	Desktop->SpaceMouseMove(FVector(1, 0, 0));
	Desktop->SpaceMouseLook(FVector(0, 1, 0));
	EXPECT_TRUE(Desktop->ConsumeMovementInputVector().IsZero());
	Desktop->bUseTessaryNavigation = false;
	Desktop->SpaceMouseMove(FVector(0.00005, 0, 0));
	EXPECT_TRUE(Desktop->ConsumeMovementInputVector().IsZero()) << "inside the dead zone";
	Desktop->SpaceMouseMove(FVector(1, 0, 0));
	const FVector Forward = Desktop->ConsumeMovementInputVector();
	EXPECT_GT(Forward | FRotator(0.0, Desktop->CameraComponent->GetComponentRotation().Yaw, 0.0).Vector(), 0.9);
	EXPECT_NEAR(Forward.Z, 0.0, 1e-9) << "walking stays on the ground";
	Desktop->SpaceMouseLook(FVector(0, 1, 0));
	Play->Tick();
	EXPECT_GT(FMath::Abs(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Yaw)), 0.1);

	// The fit button picks the node at the screen's centre as the orbit centre; empty space clears it.
	const FVector Eye = Desktop->CameraComponent->GetComponentLocation();
	AVornicTransformNode* Node = GrabbableNode(Eye + Desktop->CameraComponent->GetForwardVector() * 300.0);
	Desktop->SpaceMouseFit();
	EXPECT_EQ(Desktop->SpaceMouseOrbitNode.Get(), Node);
	Node->SetActorLocation(Node->GetActorLocation() + FVector(0, 0, 2000));
	Desktop->SpaceMouseFit();
	EXPECT_EQ(Desktop->SpaceMouseOrbitNode.Get(), nullptr);

	// Six-axis motion: the dominant rotation axis keeps its weight, a weak one is damped.
	FRotator Before = Player->GetControlRotation();
	Desktop->ApplyTessaryMotion(FVector::ZeroVector, FVector(0, 100, 0), 0.0f, true);
	const double FullYaw = FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Before.Yaw);
	EXPECT_NE(FullYaw, 0.0);
	Before = Player->GetControlRotation();
	Desktop->ApplyTessaryMotion(FVector::ZeroVector, FVector(1000, 100, 0), 0.0f, true);
	const double DampedYaw = FRotator::NormalizeAxis(Player->GetControlRotation().Yaw - Before.Yaw);
	EXPECT_NEAR(DampedYaw, FullYaw * 0.1, FMath::Abs(FullYaw) * 1e-3);
	EXPECT_LE(FMath::Abs(Player->GetControlRotation().Pitch), 89.0 + 1e-9);

	// The gamepad mapping comes and goes.
	UEnhancedInputLocalPlayerSubsystem* Mapping = Input();
	ASSERT_NE(Desktop->InputMappingContextGamepad, nullptr);
	Desktop->EnableGamepadInput(true);
	EXPECT_TRUE(Mapping->HasMappingContext(Desktop->InputMappingContextGamepad));
	Desktop->EnableGamepadInput(false);
	EXPECT_FALSE(Mapping->HasMappingContext(Desktop->InputMappingContextGamepad));
}

TEST_F(DesktopPawns, TheServerTakesOnlyABeamColourThatIsAColour)
{
	AVornicDesktopCharacter* Desktop = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Desktop, nullptr);
	EXPECT_TRUE(Desktop->Server_SetBeamColor_Validate(FLinearColor(0.2f, 0.4f, 1.0f, 1.0f)));
	// Brighter than white is a colour too.
	EXPECT_TRUE(Desktop->Server_SetBeamColor_Validate(FLinearColor(4.0f, 0.0f, 0.0f, 1.0f)));
	const float Bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -0.5f};
	for (const float Value : Bad)
	{
		for (int32 Channel = 0; Channel < 4; ++Channel)
		{
			FLinearColor Color(0.5f, 0.5f, 0.5f, 1.0f);
			(Channel == 0 ? Color.R : Channel == 1 ? Color.G : Channel == 2 ? Color.B : Color.A) = Value;
			EXPECT_FALSE(Desktop->Server_SetBeamColor_Validate(Color)) << Value << " in channel " << Channel;
		}
	}
}

// The hand's visibility event is raised each time the server's call or the replicated value is
// applied, also when nothing changes; the fly event comes from the server's fly switch, each time it
// is called, and a switch on this machine alone raises none.
TEST_F(DesktopPawns, TheHandAndFlyEventsAreRaisedWheneverTheServersCallIsApplied)
{
	AVornicDesktopCharacter* Pawn = Switch<AVornicDesktopCharacter>(ENavigationMode::eDesktop);
	ASSERT_NE(Pawn, nullptr);
	TArray<bool> Hand, Fly;
	Pawn->OnHandVisibilityChanged.AddLambda([&Hand](AVornicCommonCharacter*, bool bVisible) { Hand.Add(bVisible); });
	Pawn->OnFlyModeChanged.AddLambda([&Fly](AVornicCommonCharacter*, bool bFlying) { Fly.Add(bFlying); });
	Pawn->Server_SendHandVisible_Implementation(true);
	Pawn->Server_SendHandVisible_Implementation(true);
	Pawn->OnRep_MeshHandVisiblity();
	Pawn->Server_SendHandVisible_Implementation(false);
	EXPECT_EQ(Hand, (TArray<bool>{true, true, true, false}));

	Pawn->SetFlyMode(true);
	Pawn->SetFlyMode(false);
	EXPECT_TRUE(Fly.IsEmpty());
	Pawn->Server_SetFlyMode(true);
	Pawn->Server_SetFlyMode(true);
	Pawn->Server_SetFlyMode(false);
	EXPECT_EQ(Fly, (TArray<bool>{true, true, false}));
	EXPECT_FALSE(Pawn->IsFlying());
}
