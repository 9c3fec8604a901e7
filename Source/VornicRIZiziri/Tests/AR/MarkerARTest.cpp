// The marker AR pawn: taps reach the scene at once, the scene aligns to a marker actor, and the
// reset stands the scene's bound on the origin.
#include "ARSceneFixture.h"

#include "Characters/AR/VornicMarkerARPawn.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>

class MarkerAR : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Play = std::make_unique<VornicPlayTests::FPlayWorld>();
		// A 1 m box whose bottom is 30 cm below the scene's origin, 40 cm to its side.
		AVornicDocumentNode* Root = VornicARTests::SpawnBoxScene(*Play, FVector(-10, -50, -30), FVector(90, 50, 70));
		Root->SetActorLocation(FVector(100, 0, 0));
		Scene = Root;
		Play->GameState->GetSceneManager()->SetTheScene(Root);
	}

	AVornicMarkerARPawn* SpawnPawn(const FVector& At = FVector::ZeroVector, const FRotator& Facing = FRotator::ZeroRotator)
	{
		AVornicMarkerARPawn* Pawn = Play->GetWorld()->SpawnActor<AVornicMarkerARPawn>(At, Facing);
		Play->LocalController->Possess(Pawn);
		Play->LocalController->SetControlRotation(Facing);
		Play->Tick();
		return Pawn;
	}

	// The point on the ground (z = 0) under a screen point, from the player's own view.
	FVector Ground(const FVector2D& Screen) const
	{
		FVector Origin;
		FVector Direction;
		EXPECT_TRUE(Play->LocalController->DeprojectScreenPositionToWorld(Screen.X, Screen.Y, Origin, Direction));
		return FMath::LinePlaneIntersection(Origin, Origin + Direction, FPlane(FVector::ZeroVector, FVector::UpVector));
	}

	std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
	TWeakObjectPtr<AVornicTransformNode> Scene;
};

TEST_F(MarkerAR, ResetWithoutMarkerStandsTheBoundOnTheOriginAndKeepsTheScale)
{
	Scene->SetActorScale3D(FVector(2, 2, 2));
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn();
	ASSERT_TRUE(Pawn.IsValid());
	EXPECT_TRUE(Pawn->bInteractionEnabled) << "taps reach the scene from the start";
	EXPECT_EQ(Pawn->TrackingMode, EARTrackingMode::Marker);
	Pawn->ResetModelTransform();
	const FBox Bound = Play->GameState->GetSceneManager()->GetSceneBound();
	EXPECT_NEAR(Bound.Min.Z, 0.0, 1e-3);
	EXPECT_NEAR(Bound.GetCenter().X, 0.0, 1e-3);
	EXPECT_NEAR(Bound.GetCenter().Y, 0.0, 1e-3);
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FVector(2, 2, 2), 1e-9));
	EXPECT_TRUE(Pawn->RotationCircleMesh->GetComponentLocation().Equals(FVector::ZeroVector, 1e-3)) << "the ring stands there too";

	// The size switch: the first use restores the first scale and drops the scene to the ground.
	Scene->SetActorScale3D(FVector(3, 3, 3));
	Scene->SetActorLocation(Scene->GetActorLocation() + FVector(0, 0, 40));
	Pawn->UpdateSizeToRealSize();
	EXPECT_TRUE(Pawn->IsUpdateSizeToRealSize());
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FVector(2, 2, 2), 1e-9));
	EXPECT_NEAR(Play->GameState->GetSceneManager()->GetSceneBound().Min.Z, 0.0, 1e-3) << "dropped to the ground";
}

TEST_F(MarkerAR, SceneIsTurnedAgainstTheMarkersRotation)
{
	AActor* Marker = Play->GetWorld()->SpawnActor<AActor>();
	USceneComponent* MarkerRoot = NewObject<USceneComponent>(Marker);
	Marker->SetRootComponent(MarkerRoot);
	MarkerRoot->RegisterComponent();
	Marker->SetActorRotation(FRotator(0, 30, 0));
	Play->GameState->Marker = Marker;
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn();
	ASSERT_TRUE(Pawn.IsValid());
	EXPECT_NEAR(Scene->GetActorRotation().Yaw, -30.0, 1e-6);
	EXPECT_TRUE(Pawn->IsUpdateSizeToRealSize());
	// The reset restores the first scale, drops the scene to the ground and sizes the marker 29 x 21,
	// keeping its height.
	const FVector FirstScale = Scene->GetActorScale3D();
	Scene->SetActorScale3D(FirstScale * 3.0);
	Scene->SetActorLocation(Scene->GetActorLocation() + FVector(0, 0, 40));
	const FVector Lifted = Scene->GetActorLocation();
	Marker->SetActorScale3D(FVector(1, 1, 4));
	Pawn->ResetModelTransform();
	EXPECT_TRUE(Marker->GetActorScale3D().Equals(FVector(29, 21, 4), 1e-9));
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FirstScale, 1e-9));
	const FBox Bound = Play->GameState->GetSceneManager()->GetSceneBound();
	EXPECT_NEAR(Bound.Min.Z, 0.0, 1e-3) << "dropped to the ground";
	EXPECT_DOUBLE_EQ(Scene->GetActorLocation().X, Lifted.X) << "with a marker the scene is not moved across";
	EXPECT_DOUBLE_EQ(Scene->GetActorLocation().Y, Lifted.Y);
}

TEST_F(MarkerAR, FlipRollsTheSceneAndStandsItOnTheGround)
{
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn();
	ASSERT_TRUE(Pawn.IsValid());
	const FQuat Start = Scene->GetActorQuat();
	for (int32 Flip = 1; Flip <= 4; ++Flip)
	{
		Pawn->FlipZAxis();
		if (Flip == 1)
		{
			EXPECT_NEAR(Scene->GetActorRotation().Roll, 90.0, 1e-6);
		}
		const FBox Bound = Play->GameState->GetSceneManager()->GetSceneBound();
		EXPECT_NEAR(Bound.Min.Z, 0.0, 1e-3) << Flip;
		// The ring sits at the bottom centre of the scene.
		EXPECT_TRUE(Pawn->RotationCircleMesh->GetComponentLocation().Equals(FVector(Bound.GetCenter().X, Bound.GetCenter().Y, 0.0), 1e-3)) << Flip;
	}
	EXPECT_TRUE(Scene->GetActorQuat().Equals(Start, 1e-9)) << "four flips bring the scene back";
}

TEST_F(MarkerAR, TheCharacterInterfaceReportsTheHandlersMode)
{
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn();
	ASSERT_TRUE(Pawn.IsValid());
	IVornicCharacterInterface* Character = Pawn.Get();
	Pawn->InteractionHandler->SetWritingActive(true);
	ASSERT_NE(Pawn->InteractionHandler->GetInteractionMode(), nullptr);
	EXPECT_EQ(Character->GetInteractionMode(), Pawn->InteractionHandler->GetInteractionMode());
	EXPECT_EQ(Character->GetInteractionModeType(), EInteractionMode::Writing);
}

TEST_F(MarkerAR, TheBaseGesturesDragTheSceneAlongTheGroundAndToolModeHidesTheRing)
{
	// The device 1.5 m up looking 30 degrees down: the screen centre meets the top of the box.
	Play->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn(FVector(0, 0, 150), FRotator(-30, 0, 0));
	ASSERT_TRUE(Pawn.IsValid());
	// The press's hit test looks under the pointer, which follows the finger.
	const auto Frame = [&](ETouchType::Type Type, const FVector2D& At) {
		Play->Viewport->SetMousePosition(At, true);
		VornicARTests::TouchFinger(Play->LocalController, Pawn.Get(), 0, Type, At);
		Pawn->UpdateObjectMovementState(0.016f);
	};
	const FVector2D OnBox(640, 360);
	Frame(ETouchType::Began, OnBox);
	EXPECT_TRUE(Pawn->bIsMovingObject) << "a press on a node of the scene moves it";
	EXPECT_FALSE(Pawn->bIsRotatingObject);
	EXPECT_TRUE(Pawn->RotationCircleMesh->IsVisible());
	const FVector Start = Scene->GetActorLocation();
	const FVector2D To(700, 420);
	// The first movement turns the press into a move; the next one drags.
	Frame(ETouchType::Moved, OnBox + FVector2D(1, 1));
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Start, 1e-9));
	Frame(ETouchType::Moved, To);
	const FVector Expected = Start + (Ground(To) - Ground(OnBox));
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Expected, 0.5)) << TCHAR_TO_UTF8(*Scene->GetActorLocation().ToString()) << " against " << TCHAR_TO_UTF8(*Expected.ToString());
	Frame(ETouchType::Ended, To);
	EXPECT_FALSE(Pawn->bIsMovingObject);

	// Near the horizon neither the scene nor the ring is under the finger.
	Frame(ETouchType::Began, FVector2D(640, 5));
	EXPECT_FALSE(Pawn->bIsMovingObject);
	EXPECT_FALSE(Pawn->bIsRotatingObject);
	Frame(ETouchType::Ended, FVector2D(640, 5));

	Pawn->SetARInteractionMode(EARInteractionMode::Tool);
	EXPECT_FALSE(Pawn->RotationCircleMesh->IsVisible()) << "tool mode hides the ring at once";
	// The rotate tool's press ends the frame's handling before the scale step is reset.
	Pawn->ActivatieRotatingObject();
	Pawn->ScaleStep = 0.5f;
	Frame(ETouchType::Began, OnBox);
	EXPECT_TRUE(Pawn->bIsRotatingObject);
	EXPECT_FALSE(Pawn->bIsMovingObject);
	EXPECT_EQ(Pawn->ScaleStep, 0.5f);
	Frame(ETouchType::Ended, OnBox);
	EXPECT_EQ(Pawn->ScaleStep, 0.0f);
}

TEST_F(MarkerAR, EndingThePawnGivesTheSceneBackItsFirstScaleWithoutATurn)
{
	const FVector FirstScale = Scene->GetActorScale3D();
	TWeakObjectPtr<AVornicMarkerARPawn> Pawn = SpawnPawn();
	ASSERT_TRUE(Pawn.IsValid());
	Scene->SetActorRotation(FRotator(0, 40, 0));
	Scene->SetActorScale3D(FirstScale * 3.0);
	Pawn->Destroy();
	EXPECT_TRUE(Scene->GetActorRotation().IsNearlyZero(1e-6));
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FirstScale, 1e-9));
}
