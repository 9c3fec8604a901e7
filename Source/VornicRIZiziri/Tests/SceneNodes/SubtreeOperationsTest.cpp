// The scene manager's subtree operations: copies and instances as new objects of the scene,
// announcing and deleting subtrees, subtree bounds, oriented boxes, and replacing one object by
// another against the floor it stood on.
#include "NodeTestWorld.h"

#include "../Play/GeometryFixture.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "System/VornicViewerGameState.h"
#include "Tests/GameThreadPump.h"

using namespace VornicNodeTests;

namespace
{
	// Builds small node trees under Root, runs one scene manager operation on them and reads the
	// outcome back from the nodes: parent, world location, collision, bounds. Node and Box are the
	// two builders; Box also waits for its mesh, so bounds and collision have geometry to work on.
	// Scenes is fetched anew for each test and pointed at Root before any node is made. Expected
	// positions are world coordinates, even for nodes deep in a tree.
	class SubtreeOperations : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			// The base set-up has to come first: the next lines use World and Root, which this
			// class does not declare itself.
			FNodeTest::SetUp();
			Scenes = World->GameState->GetSceneManager();
			Scenes->SetTheScene(Root);
		}

		// The location is set after the parent and is a world location, so At is no offset from
		// Parent: Deep at (130, 20, 5) under Group at (100, 0, 0) stands (30, 20, 5) away from it.
		AVornicTransformNode* Node(const TCHAR* Name, AVornicTransformNode* Parent, const FVector& At)
		{
			AVornicTransformNode* Made = Spawn(Name);
			Made->SetNodeMobility(EComponentMobility::Movable);
			Made->SetParentNode(Parent, TEXT("KeepRelative"));
			Made->SetActorLocation(At);
			return Made;
		}

		// A movable node with a built box mesh from Min to Max around its origin.
		AVornic3DObjectNode* Box(const TCHAR* Name, const FVector& Min, const FVector& Max, const FTransform& At)
		{
			AVornic3DObjectNode* Made = Spawn<AVornic3DObjectNode>(Name);
			Made->SetNodeMobility(EComponentMobility::Movable);
			Made->SetParentNode(Root, TEXT("KeepRelative"));
			Made->SetActorTransform(At);
			Made->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(Min, Max));
			bool bBuilt = false;
			// The mesh is built asynchronously, so the world is ticked until the callback sets the
			// flag. The check is an EXPECT because gtest's ASSERT macros need a function returning
			// void; a build that runs out of time fails the test, but the node is still returned.
			Made->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
			EXPECT_TRUE(VornicTests::PumpUntil([&] {
				World->Tick();
				return bBuilt;
			}, 120.0));
			return Made;
		}

		UVornicViewerSceneManager* Scenes = nullptr;
	};
}

TEST_F(SubtreeOperations, CopiesBecomeObjectsOfTheSceneWhereTheSourceStandsAndAreAnnounced)
{
	AVornicTransformNode* Group = Node(TEXT("Group"), Root, FVector(100.0, 0.0, 0.0));
	AVornicTransformNode* Deep = Node(TEXT("Deep"), Group, FVector(130.0, 20.0, 5.0));
	Node(TEXT("Leaf"), Deep, FVector(140.0, 20.0, 5.0));
	Deep->Multicast_MakeClippableForPlane(1);
	TArray<FString> Announced;
	// Registered only after the source nodes exist, so that making them adds no names to the list.
	const FDelegateHandle Handle = AVornicTransformNode::OnNodeAttributesChanged.AddLambda(
		[&Announced](AVornicTransformNode* Changed) { Announced.Add(Changed->GetNodeName()); });

	AVornicTransformNode* Copy = Scenes->CopyNodeSubTree(Deep, true, true);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetNodeName(), TEXT("Deep_Copy"));
	// Deep hangs under Group, but its copy goes directly under Root and still keeps the world
	// location of the source.
	EXPECT_EQ(Copy->GetParentNode(), Root);
	EXPECT_TRUE(Copy->GetActorLocation().Equals(FVector(130.0, 20.0, 5.0), 1e-9));
	ASSERT_EQ(Copy->GetChildrenNodes().Num(), 1);
	EXPECT_TRUE(Copy->GetChildrenNodes()[0]->GetActorLocation().Equals(FVector(140.0, 20.0, 5.0), 1e-9));
	EXPECT_EQ(Copy->GetClippableForPlanes(), TArray<int32>{1});
	// One announcement each for the copy and its leaf, the top node first.
	ASSERT_EQ(Announced.Num(), 2);
	EXPECT_EQ(Announced[0], TEXT("Deep_Copy"));

	AVornicTransformNode* Instance = Scenes->InstanceNodeSubTree(Deep, true, false);
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetNodeName(), TEXT("Deep_Instance"));
	EXPECT_EQ(Instance->GetParentNode(), Root);
	EXPECT_TRUE(Instance->GetClippableForPlanes().IsEmpty()) << "instances take no clippable planes";
	EXPECT_EQ(Announced.Num(), 2) << "not announced";
	// The delegate is static and the handler writes into a local array, so it must be gone before
	// this function ends.
	AVornicTransformNode::OnNodeAttributesChanged.Remove(Handle);

	// Deleting takes the whole subtree.
	TWeakObjectPtr<AVornicTransformNode> WeakCopy = Copy;
	// Taken while the copy still has its child. Weak pointers do not keep the nodes alive, so they
	// can show the deletion after the next tick.
	TWeakObjectPtr<AVornicTransformNode> WeakLeaf = Copy->GetChildrenNodes()[0];
	EXPECT_TRUE(Scenes->DeleteNodeSubTree(Copy));
	World->Tick();
	EXPECT_FALSE(WeakCopy.IsValid());
	EXPECT_FALSE(WeakLeaf.IsValid());
	EXPECT_TRUE(IsValid(Deep));
}

TEST_F(SubtreeOperations, ObjectsBelowANodeWithAnActionOnAnyChannelGetCollisionInTheCopy)
{
	// Per channel of the group's action (none: no action): whether the copied box gets collision.
	struct FCase
	{
		TriggerChannel Channel;
		bool bCollision;
	};
	// Channel_Null is the control: with no action on the group, the copied crate must stay without
	// collision.
	for (const FCase Case : {FCase{TriggerChannel::Channel_Null, false}, FCase{TriggerChannel::Channel0, true},
			 FCase{TriggerChannel::Channel1, true}, FCase{TriggerChannel::Channel3, true}, FCase{TriggerChannel::Channel4, true}})
	{
		AVornicTransformNode* Group = Node(TEXT("Group"), Root, FVector(100.0, 0.0, 0.0));
		AVornic3DObjectNode* Crate = Box(TEXT("Crate"), FVector(-10.0), FVector(10.0), FTransform(FVector(100.0, 0.0, 0.0)));
		Crate->SetParentNode(Group, TEXT("KeepWorld"));
		// The source crate has no collision, so any found on the copied crate came from the
		// copying.
		ASSERT_FALSE(Crate->Is3DNodeCollisionSetup());
		if (Case.Channel != TriggerChannel::Channel_Null)
		{
			// The action sits on the group only, never on the crate: the copied crate gets its
			// collision on account of its parent.
			UVornicActionComponent* Action = NewObject<UVornicActionMessageBoxComponent>(Group);
			Action->SetChannel(Case.Channel);
			Group->SetInteractionComponent(Action, Case.Channel);
			Group->AddInteractionComp(Action);
		}
		AVornicTransformNode* Copy = Scenes->CopyNodeSubTree(Group, true, false);
		ASSERT_NE(Copy, nullptr) << int(Case.Channel);
		ASSERT_EQ(Copy->GetChildrenNodes().Num(), 1) << int(Case.Channel);
		const AVornic3DObjectNode* CopiedCrate = Cast<AVornic3DObjectNode>(Copy->GetChildrenNodes()[0]);
		ASSERT_NE(CopiedCrate, nullptr) << int(Case.Channel);
		EXPECT_EQ(CopiedCrate->Is3DNodeCollisionSetup(), Case.bCollision) << int(Case.Channel);
	}
}

TEST_F(SubtreeOperations, BoundsCoverTheVisibleSubtreeAndOrientedBoxesGiveFullEdges)
{
	AVornic3DObjectNode* Table = Box(TEXT("Table"), FVector(-50, -20, 0), FVector(50, 20, 40), FTransform(FVector(100, 0, 0)));
	// The inverse of the table's world transform brings the bounds back into its own space: it
	// spans 50 to 150 along X in the world, which becomes -50 to 50.
	const FBox Own = Scenes->CalcLocalBounds(Table, Table->GetRootComponent()->GetComponentTransform().ToMatrixWithScale().Inverse());
	ASSERT_TRUE(Own.IsValid);
	EXPECT_TRUE(Own.Min.Equals(FVector(-50, -20, 0), 1e-3)) << TCHAR_TO_UTF8(*Own.ToString());
	EXPECT_TRUE(Own.Max.Equals(FVector(50, 20, 40), 1e-3));
	// A hidden node gives nothing, whatever lies below it.
	AVornicTransformNode* Hidden = Node(TEXT("Hidden"), Root, FVector::ZeroVector);
	Table->SetParentNode(Hidden, TEXT("KeepWorld"));
	Hidden->SetVisibility(false, false);
	// Expects an invalid box, not one of zero size, although the table now below the node gave
	// valid bounds just before.
	EXPECT_FALSE(Scenes->CalcLocalBounds(Hidden, FMatrix::Identity).IsValid);

	FVector Centre;
	FVector Axes[3];
	// The box centre (1, 2, 3) is scaled to (1, 2, 6), turned a quarter to (-2, 1, 6) and moved to
	// (8, 1, 6). The axes are whole edges, not half extents: the Z edge of 6 doubles to 12, and
	// the Y edge of 4 turns to point along -X.
	UVornicViewerSceneManager::CalcOBBInfo(FBox(FVector(0, 0, 0), FVector(2, 4, 6)),
		FTransform(FQuat(FVector::UpVector, UE_DOUBLE_HALF_PI), FVector(10, 0, 0), FVector(1, 1, 2)), Centre, Axes);
	EXPECT_TRUE(Centre.Equals(FVector(8, 1, 6), 1e-9)) << TCHAR_TO_UTF8(*Centre.ToString());
	EXPECT_TRUE(Axes[0].Equals(FVector(0, 2, 0), 1e-9));
	EXPECT_TRUE(Axes[1].Equals(FVector(-4, 0, 0), 1e-9));
	EXPECT_TRUE(Axes[2].Equals(FVector(0, 0, 12), 1e-9));
}

TEST_F(SubtreeOperations, AReplacementTakesTheHeadingTheCentreAndTheFloorOfTheOldObject)
{
	AVornic3DObjectNode* Floor = Box(TEXT("Floor"), FVector(-500, -500, -10), FVector(500, 500, 0), FTransform::Identity);
	Floor->Setup3DNodeCollision();
	// A long table turned a quarter round, standing on the floor; the replacement lies elsewhere.
	AVornic3DObjectNode* Old = Box(TEXT("Old"), FVector(-50, -20, 0), FVector(50, 20, 40),
		FTransform(FQuat(FVector::UpVector, UE_DOUBLE_HALF_PI), FVector(100, 0, 0)));
	AVornic3DObjectNode* New = Box(TEXT("New"), FVector(-30, -10, -5), FVector(30, 10, 5), FTransform(FVector(0, 300, 200)));
	Old->Setup3DNodeCollision();
	New->Setup3DNodeCollision();

	Scenes->ReplaceNode(Old, New, FCollisionQueryParams());
	// Its long side along the old one's, its centre over the old centre, its bottom on the floor.
	EXPECT_NEAR(FMath::Abs(FVector::DotProduct(New->GetActorForwardVector(), FVector::RightVector)), 1.0, 1e-6);
	// The new box reaches 5 below its origin, so resting on the floor at height 0 puts its origin
	// at 5.
	EXPECT_TRUE(New->GetActorLocation().Equals(FVector(100, 0, 5), 1e-3)) << TCHAR_TO_UTF8(*New->GetActorLocation().ToString());
	EXPECT_TRUE(Old->GetActorLocation().Equals(FVector(100, 0, 0), 1e-9)) << "the old object stays for the caller";
}

TEST_F(SubtreeOperations, AFloorRestsTheReplacementOnlyWhenItLiesWithinTenUnitsOfTheOldFace)
{
	// Per gap between the old object's bottom and the floor: where the replacement's centre ends.
	struct FCase
	{
		double Gap;
		double CentreZ;
	};
	// With a gap of 9 the new bottom lands at height 0, level with the old bottom rather than on
	// the floor's top at -9, so the centre is at 5. A gap of exactly 10 already counts as too far,
	// and the new centre takes the old centre's height, 20.
	for (const FCase Case : {FCase{9.0, 5.0}, FCase{10.0, 20.0}})
	{
		AVornic3DObjectNode* Floor = Box(TEXT("Floor"), FVector(-500, -500, -10 - Case.Gap), FVector(500, 500, -Case.Gap), FTransform::Identity);
		Floor->Setup3DNodeCollision();
		AVornic3DObjectNode* Old = Box(TEXT("Old"), FVector(-50, -20, 0), FVector(50, 20, 40), FTransform(FVector(100, 0, 0)));
		AVornic3DObjectNode* New = Box(TEXT("New"), FVector(-30, -10, -5), FVector(30, 10, 5), FTransform(FVector(0, 300, 200)));
		Old->Setup3DNodeCollision();
		New->Setup3DNodeCollision();
		// The new object ignored the world-static channel before; afterwards both block it.
		New->SetCollisionResponse(ECC_WorldStatic, ECR_Ignore);

		Scenes->ReplaceNode(Old, New, FCollisionQueryParams());
		EXPECT_TRUE(New->GetActorLocation().Equals(FVector(100, 0, Case.CentreZ), 1e-3))
			<< Case.Gap << " " << TCHAR_TO_UTF8(*New->GetActorLocation().ToString());
		for (const AVornic3DObjectNode* Each : {Old, New})
		{
			EXPECT_EQ(Each->GetMeshComponent()->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Block) << Case.Gap;
		}
		for (AVornic3DObjectNode* Each : {Floor, Old, New})
		{
			// The first round's floor must not survive: its top at -9 would still be near enough
			// in the second round to give 5 instead of 20.
			Each->Destroy();
		}
		World->Tick();
	}
}
