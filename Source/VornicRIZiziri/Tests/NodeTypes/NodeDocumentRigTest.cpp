// Rigged nodes whose rig lives in the scene document: the skinned mesh is built from the geometry's
// skeleton, rig-weight and morphing tables on a worker, installed on the game thread, and posed
// straight from the scene's joint nodes.

#include "../SceneNodes/NodeTestWorld.h"
#include "NodeRigTable.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Components/BoxComponent.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/SkeletalMesh.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "Materials/Material.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"
#include "SceneNodes/Components/VornicSkeletalMeshComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "Tests/GameThreadPump.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace VornicNodeTests;

namespace
{
	using FEntry = FVornicSkeletonTable::SkeletonTableNode;

	// Keeps every task-graph worker waiting until it goes, so that work posted meanwhile has not
	// started: what a caller finds right after posting was made on its own thread.
	class FHeldTaskWorkers
	{
	public:
		FHeldTaskWorkers() : State(std::make_shared<FState>())
		{
			const int32 Count = FTaskGraphInterface::Get().GetNumWorkerThreads();
			for (int32 i = 0; i < Count; ++i)
			{
				AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [State = State] {
					std::unique_lock<std::mutex> Lock(State->Mutex);
					++State->Held;
					State->Changed.notify_all();
					State->Changed.wait(Lock, [&] { return State->bReleased; });
				});
			}
			std::unique_lock<std::mutex> Lock(State->Mutex);
			bAllHeld = State->Changed.wait_for(Lock, std::chrono::seconds(30), [&] { return State->Held == Count; });
		}
		~FHeldTaskWorkers()
		{
			const std::lock_guard<std::mutex> Lock(State->Mutex);
			State->bReleased = true;
			State->Changed.notify_all();
		}
		bool bAllHeld = false;

	private:
		struct FState
		{
			std::mutex Mutex;
			std::condition_variable Changed;
			int32 Held = 0;
			bool bReleased = false;
		};
		std::shared_ptr<FState> State;
	};

	class NodeDocumentRigTest : public FNodeTest
	{
	protected:
		// A vertical strip of Rows rows of two vertices, 100 apart (the second of each row Depth
		// behind the first); with a table, rows below the middle are bound to its first joint and the
		// others to its second.
		static TSharedPtr<FVornicGeometry> Strip(const TSharedPtr<FVornicSkeletonTable>& Table, int32 Rows = 3, float Width = 10.f, float Depth = 0.f)
		{
			TSharedPtr<FVornicGeometry> G = MakeShared<FVornicGeometry>();
			const uint32 NumVertices = uint32(Rows * 2);
			G->PositionTable = MakeShared<FVornicPositionTable>();
			G->PositionTable->Init(NumVertices);
			for (uint32 v = 0; v < NumVertices; ++v)
			{
				(*G->PositionTable)[v] = FVector3f((v % 2) * Width, (v % 2) * Depth, float(v / 2) * 100.f);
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
			VornicTests::RunFramesUntil([&Done] { return Done != 0; }, [&] {
				FGameThreadQueue::WaitForWork(0.05);
				World->Tick();
			});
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

	// Not flat: the mesh gets a physics body, which the box refit waits for.
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(Table, 4, 10.f, 10.f));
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
	EXPECT_TRUE(Mesh->GetBoneTransformByName(TEXT("Elbow"), EBoneSpaces::WorldSpace).Equals(FTransform::Identity));
	// A follower reads its bones from its leader; a leader without animation answers the identity.
	UVornicSkeletalMeshComponent* Follower = NewObject<UVornicSkeletalMeshComponent>(Node);
	Follower->SetLeaderPoseComponent(Mesh);
	EXPECT_TRUE(BoneLocation(Follower, TEXT("Knee")).Equals(FVector(50, 0, 100), 1e-3));
	USkeletalMeshComponent* Plain = NewObject<USkeletalMeshComponent>(Node);
	Plain->SetSkeletalMesh(Mesh->GetSkeletalMeshAsset());
	Follower->SetLeaderPoseComponent(Plain);
	EXPECT_TRUE(Follower->GetBoneTransformByName(TEXT("Knee"), EBoneSpaces::WorldSpace).Equals(FTransform::Identity));

	// The collision box wraps the geometry; the skinned mesh itself is not the node's collision.
	Node->Setup3DNodeCollision();
	UBoxComponent* Box = Cast<UVornicEnterLeaveBoxComponent>(Node->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Node->GetValidBoundComponent(), Box);
	Node->Setup3DNodeCollision();
	EXPECT_EQ(Node->GetCollisionComponent(), Box);
	EXPECT_EQ(Node->CopyNode(true), nullptr);

	// Within ten frames of a pose change the box is refitted around the posed mesh.
	Knee->GetRootComponent()->SetWorldLocation(FVector(-80, 0, 100));
	Knee->OnNodeTransformChanged();
	for (int32 i = 0; i < 10; ++i)
	{
		World->Tick();
	}
	const FBox Posed = Node->GetOverallBoundingBox();
	EXPECT_TRUE(Box->GetComponentLocation().Equals(Posed.GetCenter(), 1e-2));
	EXPECT_TRUE(Box->GetScaledBoxExtent().Equals(Posed.GetExtent(), 1e-2));

	// A reset bone takes its reference pose (the identity here: the knee on the hip); the ankle
	// keeps its place relative to the knee.
	Mesh->ResetBoneTransformByName(TEXT("Knee"));
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Knee")).Equals(FVector::ZeroVector, 1e-3));
	EXPECT_TRUE(BoneLocation(Mesh, TEXT("Ankle")).Equals(FVector(0, 0, 100), 1e-3));
}

// A joint change sent by the authority is applied on a client only, and only once the node has
// finished loading.
TEST_F(NodeDocumentRigTest, JointChangesFromTheAuthorityApplyOnLoadedClientsOnly)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	TSharedPtr<FVornicSkeletonTable> Table = MakeJointTable(Package, {Hip, Knee});
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(Table, 4));
	struct FCase
	{
		const char* What;
		ENetRole Role;
		bool bLoaded;
		bool bApplied;
	};
	const FCase Cases[] = {
		{"on the authority", ROLE_Authority, true, false},
		{"on a client still loading", ROLE_SimulatedProxy, false, false},
		{"on a loaded client", ROLE_SimulatedProxy, true, true},
	};
	double X = 0.0;
	for (const FCase& Case : Cases)
	{
		const FVector Before = BoneLocation(Node->SkeletalMeshComponent, TEXT("Knee"));
		X += 25.0;
		// Moved without its change event: only the message re-poses the bone.
		Knee->GetRootComponent()->SetWorldLocation(FVector(X, 0, 0));
		Node->SetRole(Case.Role);
		Node->SetLoadFinalized(Case.bLoaded);
		Node->Clients_OnJointTransformChanged_Implementation(Knee->GetEntityGuid());
		const FVector After = BoneLocation(Node->SkeletalMeshComponent, TEXT("Knee"));
		EXPECT_TRUE(After.Equals(Case.bApplied ? FVector(X, 0, 0) : Before, 1e-3)) << Case.What;
	}
	Node->SetRole(ROLE_Authority);
}

// With highlighting off for the scene only the glow (68) and clearing (0) reach the skinned mesh.
TEST_F(NodeDocumentRigTest, HighlightingOffForTheSceneKeepsOnlyGlowAndClear)
{
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(nullptr));
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	struct FCase
	{
		bool bSceneHighlight;
		int32 Kind;
		bool bDepth;
		int32 Stencil;
	};
	const FCase Cases[] = {
		{false, 5, false, 0},
		{false, 68, true, 68},
		{false, 7, true, 68},
		{false, 0, false, 0},
		{true, 5, true, 5},
	};
	for (const FCase& Case : Cases)
	{
		World->GameState->SceneRenderInfo.bEnableHighlight = Case.bSceneHighlight;
		Node->SetNodeHighlight(Case.Kind, false, false);
		EXPECT_EQ(bool(Mesh->bRenderCustomDepth), Case.bDepth) << Case.Kind;
		EXPECT_EQ(Mesh->CustomDepthStencilValue, Case.Stencil) << Case.Kind;
	}
}

// A build request completes once and on a later tick, whether or not there is anything to build;
// a geometry without rig has its one-joint table before the background build starts.
TEST_F(NodeDocumentRigTest, BuildRequestsCompleteOnceOnALaterTick)
{
	AVornic3DSkeletalObjectNodeProto* Empty = Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Empty"));
	int32 Done = 0;
	Empty->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
	EXPECT_EQ(Done, 0);
	World->Tick();
	EXPECT_EQ(Done, 1);
	World->Tick();
	EXPECT_EQ(Done, 1);

	TSharedPtr<FVornicGeometry> Bare = Strip(nullptr, 2000);
	AVornic3DSkeletalObjectNodeProto* Node = Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Bare"));
	Node->SetGeometryWithoutUpdate(0, Bare);
	Done = 0;
	{
		const FHeldTaskWorkers Held;
		ASSERT_TRUE(Held.bAllHeld);
		Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
		ASSERT_TRUE(Bare->SkeletonTable.IsValid()) << "the table is made before the background build can start";
		ASSERT_EQ(Bare->SkeletonTable->Nodes.Num(), 1);
		EXPECT_EQ(Bare->SkeletonTable->Nodes[0]->Name, TEXT("root"));
		EXPECT_EQ(Bare->SkeletonTable->ParentIndices, TArray<int32>({-1}));
		EXPECT_EQ(Done, 0);
	}
	EXPECT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick();
		return Done > 0;
	}, 60.0));
	World->Tick();
	EXPECT_EQ(Done, 1);
}

// Once the scene starts, the physics pose is refreshed a fifth of a second later.
TEST_F(NodeDocumentRigTest, TheSceneStartRefreshesThePhysicsPoseAFifthOfASecondLater)
{
	// The play world's scene has started before the node began play.
	UVornicSkeletalMeshComponent* Mesh = Build(Strip(nullptr))->SkeletalMeshComponent;
	EXPECT_TRUE(Mesh->bSceneStarted);
	Mesh->bPhysicsPoseDirty = false;
	Mesh->OnSceneStarted();
	World->TickFor(0.15f);
	EXPECT_FALSE(Mesh->bPhysicsPoseDirty);
	World->TickFor(0.1f);
	EXPECT_TRUE(Mesh->bPhysicsPoseDirty);
}

// Unregistering waits for a running background build; the build then only reports that it ended.
TEST_F(NodeDocumentRigTest, UnregisteringDuringABuildWaitsForTheWorker)
{
	AVornic3DSkeletalObjectNodeProto* Node = Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Big"));
	Node->SetGeometryWithoutUpdate(0, Strip(nullptr, 40000));
	int32 Done = 0;
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
	Mesh->UnregisterComponent();
	EXPECT_EQ(Mesh->BuildsInFlight.load(), 0);
	EXPECT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick();
		return Done > 0;
	}, 60.0));
	EXPECT_EQ(Done, 1);
	EXPECT_EQ(Mesh->GetSkeletalMeshAsset(), nullptr);
}

// The level carries the document's positions, tangent frames and texture coordinates, and collision

// A second build asked for while the first one's worker runs waits for it: each caller hears once,
// and the mesh that stands is the one of the later request.
TEST_F(NodeDocumentRigTest, ABuildAskedForDuringAnotherCompletesEachCallerOnceAfterIt)
{
	AVornic3DSkeletalObjectNodeProto* Node = Spawn<AVornic3DSkeletalObjectNodeProto>(TEXT("Twice"));
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	Mesh->CreateMeshSectionWithoutUpate(0, Strip(nullptr, 200));
	int32 First = 0, Second = 0;
	{
		const FHeldTaskWorkers Held;
		ASSERT_TRUE(Held.bAllHeld);
		Mesh->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([&First] { ++First; }));
		Mesh->CreateMeshSectionWithoutUpate(0, Strip(nullptr, 3));
		Mesh->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([&Second] { ++Second; }));
		EXPECT_EQ(Mesh->BuildsInFlight.load(), 1) << "the second build starts only after the first";
	}
	EXPECT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick();
		return First > 0 && Second > 0;
	}, 60.0));
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		World->Tick();
	}
	EXPECT_EQ(First, 1);
	EXPECT_EQ(Second, 1);
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	EXPECT_EQ(Mesh->GetSkeletalMeshAsset()->GetResourceForRendering()->LODRenderData[0].RenderSections[0].NumVertices,
		Mesh->GetSectionGeometry(0)->GetNumVertices());
}
// cooking gets the reference-pose triangles.
TEST_F(NodeDocumentRigTest, TheBuiltLevelCarriesTangentsUVsAndCollisionTriangles)
{
	TSharedPtr<FVornicGeometry> G = Strip(nullptr, 2);
	G->TangentsTable = MakeShared<FVornicTangentsTable>();
	G->TangentsTable->Init(4);
	G->UVsTable = MakeShared<FVornicUVsTable>();
	ASSERT_TRUE(G->UVsTable->Init(4, 1));
	for (uint32 v = 0; v < 4; ++v)
	{
		FVornicPackedNormal Z, X;
		Z.Y = -127;
		// Odd vertices have a mirrored frame.
		Z.W = v % 2 ? -127 : 127;
		X.X = 127;
		G->TangentsTable->SetTangent(v, Z, X);
		G->UVsTable->SetUV(0, v, FVector2f(0.25f * float(v), 1.f - 0.25f * float(v)));
	}
	AVornic3DSkeletalObjectNodeProto* Node = Build(G);
	UVornicSkeletalMesh* Mesh = Node->SkeletalMeshComponent->VornicSkeletalMesh;
	ASSERT_NE(Mesh, nullptr);
	const FSkeletalMeshLODRenderData& LOD = Mesh->GetResourceForRendering()->LODRenderData[0];
	const FStaticMeshVertexBuffer& Frames = LOD.StaticVertexBuffers.StaticMeshVertexBuffer;
	for (uint32 v = 0; v < 4; ++v)
	{
		EXPECT_TRUE(FVector3f(Frames.VertexTangentX(v)).Equals(FVector3f(1, 0, 0), 1e-4)) << v;
		EXPECT_TRUE(FVector3f(Frames.VertexTangentZ(v)).Equals(FVector3f(0, -1, 0), 1e-4)) << v;
		EXPECT_EQ(Frames.VertexTangentZ(v).W, v % 2 ? -1.f : 1.f) << v;
		EXPECT_EQ(Frames.GetVertexUV(v, 0), FVector2f(0.25f * float(v), 1.f - 0.25f * float(v))) << v;
		EXPECT_EQ(LOD.StaticVertexBuffers.PositionVertexBuffer.VertexPosition(v), (*G->PositionTable)[v]) << v;
	}

	FTriMeshCollisionData Triangles;
	ASSERT_TRUE(Node->SkeletalMeshComponent->GetPhysicsTriMeshData(&Triangles, true));
	EXPECT_EQ(Triangles.Vertices.Num(), 4);
	ASSERT_EQ(Triangles.Indices.Num(), 2);
	EXPECT_EQ(Triangles.Indices[1].v0, 1);
	EXPECT_EQ(Triangles.Indices[1].v2, 3);
	EXPECT_TRUE(Triangles.bFlipNormals);
	EXPECT_TRUE(Triangles.bDeformableMesh);
}

// Both skinned kinds keep their own materials while a render-state material shows: a material set
// meanwhile appears when the state ends, and showing the state twice saves the own ones once.
TEST_F(NodeDocumentRigTest, RenderStateMaterialsKeepTheOwnOnesForLater)
{
	AVornicMaterial::InitializeRenderStateMaterials(World->GameState);
	UMaterialInterface* Ghost = AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::GhostMaterial);
	ASSERT_NE(Ghost, nullptr);
	auto Check = [&](auto* Mesh, const char* Kind)
	{
		UMaterial* Own = NewObject<UMaterial>();
		UMaterial* Later = NewObject<UMaterial>();
		Mesh->SetMaterial(0, Own);
		Mesh->SetRenderState(EVornicSceneRenderState::GhostMaterial);
		Mesh->SetRenderState(EVornicSceneRenderState::GhostMaterial);
		EXPECT_EQ(Mesh->GetMaterial(0), Ghost) << Kind;
		Mesh->SetMaterial(1, Later);
		EXPECT_NE(Mesh->GetMaterial(1), Later) << Kind;
		Mesh->SetRenderState(EVornicSceneRenderState::Normal);
		EXPECT_EQ(Mesh->GetMaterial(0), Own) << Kind;
		ASSERT_GE(Mesh->OverrideMaterials.Num(), 2) << Kind;
		EXPECT_EQ(Mesh->OverrideMaterials[1], Later) << Kind;
		EXPECT_FALSE(Mesh->bRenderStateMaterialsSaved) << Kind;
		EXPECT_TRUE(Mesh->RenderStateSavedMaterials.IsEmpty()) << Kind;
	};
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(nullptr));
	Check(Node->SkeletalMeshComponent, "document rig");
	// The document rig's mesh follows its component's first material.
	EXPECT_EQ(Node->SkeletalMeshComponent->VornicSkeletalMesh->GetMaterials()[0].MaterialInterface, Node->SkeletalMeshComponent->GetMaterial(0));
	UVornicGltfSkeletalMeshComponent* Gltf = NewObject<UVornicGltfSkeletalMeshComponent>(Spawn<AVornicTransformNode>(TEXT("Holder")));
	Gltf->RegisterComponent();
	USkeletalMesh* OneSlot = NewObject<USkeletalMesh>();
	{
		FReferenceSkeletonModifier Modifier(OneSlot->GetRefSkeleton(), nullptr);
		Modifier.Add(FMeshBoneInfo(TEXT("root"), TEXT("root"), INDEX_NONE), FTransform::Identity);
	}
	OneSlot->GetMaterials().AddDefaulted();
	Gltf->SetSkeletalMesh(OneSlot, true);
	Check(Gltf, "glTF");

	// A viewer-invisible node shows as a ghost while the gizmo asks for it, and hides again after.
	UVornicSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	UMaterialInterface* Own = Mesh->GetMaterial(0);
	Node->SetViewerVisibility(false, false, true);
	EXPECT_FALSE(Mesh->IsVisible());
	Node->ShowViewerInvisible(true);
	EXPECT_TRUE(Mesh->IsVisible());
	EXPECT_EQ(Mesh->GetMaterial(0), Ghost);
	Node->ShowViewerInvisible(false);
	EXPECT_FALSE(Mesh->IsVisible());
	EXPECT_EQ(Mesh->GetMaterial(0), Own);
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

	// A parent list that names a later joint cannot make a skeleton: the one "root" bone stands in.
	TSharedPtr<FVornicSkeletonTable> Backwards = MakeJointTable(Package, {A, B, C});
	Backwards->ParentIndices = {-1, 2, 0};
	AVornic3DSkeletalObjectNodeProto* Refused = Build(Strip(Backwards, 2));
	const FReferenceSkeleton& Single = Refused->SkeletalMeshComponent->GetSkeletalMeshAsset()->GetRefSkeleton();
	ASSERT_EQ(Single.GetNum(), 1);
	EXPECT_EQ(Single.GetBoneName(0), FName(TEXT("root")));
	EXPECT_TRUE(Refused->SkeletalMeshComponent->GetSkeletalMeshAsset()->ValidateRenderData());

	// A flat geometry's box is 0.001 thick on its flat axis.
	Node->Setup3DNodeCollision();
	UBoxComponent* Box = Cast<UBoxComponent>(Node->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_DOUBLE_EQ(Box->GetUnscaledBoxExtent().Y, 0.001);
}

TEST_F(NodeDocumentRigTest, MorphTargetsGetNamesThatNeverRepeatAndFollowTheTableWeights)
{
	auto WithMorph = [this](double Weight)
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
		Target->SetMorphingTargetData(0, Weight, MoveTemp(Deltas));
		G->MorphingTable->AddMorphTarget(0, Target);
		return Build(G);
	};
	AVornic3DSkeletalObjectNodeProto* First = WithMorph(0.0);
	// The table's weight at build time is the mesh's first weight.
	AVornic3DSkeletalObjectNodeProto* Second = WithMorph(0.25);
	EXPECT_NEAR(Second->GetMorphing().FindRef(0), 0.25, 1e-6);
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

// The skinned base alone is inert: no mesh of its own, so nothing to draw, build or collide with, and
// a mesh visibility change that reaches it through the 3D node's callback only switches its own
// collision.
TEST_F(NodeDocumentRigTest, TheSkinnedBaseIsInertAndTakesTheMeshCallbackItself)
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
	// Its mesh operations store, build and clip nothing, and its box stays invalid even over a
	// child with a mesh.
	EXPECT_FALSE(AsObject->SetGeometry(0, Strip(nullptr), true));
	EXPECT_FALSE(AsObject->SetGeometryWithoutUpdate(0, Strip(nullptr)));
	EXPECT_EQ(AsObject->GetGeometry(0), nullptr);
	EXPECT_EQ(Base->GetStaticMeshComponent()->GetNumMeshSections(), 0);
	int32 Built = 0;
	AsObject->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Built] { ++Built; }));
	World->Tick();
	EXPECT_EQ(Built, 0) << "the base builds nothing";
	AsObject->MakeClippableForPlane(0);
	AsObject->SetShaderType(EVornicShaderType::eClipping);
	EXPECT_EQ(AsObject->GetShaderType(), EVornicShaderType::ePlain);
	AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
	AsObject->SetMaterial_Internal(0, Material);
	EXPECT_EQ(AsObject->GetMaterial_Internal(0, false), nullptr);
	AVornic3DObjectNode* Child = Spawn<AVornic3DObjectNode>(TEXT("Child"), Base);
	ASSERT_TRUE(Child->SetGeometry(0, Strip(nullptr), true));
	ASSERT_TRUE(Child->GetOverallBoundingBox().IsValid);
	EXPECT_FALSE(AsObject->GetOverallBoundingBox().IsValid);

	// Through the 3D node's virtual callback the document-rig kind's box follows its mesh.
	AVornic3DSkeletalObjectNodeProto* Node = Build(Strip(nullptr));
	// A kind keeps the 3D node's material and shader operations on its skinned mesh, and merges the
	// boxes.
	Node->SetMaterial_Internal(0, Material);
	EXPECT_EQ(Node->GetMaterial_Internal(0, false), Material);
	Node->SetShaderType(EVornicShaderType::eClipping);
	EXPECT_EQ(Node->GetShaderType(), EVornicShaderType::eClipping);
	EXPECT_TRUE(Node->GetOverallBoundingBox().IsValid);
	Node->Setup3DNodeCollision();
	UPrimitiveComponent* Box = Node->GetCollisionComponent();
	ASSERT_NE(Box, nullptr);
	static_cast<AVornic3DObjectNode*>(Node)->OnVornicMeshVisibilityChanged(Node->GetIVornicMeshComponent(), false);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	static_cast<AVornic3DObjectNode*>(Node)->OnVornicMeshVisibilityChanged(Node->GetIVornicMeshComponent(), true);
	EXPECT_NE(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	// The skinned mesh's own visibility event reaches the node the same way.
	Node->SkeletalMeshComponent->SetVisibility(false);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Node->SkeletalMeshComponent->SetVisibility(true);
	EXPECT_NE(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
}
