// Climbable nodes: the four areas laid out around the collision box (margins kept in world units
// whatever the node's scale), and the desktop character put on the ladder and taken off as its
// capsule comes and goes, with fly-mode users, other characters and hidden ladders left alone.

#include "../Play/GeometryFixture.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "SceneNodes/Vornic3DClimbNode.h"

using namespace VornicNodeTests;

namespace
{
	testing::AssertionResult Near(const FVector& A, const FVector& B, double Tolerance = 1e-3)
	{
		if (A.Equals(B, Tolerance))
		{
			return testing::AssertionSuccess();
		}
		return testing::AssertionFailure() << "got " << A.X << ", " << A.Y << ", " << A.Z << " want " << B.X << ", " << B.Y << ", " << B.Z;
	}

	class NodeClimbTest : public FNodeTest
	{
	protected:
		// A climb node at Location with a collision box of that unscaled extent, its areas laid out.
		AVornic3DClimbNode* Ladder(const FVector& Extent, const FVector& Scale = FVector::OneVector, const FVector& Location = FVector(0, 0, 150))
		{
			AVornic3DClimbNode* Node = Spawn<AVornic3DClimbNode>(TEXT("Ladder"), Root);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(-Extent, Extent));
			Node->Setup3DNodeCollision();
			UBoxComponent* Box = Cast<UBoxComponent>(Node->GetCollisionComponent());
			EXPECT_NE(Box, nullptr);
			if (Box)
			{
				Box->SetBoxExtent(Extent, false);
			}
			Node->SetActorTransform(FTransform(FQuat::Identity, Location, Scale));
			Node->FinalizeLoad();
			return Node;
		}

		template <typename T>
		T* Walker(const FVector& Location)
		{
			T* Pawn = World->GetWorld()->SpawnActor<T>();
			Pawn->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			Pawn->SetActorLocation(Location);
			return Pawn;
		}

		static bool Climbing(AVornicDesktopCharacter* C)
		{
			return C->bOnLadder && C->GetCharacterMovement()->MovementMode == MOVE_Flying && C->GetCharacterMovement()->GravityScale == 0.0f;
		}
		static bool Walking(AVornicDesktopCharacter* C)
		{
			return !C->bOnLadder && C->GetCharacterMovement()->MovementMode == MOVE_Walking && C->GetCharacterMovement()->GravityScale == 1.0f;
		}

		// Far from every area of a ladder at the origin.
		const FVector Away = FVector(2000, 0, 0);
	};
}

TEST_F(NodeClimbTest, AreasAreLaidOutAroundTheCollisionBoxAcrossItsLongAxis)
{
	struct FCase
	{
		const char* Name;
		FVector Extent;
		FVector Scale;
		// World extents of the climb area, the top slab and the thin slabs.
		FVector Climb;
		FVector End;
		FVector Thin;
	};
	const FCase Cases[] = {
		{"upright pole", FVector(25, 25, 150), FVector(1), FVector(50, 50, 175), FVector(105, 75, 40), FVector(105, 75, 20)},
		{"cube counts as upright", FVector(50, 50, 50), FVector(1), FVector(75, 75, 75), FVector(130, 100, 40), FVector(130, 100, 20)},
		{"long in Y", FVector(25, 150, 25), FVector(1), FVector(50, 175, 50), FVector(105, 40, 105), FVector(105, 20, 105)},
		{"long in X", FVector(150, 25, 25), FVector(1), FVector(175, 50, 50), FVector(40, 75, 105), FVector(20, 75, 105)},
		// Margins are divided by the scale, so in the world they stay 25, 55 and 40 units wide.
		{"scaled by 2", FVector(25, 25, 150), FVector(2), FVector(75, 75, 325), FVector(130, 100, 40), FVector(130, 100, 20)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornic3DClimbNode* Node = Ladder(Case.Extent, Case.Scale, FVector(10, 20, 300));
		const FVector Centre(10, 20, 300);
		const double Half = Case.Extent.Z * Case.Scale.Z;
		EXPECT_TRUE(Near(Node->ClimbArea->Bounds.BoxExtent, Case.Climb));
		EXPECT_TRUE(Near(Node->ClimbArea->GetComponentLocation(), Centre));
		EXPECT_TRUE(Near(Node->EndClimbArea->Bounds.BoxExtent, Case.End));
		EXPECT_TRUE(Near(Node->EndClimbArea->GetComponentLocation(), Centre + FVector(0, 0, Half)));
		EXPECT_TRUE(Near(Node->DesktopEndClimbArea->Bounds.BoxExtent, Case.Thin));
		EXPECT_TRUE(Near(Node->DesktopEndClimbArea->GetComponentLocation(), Centre + FVector(0, 0, Half + 150)));
		EXPECT_TRUE(Near(Node->StartClimbArea->Bounds.BoxExtent, Case.Thin));
		EXPECT_TRUE(Near(Node->StartClimbArea->GetComponentLocation(), Centre - FVector(0, 0, Half)));
		for (UBoxComponent* Area : {Node->ClimbArea, Node->EndClimbArea, Node->StartClimbArea, Node->DesktopEndClimbArea})
		{
			EXPECT_TRUE(Area->GetGenerateOverlapEvents());
			EXPECT_EQ(Area->Mobility, EComponentMobility::Movable);
			EXPECT_FALSE(Area->CanEverAffectNavigation());
		}
		Node->Destroy();
	}
}

TEST_F(NodeClimbTest, WithoutACollisionBoxOrWithAFlatScaleTheAreasStayAsBuilt)
{
	AVornic3DClimbNode* Bare = Spawn<AVornic3DClimbNode>(TEXT("Bare"), Root);
	const FVector Built = Bare->ClimbArea->GetUnscaledBoxExtent();
	Bare->FinalizeLoad();
	EXPECT_TRUE(Near(Bare->ClimbArea->GetUnscaledBoxExtent(), Built));

	AVornic3DClimbNode* Flat = Ladder(FVector(25, 25, 150), FVector(1, 1, 0));
	EXPECT_TRUE(Near(Flat->ClimbArea->GetUnscaledBoxExtent(), Built));
	EXPECT_FALSE(Flat->ClimbArea->Bounds.BoxExtent.ContainsNaN());

	// A copy is a climb node and lays out its own areas.
	AVornic3DClimbNode* Node = Ladder(FVector(25, 25, 150));
	AVornic3DClimbNode* Copy = Cast<AVornic3DClimbNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_NE(Copy->ClimbArea, Node->ClimbArea);
	AVornic3DClimbNode* Made = Cast<AVornic3DClimbNode>(Node->CreateNodeType());
	ASSERT_NE(Made, nullptr);
	EXPECT_NE(Made, Node);
}

TEST_F(NodeClimbTest, TheDesktopCharacterClimbsWhileInsideAndMayStepOffAtTheTop)
{
	Ladder(FVector(25, 25, 150), FVector(1), FVector(0, 0, 150));
	AVornicDesktopCharacter* User = Walker<AVornicDesktopCharacter>(Away);
	ASSERT_FALSE(User->bOnLadder);

	User->SetActorLocation(FVector(0, 0, 100));
	EXPECT_TRUE(Climbing(User));
	EXPECT_FALSE(User->bLadderForward);

	// Up into the slab above the top (the capsule still touches the climb area's top).
	User->SetActorLocation(FVector(0, 0, 400));
	EXPECT_TRUE(User->bLadderForward);
	EXPECT_TRUE(User->bOnLadder);
	User->SetActorLocation(FVector(0, 0, 100));
	EXPECT_FALSE(User->bLadderForward);

	User->SetActorLocation(Away);
	EXPECT_TRUE(Walking(User));

	// Other characters are never touched.
	AVornicCommonCharacter* Other = Walker<AVornicCommonCharacter>(Away + FVector(0, 500, 0));
	Other->GetCharacterMovement()->GravityScale = 0.5f;
	Other->SetActorLocation(FVector(0, 0, 100));
	EXPECT_EQ(Other->GetCharacterMovement()->GravityScale, 0.5f);
	EXPECT_NE(Other->GetCharacterMovement()->MovementMode, MOVE_Flying);
}

TEST_F(NodeClimbTest, AFlyingUserPassesThroughUnlessAlreadyOnTheLadder)
{
	AVornic3DClimbNode* Node = Ladder(FVector(25, 25, 150));
	AVornicDesktopCharacter* User = Walker<AVornicDesktopCharacter>(Away);
	User->SetFlyMode(true);
	User->GetCharacterMovement()->GravityScale = 0.0f;
	User->SetActorLocation(FVector(0, 0, 100));
	EXPECT_FALSE(User->bOnLadder);
	EXPECT_TRUE(Node->bIgnoreFlyingCharacter);
	User->SetActorLocation(FVector(0, 0, 400));
	EXPECT_FALSE(User->bLadderForward);
	User->SetActorLocation(Away);
	// Leaving does not switch gravity back on under a flying user.
	EXPECT_EQ(User->GetCharacterMovement()->GravityScale, 0.0f);

	// One already on a ladder is climbing.
	User->bOnLadder = true;
	User->SetActorLocation(FVector(0, 0, 100));
	EXPECT_FALSE(Node->bIgnoreFlyingCharacter);
	EXPECT_TRUE(Climbing(User));
	User->SetActorLocation(Away);
	EXPECT_TRUE(Walking(User));
}

TEST_F(NodeClimbTest, AHiddenLadderCannotBeClimbed)
{
	AVornic3DClimbNode* Node = Ladder(FVector(25, 25, 150));
	AVornicDesktopCharacter* User = Walker<AVornicDesktopCharacter>(Away);
	for (const bool bViewerHides : {false, true})
	{
		SCOPED_TRACE(bViewerHides ? "viewer hidden" : "node hidden");
		bViewerHides ? Node->SetViewerVisibility(false, true, false) : Node->SetVisibility(false, true);
		for (UBoxComponent* Area : {Node->ClimbArea, Node->EndClimbArea, Node->StartClimbArea, Node->DesktopEndClimbArea})
		{
			EXPECT_EQ(Area->GetCollisionProfileName(), FName(TEXT("NoCollision")));
		}
		User->SetActorLocation(FVector(0, 0, 100));
		EXPECT_FALSE(User->bOnLadder);
		User->SetActorLocation(Away);

		bViewerHides ? Node->SetViewerVisibility(true, true, false) : Node->SetVisibility(true, true);
		EXPECT_EQ(Node->ClimbArea->GetCollisionProfileName(), FName(TEXT("OverlapAll")));
		User->SetActorLocation(FVector(0, 0, 100));
		EXPECT_TRUE(Climbing(User));
		User->SetActorLocation(Away);
	}
}
