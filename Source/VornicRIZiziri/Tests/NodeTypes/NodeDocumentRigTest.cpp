// Rigged nodes whose rig lives in the scene document: the skinned mesh is built from the geometry's
// skeleton, rig-weight and morphing tables on a worker, installed on the game thread, and posed
// straight from the scene's joint nodes.

#include "../SceneNodes/NodeTestWorld.h"
#include "NodeRigTable.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/BoxComponent.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/SkeletalMesh.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "SceneNodes/Components/VornicSkeletalMeshComponent.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/VornicSkeletalJointNode.h"

using namespace VornicNodeTests;

namespace
{
	using FEntry = FVornicSkeletonTable::SkeletonTableNode;

	class NodeDocumentRigTest : public FNodeTest
	{
	protected:
		// A vertical strip of Rows rows of two vertices, 100 apart; with a table, rows below the
		// middle are bound to its first joint and the others to its second.
		static TSharedPtr<FVornicGeometry> Strip(const TSharedPtr<FVornicSkeletonTable>& Table, int32 Rows = 3, float Width = 10.f)
		{
			TSharedPtr<FVornicGeometry> G = MakeShared<FVornicGeometry>();
			const uint32 NumVertices = uint32(Rows * 2);
			G->PositionTable = MakeShared<FVornicPositionTable>();
			G->PositionTable->Init(NumVertices);
			for (uint32 v = 0; v < NumVertices; ++v)
			{
				(*G->PositionTable)[v] = FVector3f((v % 2) * Width, 0.f, float(v / 2) * 100.f);
			}
			G->PositionTable->UpdateBounds();
			G->LocalBox = FBox(G->PositionTable->BoundsMin, G->PositionTable->BoundsMax);
			G->IndexTable = MakeShared<FVornicIndexTable>();
			G->IndexTable->Init(uint32((Rows - 1) * 6));
			for (int32 r = 0; r + 1 < Rows; ++r)
			{
				const uint32 A = uint32(r * 2);
				const uint32 Tri[6] = {A, A + 2, A + 1, A + 1, A + 2, A + 3};
				for (int32 k = 0; k < 6; ++k)
				{
					(*G->IndexTable)[uint32(r * 6 + k)] = Tri[k];
				}
			}
			G->SkeletonTable = Table;
			if (Table && Table->Nodes.Num() >= 2)
			{
				G->RigGeometryTable = MakeShared<FVornicRigGeometryTable>();
				for (uint32 v = 0; v < NumVertices; ++v)
				{
					const int32 Joint = int32(v / 2) * 2 < Rows ? 0 : 1;
					G->RigGeometryTable->AddWeightsForVertex(v, {{Table->Nodes[Joint]->Guid, 1.0}});
				}
			}
			return G;
		}

		// The node as the reader makes it: geometry in section 0, one asynchronous build.
		AVornic3DSkeletalObjectNodeProto* Build(const TSharedPtr<FVornicGeometry>& Geometry)
		{
			AVornic3DSkeletalObjectNodeProto* Node = Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Rigged"));
			EXPECT_TRUE(Node->SetGeometryWithoutUpdate(0, Geometry));
			int32 Done = 0;
			Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
			for (int32 i = 0; i < 400 && Done == 0; ++i)
			{
				FGameThreadQueue::WaitForWork(0.05);
				World->Tick();
			}
			EXPECT_EQ(Done, 1);
			Node->FinalizeLoad();
			World->Tick();
			return Node;
		}

		static FVector BoneLocation(UVornicSkeletalMeshComponent* Mesh, const TCHAR* Bone)
		{
			return Mesh->GetBoneTransformByName(FName(Bone), EBoneSpaces::WorldSpace).GetLocation();
		}
	};
}

TEST(NodeDocumentRigUnits, SkinWeightsKeepFourNormaliseAndAddUpTo65535)
{
	const FVornicGUID A = FVornicGUID::Generate(0), B = FVornicGUID::Generate(0), C = FVornicGUID::Generate(0), D = FVornicGUID::Generate(0), E = FVornicGUID::Generate(0);
	const TMap<FVornicGUID, int32> Joints = {{A, 1}, {B, 2}, {C, 3}, {D, 4}, {E, 5}};
	struct FCase
	{
		const char* What;
		TArray<TPair<FVornicGUID, double>> Weights;
		uint16 Expected[4];
		FBoneIndexType Bones[4];
	};
	const FCase Cases[] = {
		// 0.95 is normalised: truncated 34492, 20695, 6898, 3449 (65534); the first takes the rest.
		{"normalised", {{A, 0.5}, {B, 0.3}, {C, 0.1}, {D, 0.05}}, {34493, 20695, 6898, 3449}, {1, 2, 3, 4}},
		{"only the first four", {{A, 0.25}, {B, 0.25}, {C, 0.25}, {D, 0.25}, {E, 0.9}}, {16383 + 3, 16383, 16383, 16383}, {1, 2, 3, 4}},
		{"a joint outside the skeleton", {{FVornicGUID::Generate(0), 0.5}, {B, 0.5}}, {32768, 32767, 0, 0}, {0, 2, 0, 0}},
		{"weights about zero stay", {{A, 0.00001}, {B, 0.0}}, {65535, 0, 0, 0}, {1, 2, 0, 0}},
		{"no weights", {}, {65535, 0, 0, 0}, {0, 0, 0, 0}},
		{"negative weights clamp", {{A, -2.0}, {B, 1.0}}, {65535, 0, 0, 0}, {1, 2, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		const FSkinWeightInfo Info = UVornicSkeletalMeshComponent::MakeSkinWeight(Case.Weights, Joints);
		uint32 Sum = 0;
		for (int32 k = 0; k < 4; ++k)
		{
			EXPECT_EQ(Info.InfluenceWeights[k], Case.Expected[k]) << Case.What << " influence " << k;
			EXPECT_EQ(Info.InfluenceBones[k], Case.Bones[k]) << Case.What << " influence " << k;
			Sum += Info.InfluenceWeights[k];
		}
		EXPECT_EQ(Sum, 65535u) << Case.What;
	}
}

TEST(NodeDocumentRigUnits, NodeCollisionResponsesFollowTheChannelTable)
{
	struct FCase
	{
		ECollisionChannel Channel;
		ECollisionResponse Given;
		ECollisionResponse Expected;
	};
	const FCase Cases[] = {
		{ECC_Pawn, ECR_Block, ECR_Ignore},
		{ECC_Visibility, ECR_Overlap, ECR_Ignore},
		{ECC_GameTraceChannel4, ECR_Block, ECR_Ignore},
		{ECC_WorldStatic, ECR_Block, ECR_Overlap},
		{ECC_GameTraceChannel2, ECR_Block, ECR_Overlap},
		{ECC_Camera, ECR_Block, ECR_Block},
		{ECC_WorldDynamic, ECR_Ignore, ECR_Ignore},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornic3DSkeletalObjectNode::GetNodeCollisionResponse(Case.Channel, Case.Given), Case.Expected) << int(Case.Channel);
	}
}

TEST_F(NodeDocumentRigTest, TheRigBuildsFromTheTablesAndMovingAJointRePosesItAndTheBonesBelow)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	AVornicSkeletalJointNode* Ankle = Spawn<AVornicSkeletalJointNode>(TEXT("Ankle"), Knee);
	TSharedPtr<FVornicSkeletonTable> Table = MakeJointTable(Package, {Hip, Knee, Ankle});
	Knee->GetRootComponent()->SetWorldLocation(FVector(0, 0, 100));
	Ankle->GetRootComponent()->SetWorldLocation(FVector(0, 0, 200));
	for (AVornicSkeletalJointNode* Joint : {Hip, Knee, Ankle})
	{
		Joint->FinalizeLoad();
	}

	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(Table, 4));
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	EXPECT_TRUE(Mesh->bMeshBuilt);
	EXPECT_TRUE(Node->IsLoadFinalized());
	EXPECT_EQ(Node->GetEntitySubType(), 1);
	FString Problem;
	EXPECT_TRUE(Mesh->GetSkeletalMeshAsset()->ValidateRenderData(&Problem)) << TCHAR_TO_UTF8(*Problem);
	const FReferenceSkeleton& Skeleton = Mesh->GetSkeletalMeshAsset()->GetRefSkeleton();
	ASSERT_EQ(Skeleton.GetNum(), 3);
	EXPECT_EQ(Skeleton.GetBoneName(0), FName(TEXT("Hip")));
	EXPECT_EQ(Skeleton.GetParentIndex(2), 1);
	// The build posed every bone from its joint node once.
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Knee")).Equals(FVector(0, 0, 100), 1e-3));
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Ankle")).Equals(FVector(0, 0, 200), 1e-3));

	// The knee moves: it and the ankle below it follow; the hip stays.
	const FBox Before = Node->GetSkeletalMeshBoundingBox();
	ASSERT_TRUE(Before.IsValid);
	Knee->GetRootComponent()->SetWorldLocation(FVector(50, 0, 100));
	Knee->OnNodeTransformChanged();
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Knee")).Equals(FVector(50, 0, 100), 1e-3));
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Ankle")).Equals(FVector(50, 0, 200), 1e-3));
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Hip")).Equals(FVector::ZeroVector, 1e-3));
	World->Tick();
	const FBox After = Node->GetSkeletalMeshBoundingBox();
	EXPECT_NEAR(After.Max.X - Before.Max.X, 50.0, 1e-2);
	EXPECT_NEAR(After.Min.X, Before.Min.X, 1e-2);

	// A joint that names no bone, or a key that is no joint, changes nothing.
	AVornicSkeletalJointNode* Stray = Spawn<AVornicSkeletalJointNode>(TEXT("Elbow"));
	Stray->GetRootComponent()->SetWorldLocation(FVector(9, 9, 9));
	Node->OnJointTransformChanged(Stray->GetEntityGuid());
	Node->OnJointTransformChanged(Node->GetEntityGuid());
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Knee")).Equals(FVector(50, 0, 100), 1e-3));

	// The collision box wraps the geometry; the skinned mesh itself is not the node's collision.
	Node->Setup3DNodeCollision();
	UBoxComponent* Box = Cast<UVornicEnterLeaveBoxComponent>(Node->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Node->GetValidBoundComponent(), Box);
	Node->Setup3DNodeCollision();
	EXPECT_EQ(Node->GetCollisionComponent(), Box);
	EXPECT_EQ(Node->CopyNode(true), nullptr);
}

TEST_F(NodeDocumentRigTest, TablesThatAreMissingOrOddStillBuildASoundMesh)
{
	// Without a skeleton table: one "root" bone and every vertex wholly on it; a triangle naming a
	// vertex outside the tables is dropped.
	TSharedPtr<FVornicGeometry> Bare = Strip(nullptr, 2);
	(*Bare->IndexTable)[5] = 99;
	AVornic3DSkeletalObjectNodeProto* Node = Build(Bare);
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	EXPECT_EQ(Mesh->GetSkeletalMeshAsset()->GetRefSkeleton().GetBoneName(0), FName(TEXT("root")));
	ASSERT_TRUE(Bare->SkeletonTable.IsValid());
	const FSkeletalMeshLODRenderData& LOD = Mesh->GetSkeletalMeshAsset()->GetResourceForRendering()->LODRenderData[0];
	EXPECT_EQ(LOD.RenderSections[0].NumTriangles, 1u);
	for (const FSkinWeightInfo& W : LOD.SkinWeightVertexBuffer.GetWeightData())
	{
		EXPECT_EQ(W.InfluenceWeights[0], 65535);
	}
	EXPECT_TRUE(Mesh->GetSkeletalMeshAsset()->ValidateRenderData());

	// A root that shares its first child's name becomes "Root_<name>"; a later repeat is told apart.
	AVornicSkeletalJointNode* A = Spawn<AVornicSkeletalJointNode>(TEXT("Spine"));
	AVornicSkeletalJointNode* B = Spawn<AVornicSkeletalJointNode>(TEXT("spine"), A);
	AVornicSkeletalJointNode* C = Spawn<AVornicSkeletalJointNode>(TEXT("spine"), B);
	TSharedPtr<FVornicSkeletonTable> Table = MakeJointTable(Package, {A, B, C});
	AVornic3DSkeletalObjectNodeProto* Named = Build(Strip(Table, 2));
	const FReferenceSkeleton& Ref = Named->SkeletalMeshComponent->GetSkeletalMeshAsset()->GetRefSkeleton();
	ASSERT_EQ(Ref.GetNum(), 3);
	EXPECT_EQ(Ref.GetBoneName(0), FName(TEXT("Root_Spine")));
	EXPECT_EQ(Ref.GetBoneName(1), FName(TEXT("spine")));
	EXPECT_EQ(Ref.GetBoneName(2), FName(TEXT("spine_2")));

	// A flat geometry's box is 0.001 thick on its flat axis.
	Node->Setup3DNodeCollision();
	UBoxComponent* Box = Cast<UBoxComponent>(Node->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_DOUBLE_EQ(Box->GetUnscaledBoxExtent().Y, 0.001);
}

TEST_F(NodeDocumentRigTest, MorphTargetsGetNamesThatNeverRepeatAndFollowTheTableWeights)
{
	auto WithMorph = [this]()
	{
		TSharedPtr<FVornicGeometry> G = Strip(nullptr, 2);
		G->MorphingTable = MakeShared<FVornicMorphingTable>();
		TSharedPtr<FVornicMorphingTarget> Target = MakeShared<FVornicMorphingTarget>();
		TArray<FVornicMorphDelta> Deltas;
		for (uint32 v = 0; v < 4; ++v)
		{
			FVornicMorphDelta& D = Deltas.AddDefaulted_GetRef();
			D.PositionDelta = FVector3f(0, 30, 0);
			D.SourceIdx = v;
		}
		// A delta for a vertex the mesh does not have is left out.
		FVornicMorphDelta& Stray = Deltas.AddDefaulted_GetRef();
		Stray.SourceIdx = 77;
		Target->SetMorphingTargetData(0, 0.0, MoveTemp(Deltas));
		G->MorphingTable->AddMorphTarget(0, Target);
		return Build(G);
	};
	AVornic3DSkeletalObjectNodeProto* First = WithMorph();
	AVornic3DSkeletalObjectNodeProto* Second = WithMorph();
	const FName A = First->SkeletalMeshComponent->MorphTargetNames.FindRef(0);
	const FName B = Second->SkeletalMeshComponent->MorphTargetNames.FindRef(0);
	EXPECT_TRUE(A.ToString().StartsWith(TEXT("MorphTarget_")));
	EXPECT_NE(A, B);
	const UMorphTarget* Morph = First->SkeletalMeshComponent->VornicMorphTargets.FindRef(0);
	ASSERT_NE(Morph, nullptr);
	EXPECT_EQ(Morph->GetMorphLODModels()[0].NumVertices, 4);

	First->SetMorphing(0, 0.5);
	EXPECT_NEAR(First->GetMorphing().FindRef(0), 0.5, 1e-6);
	World->Tick();
	EXPECT_NEAR(First->GetSkeletalMeshBoundingBox().Max.Y, 15.0, 1e-2);
	// An index the table does not have changes nothing.
	First->SetMorphing(3, 1.0);
	EXPECT_EQ(First->GetMorphing().Num(), 1);
}

// The skinned base alone is inert: no mesh of its own, so nothing to draw or collide with, and a mesh
// visibility change that reaches it through the 3D node's callback only switches its own collision.
TEST_F(NodeDocumentRigTest, TheSkinnedBaseOwnsNoMeshAndTakesTheMeshCallbackItself)
{
	AVornic3DSkeletalObjectNode* Base = Spawn<AVornic3DSkeletalObjectNode>(TEXT("Base"));
	AVornic3DObjectNode* AsObject = Base;
	EXPECT_EQ(AsObject->GetMeshComponent(), nullptr);
	EXPECT_EQ(AsObject->GetIVornicMeshComponent(), nullptr);
	EXPECT_EQ(AsObject->GetValidBoundComponent(), nullptr);
	EXPECT_FALSE(AsObject->GetOverallBoundingBox().IsValid);
	EXPECT_EQ(AsObject->GetCollisionComponent(), nullptr);
	AsObject->Setup3DNodeCollision();
	EXPECT_EQ(AsObject->GetCollisionComponent(), nullptr);

	// Through the 3D node's virtual callback the document-rig kind's box follows its mesh.
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(nullptr));
	Node->Setup3DNodeCollision();
	UPrimitiveComponent* Box = Node->GetCollisionComponent();
	ASSERT_NE(Box, nullptr);
	static_cast<AVornic3DObjectNode*>(Node)->OnVornicMeshVisibilityChanged(Node->GetIVornicMeshComponent(), false);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	static_cast<AVornic3DObjectNode*>(Node)->OnVornicMeshVisibilityChanged(Node->GetIVornicMeshComponent(), true);
	EXPECT_NE(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
}
