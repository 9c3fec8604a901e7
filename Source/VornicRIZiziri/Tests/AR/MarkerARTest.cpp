// The marker AR pawn: taps reach the scene at once, the scene aligns to a marker actor, and the
// reset stands the scene's bound on the origin.
#include "../Play/PlayTestWorld.h"

#include "Characters/AR/VornicMarkerARPawn.h"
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
		AVornicDocumentNode* Root = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
		Root->SetNodeMobility(EComponentMobility::Movable);
		// A 1 m box whose bottom is 30 cm below the scene's origin, 40 cm to its side.
		UBoxComponent* Box = NewObject<UBoxComponent>(Root);
		Box->SetupAttachment(Root->GetBaseComponent());
		Box->SetBoxExtent(FVector(50, 50, 50));
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetRelativeLocation(FVector(40, 0, 20));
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
	Marker->SetActorScale3D(FVector(1, 1, 4));
	Pawn->ResetModelTransform();
	EXPECT_TRUE(Marker->GetActorScale3D().Equals(FVector(29, 21, 4), 1e-9));
}
