// The direction arrow: the turn towards a node seen from the user's facing, the path bent at most
// 45 degrees, the light running over the arrows, and the arrow going with its node.
#include "../Play/PlayTestWorld.h"

#include "Components/SplineComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tools/VornicDirectionArrowActor.h"

using namespace VornicPlayTests;

TEST(DirectionArrowTest, PointsTheWayAndGoesWithItsNode)
{
	FPlayWorld World;
	AVornicController* Player = World.LocalController;
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDirectionArrowActor* Arrow = World.GetWorld()->SpawnActor<AVornicDirectionArrowActor>();
	ASSERT_EQ(Arrow->Arrows.Num(), 5);
	// The user faces +X: right is positive, left negative, behind is a half turn.
	EXPECT_NEAR(Arrow->GetAngle(FVector::ZeroVector, FVector(100, 0, 30)), 0.0, 1e-3);
	EXPECT_NEAR(Arrow->GetAngle(FVector::ZeroVector, FVector(0, 100, 0)), 90.0, 1e-3);
	EXPECT_NEAR(Arrow->GetAngle(FVector::ZeroVector, FVector(0, -100, 0)), -90.0, 1e-3);
	EXPECT_NEAR(FMath::Abs(Arrow->GetAngle(FVector::ZeroVector, FVector(-100, 0, 0))), 180.0, 1e-3);

	// A node behind and to the right: the path bends the full 45 degrees right.
	AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
	Node->SetActorLocation(FVector(-500, 200, 0));
	Arrow->SetOwnerController(Player);
	Arrow->SetTrackingActor(Node);
	World.Tick();
	const FVector End = Arrow->SplinePath->GetLocationAtSplinePoint(1, ESplineCoordinateSpace::Local);
	EXPECT_NEAR(End.X, 70.0 * FMath::Cos(FMath::DegreesToRadians(45.0)), 1e-3);
	EXPECT_NEAR(End.Y, 70.0 * FMath::Sin(FMath::DegreesToRadians(45.0)), 1e-3);

	// A node straight ahead: the path runs straight along the view.
	Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Node->SetActorLocation(FVector(500, 0, 0));
	World.Tick();
	const FVector Ahead = Arrow->SplinePath->GetLocationAtSplinePoint(1, ESplineCoordinateSpace::Local);
	EXPECT_NEAR(Ahead.X, 70.0, 1e-3);
	EXPECT_NEAR(Ahead.Y, 0.0, 1e-3);

	// 360 navigation hides the arrow without ending it; coming back shows it again.
	Player->SetNavigationType(ENavigationMode::e360, FVector::ZeroVector, FQuat::Identity);
	World.Tick();
	EXPECT_TRUE(Arrow->IsHidden());
	EXPECT_FALSE(Arrow->IsActorBeingDestroyed());
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	World.Tick();
	EXPECT_FALSE(Arrow->IsHidden());

	// The light runs over arrows 0 to 4, then four dark steps, then again.
	TArray<int32> Seen;
	for (int32 Step = 0; Step < 10; ++Step)
	{
		World.TickFor(0.1f, 0.1f);
		Seen.Add(Arrow->GetSelectedIndex());
	}
	EXPECT_EQ(Seen, (TArray<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0}));

	// The node goes: so does the arrow (which may be collected at once).
	const TWeakObjectPtr<AVornicDirectionArrowActor> Kept(Arrow);
	Node->Destroy();
	World.Tick();
	EXPECT_TRUE(!Kept.IsValid() || Kept->IsActorBeingDestroyed());
}
