// The move gizmo in a standalone world: it takes only free movable nodes, fits its box to the node,
// slides the node along a wall without entering it, and ignores shapes that are not plausible.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"
#include "ToolWorld.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tools/VornicMoveTransformActor.h"

using namespace VornicPlayTests;
using namespace VornicToolTests;

namespace
{
	// Away from the player's own pawn at the origin.
	const FVector Site(0.0, 1000.0, 20.0);

	class MoveGizmoTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			User = SpawnCharacter(World->GetWorld(), World->LocalController);
			Gizmo = World->GetWorld()->SpawnActor<AVornicMoveTransformActor>();
			Gizmo->SetInteractionOwners(nullptr, User);
			Gizmo->SetEnabled(true, {0});
		}

		AVornicTransformNode* MovableNode(const FVector& Centre) { return SpawnMovableNode(World->GetWorld(), Centre); }
		bool Hover(AVornicTransformNode* Node)
		{
			FHitResult Hit(Node, nullptr, Node->GetActorLocation(), FVector::UpVector);
			return Gizmo->ApplyHoverTargetNode(0, true, Hit);
		}

		std::unique_ptr<FPlayWorld> World;
		AToolTestCharacter* User = nullptr;
		AVornicMoveTransformActor* Gizmo = nullptr;
	};
}

TEST_F(MoveGizmoTest, TakesOnlyFreeMovableNodesAndFitsItsBox)
{
	AVornicTransformNode* Node = MovableNode(Site);
	AVornicTransformNode* Plain = World->GetWorld()->SpawnActor<AVornicTransformNode>();
	EXPECT_FALSE(Hover(Plain));
	// A node another gizmo holds, or one a user grabbed, cannot be taken.
	AVornicMoveTransformActor* Other = World->GetWorld()->SpawnActor<AVornicMoveTransformActor>();
	UVornicActionGrabComponent* Grab = Node->FindComponentByClass<UVornicActionGrabComponent>();
	Grab->SetMoveGizmoActor(Other);
	EXPECT_FALSE(Hover(Node));
	Grab->SetMoveGizmoActor(nullptr);
	FInteractionPropagationParamaters Held;
	Held.Character = User;
	Grab->BeginGrabNoAttachments(Held);
	EXPECT_FALSE(Hover(Node));
	Grab->EndGrabNoAttachments(Held);
	ASSERT_TRUE(Hover(Node));

	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetTarget(), Node);
	EXPECT_EQ(Grab->GetMoveGizmoActor(), Gizmo);
	// The box is the node's: centred on it, 40 cm on each side.
	const UBoxComponent* Shape = Cast<UBoxComponent>(Gizmo->GetMovementShape());
	EXPECT_TRUE(Shape->GetComponentLocation().Equals(Site, 1e-6));
	EXPECT_TRUE(Shape->GetScaledBoxExtent().Equals(FVector(20.0), 1e-6));
	// A second begin while moving changes nothing; another id's end is ignored.
	Gizmo->BeginInteraction(0);
	Gizmo->EndInteraction(3);
	EXPECT_TRUE(Gizmo->IsMoving());
	Gizmo->EndInteraction(0);
	EXPECT_FALSE(Gizmo->IsMoving());

	// Dropping the target releases the node for others.
	Gizmo->SetTargetNode(nullptr);
	EXPECT_EQ(Grab->GetMoveGizmoActor(), nullptr);
}

TEST_F(MoveGizmoTest, ANodeDraggedIntoAWallSlidesAlongItAndNeverEntersIt)
{
	// A wall across +X, 60 cm in front of the node's centre.
	SpawnBox(World->GetWorld(), Site + FVector(65, 0, 0), FVector(10, 2000, 400));
	AVornicTransformNode* Node = MovableNode(Site);
	ASSERT_TRUE(Hover(Node));
	User->Eye = Site - FVector(100, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	World->Tick();
	// The user walks ahead and to the side: the pointer's target lies 2.4 m past the wall, 1 m aside.
	User->Eye = Site + FVector(200, 100, 0);
	User->PointAt(0, Site + FVector(300, 100, 0));
	double MaxFront = -1e9;
	for (int32 Frame = 0; Frame < 180; ++Frame)
	{
		World->Tick();
		MaxFront = FMath::Max(MaxFront, Node->GetActorLocation().X + 20.0);
	}
	// Stopped at the wall's face (x = 60 from the site), slid along it to the pointer's side.
	EXPECT_LE(MaxFront, Site.X + 60.0 + 0.01);
	EXPECT_NEAR(Node->GetActorLocation().X + 20.0, Site.X + 60.0, 1.0);
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y + 100.0, 2.0);
	EXPECT_NEAR(Node->GetActorLocation().Z, Site.Z, 1e-3);
	Gizmo->EndInteraction(0);

	// A shape that is not a plausible transform is ignored.
	const FTransform Before = Gizmo->GetMovementShape()->GetComponentTransform();
	Gizmo->Server_SendMovementShapeTransform(FTransform(FQuat::Identity, FVector(NAN, 0, 0)));
	Gizmo->Server_SendMovementShapeTransform(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(0.0)));
	EXPECT_TRUE(Gizmo->GetMovementShape()->GetComponentLocation().Equals(Before.GetLocation()));
}

TEST_F(MoveGizmoTest, ASwapDuringAMoveCarriesTheNewNodeAndFreesTheOld)
{
	AVornicTransformNode* First = MovableNode(Site);
	AVornicTransformNode* Copy = MovableNode(Site + FVector(0, 200, 0));
	ASSERT_TRUE(Hover(First));
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	float Distance = 250.f;
	Gizmo->SwapTarget(Copy, &Distance);
	EXPECT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetTarget(), Copy);
	EXPECT_EQ(First->FindComponentByClass<UVornicActionGrabComponent>()->GetMoveGizmoActor(), nullptr);
	EXPECT_EQ(Copy->FindComponentByClass<UVornicActionGrabComponent>()->GetMoveGizmoActor(), Gizmo);
	// The copy follows the pointer at the distance handed over.
	User->PointAt(0, Site + FVector(0, 200, 0));
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		World->Tick();
	}
	EXPECT_NEAR(FVector::Dist(Copy->GetActorLocation(), User->Eye), 250.0, 2.0);
	// The first node stays where it was left.
	EXPECT_TRUE(First->GetActorLocation().Equals(Site, 1e-6));
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, AnotherUsersMoveHoldsTheNodesGrabUntilItEndsOrTheGizmoIsSwitchedOff)
{
	// The server's copy of a remote user's gizmo: its character is nobody's here.
	AToolTestCharacter* Remote = World->GetWorld()->SpawnActor<AToolTestCharacter>();
	AVornicMoveTransformActor* Theirs = World->GetWorld()->SpawnActor<AVornicMoveTransformActor>();
	Theirs->SetInteractionOwners(nullptr, Remote);
	Theirs->SetEnabled(true, {0});
	AVornicTransformNode* Node = MovableNode(Site);
	UVornicActionGrabComponent* Grab = Node->FindComponentByClass<UVornicActionGrabComponent>();

	Theirs->Server_BeginInteraction(0, Node);
	ASSERT_EQ(Theirs->GetTarget(), Node);
	EXPECT_TRUE(Grab->IsGrabbingActive());
	EXPECT_EQ(Grab->GetGrabbingCharacter(), static_cast<IVornicCharacterInterface*>(Remote));
	// Nobody else may take it meanwhile, not even this user's gizmo.
	EXPECT_FALSE(Hover(Node));
	Theirs->Server_EndInteraction(0, Theirs->GetMovementShape()->GetComponentTransform());
	EXPECT_FALSE(Grab->IsGrabbingActive());
	EXPECT_EQ(Theirs->GetTarget(), Node) << "the node stays selected after the move";

	// Switched off in the middle of a move: the grab ends with it.
	Theirs->Server_BeginInteraction(0, Node);
	ASSERT_TRUE(Grab->IsGrabbingActive());
	Theirs->SetEnabled(false, {});
	EXPECT_FALSE(Grab->IsGrabbingActive());
	EXPECT_EQ(Theirs->GetTarget(), nullptr);
	EXPECT_EQ(Grab->GetMoveGizmoActor(), nullptr);
}

TEST_F(MoveGizmoTest, MovableNodesAreHighlightedWhileNothingMovesAndHiddenNodesShowToTheBuilder)
{
	AVornicTransformNode* Node = MovableNode(Site);
	UVornicActionsManager* Actions = World->GameState->ActionsManagerInstance;
	UVornicActionGrabComponent* Grab = Node->FindComponentByClass<UVornicActionGrabComponent>();
	Grab->SetChannel(TriggerChannel::Channel0);
	Grab->SetHighlightModes(1, 2);
	Actions->RegisterAction(Grab);
	Gizmo->UpdateHighlight();
	EXPECT_NE(Node->GetNodeHighlight(), 0);
	ASSERT_TRUE(Hover(Node));
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Node->GetNodeHighlight(), 0) << "a move clears the highlights";
	Gizmo->UpdateHighlight();
	EXPECT_EQ(Node->GetNodeHighlight(), 0) << "nothing is highlighted while a node moves";
	Gizmo->EndInteraction(0);
	Gizmo->SetEnabled(false, {});

	// A cube scene building hid, and one hidden otherwise for this viewer.
	World->MakeMainDocument();
	UVornicViewerSceneManager* Scene = World->GameState->GetSceneManager();
	const auto Cube = [&](const FVector& At) {
		AVornic3DObjectNode* Made = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
		Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Made->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-10), FVector(10)));
		Made->GetStaticMeshComponent()->UpdateMeshComp();
		Made->SetActorLocation(At);
		Made->SetViewerVisibility(false, false, true);
		return Made;
	};
	AVornic3DObjectNode* Hidden = Cube(Site + FVector(0, 300, 0));
	AVornic3DObjectNode* Other = Cube(Site + FVector(0, -300, 0));
	Scene->SetSceneBuildingHidden(Hidden, true);
	UVornicStaticMeshComponent* HiddenMesh = Hidden->GetStaticMeshComponent();
	ASSERT_FALSE(HiddenMesh->IsVisible());
	ASSERT_TRUE(Scene->GetViewerInvisibleNodes().Contains(Hidden));
	ASSERT_TRUE(Scene->IsSceneBuildingHidden(Hidden));

	Gizmo->SetEnabled(true, {0});
	EXPECT_TRUE(HiddenMesh->IsVisible());
	EXPECT_EQ(HiddenMesh->RenderStateOverride, 2);
	EXPECT_EQ(HiddenMesh->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_FALSE(Other->GetStaticMeshComponent()->IsVisible());
	Gizmo->SetEnabled(false, {});
	EXPECT_FALSE(HiddenMesh->IsVisible());
	EXPECT_EQ(HiddenMesh->RenderStateOverride, -1);
	EXPECT_EQ(HiddenMesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
}
