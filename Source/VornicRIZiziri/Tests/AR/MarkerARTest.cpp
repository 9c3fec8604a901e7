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

	AVornicMarkerARPawn* SpawnPawn()
	{
		AVornicMarkerARPawn* Pawn = Play->GetWorld()->SpawnActor<AVornicMarkerARPawn>();
		Play->LocalController->Possess(Pawn);
		Play->Tick();
		return Pawn;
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
