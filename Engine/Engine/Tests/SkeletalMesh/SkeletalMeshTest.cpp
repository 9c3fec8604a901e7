// Skeletal meshes on the CPU: reference skeletons, checked render data, posing (poseable and leader
// pose), skinned bounds and collision, sockets and morph targets.

#include "SkeletalTestMeshes.h"

#include "Animation/MorphTarget.h"
#include "Components/PoseableMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/HitResult.h"
#include "Engine/SkeletalMeshSocket.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace
{
	constexpr double Tol = 1e-3;

	FTestWorld::FOptions BlankWorld()
	{
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		return Options;
	}

	class FSkeletalMeshTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = Test.GetWorld();
			ASSERT_NE(World, nullptr);
		}

		template <typename ComponentType>
		ComponentType* Spawn(USkeletalMesh* Mesh, const FVector& Location = FVector::ZeroVector)
		{
			AActor* Actor = World->SpawnActor<AActor>(Location, FRotator::ZeroRotator);
			ComponentType* C = NewObject<ComponentType>(Actor);
			Actor->SetRootComponent(C);
			C->SetRelativeLocation_Direct(Location);
			C->SetSkinnedAssetAndUpdate(Mesh, true);
			C->SetCollisionProfileName(FName(TEXT("BlockAll")));
			C->RegisterComponent();
			return C;
		}

		FTestWorld Test{BlankWorld()};
		UWorld* World = nullptr;
	};
}

TEST(FReferenceSkeletonTest, RefusesBonesThatBreakTheOrder)
{
	struct FCase
	{
		const TCHAR* What;
		FName Name;
		int32 Parent;
		FTransform Pose;
	};
	const FCase Cases[] = {
		{TEXT("name taken"), FName(TEXT("Root")), 0, FTransform::Identity},
		{TEXT("no name"), NAME_None, 0, FTransform::Identity},
		{TEXT("second root"), FName(TEXT("B")), INDEX_NONE, FTransform::Identity},
		{TEXT("parent after child"), FName(TEXT("C")), 5, FTransform::Identity},
		{TEXT("pose not finite"), FName(TEXT("D")), 0, FTransform(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0))},
	};
	for (const FCase& Case : Cases)
	{
		FReferenceSkeleton Ref;
		FReferenceSkeletonModifier Modifier(Ref, nullptr);
		ASSERT_TRUE(Modifier.Add(FMeshBoneInfo(FName(TEXT("Root")), TEXT("Root"), INDEX_NONE), FTransform::Identity));
		EXPECT_FALSE(Modifier.Add(FMeshBoneInfo(Case.Name, TEXT(""), Case.Parent), Case.Pose)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Ref.GetNum(), 1) << TCHAR_TO_UTF8(Case.What);
	}
	// A first bone with a parent is refused too.
	FReferenceSkeleton Ref;
	FReferenceSkeletonModifier Modifier(Ref, nullptr);
	EXPECT_FALSE(Modifier.Add(FMeshBoneInfo(FName(TEXT("A")), TEXT("A"), 0), FTransform::Identity));
}

TEST(FSkeletalRenderDataTest, RefusesInconsistentLevels)
{
	struct FCase
	{
		const TCHAR* What;
		TFunction<void(FSkeletalMeshLODRenderData&)> Break;
	};
	const FCase Cases[] = {
		{TEXT("index out of range"), [](FSkeletalMeshLODRenderData& L) { TArray<uint32> I; L.MultiSizeIndexContainer.GetIndexBuffer(I); I[4] = 999; L.MultiSizeIndexContainer.RebuildIndexBuffer(4, I); }},
		{TEXT("partial triangle"), [](FSkeletalMeshLODRenderData& L) { L.MultiSizeIndexContainer.GetIndexBuffer()->AddItem(0); }},
		{TEXT("section past the indices"), [](FSkeletalMeshLODRenderData& L) { L.RenderSections[0].NumTriangles = 100; }},
		{TEXT("section past the vertices"), [](FSkeletalMeshLODRenderData& L) { L.RenderSections[0].NumVertices = 100; }},
		{TEXT("bone map names a missing bone"), [](FSkeletalMeshLODRenderData& L) { L.RenderSections[0].BoneMap[0] = 40; }},
		{TEXT("weight outside the bone map"), [](FSkeletalMeshLODRenderData& L) { TArray<FSkinWeightInfo> W; L.SkinWeightVertexBuffer.GetSkinWeights(W); W[3].InfluenceBones[0] = 7; L.SkinWeightVertexBuffer = W; }},
		{TEXT("weights for fewer vertices"), [](FSkeletalMeshLODRenderData& L) { TArray<FSkinWeightInfo> W; L.SkinWeightVertexBuffer.GetSkinWeights(W); W.Pop(); L.SkinWeightVertexBuffer = W; }},
		{TEXT("vertex not finite"), [](FSkeletalMeshLODRenderData& L) { L.StaticVertexBuffers.PositionVertexBuffer.VertexPosition(2).Y = std::numeric_limits<float>::infinity(); }},
		{TEXT("no sections"), [](FSkeletalMeshLODRenderData& L) { L.RenderSections.Reset(); }},
	};
	for (const FCase& Case : Cases)
	{
		USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
		ASSERT_TRUE(Mesh->ValidateRenderData());
		Case.Break(Mesh->GetResourceForRendering()->LODRenderData[0]);
		FString Problem;
		EXPECT_FALSE(Mesh->ValidateRenderData(&Problem)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_FALSE(Problem.IsEmpty()) << TCHAR_TO_UTF8(Case.What);
	}
	USkeletalMesh* Empty = NewObject<USkeletalMesh>(GetTransientPackage());
	EXPECT_FALSE(Empty->ValidateRenderData());
}

TEST_F(FSkeletalMeshTest, ReferencePoseSkinsToTheMeshItself)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh, FVector(1000, 0, 0));
	ASSERT_EQ(Pose->GetNumComponentSpaceTransforms(), 3);
	EXPECT_TRUE(Pose->GetComponentSpaceTransforms()[2].GetLocation().Equals(FVector(0, 0, 200), Tol));
	const FSkinnedVertexData* Skinned = Pose->GetSkinnedVertexData();
	ASSERT_NE(Skinned, nullptr);
	const FPositionVertexBuffer& Ref = Mesh->GetResourceForRendering()->LODRenderData[0].StaticVertexBuffers.PositionVertexBuffer;
	for (int32 v = 0; v < Skinned->Positions.Num(); ++v)
	{
		EXPECT_TRUE(Skinned->Positions[v].Equals(Ref.VertexPosition(uint32(v)), 1e-3f)) << v;
	}
	EXPECT_TRUE(Pose->Bounds.GetBox().Min.Equals(FVector(1000, 0, 0), Tol));
	EXPECT_TRUE(Pose->Bounds.GetBox().Max.Equals(FVector(1010, 0, 300), Tol));
	EXPECT_TRUE(Pose->GetBoneLocation(FName(TEXT("Bone1"))).Equals(FVector(1000, 0, 100), Tol));
	EXPECT_TRUE(Pose->DoesSocketExist(FName(TEXT("Bone2"))));
}

TEST_F(FSkeletalMeshTest, MovingABoneMovesItsVerticesTheChildrenAndTheBounds)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh);
	const TArray<FVector3f> Before = Pose->GetSkinnedVertexData()->Positions;

	// Bone1 turns -90 degrees about X at its joint (z = 100): everything above it tips over to -Y.
	Pose->SetBoneRotationByName(FName(TEXT("Bone1")), FRotator(0, 0, -90), EBoneSpaces::ComponentSpace);
	EXPECT_TRUE(Pose->IsPoseDirty());
	Test.Tick(); // the world ticks the component, which refreshes its pose
	ASSERT_FALSE(Pose->IsPoseDirty());

	const TArray<FVector3f>& After = Pose->GetSkinnedVertexData()->Positions;
	// Rows 0 and 1 belong to Bone0 and stay.
	for (int32 v = 0; v < 4; ++v)
	{
		EXPECT_TRUE(After[v].Equals(Before[v], 1e-3f)) << v;
	}
	// Row 2 (Bone1, z = 200) and row 3 (Bone2, z = 300) swing round the joint at z = 100.
	EXPECT_TRUE(After[4].Equals(FVector3f(0, -100, 100), 1e-2f)) << TCHAR_TO_UTF8(*After[4].ToString());
	EXPECT_TRUE(After[7].Equals(FVector3f(10, -200, 100), 1e-2f)) << TCHAR_TO_UTF8(*After[7].ToString());
	EXPECT_TRUE(Pose->GetBoneLocation(FName(TEXT("Bone2")), EBoneSpaces::ComponentSpace).Equals(FVector(0, -100, 100), 1e-2));
	EXPECT_NEAR(Pose->Bounds.GetBox().Min.Y, -200, 1e-2);
	EXPECT_NEAR(Pose->Bounds.GetBox().Max.Z, 100, 1e-2);

	// World-space set and get agree; an unknown bone changes nothing.
	const FTransform Target(FRotator(0, 30, 0), FVector(5, 6, 7));
	Pose->SetBoneTransformByName(FName(TEXT("Bone2")), Target, EBoneSpaces::WorldSpace);
	EXPECT_TRUE(Pose->GetBoneTransformByName(FName(TEXT("Bone2")), EBoneSpaces::WorldSpace).Equals(Target, 1e-3));
	const TArray<FTransform> Locals = Pose->BoneSpaceTransforms;
	Pose->SetBoneTransformByName(FName(TEXT("NoSuchBone")), Target, EBoneSpaces::WorldSpace);
	EXPECT_EQ(Pose->BoneSpaceTransforms.Num(), Locals.Num());
	EXPECT_TRUE(Pose->BoneSpaceTransforms[0].Equals(Locals[0]));

	// Reset: back to the reference pose.
	Pose->ResetBoneTransformByName(FName(TEXT("Bone1")));
	Pose->ResetBoneTransformByName(FName(TEXT("Bone2")));
	Pose->RefreshBoneTransforms();
	EXPECT_TRUE(Pose->GetSkinnedVertexData()->Positions[7].Equals(Before[7], 1e-3f));
}

TEST_F(FSkeletalMeshTest, SkinnedTrianglesCollideWhereTheyArePosed)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh);
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Test), true);
	FHitResult Hit;
	// The strip lies in the plane y = 0: a ray along Y at z = 250 meets it.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(5, -100, 250), FVector(5, 100, 250), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.Y, 0, Tol);
	EXPECT_EQ(Hit.GetComponent(), Pose);

	Pose->SetBoneRotationByName(FName(TEXT("Bone1")), FRotator(0, 0, -90), EBoneSpaces::ComponentSpace);
	Pose->RefreshBoneTransforms();
	// Tipped over: the upper part now lies at z = 100 and reaches to y = -200.
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(5, -100, 250), FVector(5, 100, 250), ECC_Visibility, Complex));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(5, -150, 300), FVector(5, -150, 0), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100, 1e-2);
	// Simple queries see the posed box.
	FCollisionQueryParams Simple(SCENE_QUERY_STAT(Test), false);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(5, -150, 300), FVector(5, -150, 0), ECC_Visibility, Simple));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100, 1e-2);
}

TEST_F(FSkeletalMeshTest, SocketsFollowTheirBone)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	USkeletalMeshSocket* Socket = NewObject<USkeletalMeshSocket>(Mesh);
	Socket->SocketName = FName(TEXT("Tip"));
	Socket->BoneName = FName(TEXT("Bone2"));
	Socket->RelativeLocation = FVector(0, 0, 50);
	Mesh->AddSocket(Socket);
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh, FVector(0, 0, 10));
	EXPECT_TRUE(Pose->DoesSocketExist(FName(TEXT("Tip"))));
	EXPECT_TRUE(Pose->GetSocketLocation(FName(TEXT("Tip"))).Equals(FVector(0, 0, 260), Tol));
	TArray<FComponentSocketDescription> Sockets;
	Pose->QuerySupportedSockets(Sockets);
	EXPECT_EQ(Sockets.Num(), 4); // one socket and three bones

	// A component attached to the socket moves with the bone.
	USceneComponent* Child = NewObject<USceneComponent>(Pose->GetOwner());
	Child->SetupAttachment(Pose, FName(TEXT("Tip")));
	Child->RegisterComponent();
	Pose->SetBoneRotationByName(FName(TEXT("Bone1")), FRotator(0, 0, -90), EBoneSpaces::ComponentSpace);
	Pose->RefreshBoneTransforms();
	EXPECT_TRUE(Pose->GetSocketLocation(FName(TEXT("Tip"))).Equals(FVector(0, -150, 110), 1e-2));
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(0, -150, 110), 1e-2)) << TCHAR_TO_UTF8(*Child->GetComponentLocation().ToString());
	// Bone-relative space: the socket's own offset.
	EXPECT_TRUE(Pose->GetSocketTransform(FName(TEXT("Tip")), RTS_ParentBoneSpace).GetLocation().Equals(FVector(0, 0, 50), Tol));
}

TEST_F(FSkeletalMeshTest, FollowersTakeTheLeadersPoseByBoneName)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	USkeletalMesh* Shorter = SkeletalTestMeshes::MakeStrip(2);
	UPoseableMeshComponent* Leader = Spawn<UPoseableMeshComponent>(Mesh);
	USkeletalMeshComponent* Follower = Spawn<USkeletalMeshComponent>(Shorter);
	Follower->SetLeaderPoseComponent(Leader);
	Leader->SetBoneRotationByName(FName(TEXT("Bone1")), FRotator(0, 0, -90), EBoneSpaces::ComponentSpace);
	Leader->RefreshBoneTransforms();
	ASSERT_EQ(Follower->GetNumComponentSpaceTransforms(), 2);
	EXPECT_TRUE(Follower->GetComponentSpaceTransforms()[1].Equals(Leader->GetComponentSpaceTransforms()[1], 1e-6));
	// The follower's top row is on Bone1: it tipped with the leader.
	EXPECT_TRUE(Follower->GetSkinnedVertexData()->Positions[4].Equals(FVector3f(0, -100, 100), 1e-2f));
	// A leader that would lead back to its follower is refused.
	Leader->SetLeaderPoseComponent(Follower);
	EXPECT_EQ(Leader->GetLeaderPoseComponent(), nullptr);
}

TEST_F(FSkeletalMeshTest, MorphTargetsMoveVerticesByTheirWeight)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UMorphTarget* Bulge = NewObject<UMorphTarget>(Mesh, FName(TEXT("Bulge")));
	FMorphTargetLODModel& Model = Bulge->GetMorphLODModels().AddDefaulted_GetRef();
	FMorphTargetDelta Delta;
	Delta.PositionDelta = FVector3f(0, 40, 0);
	Delta.SourceIdx = 7;
	Model.Vertices.Add(Delta);
	Delta.SourceIdx = 1000; // beyond the mesh: ignored
	Model.Vertices.Add(Delta);
	Mesh->RegisterMorphTarget(Bulge);
	USkeletalMeshComponent* Skel = Spawn<USkeletalMeshComponent>(Mesh);
	Skel->SetMorphTarget(FName(TEXT("Bulge")), 0.5f);
	EXPECT_FLOAT_EQ(Skel->GetMorphTarget(FName(TEXT("Bulge"))), 0.5f);
	EXPECT_TRUE(Skel->GetSkinnedVertexData()->Positions[7].Equals(FVector3f(10, 20, 300), 1e-3f));
	EXPECT_NEAR(Skel->Bounds.GetBox().Max.Y, 20, Tol);
	// Weight 0 removes it; an unknown target is only stored.
	Skel->SetMorphTarget(FName(TEXT("Bulge")), 0.f);
	EXPECT_FALSE(Skel->GetMorphTargetCurves().Contains(FName(TEXT("Bulge"))));
	EXPECT_TRUE(Skel->GetSkinnedVertexData()->Positions[7].Equals(FVector3f(10, 0, 300), 1e-3f));
	Skel->SetMorphTarget(FName(TEXT("Nothing")), 1.f);
	EXPECT_TRUE(Skel->GetSkinnedVertexData()->Positions[7].Equals(FVector3f(10, 0, 300), 1e-3f));
}

TEST_F(FSkeletalMeshTest, ComputeSkinnedPositionsMatchesTheComponentsPose)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh);
	Pose->SetBoneLocationByName(FName(TEXT("Bone2")), FVector(0, 0, 500), EBoneSpaces::ComponentSpace);
	Pose->RefreshBoneTransforms();
	TArray<FMatrix44f> RefToLocals;
	Pose->GetCurrentRefToLocalMatrices(RefToLocals, 0);
	ASSERT_EQ(RefToLocals.Num(), 3);
	const FSkeletalMeshLODRenderData& LOD = Mesh->GetResourceForRendering()->LODRenderData[0];
	TArray<FVector3f> Positions;
	USkinnedMeshComponent::ComputeSkinnedPositions(Pose, Positions, RefToLocals, LOD, LOD.SkinWeightVertexBuffer);
	ASSERT_EQ(Positions.Num(), 8);
	// Bone2 holds rows 2 and 3 (z = 200 and 300): both rise by 300; row 1 stays on Bone1.
	EXPECT_TRUE(Positions[6].Equals(FVector3f(0, 0, 600), 1e-3f));
	EXPECT_TRUE(Positions[5].Equals(FVector3f(10, 0, 500), 1e-3f));
	EXPECT_TRUE(Positions[3].Equals(FVector3f(10, 0, 100), 1e-3f));
}

TEST_F(FSkeletalMeshTest, TheDrawnGeometryFollowsThePose)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	UPoseableMeshComponent* Pose = Spawn<UPoseableMeshComponent>(Mesh);
	FPrimitiveSceneProxy* Proxy = Pose->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	const FRenderMeshData* Drawn = Proxy->GetMeshData();
	ASSERT_NE(Drawn, nullptr);
	EXPECT_EQ(Drawn->GetNumVertices(), 8);
	EXPECT_EQ(Drawn->GetNumTriangles(), 6);
	EXPECT_EQ(Drawn->Normals.Num(), 8);
	EXPECT_EQ(Proxy->GetNumMaterials(), 1);
	EXPECT_TRUE(Drawn->Positions[7].Equals(FVector3f(10, 0, 300), 1e-3f));
	EXPECT_EQ(Pose->GetSceneProxy(), Proxy); // nothing changed: the same proxy

	Pose->SetBoneRotationByName(FName(TEXT("Bone1")), FRotator(0, 0, -90), EBoneSpaces::ComponentSpace);
	Pose->RefreshBoneTransforms();
	FPrimitiveSceneProxy* Posed = Pose->GetSceneProxy();
	ASSERT_NE(Posed, nullptr);
	EXPECT_TRUE(Posed->GetMeshData()->Positions[7].Equals(FVector3f(10, -200, 100), 1e-2f));
	// The drawn normals turned with the bone: the strip's upper part now faces up or down.
	EXPECT_NEAR(FMath::Abs(Posed->GetMeshData()->Normals[7].Z), 1.f, 1e-3f);
	EXPECT_TRUE(Posed->GetLocalBounds().Min.Equals(FVector(0, -200, 0), 1e-2));
}

TEST_F(FSkeletalMeshTest, PlaybackMovesThePositionOnUntilStoppedAndSetPositionPlacesIt)
{
	USkeletalMeshComponent* Mesh = Spawn<USkeletalMeshComponent>(SkeletalTestMeshes::MakeStrip());
	Mesh->TickAnimation(0.25f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.f) << "nothing plays before Play";
	Mesh->Play(true);
	EXPECT_TRUE(Mesh->IsPlaying());
	EXPECT_TRUE(Mesh->IsLooping());
	Mesh->TickAnimation(0.25f);
	Mesh->TickAnimation(0.25f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.5f);
	Mesh->Stop();
	Mesh->TickAnimation(0.25f);
	EXPECT_FALSE(Mesh->IsPlaying());
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.5f);
	Mesh->SetPosition(0.f, true);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.f);
	Mesh->SetPosition(std::numeric_limits<float>::quiet_NaN());
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.f);
}
