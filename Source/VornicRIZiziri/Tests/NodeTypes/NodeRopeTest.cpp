// Rope and hose nodes: the cable's length comes from the distance between the two end nodes, rope
// and end nodes hide together, a rope with a missing end builds no cable, a hose gets its end
// nodes, width and colour, and a server's rope waits for the scene start.

#include "../SceneNodes/NodeTestWorld.h"

#include "CableComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicRopeNode.h"

using namespace VornicNodeTests;

namespace
{
	class NodeRopeTest : public FNodeTest
	{
	protected:
		AVornic3DObjectNode* End(const TCHAR* Name, const FVector& Where)
		{
			AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(Name);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(Where);
			return Node;
		}

		// A rope applied in the reader's order, then finalised.
		AVornicRopeNode* Rope(const FVornicGUID& Start, const FVornicGUID& EndGuid, float Stretch, bool bHose = false)
		{
			AVornicRopeNode* Node = Spawn<AVornicRopeNode>(TEXT("Rope"));
			Node->SetColor(FLinearColor(1, 0, 0, 1));
			Node->SetStretchFactor(Stretch);
			Node->SetWidth(4.f);
			Node->SetStartNode(Start);
			Node->SetEndNode(EndGuid);
			Node->SetIsHose(bHose);
			Node->FinalizeLoad();
			return Node;
		}
	};
}

TEST_F(NodeRopeTest, TheCableSpansTheEndsAndHidesWithEitherOfThem)
{
	AVornic3DObjectNode* A = End(TEXT("A"), FVector(0, 0, 0));
	AVornic3DObjectNode* B = End(TEXT("B"), FVector(100, 0, 0));
	AVornicRopeNode* Node = Rope(A->GetEntityGuid(), B->GetEntityGuid(), 0.5f);
	EXPECT_EQ(Node->GetEntityType(), 21);
	EXPECT_EQ(Node->GetNodeTypeInfo(), TEXT("SceneNode/Rope"));
	// 100 x 0.93 x 1.5.
	EXPECT_FLOAT_EQ(Node->GetCableLength(), 139.5f);
	UCableComponent* Cable = Node->GetCable();
	ASSERT_NE(Cable, nullptr);
	EXPECT_EQ(Node->GetRootComponent(), Cable);
	EXPECT_FLOAT_EQ(Cable->CableLength, 139.5f);
	EXPECT_FLOAT_EQ(Cable->CableWidth, 4.f);
	EXPECT_EQ(Cable->NumSegments, 11);
	EXPECT_TRUE(Cable->bAttachStart);
	EXPECT_TRUE(Cable->bAttachEnd);
	EXPECT_EQ(Cable->GetAttachedActor(), B);
	EXPECT_EQ(Node->GetAttachParentActor(), A);
	// Every colour, the first and a later one, reaches both colour names of the rope material.
	UMaterialInstanceDynamic* Look = Cast<UMaterialInstanceDynamic>(Cable->GetMaterial(0));
	ASSERT_NE(Look, nullptr);
	for (const FLinearColor& Colour : {FLinearColor(1, 0, 0, 1), FLinearColor(0, 1, 0, 1)})
	{
		Node->SetColor(Colour);
		for (const TCHAR* Name : {TEXT("RopeColor"), TEXT("Color")})
		{
			FLinearColor Read;
			ASSERT_TRUE(Look->GetVectorParameterValue(FMaterialParameterInfo(Name), Read)) << TCHAR_TO_UTF8(Name);
			EXPECT_EQ(Read, Colour) << TCHAR_TO_UTF8(Name);
		}
	}
	// Standalone: shown at once; collision three seconds later.
	EXPECT_TRUE(Node->IsRopeLoaded());
	EXPECT_TRUE(Cable->IsVisible());
	EXPECT_FALSE(Cable->bEnableCollision);
	World->TickFor(3.2f);
	EXPECT_TRUE(Cable->bEnableCollision);
	EXPECT_EQ(Cable->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);

	// Hiding one end hides the rope and the other end; showing the rope shows both.
	A->SetVisibility(false, true);
	EXPECT_FALSE(Node->IsNodeVisible());
	EXPECT_FALSE(Cable->IsVisible());
	EXPECT_FALSE(B->IsNodeVisible());
	Node->SetVisibility(true, true);
	EXPECT_TRUE(A->IsNodeVisible());
	EXPECT_TRUE(B->IsNodeVisible());
	EXPECT_TRUE(Cable->IsVisible());
	B->SetVisibility(false, true);
	EXPECT_FALSE(A->IsNodeVisible());
}

TEST_F(NodeRopeTest, AMissingEndBuildsNoCableAndInvalidKeysAreIgnored)
{
	AVornic3DObjectNode* A = End(TEXT("A"), FVector(0, 0, 0));
	AVornicRopeNode* Node = Rope(A->GetEntityGuid(), FVornicGUID::Generate(UVornicData::MainPackageID), 0.f);
	EXPECT_EQ(Node->GetCable(), nullptr);
	EXPECT_EQ(Node->GetStartNode(), A);
	EXPECT_EQ(Node->GetEndNode(), nullptr);
	// An invalid key leaves the end as it was.
	AVornic3DObjectNode* B = End(TEXT("B"), FVector(10, 0, 0));
	AVornicRopeNode* Kept = Spawn<AVornicRopeNode>(TEXT("Kept"));
	Kept->SetStartNode(A->GetEntityGuid());
	Kept->SetEndNode(B->GetEntityGuid());
	Kept->SetStartNode(FVornicGUID());
	Kept->SetEndNode(FVornicGUID());
	Kept->FinalizeLoad();
	EXPECT_EQ(Kept->GetStartNode(), A);
	EXPECT_EQ(Kept->GetEndNode(), B);
	ASSERT_NE(Kept->GetCable(), nullptr);
}

TEST_F(NodeRopeTest, AHoseGetsItsEndsWidthAndColour)
{
	AVornic3DObjectNode* A = End(TEXT("A"), FVector(0, 0, 0));
	AVornic3DObjectNode* B = End(TEXT("B"), FVector(0, 50, 0));
	AVornicRopeNode* Node = Rope(A->GetEntityGuid(), B->GetEntityGuid(), 0.f, true);
	EXPECT_EQ(Node->GetCable(), nullptr);
	AVornicNoLengthRope* Hose = Node->GetHose();
	ASSERT_NE(Hose, nullptr);
	EXPECT_EQ(Hose->StartConnector.Get(), A);
	EXPECT_EQ(Hose->EndConnector.Get(), B);
	EXPECT_FLOAT_EQ(Hose->HoseWidth, 4.f);
	EXPECT_EQ(Hose->HoseColor, FLinearColor(1, 0, 0, 1));
	EXPECT_EQ(Hose->GetOwner(), Node);
	B->SetVisibility(false, true);
	EXPECT_FALSE(Hose->bHoseVisible);
	EXPECT_FALSE(A->IsNodeVisible());
}

TEST(NodeRopeServer, AServersRopeWaitsForTheSceneStart)
{
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	FPlayWorld Play(Options);
	AVornicDocumentNode* Root = Play.MakeMainDocument();
	Root->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	UVornicPackage* Package = Play.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	auto Spawn = [&](auto* Type, const FVector& Where)
	{
		using T = std::remove_pointer_t<decltype(Type)>;
		T* Node = Play.GetWorld()->SpawnActor<T>();
		Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Where);
		Package->AddEntity(FVornicEntityRef(Node));
		return Node;
	};
	AVornic3DObjectNode* A = Spawn(static_cast<AVornic3DObjectNode*>(nullptr), FVector(0, 0, 0));
	AVornic3DObjectNode* B = Spawn(static_cast<AVornic3DObjectNode*>(nullptr), FVector(0, 0, 200));
	AVornicRopeNode* Node = Spawn(static_cast<AVornicRopeNode*>(nullptr), FVector::ZeroVector);
	Node->SetStartNode(A->GetEntityGuid());
	Node->SetEndNode(B->GetEntityGuid());
	Node->FinalizeLoad();
	ASSERT_NE(Node->GetCable(), nullptr);
	EXPECT_FLOAT_EQ(Node->GetCableLength(), 186.f);
	// Not loaded yet: showing leaves it hidden.
	Node->SetViewerVisibility(true, true, true);
	EXPECT_FALSE(Node->IsRopeLoaded());
	EXPECT_FALSE(Node->GetCable()->IsVisible());
	Play.GameState->SceneStartDelegate.Broadcast();
	EXPECT_TRUE(Node->IsRopeLoaded());
	EXPECT_TRUE(Node->GetCable()->IsVisible());
	EXPECT_TRUE(A->IsViewerVisible());
}
