// How the placement actor reads the model: which node is the declared marker, which axis of a
// modelled tag's geometry is its normal and which way that normal faces, that the solved frame is
// kept for the actor's life, and when the model is fitted to the printed tag's size.
#include "../Play/PlayTestWorld.h"

#include "AprilTag/VornicAprilTagPlacementActor.h"
#include "Components/BoxComponent.h"
#include "EngineUtils.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class AprilTagModelTag : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			Scene = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
			Scene->SetNodeMobility(EComponentMobility::Movable);
			Play->GameState->GetSceneManager()->SetTheScene(Scene);
		}
		void TearDown() override { Play.reset(); }

		AVornicAprilTagPlacementActor* NewPlacement() { return Play->GetWorld()->SpawnActor<AVornicAprilTagPlacementActor>(); }

		UBoxComponent* AddBox(AVornicTransformNode* Node, const FVector& HalfSize)
		{
			UBoxComponent* Box = NewObject<UBoxComponent>(Node);
			Box->SetupAttachment(Node->GetBaseComponent());
			Box->SetBoxExtent(HalfSize);
			Box->RegisterComponent();
			return Box;
		}

		// A node named like the modelled tag, under the scene at a place relative to its origin.
		AVornicTransformNode* TagNode(const FVector& At, const FVector& HalfSize)
		{
			AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->AttachToActor(Scene, FAttachmentTransformRules::KeepRelativeTransform);
			Node->SetActorRelativeLocation(At);
			Node->SetNodeName(TEXT("AprilTag plate"));
			AddBox(Node, HalfSize);
			return Node;
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		AVornicDocumentNode* Scene = nullptr;
	};
}

TEST_F(AprilTagModelTag, TheThinnestAxisIsTheNormalFacingDownOnFloorsAndTowardsTheModelOnWalls)
{
	// The tag sits 100 in front of and 50 above the model's origin.
	const FVector At(100, 0, 50);
	struct FCase
	{
		FVector HalfSize;
		FVector Normal;
	};
	const FCase Cases[] = {
		// A wall plate facing away from the origin is turned towards it.
		{FVector(0.05, 8, 8), FVector(-1, 0, 0)},
		// x wins every tie it is part of.
		{FVector(8, 8, 8), FVector(-1, 0, 0)},
		{FVector(4, 8, 4), FVector(-1, 0, 0)},
		// A sideways plate: the origin lies in its plane, so it is left as it is; y wins a tie with z.
		{FVector(8, 0.05, 8), FVector(0, 1, 0)},
		{FVector(8, 4, 4), FVector(0, 1, 0)},
		// A floor plate facing up is turned to face down.
		{FVector(8, 8, 0.05), FVector(0, 0, -1)},
	};
	for (const FCase& Case : Cases)
	{
		AVornicTransformNode* Tag = TagNode(At, Case.HalfSize);
		AVornicAprilTagPlacementActor* Placement = NewPlacement();
		FTransform Frame;
		FString Name;
		ASSERT_TRUE(Placement->FindModelTagTransform(Scene, Frame, Name)) << TCHAR_TO_UTF8(*Case.HalfSize.ToString());
		EXPECT_EQ(Name, TEXT("AprilTag plate"));
		EXPECT_TRUE(Frame.GetRotation().GetAxisX().Equals(Case.Normal, 1e-6))
			<< TCHAR_TO_UTF8(*Case.HalfSize.ToString()) << " -> " << TCHAR_TO_UTF8(*Frame.GetRotation().GetAxisX().ToString());
		EXPECT_TRUE(Frame.GetLocation().Equals(At, 1e-6));
		Placement->Destroy();
		Tag->Destroy();
	}
}

TEST_F(AprilTagModelTag, TheFrameSolvedFirstIsKeptForAnotherTargetAndAfterTheTagMoves)
{
	AVornicTransformNode* Tag = TagNode(FVector(100, 0, 50), FVector(8, 8, 0.05));
	AVornicAprilTagPlacementActor* Placement = NewPlacement();
	FTransform First;
	FString Name;
	ASSERT_TRUE(Placement->FindModelTagTransform(Scene, First, Name));
	// Another model with a tag of its own, turned and elsewhere; the first tag moves too.
	AVornicTransformNode* Other = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Other->SetNodeMobility(EComponentMobility::Movable);
	Other->SetActorLocation(FVector(-500, 300, 0));
	AVornicTransformNode* OtherTag = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	OtherTag->SetNodeMobility(EComponentMobility::Movable);
	OtherTag->AttachToActor(Other, FAttachmentTransformRules::KeepRelativeTransform);
	OtherTag->SetActorRelativeLocation(FVector(0, 70, 5));
	OtherTag->SetNodeName(TEXT("AprilTag"));
	AddBox(OtherTag, FVector(0.05, 8, 8));
	Tag->SetActorRelativeLocation(FVector(0, 0, 10));
	FTransform Again;
	ASSERT_TRUE(Placement->FindModelTagTransform(Other, Again, Name));
	EXPECT_TRUE(Again.Equals(First, 1e-9));
	// Without a target nothing is found, cache or not.
	EXPECT_FALSE(Placement->FindModelTagTransform(nullptr, Again, Name));
}

TEST_F(AprilTagModelTag, TheFirstMarkerNodeInIterationOrderStaysTheMarkerWhileItKeepsTheAttribute)
{
	AVornicTransformNode* First = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	AVornicTransformNode* Second = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Second->SetNodeAttribute(TEXT("AprilTag"), TEXT("4"));
	AVornicAprilTagPlacementActor* Placement = NewPlacement();
	EXPECT_EQ(Placement->GetDeclaredMarkerNode(), Second);
	EXPECT_TRUE(Placement->bMarkerSearchReported);
	// A node earlier in the order that gains the attribute does not take over a marker that kept it.
	First->SetNodeAttribute(TEXT("AprilTag"), TEXT("5"));
	EXPECT_EQ(Placement->GetDeclaredMarkerNode(), Second);
	EXPECT_FALSE(Placement->VerifyDeclaredMarkerMatches(5));
	EXPECT_TRUE(Placement->VerifyDeclaredMarkerMatches(4));
	// A fresh actor takes the first in iteration order.
	AVornicAprilTagPlacementActor* Fresh = NewPlacement();
	TArray<AVornicTransformNode*> Order;
	for (TActorIterator<AVornicTransformNode> It(Play->GetWorld()); It; ++It)
	{
		if (*It == First || *It == Second)
		{
			Order.Add(*It);
		}
	}
	ASSERT_EQ(Order.Num(), 2);
	EXPECT_EQ(Fresh->GetDeclaredMarkerNode(), Order[0]);
	// A marker outside any document is its own target; inside one, the outermost document is.
	EXPECT_EQ(Placement->ResolveMarkerReferencedTarget(), Second);
	AVornicDocumentNode* Inner = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
	for (AVornicTransformNode* Node : {static_cast<AVornicTransformNode*>(Inner), Second})
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
	ASSERT_TRUE(Inner->SetParent_Internal(Scene, FAttachmentTransformRules::KeepWorldTransform));
	ASSERT_TRUE(Second->SetParent_Internal(Inner, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Placement->ResolveMarkerReferencedTarget(), Scene);
}

TEST_F(AprilTagModelTag, TheModelIsFittedToThePrintedTagOnlyWithASizeAndAFootprint)
{
	AVornicAprilTagPlacementActor* Placement = NewPlacement();
	// The scene is the target.
	Placement->LastTagSizeMeters = 0.2f;
	EXPECT_FALSE(Placement->FitTargetToTagSize()) << "no geometry, no footprint";
	UBoxComponent* Box = AddBox(Scene, FVector(0.0, 0.0, 30));
	EXPECT_FALSE(Placement->FitTargetToTagSize()) << "an empty footprint";
	Box->SetBoxExtent(FVector(40, 10, 30));
	Placement->LastTagSizeMeters = 0.0f;
	EXPECT_FALSE(Placement->FitTargetToTagSize()) << "no tag size";
	EXPECT_FALSE(Placement->bMovedManually);
	// 80 wide, fitted to a 20 cm tag: a quarter.
	Placement->LastTagSizeMeters = 0.2f;
	ASSERT_TRUE(Placement->FitTargetToTagSize());
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FVector(0.25), 1e-6)) << TCHAR_TO_UTF8(*Scene->GetActorScale3D().ToString());
	EXPECT_TRUE(Placement->bMovedManually);
}

TEST_F(AprilTagModelTag, TheModelledTagIsANodeUnderTheTargetNamedLikeTheTagInAnyCase)
{
	// The target itself never is the tag, however it is named.
	Scene->SetNodeName(TEXT("AprilTag scene"));
	AVornicAprilTagPlacementActor* Placement = NewPlacement();
	FTransform Frame;
	FString Name;
	EXPECT_FALSE(Placement->FindModelTagTransform(Scene, Frame, Name));

	struct FCase
	{
		const TCHAR* DisplayName;
		const TCHAR* ObjectName;
		const TCHAR* Found;
	};
	const FCase Cases[] = {
		{TEXT("the aprilTAG plate"), TEXT("PlateA"), TEXT("the aprilTAG plate")},
		{TEXT(""), TEXT("Plate_APRILTAG_B"), TEXT("Plate_APRILTAG_B")},
		{TEXT("a plate"), TEXT("PlateC"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Case.ObjectName);
		AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>(AVornicTransformNode::StaticClass(), FTransform::Identity, Params);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->AttachToActor(Scene, FAttachmentTransformRules::KeepRelativeTransform);
		Node->SetNodeName(Case.DisplayName);
		AVornicAprilTagPlacementActor* Fresh = NewPlacement();
		EXPECT_EQ(Fresh->FindModelTagTransform(Scene, Frame, Name), Case.Found != nullptr) << TCHAR_TO_UTF8(Case.ObjectName);
		if (Case.Found)
		{
			EXPECT_EQ(Name, Case.Found);
		}
		Fresh->Destroy();
		Node->Destroy();
	}
}

TEST_F(AprilTagModelTag, BoundsLeaveOutPointLikeComponents)
{
	UBoxComponent* Body = AddBox(Scene, FVector(10, 20, 30));
	Body->SetRelativeLocation(FVector(0, 0, 30));
	UBoxComponent* Point = AddBox(Scene, FVector::ZeroVector);
	Point->SetRelativeLocation(FVector(500, 0, 0));
	AVornicAprilTagPlacementActor* Placement = NewPlacement();
	FBox Bounds;
	ASSERT_TRUE(Placement->MeasureWorldBounds(Scene, Bounds));
	EXPECT_TRUE(Bounds.Min.Equals(FVector(-10, -20, 0), 1e-6)) << TCHAR_TO_UTF8(*Bounds.ToString());
	EXPECT_TRUE(Bounds.Max.Equals(FVector(10, 20, 60), 1e-6)) << TCHAR_TO_UTF8(*Bounds.ToString());
	Body->DestroyComponent();
	EXPECT_FALSE(Placement->MeasureWorldBounds(Scene, Bounds)) << "a point alone is nothing to measure";
}

// The first placement's report names the nodes that simulate physics, beside the attributes and
// the simulating components.
TEST_F(AprilTagModelTag, ThePhysicsReportNamesTheNodesThatSimulate)
{
	AVornicTransformNode* Falling = TagNode(FVector(0, 0, 50), FVector(10, 10, 10));
	Falling->Tags.Add(FName(TEXT("SimulatePhysics")));
	Falling->SetNodeSimulatePhysics(true);
	ASSERT_TRUE(Falling->IsNodeSimulatingPhysics());
	AVornicTransformNode* Resting = TagNode(FVector(100, 0, 50), FVector(10, 10, 10));
	const TArray<FString> Lines = NewPlacement()->LogPhysicsHierarchy(Scene);
	const auto Names = [&Lines](const AActor* Node) {
		return Lines.Contains(FString::Printf(TEXT("node '%s' simulates physics"), *Node->GetName()));
	};
	EXPECT_TRUE(Names(Falling));
	EXPECT_FALSE(Names(Resting));
}
