// Node anchors: the marker stands at the node's visual centre, turned like the node, and is replaced
// by the next one; placing on a transform moves the node's centre there first; an anchored node
// that something moves returns to its marker on the next frame unless it is a scene target; a
// component that does not sit on a live scene node does nothing; the marker ends with the component.

#include "Async/TaskGraphInterfaces.h"
#include "Tests/GameThreadPump.h"
#include "../SceneNodes/NodeTestWorld.h"
#include "../Play/GeometryFixture.h"

#include "Components/StaticMeshComponent.h"
#include "EngineUtils.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicMixedRealityDummyAnchor.h"

using namespace VornicNodeTests;

namespace
{
	class NodeAnchorTest : public FNodeTest
	{
	protected:
		// A movable object node named for an anchor, whose geometry lies 30 cm ahead of its origin
		// (a box from 20 to 40 on X), so its visual centre is not its location.
		AVornic3DObjectNode* AnchoredObject(const FVector& Where)
		{
			AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(TEXT("Table"));
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(Where);
			Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(20, -5, -5), FVector(40, 5, 5)));
			bool bBuilt = false;
			Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
			// The mesh is built off the game thread: frames run until it is there, however loaded the
			// machine is (bounded only as a guard against a build that never ends).
			EXPECT_TRUE(VornicTests::PumpUntil([&] {
				World->Tick();
				return bBuilt;
			}, 120.0));
			Node->SetNodeAttribute(TEXT("Anchor"), TEXT("Table"));
			Node->FinalizeLoad();
			EXPECT_NE(Node->NodeAnchorComponent, nullptr);
			return Node;
		}

		int32 CountMarkers()
		{
			int32 Count = 0;
			for (TActorIterator<AVornicMixedRealityDummyAnchor> It(World->GetWorld()); It; ++It)
			{
				Count += IsValid(*It) && !It->IsActorBeingDestroyed() ? 1 : 0;
			}
			return Count;
		}
	};
}

TEST_F(NodeAnchorTest, TheMarkerStandsAtTheVisualCentreAndTheNextOneReplacesIt)
{
	AVornic3DObjectNode* Node = AnchoredObject(FVector(100, 0, 0));
	UVornicNodeAnchorComponent* Anchor = Node->NodeAnchorComponent;
	ASSERT_TRUE(Node->GetVisualCentre().Equals(FVector(130, 0, 0), 1e-3));
	EXPECT_FALSE(Anchor->HasLocalAnchor());

	Anchor->CreateAnchor(true, true);
	AVornicMixedRealityDummyAnchor* First = Anchor->DummyAnchor;
	ASSERT_TRUE(Anchor->HasLocalAnchor());
	Node->SetActorRotation(FRotator(0, 90, 0));
	Anchor->CreateAnchor(false, false);
	AVornicMixedRealityDummyAnchor* Marker = Anchor->DummyAnchor;
	EXPECT_NE(Marker, First);
	EXPECT_EQ(CountMarkers(), 1);
	// Turned by a quarter about Z, the geometry's centre is now 30 cm along Y.
	EXPECT_TRUE(Marker->GetActorLocation().Equals(FVector(100, 30, 0), 1e-3));
	EXPECT_TRUE(Marker->GetActorQuat().Equals(Node->GetActorQuat(), 1e-6));
	EXPECT_TRUE(Marker->GetActorScale3D().Equals(FVector(double(0.1f))));

	// The marker is a hidden cube that does not collide and only overlaps pawns.
	UStaticMeshComponent* Mesh = Marker->MeshComponent;
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Marker->GetRootComponent(), Mesh);
	EXPECT_FALSE(Mesh->IsVisible());
	EXPECT_FALSE(Marker->GetActorEnableCollision());
	EXPECT_TRUE(Mesh->GetGenerateOverlapEvents());
	EXPECT_EQ(Mesh->GetCollisionResponseToChannel(ECC_Pawn), ECR_Overlap);

	// Deleting keeps the marker; ending the component's play removes it.
	Anchor->DeleteAnchor(true, true);
	EXPECT_EQ(Anchor->DummyAnchor, Marker);
	Node->Destroy();
	Node->ClearGarbage();
	EXPECT_EQ(CountMarkers(), 0);
}

TEST_F(NodeAnchorTest, PlacingOnATransformPutsTheNodesCentreThere)
{
	AVornic3DObjectNode* Node = AnchoredObject(FVector(0, 0, 0));
	UVornicNodeAnchorComponent* Anchor = Node->NodeAnchorComponent;
	const FTransform Pin(FRotator(0, 90, 0), FVector(10, 20, 30));
	Anchor->CreateAnchorOnLocation(Pin, true);
	EXPECT_TRUE(Node->GetActorQuat().Equals(Pin.GetRotation(), 1e-6));
	EXPECT_TRUE(Node->GetVisualCentre().Equals(Pin.GetTranslation(), 1e-3));
	// The origin sits 30 cm behind the centre along the turned X axis.
	EXPECT_TRUE(Node->GetActorLocation().Equals(FVector(10, -10, 30), 1e-3));
	ASSERT_TRUE(Anchor->HasLocalAnchor());
	EXPECT_TRUE(Anchor->DummyAnchor->GetActorLocation().Equals(Pin.GetTranslation(), 1e-3));
}

TEST_F(NodeAnchorTest, AnAnchoredNodeReturnsToItsMarkerOnTheNextFrame)
{
	const struct
	{
		const char* Name;
		bool bAnchored;
		bool bSceneTarget;
		bool bReturns;
	} Cases[] = {
		{"anchored", true, false, true},
		{"anchored scene target", true, true, false},
		{"not anchored", false, false, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornic3DObjectNode* Node = AnchoredObject(FVector(0, 0, 0));
		UVornicNodeAnchorComponent* Anchor = Node->NodeAnchorComponent;
		Anchor->CreateAnchorOnLocation(FTransform(FRotator(0, 45, 0), FVector(200, 0, 0)), false);
		const FVector Anchored = Node->GetActorLocation();
		Node->RepProperties.bRepAnchored = Case.bAnchored;
		Node->RepProperties.bIsSceneTarget = Case.bSceneTarget;
		EXPECT_EQ(Anchor->IsNodeAnchored(), Case.bAnchored);

		const FVector Moved(-50, 70, 10);
		Node->SetActorLocationAndRotation(Moved, FRotator(0, -30, 0));
		World->Tick();
		if (Case.bReturns)
		{
			EXPECT_TRUE(Node->GetActorLocation().Equals(Anchored, 1e-3));
			EXPECT_TRUE(Node->GetActorRotation().Equals(FRotator(0, 45, 0), 1e-6));
		}
		else
		{
			EXPECT_TRUE(Node->GetActorLocation().Equals(Moved, 1e-6));
		}
		Node->Destroy();
	}
}

TEST_F(NodeAnchorTest, AComponentOffALiveSceneNodeDoesNothing)
{
	AActor* Plain = World->GetWorld()->SpawnActor<AActor>();
	UVornicNodeAnchorComponent* OnPlain = NewObject<UVornicNodeAnchorComponent>(Plain);
	OnPlain->RegisterComponent();
	AVornicTransformNode* Node = Spawn(TEXT("Lamp"));
	Node->SetNodeAttribute(TEXT("Anchor"), TEXT("Lamp"));
	Node->RepProperties.bRepAnchored = true;
	UVornicNodeAnchorComponent* OnDying = NewObject<UVornicNodeAnchorComponent>(Node);
	OnDying->RegisterComponent();
	Node->MarkAsGarbage();
	for (UVornicNodeAnchorComponent* Anchor : {OnPlain, OnDying})
	{
		Anchor->OnPreSceneStarted();
		Anchor->CreateAnchorOnLocation(FTransform(FVector(5, 5, 5)), false);
		EXPECT_FALSE(Anchor->IsAnchorSetUp());
		EXPECT_FALSE(Anchor->HasLocalAnchor());
		EXPECT_FALSE(Anchor->IsNodeAnchored());
		EXPECT_TRUE(Anchor->GetAnchorName().IsEmpty());
	}
	Node->ClearGarbage();
	EXPECT_EQ(CountMarkers(), 0);
}
