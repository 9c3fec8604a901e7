// Physics nodes on the engine's rigid bodies: a switched-on node's mesh becomes the actor's root,
// falls and comes to rest on a floor; the authority publishes the leading mesh's transform and a
// client eases towards it (40 % of the rest per frame) until it rests where the host's does.

#include "Async/TaskGraphInterfaces.h"
#include "Tests/GameThreadPump.h"
#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"
#include "../Play/GeometryFixture.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicGeometry.h"
#include "Engine/StaticMesh.h"
#include "UObject/Package.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

using namespace VornicNodeTests;

namespace
{
	// Box meshes: a cube of 40 cm, a floor slab of 6 m by 6 m and 20 cm thick.
	UStaticMesh* BoxMesh(const FVector3f& Half)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
		TArray<FVector3f> P;
		for (int32 I = 0; I < 8; ++I)
		{
			P.Add(FVector3f((I & 1) ? Half.X : -Half.X, (I & 2) ? Half.Y : -Half.Y, (I & 4) ? Half.Z : -Half.Z));
		}
		const TArray<uint32> Idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
		EXPECT_TRUE(Mesh->BuildFromArrays(P, Idx));
		return Mesh;
	}

	// Away from the players, who stand at the origin.
	const FVector Spot(600, 600, 0);

	// Gives a physics node the document geometry of a 40 cm cube, raised to Height above the spot,
	// and rebuilds its mesh (its body a box around the geometry), stepping frames until it is cooked.
	void MakeBody(AVornic3DPhysicsNode* Node, double Height, TFunctionRef<void()> Step)
	{
		Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-20.0), FVector(20.0)));
		Node->StaticMeshComponent->SetCollisionProfileName(TEXT("PhysicsActor"), false);
		Node->SetActorLocation(Spot + FVector(0, 0, Height));
		bool bBuilt = false;
		Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		// The mesh is built off the game thread: frames run until it is there, however loaded the
		// machine is (bounded only as a guard against a build that never ends).
		EXPECT_TRUE(VornicTests::PumpUntil([&] {
			Step();
			return bBuilt;
		}, 120.0));
		Node->Setup3DNodeCollision();
	}

	AActor* Floor(UWorld* World)
	{
		AActor* Floor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Slab = NewObject<UStaticMeshComponent>(Floor);
		Slab->SetStaticMesh(BoxMesh(FVector3f(300.f, 300.f, 10.f)));
		Slab->SetCollisionProfileName(TEXT("BlockAll"), false);
		Floor->SetRootComponent(Slab);
		Slab->SetWorldLocation(Spot + FVector(0, 0, -10));
		Slab->RegisterComponent();
		return Floor;
	}

	class NodePhysicsTest : public FNodeTest
	{
	};
}

TEST_F(NodePhysicsTest, ASwitchedOnNodeFallsAndRestsOnTheFloorAndSwitchesBack)
{
	Floor(World->GetWorld());
	AVornic3DPhysicsNode* Node = Spawn<AVornic3DPhysicsNode>(TEXT("Crate"));
	MakeBody(Node, 150.0, [this] { World->Tick(); });
	EXPECT_TRUE(Node->Is3DNodeCollisionSetup());
	EXPECT_EQ(Node->GetCollisionComponent(), Node->StaticMeshComponent);
	EXPECT_EQ(Node->StaticMeshComponent->GetCollisionObjectType(), ECC_PhysicsBody);
	EXPECT_EQ(Node->StaticMeshComponent->GetCollisionResponseToChannel(ECC_WorldDynamic), ECR_Overlap);
	EXPECT_EQ(Node->StaticMeshComponent->GetCollisionResponseToChannel(ECC_GameTraceChannel6), ECR_Ignore);

	Node->SetNodeSimulatePhysics(true);
	EXPECT_TRUE(Node->IsNodeSimulatingPhysics());
	EXPECT_EQ(Node->GetRootComponent(), Node->StaticMeshComponent);
	EXPECT_EQ(Node->GetBaseComponent()->GetAttachParent(), Node->StaticMeshComponent);
	EXPECT_TRUE(Node->Rep3DPhysicsProperties.bIsPsuedoParent);
	EXPECT_TRUE(Node->StaticMeshComponent->IsSimulatingPhysics());
	World->TickFor(4.f);
	// The 40 cm cube rests on the floor's top (z = 0): its centre at 20 cm.
	EXPECT_NEAR(Node->StaticMeshComponent->GetComponentLocation().Z, 20.0, 1.0);
	EXPECT_FALSE(Node->StaticMeshComponent->RigidBodyIsAwake());

	Node->SetNodeSimulatePhysics(false);
	EXPECT_TRUE(Node->WasSimulatingPhysics());
	EXPECT_FALSE(Node->StaticMeshComponent->IsSimulatingPhysics());
	EXPECT_EQ(Node->GetRootComponent(), Node->GetBaseComponent());
	EXPECT_EQ(Node->StaticMeshComponent->GetAttachParent(), Node->GetBaseComponent());
	EXPECT_NEAR(Node->StaticMeshComponent->GetComponentLocation().Z, 20.0, 1.0);
	EXPECT_TRUE(Node->Rep3DPhysicsProperties.bIsPsuedoParent) << "it still leads its group";
	// Standalone publishes nothing.
	EXPECT_TRUE(Node->Rep3DPhysicsProperties.RepStaticMeshTransform.Equals(FTransform::Identity));
}

// Each switch of a node is a behaviour of its own: it switches as it is made, under its name, and
// is gone after the next tick; the node bears one at a time, and the last switch asked holds. The
// node's meshes (the translucent one too) are movable from the start.
TEST_F(NodePhysicsTest, EachSwitchIsABehaviourThatSwitchesAtOnceAndGoesOnTheNextTick)
{
	Floor(World->GetWorld());
	AVornic3DPhysicsNode* Node = Spawn<AVornic3DPhysicsNode>(TEXT("Crate"));
	EXPECT_EQ(Node->GetTranslucentMeshComponent()->Mobility, EComponentMobility::Movable);
	MakeBody(Node, 150.0, [this] { World->Tick(); });
	auto Behaviours = [Node] {
		TArray<UVornicBehaviourSimulatePhysics*> Found;
		Node->GetComponents<UVornicBehaviourSimulatePhysics>(Found);
		return Found;
	};
	for (const bool bOn : {true, false, true, false})
	{
		SCOPED_TRACE(bOn ? "switching on" : "switching off");
		Node->SetNodeSimulatePhysics(bOn);
		const TArray<UVornicBehaviourSimulatePhysics*> Made = Behaviours();
		ASSERT_EQ(Made.Num(), 1);
		EXPECT_EQ(Made[0]->GetName(), TEXT("BehaviourSimulatePhysics"));
		EXPECT_TRUE(Made[0]->IsFinished());
		EXPECT_EQ(Node->StaticMeshComponent->IsSimulatingPhysics(), bOn);
		EXPECT_EQ(Node->GetRootComponent(), bOn ? static_cast<USceneComponent*>(Node->StaticMeshComponent) : Node->GetBaseComponent());
		World->Tick();
		EXPECT_TRUE(Behaviours().IsEmpty());
	}
	// Two switches within one frame: the second replaces the first.
	Node->SetNodeSimulatePhysics(true);
	Node->SetNodeSimulatePhysics(false);
	EXPECT_EQ(Behaviours().Num(), 1);
	EXPECT_FALSE(Node->StaticMeshComponent->IsSimulatingPhysics());
	World->Tick();
	EXPECT_TRUE(Behaviours().IsEmpty());
}

TEST_F(NodePhysicsTest, AGroupRidesOnItsFirstPartsBodyAndLandsWithItsOwnCollisionBack)
{
	AVornicTransformNode* Scene = Spawn<AVornicTransformNode>(TEXT("Scene"));
	AVornicTransformNode* Cart = Spawn<AVornicTransformNode>(TEXT("Cart"), Scene);
	Cart->SetInitialParent(Scene);
	Cart->Tags.Add(FName(TEXT("SimulatePhysics")));
	TArray<AVornic3DPhysicsNode*> Parts;
	for (const TCHAR* Name : {TEXT("Body"), TEXT("Front"), TEXT("Back")})
	{
		AVornic3DPhysicsNode* Part = Spawn<AVornic3DPhysicsNode>(Name, Cart);
		MakeBody(Part, 100.0 + 50.0 * Parts.Num(), [this] { World->Tick(); });
		Part->SetInitialParent(Cart);
		Parts.Add(Part);
	}
	// A lamp on the cart with a shade, a cord and a sensor of its own.
	AVornicTransformNode* Lamp = Spawn<AVornicTransformNode>(TEXT("Lamp"), Cart);
	auto Piece = [Lamp](ECollisionEnabled::Type Setting) {
		UBoxComponent* Box = NewObject<UBoxComponent>(Lamp);
		Box->SetupAttachment(Lamp->GetRootComponent());
		Box->SetCollisionEnabled(Setting);
		Box->RegisterComponent();
		return Box;
	};
	UBoxComponent* Shade = Piece(ECollisionEnabled::QueryAndPhysics);
	UBoxComponent* Cord = Piece(ECollisionEnabled::PhysicsOnly);
	UBoxComponent* Sensor = Piece(ECollisionEnabled::QueryOnly);
	const int32 SavedBefore = VornicSimulatePhysicsRiding::NumSavedCollisions();

	// On: every part simulates, the second and third ride welded on the first's body, and so does
	// the cart's base; the lamp keeps its queries but no longer collides physically.
	Cart->SetNodeSimulatePhysics(true);
	UPrimitiveComponent* Leader = Parts[0]->StaticMeshComponent;
	for (AVornic3DPhysicsNode* Part : Parts)
	{
		EXPECT_TRUE(Part->StaticMeshComponent->IsSimulatingPhysics());
	}
	EXPECT_TRUE(Parts[0]->Rep3DPhysicsProperties.bIsPsuedoParent);
	EXPECT_EQ(Parts[1]->StaticMeshComponent->GetAttachParent(), Leader);
	EXPECT_EQ(Parts[2]->StaticMeshComponent->GetAttachParent(), Leader);
	EXPECT_EQ(Cart->GetBaseComponent()->GetAttachParent(), Leader);
	EXPECT_EQ(Shade->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Cord->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Sensor->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(VornicSimulatePhysicsRiding::NumSavedCollisions(), SavedBefore + 2);
	// A second ride keeps what the parts had before the first.
	VornicSimulatePhysicsRiding::Ride(Cart);
	EXPECT_EQ(VornicSimulatePhysicsRiding::NumSavedCollisions(), SavedBefore + 2);

	// Off: the parts stop, each back under the cart, the cart back under the scene, and the lamp
	// collides as before.
	Cart->SetNodeSimulatePhysics(false);
	for (AVornic3DPhysicsNode* Part : Parts)
	{
		EXPECT_FALSE(Part->StaticMeshComponent->IsSimulatingPhysics());
		EXPECT_EQ(Part->GetRootComponent(), Part->GetBaseComponent());
		EXPECT_EQ(Part->GetBaseComponent()->GetAttachParent(), Cart->GetBaseComponent());
	}
	EXPECT_EQ(Cart->GetBaseComponent()->GetAttachParent(), Scene->GetBaseComponent());
	EXPECT_EQ(Shade->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	EXPECT_EQ(Cord->GetCollisionEnabled(), ECollisionEnabled::PhysicsOnly);
	EXPECT_EQ(Sensor->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(VornicSimulatePhysicsRiding::NumSavedCollisions(), SavedBefore);
}

TEST_F(NodePhysicsTest, ParentsHearTheSwitchUnlessTheyArePhysicsNodesAndHiddenMeshesStopColliding)
{
	AVornicTransformNode* Group = Spawn(TEXT("Group"));
	AVornicTransformNode* PhysicsGroup = Spawn(TEXT("PhysicsGroup"));
	PhysicsGroup->SetNodeAttribute(TEXT("PhysicsNode"), TEXT("1"));
	AVornic3DPhysicsNode* A = Spawn<AVornic3DPhysicsNode>(TEXT("A"), Group);
	AVornic3DPhysicsNode* B = Spawn<AVornic3DPhysicsNode>(TEXT("B"), PhysicsGroup);
	for (AVornic3DPhysicsNode* Node : {A, B})
	{
		MakeBody(Node, 500.0, [this] { World->Tick(); });
		Node->SetNodeSimulatePhysics(true);
		Node->SetNodeSimulatePhysics(false);
	}
	EXPECT_TRUE(Group->WasSimulatingPhysics());
	EXPECT_FALSE(PhysicsGroup->WasSimulatingPhysics());

	A->OnVornicMeshVisibilityChanged(nullptr, false);
	EXPECT_EQ(A->StaticMeshComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	A->OnVornicMeshVisibilityChanged(nullptr, true);
	EXPECT_EQ(A->StaticMeshComponent->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	// Copies are physics nodes with the same flags and the same initial parent.
	A->SetInitialParent(Group);
	AVornic3DPhysicsNode* Copy = Cast<AVornic3DPhysicsNode>(A->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetInitialParentNode(), Group);
	EXPECT_FLOAT_EQ(Copy->TransformLerpAlpha, 0.4f);
}

TEST_F(NodePhysicsTest, ContinuousCollisionIsOnForBoundsBoxBodiesOrWhenTheSceneAsksForAccuratePhysics)
{
	AVornic3DPhysicsNode* Box = Spawn<AVornic3DPhysicsNode>(TEXT("Box"));
	AVornic3DPhysicsNode* Empty = Spawn<AVornic3DPhysicsNode>(TEXT("Empty"));
	MakeBody(Box, 500.0, [this] { World->Tick(); });
	ASSERT_TRUE(Box->StaticMeshComponent->UsesBoundsBoxCollision());
	ASSERT_FALSE(Empty->StaticMeshComponent->UsesBoundsBoxCollision());
	Data->SetAccuratePhysics(false);
	Box->FinalizeLoad();
	Empty->FinalizeLoad();
	EXPECT_TRUE(Box->StaticMeshComponent->BodyInstance.bUseCCD);
	EXPECT_FALSE(Empty->StaticMeshComponent->BodyInstance.bUseCCD);
	Data->SetAccuratePhysics(true);
	Empty->FinalizeLoad();
	EXPECT_TRUE(Empty->StaticMeshComponent->BodyInstance.bUseCCD);
}

namespace
{
	constexpr int32 Ada = 1;

	class NodePhysicsRoom : public FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			PrepareClientScene(Ada);
		}
	};
}

TEST_F(NodePhysicsRoom, AClientEasesTowardsTheHostsBodyAndRestsWhereItRests)
{
	Floor(Host);
	AVornic3DPhysicsNode* Node = HostSpawn<AVornic3DPhysicsNode>(TEXT("Crate"));
	MakeBody(Node, 150.0, [this] { Session->Tick(); });
	Node->FinalizeLoad();
	AVornic3DPhysicsNode* OnAda = Arrived(Ada, Node);
	ASSERT_NE(OnAda, nullptr);
	MakeBody(OnAda, 150.0, [this] { Session->Tick(); });

	Node->SetNodeSimulatePhysics(true);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->IsNodeSimulatingPhysics() && OnAda->Rep3DPhysicsProperties.bIsEnabledPhysics; }));
	EXPECT_TRUE(OnAda->Rep3DPhysicsProperties.bIsPsuedoParent);
	for (int32 Frame = 0; Frame < 400; ++Frame)
	{
		Session->Tick();
	}
	const FVector Rest = Node->StaticMeshComponent->GetComponentLocation();
	EXPECT_NEAR(Rest.Z, 20.0, 1.0);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->StaticMeshComponent->GetComponentLocation().Equals(Rest, 0.01); }));


	// With a fixed target the client covers 40 % of what is left each frame: 40 %, then 64 %.
	FTransform Target = OnAda->Rep3DPhysicsProperties.RepStaticMeshTransform;
	const FVector Start = OnAda->StaticMeshComponent->GetComponentLocation();
	Target.SetLocation(Start + FVector(0, 0, 100));
	OnAda->Rep3DPhysicsProperties.RepStaticMeshTransform = Target;
	Node->SetActorTickEnabled(false);
	OnAda->Tick(1.f / 60.f);
	EXPECT_NEAR(OnAda->StaticMeshComponent->GetComponentLocation().Z - Start.Z, 40.0, 1e-3);
	OnAda->Tick(1.f / 60.f);
	EXPECT_NEAR(OnAda->StaticMeshComponent->GetComponentLocation().Z - Start.Z, 64.0, 1e-3);

	// Switched off, the host still publishes: the client learns that the body no longer simulates.
	Node->SetActorTickEnabled(true);
	Node->SetNodeSimulatePhysics(false);
	EXPECT_TRUE(Session->TickUntil([&] { return !OnAda->Rep3DPhysicsProperties.bIsEnabledPhysics; }));
	EXPECT_TRUE(OnAda->Rep3DPhysicsProperties.bIsPsuedoParent);
}
