// The move gizmo in a standalone world: it takes only free movable nodes, fits its box to the node,
// slides the node along a wall without entering it, ignores shapes that are not plausible and hides
// the side handles beyond the box from the camera, lets a move that starts inside something out of
// it, draws its beam and highlights the held handle; a touch-screen user holds what a finger touches,
// carries it in front of the camera and drags it; a listen host and another client follow a client's
// move.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"
#include "../Play/ViewerRoomFixture.h"
#include "RendererTestScene.h"
#include "ToolWorld.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Async/TaskGraphInterfaces.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicTouchCharacter.h"
#include "Components/BoxComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/CollisionProfile.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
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
		// A node at the site with a shown part 60 cm along X below it, a hidden part, and a small box
		// on the node that is not its bounds, ExtraHeight above the site.
		AVornicTransformNode* NodeWithParts(double ExtraHeight)
		{
			AVornicTransformNode* Node = MovableNode(Site);
			AVornicTransformNode* Part = MovableNode(Site + FVector(60, 0, 0));
			Part->SetParentNode(Node, TEXT("KeepWorld"));
			AVornicTransformNode* Hidden = MovableNode(Site - FVector(200, 0, 0));
			Hidden->SetParentNode(Node, TEXT("KeepWorld"));
			Hidden->SetNodeVisibility(false);
			UBoxComponent* Extra = NewObject<UBoxComponent>(Node);
			Extra->SetupAttachment(Node->GetRootComponent());
			Extra->SetBoxExtent(FVector(5.0));
			Extra->RegisterComponent();
			Extra->SetWorldLocation(Site + FVector(0, 0, ExtraHeight));
			EXPECT_TRUE(Extra->IsVisible());
			return Node;
		}
		bool Hover(AVornicTransformNode* Node)
		{
			FHitResult Hit(Node, nullptr, Node->GetActorLocation(), FVector::UpVector);
			return Gizmo->ApplyHoverTargetNode(0, true, Hit);
		}

		// Makes the node the gizmo's target with a short move that leaves it where it is.
		bool Select(AVornicTransformNode* Node)
		{
			if (!Hover(Node))
			{
				return false;
			}
			User->Eye = Node->GetActorLocation() - FVector(300, 0, 0);
			User->PointAt(0, Node->GetActorLocation());
			Gizmo->BeginInteraction(0);
			Gizmo->EndInteraction(0);
			return Gizmo->GetTarget() == Node;
		}
		// Holds a handle with the pointer coming straight down onto it from 3 m.
		void HoldHandle(USceneComponent* Handle)
		{
			const FVector At = Handle->GetComponentLocation();
			User->Eye = At + FVector(0, 0, 300);
			User->PointAt(0, At);
			EXPECT_TRUE(Gizmo->ApplyHoverTargetHelper(0, true, FHitResult(Gizmo, Cast<UPrimitiveComponent>(Handle), At, FVector::UpVector)));
			Gizmo->BeginInteraction(0);
			EXPECT_TRUE(Gizmo->IsMoving());
			// The first frame measures the pull distance from here.
			World->Tick();
		}
		// Two seconds of pointing straight down at At.
		void PointFromAbove(const FVector& At)
		{
			User->Eye = At + FVector(0, 0, 300);
			User->PointAt(0, At);
			for (int32 Frame = 0; Frame < 120; ++Frame)
			{
				World->Tick();
			}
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

TEST_F(MoveGizmoTest, ItsBoxEdgesShowOnlyWhileItHasATarget)
{
	const auto SticksShown = [this] {
		int32 Shown = 0;
		for (const USceneComponent* Stick : Gizmo->BoxSticks)
		{
			Shown += Stick->IsVisible() ? 1 : 0;
		}
		return Shown;
	};
	ASSERT_EQ(Gizmo->BoxSticks.Num(), 12);
	// Switched on with nothing picked, no stray edges stand at the gizmo's own place.
	EXPECT_EQ(SticksShown(), 0);
	ASSERT_TRUE(Select(MovableNode(Site)));
	EXPECT_EQ(SticksShown(), 12);
	Gizmo->SetEnabled(false, {});
	EXPECT_EQ(SticksShown(), 0);
}

TEST_F(MoveGizmoTest, TheBoxFitsATurnedNodeAsTightlyAsAnUnturnedOne)
{
	AVornicTransformNode* Node = MovableNode(Site);
	Node->SetActorRotation(FRotator(0.0, 45.0, 0.0));
	ASSERT_TRUE(Select(Node));
	const UBoxComponent* Shape = Cast<UBoxComponent>(Gizmo->GetMovementShape());
	EXPECT_TRUE(Shape->GetComponentLocation().Equals(Site, 1e-6));
	EXPECT_TRUE(Shape->GetScaledBoxExtent().Equals(FVector(20.0), 1e-6));
	EXPECT_LT(Shape->GetComponentQuat().AngularDistance(Node->GetActorQuat()), 1e-6);
}

TEST_F(MoveGizmoTest, TheBoxSpansTheNodesBoundsAndTheShownPartsBelowIt)
{
	// The part widens the box; the hidden part, and the primitive that is not the node's bounds, count
	// for nothing.
	AVornicTransformNode* Node = NodeWithParts(300);

	ASSERT_TRUE(Select(Node));
	const UBoxComponent* Shape = Cast<UBoxComponent>(Gizmo->GetMovementShape());
	EXPECT_TRUE(Shape->GetComponentLocation().Equals(Site + FVector(30, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Shape->GetComponentLocation().ToString());
	EXPECT_TRUE(Shape->GetScaledBoxExtent().Equals(FVector(50, 20, 20), 1e-6)) << TCHAR_TO_UTF8(*Shape->GetScaledBoxExtent().ToString());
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

TEST_F(MoveGizmoTest, AWallANodeSlidesAlongNeverCarriesItFurtherAsideThanFreeSpace)
{
	// One long frame, in which each of the three sub-steps covers half of what is left to the
	// pointer: 40 cm ahead and 40 cm aside. One node moves freely; the other meets a wall 10 cm
	// ahead half-way through its first sub-step and slides along it.
	const FVector WallSite = Site + FVector(0, 3000, 0);
	SpawnBox(World->GetWorld(), WallSite + FVector(35, 0, 0), FVector(10, 2000, 400));
	const float HalfWayFrame = 3.f * 0.5f / 5.5f;
	const auto Aside = [this, HalfWayFrame](const FVector& At) {
		AVornicTransformNode* Node = MovableNode(At);
		EXPECT_TRUE(Hover(Node));
		User->Eye = At - FVector(100, 0, 0);
		User->PointAt(0, At);
		Gizmo->BeginInteraction(0);
		EXPECT_TRUE(Gizmo->IsMoving());
		World->Tick();
		const FVector Target = At + FVector(40, 40, 0);
		User->Eye = Target - FVector(100, 0, 0);
		User->PointAt(0, Target);
		World->Tick(HalfWayFrame);
		const FVector Moved = Node->GetActorLocation() - At;
		Gizmo->EndInteraction(0);
		return Moved;
	};
	const FVector Free = Aside(Site);
	ASSERT_GT(Free.Y, 30.0);
	const FVector AlongTheWall = Aside(WallSite);
	EXPECT_LE(AlongTheWall.X, 10.0 + 0.01);
	EXPECT_GT(AlongTheWall.Y, 0.5 * Free.Y);
	EXPECT_LE(AlongTheWall.Y, Free.Y + 0.01);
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

	// A node the gizmo may not move is neither taken as its target nor moved.
	AVornicTransformNode* Wall = World->GetWorld()->SpawnActor<AVornicTransformNode>();
	Theirs->SetEnabled(true, {0});
	Theirs->Server_SendClientTargetNode(Wall);
	EXPECT_EQ(Theirs->GetTarget(), nullptr);
	Theirs->Server_BeginInteraction(0, Wall);
	EXPECT_EQ(Theirs->GetTarget(), nullptr);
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

TEST_F(MoveGizmoTest, ACornerHandleScalesAboutTheOppositeCornerAndASideHandleTurnsTowardsThePointer)
{
	AVornicTransformNode* Node = MovableNode(Site);
	ASSERT_TRUE(Select(Node));
	UPrimitiveComponent* Shape = Gizmo->GetMovementShape();
	// Corner 4 is (+,+,+); pulled 30 cm further out in the plane, the box grows uniformly about
	// corner 0 (-,-,-), which stays where it was, until corner 4 is the pointer's point seen along the
	// diagonal: (70, 70, 40) from the anchor onto the diagonal is 1.5 times its length.
	const FVector Anchor = Site - FVector(20.0);
	HoldHandle(Gizmo->ScaleHelpers[4]);
	const FVector Corner = Gizmo->ScaleHelpers[4]->GetComponentLocation();
	EXPECT_TRUE(Corner.Equals(Site + FVector(20.0), 1e-6));
	PointFromAbove(Corner + FVector(30, 30, 0));
	EXPECT_TRUE(Shape->GetComponentScale().Equals(FVector(1.5), 1e-3));
	EXPECT_TRUE(Gizmo->ScaleHelpers[0]->GetComponentLocation().Equals(Anchor, 0.01));
	EXPECT_TRUE(Node->GetActorScale3D().Equals(FVector(1.5), 1e-3));
	// Pulled towards and past the anchor the box shrinks, but stops before an axis falls below 0.1.
	PointFromAbove(Anchor - FVector(30, 30, 0));
	EXPECT_GE(Shape->GetComponentScale().GetMin(), 0.1);
	EXPECT_LT(Shape->GetComponentScale().GetMax(), 0.2);
	EXPECT_TRUE(Gizmo->ScaleHelpers[0]->GetComponentLocation().Equals(Anchor, 0.01));
	Gizmo->EndInteraction(0);

	// A side handle carried 30 degrees about the centre turns the box (and the node) with it.
	HoldHandle(Gizmo->RotateHelpers[1]);
	const FVector Held = Gizmo->RotateHelpers[1]->GetComponentLocation();
	const FVector Centre = Shape->GetComponentLocation();
	PointFromAbove(Centre + FRotator(0, 30, 0).RotateVector(Held - Centre));
	EXPECT_NEAR(Shape->GetComponentRotation().Yaw, 30.0, 0.5);
	EXPECT_NEAR(Node->GetActorRotation().Yaw, 30.0, 0.5);
	EXPECT_TRUE(Shape->GetComponentLocation().Equals(Centre, 1e-6)) << "about the vertical through the centre";
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, ATurnThatWouldEnterAnotherNodeIsRefusedWholeAndTintsTheBoxRed)
{
	AVornicTransformNode* Node = MovableNode(Site);
	// Another movable node 5 cm off the box's +X face: the box's corners reach it after about 17 degrees.
	MovableNode(Site + FVector(45, 0, 0));
	ASSERT_TRUE(Select(Node));
	UPrimitiveComponent* Shape = Gizmo->GetMovementShape();
	HoldHandle(Gizmo->RotateHelpers[1]);
	const FVector Held = Gizmo->RotateHelpers[1]->GetComponentLocation();
	const FVector Centre = Shape->GetComponentLocation();
	PointFromAbove(Centre + FRotator(0, 30, 0).RotateVector(Held - Centre));
	const double Yaw = Shape->GetComponentRotation().Yaw;
	EXPECT_GT(Yaw, 10.0) << "free steps are taken";
	EXPECT_LT(Yaw, 17.3) << "never into the other node";
	EXPECT_TRUE(Gizmo->IsMoveBlocked());
	const FLinearColor Tint = Gizmo->BoxStickMaterial->K2_GetVectorParameterValue(FName(TEXT("Color")));
	EXPECT_TRUE(Tint.Equals(FLinearColor::FromSRGBColor(FColor(255, 138, 107, 255)), 1e-4));
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, AHandPulledBackAlongItsRayPullsTheHeldNodeInByAQuarter)
{
	AVornicTransformNode* Node = MovableNode(Site);
	User->bHandMotion = true;
	ASSERT_TRUE(Hover(Node));
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	World->Tick();
	// 10 cm back along the ray: the 3 m pull distance becomes 2.25 m, measured from the hand's new place.
	User->Eye -= FVector(10, 0, 0);
	User->PointAt(0, Site);
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		World->Tick();
	}
	EXPECT_NEAR(Node->GetActorLocation().X, User->Eye.X + 225.0, 0.5);
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y, 1e-6);
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, ABareBoxAdoptsItsNodeAndKeepsItOutOfTheWayUntilTheNodesPackageIsComplete)
{
	World->MakeMainDocument();
	UVornicPackage* Package = World->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	AVornic3DObjectNode* Copy = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Copy->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Copy->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-20), FVector(20)));
	Copy->GetStaticMeshComponent()->UpdateMeshComp();
	Copy->SetActorLocation(Site);
	Package->AddEntity(FVornicEntityRef(Copy));
	Package->ServerNumNetEntites = Package->GetNumNetEntities() + 1;
	const auto Response = [&] { return Copy->GetStaticMeshComponent()->GetCollisionResponseToChannel(AVornicMoveTransformActor::GizmoChannel); };

	// Another movable node shows the highlight of what could be taken.
	AVornicTransformNode* Other = MovableNode(Site + FVector(0, 400, 0));
	UVornicActionGrabComponent* OtherGrab = Other->FindComponentByClass<UVornicActionGrabComponent>();
	OtherGrab->SetChannel(TriggerChannel::Channel0);
	OtherGrab->SetHighlightModes(1, 2);
	World->GameState->ActionsManagerInstance->RegisterAction(OtherGrab);
	World->GameState->ActionsManagerInstance->HighlightActions(TriggerChannel::Channel0);
	ASSERT_NE(Other->GetNodeHighlight(), 0);

	// The server's fresh copy is not here yet: its box arrives, already carried by the pointer, and
	// the highlights of what could be taken go at once.
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->Client_SetExternalTarget(nullptr, 0, FTransform(Site), FVector(20.0), 300.f);
	ASSERT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetTarget(), nullptr);
	EXPECT_EQ(Other->GetNodeHighlight(), 0);
	// The node arrives and is adopted, out of the way of the gizmo's own sweeps.
	Gizmo->ServerTargetNode = Copy;
	Gizmo->ProcessEvent(Gizmo->FindFunction(TEXT("OnRep_ServerTargetNode")), nullptr);
	EXPECT_EQ(Gizmo->GetTarget(), Copy);
	EXPECT_EQ(Response(), ECR_Ignore);
	// While its package still waits for entities, whatever they reset is put back every frame.
	Copy->SetCollisionResponse(AVornicMoveTransformActor::GizmoChannel, ECR_Block);
	World->Tick();
	EXPECT_EQ(Response(), ECR_Ignore);
	// Once the package is complete that stops.
	Package->ServerNumNetEntites = Package->GetNumNetEntities();
	EXPECT_TRUE(Gizmo->IsNetTargetReplicated());
	World->Tick();
	Copy->SetCollisionResponse(AVornicMoveTransformActor::GizmoChannel, ECR_Block);
	World->Tick();
	EXPECT_EQ(Response(), ECR_Block);
	Gizmo->EndInteraction(0);
}

// The bare box stands where the server's copy stands, turned and sized as it is, and the pointer
// carries it at the distance the server measured, not at the one from the hand to the box.
TEST_F(MoveGizmoTest, ABareBoxStandsForTheServersCopyAndIsCarriedAtTheGivenDistance)
{
	const FQuat Turn(FVector::UpVector, UE_PI / 4.0);
	const FVector Extent(20.0, 10.0, 5.0);
	User->Eye = Site - FVector(500, 0, 0);
	User->PointAt(0, Site);
	Gizmo->Client_SetExternalTarget(nullptr, 0, FTransform(Turn, Site), Extent, 200.f);
	const UBoxComponent* Shape = Gizmo->MovementShapeComponent;
	EXPECT_TRUE(Shape->GetComponentLocation().Equals(Site, 1e-6));
	EXPECT_TRUE(Shape->GetComponentQuat().Equals(Turn, 1e-6));
	EXPECT_TRUE(Shape->GetUnscaledBoxExtent().Equals(Extent, 1e-6));
	EXPECT_TRUE(Gizmo->MovementOverlapComponent->GetUnscaledBoxExtent().Equals(Extent + FVector(0.025), 1e-6));
	EXPECT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetTarget(), nullptr);
	// Its handles stand at its corners.
	ASSERT_EQ(Gizmo->ScaleHelpers.Num(), 8);
	EXPECT_TRUE(Gizmo->ScaleHelpers[0]->GetComponentLocation().Equals(Site + Turn.RotateVector(-Extent), 1e-3));
	EXPECT_TRUE(Gizmo->ScaleHelpers[0]->IsVisible());

	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		World->Tick();
	}
	EXPECT_NEAR(Shape->GetComponentLocation().X, User->Eye.X + 200.0, 0.5);
	EXPECT_NEAR(Shape->GetComponentLocation().Y, Site.Y, 1e-3);
	EXPECT_TRUE(Shape->GetComponentQuat().Equals(Turn, 1e-6));
	Gizmo->EndInteraction(0);
	EXPECT_FALSE(Gizmo->IsMoving());
}

namespace
{
	// The gizmo driven by a touch-screen user's character and fingers on the viewport.
	class MoveGizmoTouchTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Player = World->LocalController;
			ASSERT_NE(Player, nullptr);
			Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
			SpawnTable(World->GetWorld());
			Player->SetNavigationType(ENavigationMode::eMobile, FVector(0, 0, 92), FQuat::Identity);
			Touch = Cast<AVornicTouchCharacter>(Player->GetPawn());
			ASSERT_NE(Touch, nullptr);
			World->TickFor(0.25f);
			Gizmo = World->GetWorld()->SpawnActor<AVornicMoveTransformActor>();
			Gizmo->SetInteractionOwners(Touch->InteractionHandler, Touch);
			Gizmo->SetEnabled(true, {0});
		}

		FTransform Camera() const { return Touch->CameraComponent->GetComponentTransform(); }
		FVector2D OnScreen(const FVector& At) const
		{
			FVector2D Screen;
			EXPECT_TRUE(Player->ProjectWorldLocationToScreen(At, Screen));
			return Screen;
		}
		void Frames(int32 Count)
		{
			for (int32 Frame = 0; Frame < Count; ++Frame)
			{
				World->Tick();
			}
		}

		std::unique_ptr<FPlayWorld> World;
		AVornicController* Player = nullptr;
		AVornicTouchCharacter* Touch = nullptr;
		AVornicMoveTransformActor* Gizmo = nullptr;
	};
}

TEST_F(MoveGizmoTouchTest, ATouchedNodeIsHeldAtOnceAndCarriedInFrontOfTheCamera)
{
	const FVector Start = Camera().GetLocation() + Camera().GetRotation().GetForwardVector() * 300.0 + FVector(0, 40, 0);
	AVornicTransformNode* Node = SpawnMovableNode(World->GetWorld(), Start);
	ASSERT_TRUE(Gizmo->ApplyHoverTargetNode(0, true, FHitResult(Node, nullptr, Start, -FVector::ForwardVector)));
	ASSERT_TRUE(Gizmo->IsMoving()) << "a touch holds the node without a press";
	EXPECT_EQ(Gizmo->GetTarget(), Node);
	World->Tick();

	// The user walks aside and turns: the node keeps its place in the camera's view.
	const FVector InView = Camera().InverseTransformPosition(Start);
	const FVector CameraBefore = Camera().GetRotation().GetForwardVector();
	Touch->SetActorLocation(Touch->GetActorLocation() + FVector(0, 200, 0));
	Player->SetControlRotation(FRotator(0, 30, 0));
	Frames(150);
	EXPECT_GT(FVector::DotProduct(CameraBefore, Camera().GetRotation().GetForwardVector()), 0.0);
	EXPECT_NEAR(FVector::Dist(Node->GetActorLocation(), Camera().TransformPosition(InView)), 0.0, 1.0);
	Gizmo->EndInteraction(0);
	EXPECT_FALSE(Gizmo->IsMoving());

	// A touched handle is held at once as well.
	UPrimitiveComponent* Corner = Cast<UPrimitiveComponent>(Gizmo->ScaleHelpers[0]);
	ASSERT_TRUE(Gizmo->ApplyHoverTargetHelper(0, true, FHitResult(Gizmo, Corner, Corner->GetComponentLocation(), FVector::UpVector)));
	EXPECT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetMoveInfo(0).Type, 2);
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTouchTest, ADraggingFingerPullsTheNodeAlongItsRayAndALiftedFingerMovesNothing)
{
	const FVector Start = Camera().GetLocation() + Camera().GetRotation().GetForwardVector() * 300.0;
	AVornicTransformNode* Node = SpawnMovableNode(World->GetWorld(), Start);
	ASSERT_TRUE(Gizmo->ApplyHoverTargetNode(0, true, FHitResult(Node, nullptr, Start, -FVector::ForwardVector)));
	ASSERT_TRUE(Gizmo->IsMoving());
	World->Tick();

	// The first finger goes down on the node and drags to the right.
	const FVector2D Down = OnScreen(Start);
	Player->InputTouch(0, ETouchType::Began, Down, 1.0f, 0);
	Touch->EnableDragGrab();
	ASSERT_TRUE(Touch->IsDragGrabActive());
	Frames(10);
	EXPECT_NEAR(FVector::Dist(Node->GetActorLocation(), Start), 0.0, 0.5) << "a finger resting on the node holds it still";
	const FVector2D Dragged = Down + FVector2D(150, -60);
	Player->InputTouch(0, ETouchType::Moved, Dragged, 1.0f, 0);
	Frames(150);
	const FVector2D Now = OnScreen(Node->GetActorLocation());
	EXPECT_NEAR(Now.X, Dragged.X, 1.0);
	EXPECT_NEAR(Now.Y, Dragged.Y, 1.0);
	EXPECT_NEAR(FVector::Dist(Node->GetActorLocation(), Camera().GetLocation()), 300.0, 1.0) << "at the distance it was held at";

	// The finger lifts while the drag is still on: nothing moves the node, not even walking.
	const FVector Left = Node->GetActorLocation();
	Player->InputTouch(0, ETouchType::Ended, Dragged, 1.0f, 0);
	Touch->SetActorLocation(Touch->GetActorLocation() + FVector(0, -150, 0));
	Frames(60);
	EXPECT_TRUE(Node->GetActorLocation().Equals(Left, 1e-3));

	// Once the drag ends the node is carried again from where it is now, without a jump.
	Touch->DisableDragGrab();
	Frames(5);
	EXPECT_TRUE(Node->GetActorLocation().Equals(Left, 0.5));
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, SideHandlesOnTheFarSideFromTheCameraAreHiddenAndNotHittable)
{
	// The player's camera stands at the origin, on the box's -Y side.
	AVornicTransformNode* Node = MovableNode(Site);
	ASSERT_TRUE(Select(Node));
	World->Tick();
	ASSERT_EQ(Gizmo->RotateHelpers.Num(), 4);
	const FVector Centre = Gizmo->GetMovementShape()->GetComponentLocation();
	for (int32 Index = 0; Index < Gizmo->RotateHelpers.Num(); ++Index)
	{
		SCOPED_TRACE(Index);
		USceneComponent* Handle = Gizmo->RotateHelpers[Index];
		const bool bNearSide = Handle->GetComponentLocation().Y < Centre.Y;
		EXPECT_EQ(Handle->IsVisible(), bNearSide);
		const UPrimitiveComponent* Body = Cast<UPrimitiveComponent>(Handle);
		ASSERT_NE(Body, nullptr);
		EXPECT_EQ(Body->GetCollisionEnabled() != ECollisionEnabled::NoCollision, bNearSide);
	}
}

TEST_F(MoveGizmoTest, AHoveredHandleTakesTheHighlightAndGetsItsOwnIdleLookBack)
{
	ASSERT_TRUE(Select(MovableNode(Site)));
	struct FHandleCase
	{
		USceneComponent* Handle;
		int32 Type;
		UMaterialInterface* Idle;
	};
	const FHandleCase Cases[] = {
		{Gizmo->ScaleHelpers[4], 2, Gizmo->ScaleHelperMaterialNormal},
		{Gizmo->RotateHelpers[1], 3, Gizmo->RotateHelperMaterialNormal},
	};
	for (const FHandleCase& Case : Cases)
	{
		// A corner handle shows through its sphere mesh, a side handle is its own mesh.
		UPrimitiveComponent* Look = Cast<UPrimitiveComponent>(Case.Type == 2 ? Case.Handle->GetChildComponent(0) : Case.Handle);
		ASSERT_NE(Look, nullptr);
		const FVector At = Case.Handle->GetComponentLocation();
		ASSERT_TRUE(Gizmo->ApplyHoverTargetHelper(0, true, FHitResult(Gizmo, Cast<UPrimitiveComponent>(Case.Handle), At, FVector::UpVector)));
		const FMoveInteractionData Record = Gizmo->GetMoveInfo(0);
		EXPECT_EQ(Record.Type, Case.Type);
		EXPECT_EQ(Record.Node.Get(), Gizmo->GetTarget());
		Gizmo->HighlightTargetHelpers(true);
		EXPECT_EQ(Look->GetMaterial(0), static_cast<UMaterialInterface*>(Gizmo->HelperMaterialHighlight));
		if (Case.Type == 2)
		{
			EXPECT_TRUE(Look->GetRelativeScale3D().Equals(FVector(1.5)));
		}
		Gizmo->HighlightHelper(false, Record);
		EXPECT_EQ(Look->GetMaterial(0), Case.Idle) << "handle type " << Case.Type;
		EXPECT_TRUE(Look->GetRelativeScale3D().Equals(FVector::OneVector) || Case.Type == 3);
		// The hover ending forgets the handle.
		EXPECT_FALSE(Gizmo->ApplyHoverTargetHelper(0, false, FHitResult()));
		EXPECT_EQ(Gizmo->GetMoveInfo(0).Helper, nullptr);
	}
}

TEST_F(MoveGizmoTest, AMoveOnANewNodeSettlesForAQuarterSecondAndAReGrabFollowsAtOnce)
{
	AVornicTransformNode* First = MovableNode(Site);
	AVornicTransformNode* Second = MovableNode(Site + FVector(0, 200, 0));
	ASSERT_TRUE(Select(First));
	// Pointing 10 cm beside the node just taken: a small pull waits for the pointer to settle.
	const auto PointBeside = [&](AVornicTransformNode* Node) {
		const FVector At = Node->GetActorLocation();
		User->Eye = At - FVector(300, 0, 0);
		User->PointAt(0, At + FVector(0, 10, 0));
		return At;
	};
	ASSERT_TRUE(Hover(Second));
	FVector At = PointBeside(Second);
	Gizmo->BeginInteraction(0);
	World->TickFor(0.2f);
	EXPECT_TRUE(Second->GetActorLocation().Equals(At, 1e-6)) << "still settling";
	World->TickFor(0.2f);
	EXPECT_GT(Second->GetActorLocation().Y, At.Y + 2.0) << "then it follows";
	Gizmo->EndInteraction(0);

	ASSERT_TRUE(Hover(Second));
	At = PointBeside(Second);
	Gizmo->BeginInteraction(0);
	World->TickFor(0.1f);
	EXPECT_GT(Second->GetActorLocation().Y, At.Y + 2.0) << "the same node again follows from the first frame";
	Gizmo->EndInteraction(0);
}

namespace
{
	// A movable mesh node, a 40 cm box meeting the gizmo as scene meshes do, with a registered grab.
	AVornic3DObjectNode* SpawnGizmoMeshNode(FPlayWorld& World, const FVector& Centre)
	{
		AVornic3DObjectNode* Node = World.GetWorld()->SpawnActor<AVornic3DObjectNode>();
		Node->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-20), FVector(20)));
		// Its triangles collide once they are cooked, on another thread.
		bool bCooked = false;
		Node->GetStaticMeshComponent()->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([&bCooked] { bCooked = true; }));
		for (int32 Frame = 0; Frame < 600 && !bCooked; ++Frame)
		{
			FGameThreadQueue::WaitForWork(0.01);
			World.Tick();
		}
		EXPECT_TRUE(bCooked);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Centre);
		UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Node);
		Node->AddInstanceComponent(Grab);
		Grab->RegisterComponent();
		Grab->SetChannel(TriggerChannel::Channel0);
		Node->SetInteractionComponent(Grab, TriggerChannel::Channel0);
		World.GameState->ActionsManagerInstance->RegisterAction(Grab);
		return Node;
	}

	// Two seconds of pointing at To from 3 m behind it along X: what the gizmo holds is carried there.
	void GizmoDragTo(FPlayWorld& World, AToolTestCharacter* User, const FVector& To)
	{
		User->Eye = To - FVector(300, 0, 0);
		User->PointAt(0, To);
		World.TickFor(2.f);
	}
}

TEST_F(MoveGizmoTest, AMoveStartedInsideAFixedBoxLeavesItFreelyAndThenCollidesWithIt)
{
	// A crate 1 m wide around the node's place.
	SpawnBox(World->GetWorld(), Site, FVector(100.0));
	AVornic3DObjectNode* Node = SpawnGizmoMeshNode(*World, Site);
	ASSERT_TRUE(Hover(Node));
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	EXPECT_EQ(Gizmo->GetOverlapState(), 1);
	// Out through the crate's side without sweeping; once free it collides again.
	GizmoDragTo(*World, User, Site + FVector(0, 200, 0));
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y + 200.0, 1.0);
	EXPECT_EQ(Gizmo->GetOverlapState(), 0);
	GizmoDragTo(*World, User, Site);
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y + 70.0, 1.0) << "stopped at the crate's face";
	Gizmo->EndInteraction(0);
}

TEST_F(MoveGizmoTest, MovableNodesCollideWithTheMovedOneOnlyWhileMoveablesCollisionIsOn)
{
	AVornic3DObjectNode* Node = SpawnGizmoMeshNode(*World, Site);
	AVornic3DObjectNode* Neighbour = SpawnGizmoMeshNode(*World, Site + FVector(0, 30, 0));
	const auto Blocks = [&] {
		return Neighbour->GetStaticMeshComponent()->GetCollisionResponseToChannel(AVornicMoveTransformActor::GizmoChannel) == ECR_Block;
	};
	const auto Begin = [&] {
		ASSERT_TRUE(Hover(Node));
		User->Eye = Node->GetActorLocation() - FVector(300, 0, 0);
		User->PointAt(0, Node->GetActorLocation());
		Gizmo->BeginInteraction(0);
		ASSERT_TRUE(Gizmo->IsMoving());
	};
	ASSERT_TRUE(Blocks());
	// Started inside the neighbour: moveables collision is off for the move, and back at its end.
	Begin();
	EXPECT_EQ(Gizmo->GetOverlapState(), 2);
	EXPECT_FALSE(Blocks());
	Gizmo->EndInteraction(0);
	EXPECT_TRUE(Blocks());
	// Or once the box is free of it; then the way back stops at the neighbour.
	Begin();
	GizmoDragTo(*World, User, Site - FVector(0, 100, 0));
	EXPECT_EQ(Gizmo->GetOverlapState(), 0);
	EXPECT_TRUE(Blocks());
	GizmoDragTo(*World, User, Site + FVector(0, 30, 0));
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y - 10.0, 1.0);

	// Switched off, the node passes into its neighbour and the sticks turn green.
	Gizmo->SetMoveablesCollisionEnabled(false);
	EXPECT_FALSE(Blocks());
	GizmoDragTo(*World, User, Site + FVector(0, 20, 0));
	EXPECT_NEAR(Node->GetActorLocation().Y, Site.Y + 20.0, 1.0);
	// Switching it on inside the neighbour is refused; out of it, it takes.
	Gizmo->SetMoveablesCollisionEnabled(true);
	EXPECT_FALSE(Blocks());
	GizmoDragTo(*World, User, Site + FVector(0, 100, 0));
	const FLinearColor Green = Gizmo->BoxStickMaterial->K2_GetVectorParameterValue(FName(TEXT("Color")));
	EXPECT_TRUE(Green.Equals(FLinearColor(0.f, 1.f, 0.f, 1.f), 1e-4));
	Gizmo->SetMoveablesCollisionEnabled(true);
	EXPECT_TRUE(Blocks());
	Gizmo->EndInteraction(0);
	EXPECT_TRUE(Blocks());
}

TEST_F(MoveGizmoTest, TheBeamDrawsItsFarPartInFifteenSegmentsThinningWhenShort)
{
	AVornicTransformNode* Node = MovableNode(Site);
	User->BeamDrawPercent = 0.4f;
	ASSERT_TRUE(Hover(Node));
	User->Eye = Site - FVector(100, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	World->Tick();
	ASSERT_EQ(Gizmo->BeamSplineMeshes.Num(), 15);
	// A 1 m beam draws its last 40 cm, up to the grab point, thinning to half its width there.
	const USplineMeshComponent* First = Gizmo->BeamSplineMeshes[0];
	const USplineMeshComponent* Last = Gizmo->BeamSplineMeshes[14];
	EXPECT_TRUE(First->GetStartPosition().Equals(Site - FVector(40, 0, 0), 0.5)) << TCHAR_TO_UTF8(*First->GetStartPosition().ToString());
	EXPECT_TRUE(Last->GetEndPosition().Equals(Site, 0.5)) << TCHAR_TO_UTF8(*Last->GetEndPosition().ToString());
	EXPECT_NEAR(First->GetStartScale().X, 1.0, 1e-4);
	EXPECT_NEAR(Last->GetEndScale().X, 1.0 - 0.5 * 14.0 / 15.0, 1e-3);
	EXPECT_TRUE(Last->IsVisible());
	// Without a beam asked for, none shows; switching the gizmo off destroys the segments.
	User->BeamDrawPercent = 0.f;
	World->Tick();
	for (const USplineMeshComponent* Segment : Gizmo->BeamSplineMeshes)
	{
		EXPECT_FALSE(Segment->IsVisible());
	}
	Gizmo->EndInteraction(0);
	Gizmo->SetEnabled(false, {});
	EXPECT_TRUE(Gizmo->BeamSplineMeshes.IsEmpty());
}

// A listen host and two clients.
using MoveGizmoRoomTest = FViewerRoomTest;

TEST_F(MoveGizmoRoomTest, TheHostAndAnotherClientFollowAClientsMoveAndTheHostHoldsTheGrabUntilItsEnd)
{
	OpenRoom(3);
	constexpr int32 Client = 1;
	constexpr int32 Watcher = 2;
	ASSERT_TRUE(Session->ConnectClient(Client, TEXT("?Name=P1")));
	ASSERT_TRUE(Session->ConnectClient(Watcher, TEXT("?Name=P2")));
	AVornicController* OnHost = ServerPlayer(Client);
	ASSERT_NE(OnHost, nullptr);
	// The node and the client's gizmo live on the host; each machine makes its copy of the node movable.
	AVornicTransformNode* Node = SpawnMovableNode(Host, Site);
	Node->SetReplicates(true);
	AVornicMoveTransformActor* HostGizmo = Host->SpawnActor<AVornicMoveTransformActor>();
	HostGizmo->SetOwner(OnHost);
	HostGizmo->SetReplicates(true);
	FActorSpawnParameters Remote;
	Remote.Owner = OnHost;
	HostGizmo->SetInteractionOwners(nullptr, Host->SpawnActor<AToolTestCharacter>(AToolTestCharacter::StaticClass(), Remote));
	HostGizmo->SetEnabled(true, {0});
	AVornicTransformNode* NodeThere = nullptr;
	AVornicMoveTransformActor* Gizmo = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (NodeThere = CopyOn(Client, Node)) && (Gizmo = CopyOn(Client, HostGizmo)); }));
	MakeNodeMovable(NodeThere, Site);
	AToolTestCharacter* User = SpawnCharacter(Session->GetClientWorld(Client), ClientPlayer(Client));
	Gizmo->SetInteractionOwners(nullptr, User);
	Gizmo->SetEnabled(true, {0});
	// The other client's copies, driven by its copy of the mover's character.
	AVornicTransformNode* NodeSeen = nullptr;
	AVornicMoveTransformActor* GizmoSeen = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (NodeSeen = CopyOn(Watcher, Node)) && (GizmoSeen = CopyOn(Watcher, HostGizmo)); }));
	MakeNodeMovable(NodeSeen, Site);
	GizmoSeen->SetInteractionOwners(nullptr, Session->GetClientWorld(Watcher)->SpawnActor<AToolTestCharacter>());
	GizmoSeen->SetEnabled(true, {0});

	ASSERT_TRUE(Gizmo->ApplyHoverTargetNode(0, true, FHitResult(NodeThere, nullptr, Site, FVector::UpVector)));
	User->Eye = Site - FVector(300, 0, 0);
	User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	UVornicActionGrabComponent* Grab = Node->FindComponentByClass<UVornicActionGrabComponent>();
	EXPECT_TRUE(Session->TickUntil([&] { return HostGizmo->IsMoving() && HostGizmo->GetTarget() == Node && Grab->IsGrabbingActive(); }));
	// Carried a metre aside on the client, the host's node follows the box it is sent.
	User->Eye += FVector(0, 100, 0);
	User->PointAt(0, Site + FVector(0, 100, 0));
	EXPECT_TRUE(Session->TickUntil([&] { return Node->GetActorLocation().Y > Site.Y + 95.0 && NodeSeen->GetActorLocation().Y > Site.Y + 95.0; }, 600));
	EXPECT_TRUE(GizmoSeen->IsMoving());
	Gizmo->EndInteraction(0);
	EXPECT_TRUE(Session->TickUntil([&] { return !HostGizmo->IsMoving() && !Grab->IsGrabbingActive() && !GizmoSeen->IsMoving(); }));
	EXPECT_TRUE(Node->GetActorLocation().Equals(NodeThere->GetActorLocation(), 0.01)) << "the host keeps the client's final place";
	EXPECT_TRUE(NodeSeen->GetActorLocation().Equals(NodeThere->GetActorLocation(), 0.01)) << "and so does the other client";
	EXPECT_EQ(HostGizmo->GetTarget(), Node);
}

// What the gizmo shows around its target: the box's edges in pale grey, the corner handles green and
// the side handles light blue; a hovered corner handle takes the orange highlight.
TEST_F(MoveGizmoTest, ItsBoxShowsGreyEdgesGreenCornersAndBlueSidesAndAHoveredCornerTurnsOrange)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	AVornicTransformNode* Node = MovableNode(Site);
	ASSERT_TRUE(Select(Node));
	World->Tick();
	const FIntPoint Size(320, 240);
	const FVector Eye = Site + FVector(-120.0, -90.0, 80.0);
	const auto Shot = [&](const TCHAR* Name) {
		const FSceneView View = FSceneView::Make(Eye, (Site - Eye).Rotation(), 60.f, Size);
		FRenderedImage Picture;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World->GetWorld(), View, Size), Picture));
		RendererTest::Dump(Picture, Name);
		return Picture;
	};
	const auto Share = [&](const FRenderedImage& Picture, const FLinearColor& Look) {
		return RendererTest::Fraction(Picture, 0.f, 0.f, 1.f, 1.f, [&](const FLinearColor& C) { return ShowsHue(C, Look, 0.12); });
	};
	const FLinearColor Corner = FLinearColor::FromSRGBColor(FColor(70, 201, 138));
	const FLinearColor Side = FLinearColor::FromSRGBColor(FColor(158, 197, 255));
	const FLinearColor Edge = FLinearColor::FromSRGBColor(FColor(216, 218, 230));
	const FLinearColor Highlight(1.f, 0.75f, 0.f, 1.f);

	const FRenderedImage Idle = Shot(TEXT("gizmo_idle"));
	const float IdleCorners = Share(Idle, Corner);
	EXPECT_GT(IdleCorners, 0.005f);
	EXPECT_GT(Share(Idle, Side), 0.0005f);
	EXPECT_GT(Share(Idle, Edge), 0.005f);
	EXPECT_EQ(Share(Idle, Highlight), 0.f);

	// The nearest corner (the one towards the eye) hovered: orange and half as large again.
	int32 Nearest = 0;
	for (int32 Index = 1; Index < Gizmo->ScaleHelpers.Num(); ++Index)
	{
		if (FVector::Dist(Gizmo->ScaleHelpers[Index]->GetComponentLocation(), Eye) < FVector::Dist(Gizmo->ScaleHelpers[Nearest]->GetComponentLocation(), Eye))
		{
			Nearest = Index;
		}
	}
	USceneComponent* Handle = Gizmo->ScaleHelpers[Nearest];
	ASSERT_TRUE(Gizmo->ApplyHoverTargetHelper(0, true, FHitResult(Gizmo, Cast<UPrimitiveComponent>(Handle), Handle->GetComponentLocation(), FVector::UpVector)));
	Gizmo->HighlightTargetHelpers(true);
	const FRenderedImage Hovered = Shot(TEXT("gizmo_corner_hovered"));
	EXPECT_GT(Share(Hovered, Highlight), 0.002f);
	EXPECT_LT(Share(Hovered, Corner), IdleCorners);
	Gizmo->HighlightTargetHelpers(false);
	EXPECT_EQ(Share(Shot(TEXT("gizmo_corner_left")), Highlight), 0.f);
}

// The box drawn around a node with a part below it spans both, and stops there: a hidden part and a
// primitive that is not the node's bounds (here far above) leave it alone.
TEST_F(MoveGizmoTest, TheBoxDrawnAroundANodeAndItsShownPartStopsAtTheirBounds)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	AVornicTransformNode* Node = NodeWithParts(100);
	ASSERT_TRUE(Select(Node));
	World->Tick();

	// Seen from the front, 3 m away, the box (X -20..80, Z -20..20 about the node) lies in the middle.
	const FIntPoint Size(320, 240);
	const FVector Eye = Site + FVector(30.0, -300.0, 0.0);
	const FSceneView View = FSceneView::Make(Eye, FRotator(0.0, 90.0, 0.0), 60.f, Size);
	FRenderedImage Picture;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World->GetWorld(), View, Size), Picture));
	RendererTest::Dump(Picture, TEXT("gizmo_box_node_and_part"));
	const FLinearColor Corner = FLinearColor::FromSRGBColor(FColor(70, 201, 138));
	const auto Corners = [&](float X0, float Y0, float X1, float Y1) {
		return RendererTest::Fraction(Picture, X0, Y0, X1, Y1, [&](const FLinearColor& C) { return ShowsHue(C, Corner, 0.12); });
	};
	// Corner handles at both ends of the box's top and bottom edges, none above it.
	EXPECT_GT(Corners(0.30f, 0.35f, 0.42f, 0.65f), 0.005f);
	EXPECT_GT(Corners(0.58f, 0.35f, 0.70f, 0.65f), 0.005f);
	EXPECT_EQ(Corners(0.0f, 0.0f, 1.0f, 0.3f), 0.f);
	EXPECT_EQ(Corners(0.0f, 0.0f, 0.25f, 1.0f), 0.f);
}
