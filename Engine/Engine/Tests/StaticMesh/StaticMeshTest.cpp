// Static meshes: the engine's basic shapes from the content descriptions, levels of detail, meshes
// built from descriptions, degenerate input, and the body setup that physics cooks.

#include "Async/TaskGraphInterfaces.h"
#include "Collision/TriangleMeshBVH.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/ContentRegistry.h"
#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "PhysicsEngine/BodySetup.h"
#include "PrimitiveSceneProxy.h"
#include "StaticMeshDescription.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

namespace
{
	std::string Utf8(const FString& S)
	{
		return std::string(TCHAR_TO_UTF8(*S));
	}

	UStaticMesh* LoadShape(const TCHAR* Name)
	{
		FContentRegistry& Registry = FContentRegistry::Get();
		static const bool bScanned = Registry.Scan(FString(UTF8_TO_TCHAR(VORNIC_SOURCE_DIR)) + TEXT("/Content")) > 0;
		(void)bScanned;
		return Cast<UStaticMesh>(Registry.LoadAsset(FString(TEXT("/Engine/BasicShapes/")) + Name));
	}

	// Every triangle's front (B - A) ^ (C - A) faces away from the centre.
	int32 CountInwardTriangles(const FRenderMeshData& Mesh)
	{
		int32 Inward = 0;
		for (int32 t = 0; t + 2 < Mesh.Indices.Num(); t += 3)
		{
			const FVector3f& A = Mesh.Positions[Mesh.Indices[t]];
			const FVector3f& B = Mesh.Positions[Mesh.Indices[t + 1]];
			const FVector3f& C = Mesh.Positions[Mesh.Indices[t + 2]];
			const FVector3f Face = FVector3f::CrossProduct(B - A, C - A);
			if (FVector3f::DotProduct(Face, (A + B + C) / 3.f) <= 0.f)
			{
				++Inward;
			}
		}
		return Inward;
	}

	// A unit quad made of two triangles, optionally in two sections.
	void Quad(TArray<FVector3f>& P, TArray<uint32>& I)
	{
		P = {FVector3f(0, 0, 0), FVector3f(100, 0, 0), FVector3f(100, 100, 0), FVector3f(0, 100, 0)};
		I = {0, 1, 2, 0, 2, 3};
	}
}

TEST(FStaticMeshShapesTest, BasicShapesAreClosedFaceOutwardsAndFitTheirSize)
{
	for (const TCHAR* Name : {TEXT("Cube"), TEXT("Sphere"), TEXT("Cylinder"), TEXT("Cone")})
	{
		UStaticMesh* Mesh = LoadShape(Name);
		ASSERT_NE(Mesh, nullptr) << Utf8(Name);
		const TSharedPtr<const FRenderMeshData> Drawn = Mesh->GetRenderData();
		ASSERT_TRUE(Drawn.IsValid());
		EXPECT_TRUE(Drawn->Validate());
		EXPECT_GT(Drawn->GetNumTriangles(), 10) << Utf8(Name);
		EXPECT_EQ(CountInwardTriangles(*Drawn), 0) << Utf8(Name);
		EXPECT_TRUE(Mesh->GetBoundingBox().Min.Equals(FVector(-50, -50, -50), 1e-3)) << Utf8(Name) << Utf8(Mesh->GetBoundingBox().Min.ToString());
		EXPECT_TRUE(Mesh->GetBoundingBox().Max.Equals(FVector(50, 50, 50), 1e-3)) << Utf8(Name);
		// Closed: every edge is shared by exactly two triangles (positions welded).
		TMap<FString, int32> Edges;
		auto Key = [&Drawn](uint32 A, uint32 B)
		{
			auto Snap = [](const FVector3f& P)
			{
				return FString::Printf(TEXT("%d,%d,%d"), FMath::RoundToInt(P.X * 100), FMath::RoundToInt(P.Y * 100), FMath::RoundToInt(P.Z * 100));
			};
			const FString KA = Snap(Drawn->Positions[A]);
			const FString KB = Snap(Drawn->Positions[B]);
			return KA < KB ? KA + TEXT("|") + KB : KB + TEXT("|") + KA;
		};
		for (int32 t = 0; t + 2 < Drawn->Indices.Num(); t += 3)
		{
			for (int32 e = 0; e < 3; ++e)
			{
				Edges.FindOrAdd(Key(Drawn->Indices[t + e], Drawn->Indices[t + (e + 1) % 3]))++;
			}
		}
		int32 Open = 0;
		for (const TPair<FString, int32>& Edge : Edges)
		{
			Open += Edge.Value != 2 ? 1 : 0;
		}
		EXPECT_EQ(Open, 0) << Utf8(Name);
	}
	UStaticMesh* Plane = LoadShape(TEXT("Plane"));
	ASSERT_NE(Plane, nullptr);
	EXPECT_EQ(Plane->GetNumTriangles(), 2);
	EXPECT_TRUE(Plane->GetRenderData()->Normals[0].Equals(FVector3f(0, 0, 1)));
	// Paths as code names them, with the object name.
	EXPECT_EQ(FSoftObjectPath(TEXT("/Engine/BasicShapes/Sphere.Sphere")).TryLoad(), LoadShape(TEXT("Sphere")));
}

TEST(FStaticMeshShapesTest, ADescriptionWithBadValuesMakesNoMesh)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	const TCHAR* Bad[] = {
		TEXT("Type = StaticMesh\nPath = /Game/Test/Shapeless\nShape = Teapot\n"),
		TEXT("Type = StaticMesh\nPath = /Game/Test/NegativeBox\nShape = Box\nSize = (X=-1,Y=1,Z=1)\n"),
		TEXT("Type = StaticMesh\nPath = /Game/Test/WordSize\nShape = Box\nSize = big\n"),
	};
	for (const TCHAR* Text : Bad)
	{
		ASSERT_TRUE(Registry.AddDescriptionFromText(Text, TEXT("bad shape")));
	}
	EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Test/Shapeless")), nullptr);
	EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Test/NegativeBox")), nullptr);
	EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Test/WordSize")), nullptr);
	// Counts are kept in range; sockets and slots are read.
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = StaticMesh\nPath = /Game/Test/Tiny\nShape = Sphere\nSegments = 1\nRings = 100000\n"
		"[Material]\nSlot = Skin\n[Socket]\nName = Top\nLocation = (X=0,Y=0,Z=50)\n"), TEXT("tiny")));
	UStaticMesh* Tiny = Cast<UStaticMesh>(Registry.LoadAsset(TEXT("/Game/Test/Tiny")));
	ASSERT_NE(Tiny, nullptr);
	EXPECT_EQ(Tiny->GetMaterialIndex(FName(TEXT("Skin"))), 0);
	ASSERT_NE(Tiny->FindSocket(FName(TEXT("Top"))), nullptr);
	EXPECT_TRUE(Tiny->FindSocket(FName(TEXT("Top")))->RelativeLocation.Equals(FVector(0, 0, 50)));
	EXPECT_LE(Tiny->GetNumTriangles(), 3 * 256 * 2);
}

TEST(FStaticMeshLODTest, LevelsAreCheckedAndDrawnByScreenSize)
{
	UStaticMesh* Sphere = LoadShape(TEXT("Sphere"));
	ASSERT_NE(Sphere, nullptr);
	ASSERT_EQ(Sphere->GetNumLODs(), 2);
	EXPECT_LT(Sphere->GetNumTriangles(1), Sphere->GetNumTriangles(0));
	EXPECT_FLOAT_EQ(Sphere->GetLODScreenSize(1), 0.25f);

	FTestWorld::FOptions Options;
	Options.bScanContent = false;
	FTestWorld Test(Options);
	AActor* Actor = Test.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
	Actor->SetRootComponent(Component);
	Component->SetStaticMesh(Sphere);
	Component->RegisterComponent();
	FPrimitiveSceneProxy* Proxy = Component->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	ASSERT_EQ(Proxy->GetLODs().Num(), 2);
	// Level 0 is drawn down to the size where level 1 starts; the last level to the end.
	EXPECT_FLOAT_EQ(Proxy->GetLODs()[0].ScreenSize, 0.25f);
	EXPECT_FLOAT_EQ(Proxy->GetLODs()[1].ScreenSize, 0.f);
	EXPECT_EQ(Proxy->GetLODs()[1].Mesh.Get(), Sphere->GetRenderData(1).Get());

	// Refused: level 0 (BuildFromArrays builds it), a gap, bad arrays, an unknown slot.
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	TArray<FVector3f> P;
	TArray<uint32> I;
	Quad(P, I);
	EXPECT_FALSE(Mesh->SetLODFromArrays(1, 0.5f, P, I)); // no level 0 yet
	ASSERT_TRUE(Mesh->BuildFromArrays(P, I));
	EXPECT_FALSE(Mesh->SetLODFromArrays(0, 0.5f, P, I));
	EXPECT_FALSE(Mesh->SetLODFromArrays(2, 0.5f, P, I));
	EXPECT_FALSE(Mesh->SetLODFromArrays(1, 0.5f, P, {0, 1, 7}));
	EXPECT_FALSE(Mesh->SetLODFromArrays(1, -1.f, P, I));
	FStaticMeshSection Other;
	Other.MaterialIndex = 3;
	Other.NumTriangles = 2;
	EXPECT_FALSE(Mesh->SetLODFromArrays(1, 0.5f, P, I, {Other}));
	EXPECT_EQ(Mesh->GetNumLODs(), 1);
	EXPECT_TRUE(Mesh->SetLODFromArrays(1, 0.5f, P, {0, 1, 2}));
	EXPECT_EQ(Mesh->GetNumLODs(), 2);
	EXPECT_EQ(Mesh->GetNumTriangles(1), 1);
	EXPECT_EQ(Mesh->GetNumTriangles(5), 0);
}

TEST(FStaticMeshDescriptionTest, DescriptionsBuildSectionsSlotsAndLevels)
{
	auto Describe = [](bool bTwoGroups)
	{
		UStaticMeshDescription* D = UStaticMesh::CreateStaticMeshDescription();
		const FPolygonGroupID Red = D->CreatePolygonGroup();
		D->SetPolygonGroupMaterialSlotName(Red, FName(TEXT("Red")));
		const FPolygonGroupID Blue = bTwoGroups ? D->CreatePolygonGroup() : Red;
		D->SetPolygonGroupMaterialSlotName(Blue, bTwoGroups ? FName(TEXT("Blue")) : FName(TEXT("Red")));
		TArray<FVertexInstanceID> Corners;
		for (const FVector& P : {FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 0), FVector(0, 100, 0)})
		{
			const FVertexID V = D->CreateVertex();
			D->SetVertexPosition(V, P);
			const FVertexInstanceID VI = D->CreateVertexInstance(V);
			D->SetVertexInstanceUV(VI, FVector2D(P.X / 100, P.Y / 100));
			Corners.Add(VI);
		}
		EXPECT_TRUE(D->CreateTriangle(Red, {Corners[0], Corners[1], Corners[2]}).IsValid());
		EXPECT_TRUE(D->CreateTriangle(Blue, {Corners[0], Corners[2], Corners[3]}).IsValid());
		return D;
	};
	UStaticMeshDescription* Fine = Describe(true);
	// Bad triangles are refused and add nothing.
	EXPECT_FALSE(Fine->CreateTriangle(FPolygonGroupID(9), {FVertexInstanceID(0), FVertexInstanceID(1), FVertexInstanceID(2)}).IsValid());
	EXPECT_FALSE(Fine->CreateTriangle(FPolygonGroupID(0), {FVertexInstanceID(0), FVertexInstanceID(0), FVertexInstanceID(2)}).IsValid());
	EXPECT_FALSE(Fine->CreateTriangle(FPolygonGroupID(0), {FVertexInstanceID(0), FVertexInstanceID(1), FVertexInstanceID(99)}).IsValid());
	EXPECT_FALSE(Fine->CreateVertexInstance(FVertexID(42)).IsValid());
	EXPECT_EQ(Fine->GetTriangleCount(), 2);

	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	ASSERT_TRUE(Mesh->BuildFromStaticMeshDescriptions({Fine, Describe(false)}));
	EXPECT_EQ(Mesh->GetNumLODs(), 2);
	EXPECT_EQ(Mesh->GetNumSections(0), 2);
	EXPECT_EQ(Mesh->GetNumSections(1), 1);
	EXPECT_EQ(Mesh->GetMaterialIndex(FName(TEXT("Blue"))), 1);
	// Corners without a normal take their faces': the quad faces +Z.
	EXPECT_TRUE(Mesh->GetNormals()[0].Equals(FVector3f(0, 0, 1), 1e-4f));
	EXPECT_TRUE(Mesh->GetUVs()[2].Equals(FVector2f(1, 1)));

	// A fan polygon of four corners is two triangles.
	UStaticMeshDescription* Poly = UStaticMesh::CreateStaticMeshDescription();
	const FPolygonGroupID G = Poly->CreatePolygonGroup();
	TArray<FVertexInstanceID> Corners;
	for (int32 i = 0; i < 4; ++i)
	{
		const FVertexID V = Poly->CreateVertex();
		Poly->SetVertexPosition(V, FVector(i == 1 || i == 2 ? 10 : 0, i >= 2 ? 10 : 0, 0));
		Corners.Add(Poly->CreateVertexInstance(V));
	}
	EXPECT_TRUE(Poly->CreatePolygon(G, Corners).IsValid());
	EXPECT_EQ(Poly->GetTriangleCount(), 2);
	EXPECT_FALSE(Poly->CreatePolygon(G, {Corners[0], Corners[1]}).IsValid());

	// No levels, or a level without triangles: nothing is built.
	EXPECT_FALSE(Mesh->BuildFromStaticMeshDescriptions({}));
	EXPECT_FALSE(Mesh->BuildFromStaticMeshDescriptions({UStaticMesh::CreateStaticMeshDescription()}));
	EXPECT_EQ(Mesh->GetNumLODs(), 2);
}

TEST(FStaticMeshDegenerateTest, FlatAndCollapsedMeshesStayHarmless)
{
	FTestWorld::FOptions Options;
	Options.bScanContent = false;
	FTestWorld Test(Options);
	// Every triangle has no area: the mesh is kept for drawing but has no triangle collision.
	UStaticMesh* Collapsed = NewObject<UStaticMesh>(GetTransientPackage());
	ASSERT_TRUE(Collapsed->BuildFromArrays({FVector3f(0, 0, 0), FVector3f(10, 0, 0), FVector3f(20, 0, 0)}, {0, 1, 2, 2, 1, 0}));
	AActor* Actor = Test.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
	Actor->SetRootComponent(Component);
	Component->SetStaticMesh(Collapsed);
	Component->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Component->RegisterComponent();
	FHitResult Hit;
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Test), true);
	EXPECT_FALSE(Test.GetWorld()->LineTraceSingleByChannel(Hit, FVector(5, 0, 50), FVector(5, 0, -50), ECC_Visibility, Complex));
	EXPECT_TRUE(Component->Bounds.BoxExtent.Equals(FVector(10, 0, 0), 1e-6));
	// Non-finite positions and partial triangles are refused outright.
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	EXPECT_FALSE(Mesh->BuildFromArrays({FVector3f(0, 0, 0), FVector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0), FVector3f(0, 1, 0)}, {0, 1, 2}));
	EXPECT_FALSE(Mesh->BuildFromArrays({FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)}, {0, 1}));
	EXPECT_EQ(Mesh->GetNumLODs(), 0);
}

TEST(FBodySetupTest, MeshBodiesCookTheirTrianglesAndHulls)
{
	TArray<FVector3f> P;
	TArray<uint32> I;
	Quad(P, I);
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	ASSERT_TRUE(Mesh->BuildFromArrays(P, I));
	UBodySetup* Body = Mesh->GetBodySetup();
	ASSERT_NE(Body, nullptr);
	ASSERT_EQ(Body->AggGeom.BoxElems.Num(), 1);
	EXPECT_FLOAT_EQ(Body->AggGeom.BoxElems[0].X, 100.f);
	EXPECT_EQ(Body->GetTriMesh(), nullptr);
	Body->CreatePhysicsMeshes();
	ASSERT_NE(Body->GetTriMesh(), nullptr);
	EXPECT_EQ(Body->GetTriMesh()->NumTriangles(), 2);

	// Asynchronous cooking answers on the game thread; the newest request wins.
	Body->InvalidatePhysicsData();
	int32 Calls = 0;
	bool bLastSuccess = false;
	for (int32 r = 0; r < 2; ++r)
	{
		Body->CreatePhysicsMeshesAsync(FOnAsyncPhysicsCookFinished::CreateLambda([&Calls, &bLastSuccess](bool bSuccess)
		{
			++Calls;
			bLastSuccess = bSuccess;
		}));
	}
	VornicTests::PumpUntil([&Calls] { return Calls >= 2; }, 30.0);
	EXPECT_EQ(Calls, 2);
	EXPECT_TRUE(bLastSuccess);
	EXPECT_FALSE(Body->IsCooking());
	ASSERT_NE(Body->GetTriMesh(), nullptr);

	// Hulls: a cube's corners with points inside make the cube's twelve triangles; a flat set none.
	FKConvexElem Cube;
	for (int32 c = 0; c < 8; ++c)
	{
		Cube.VertexData.Add(FVector((c & 1) ? 1 : -1, (c & 2) ? 1 : -1, (c & 4) ? 1 : -1));
	}
	Cube.VertexData.Add(FVector(0.1, 0.2, 0.3));
	Cube.VertexData.Add(FVector(-0.5, 0.5, 0));
	ASSERT_TRUE(Cube.CookHull());
	EXPECT_EQ(Cube.IndexData.Num(), 36);
	FKConvexElem Flat;
	Flat.VertexData = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(1, 1, 0)};
	EXPECT_FALSE(Flat.CookHull());
	FKConvexElem Few;
	Few.VertexData = {FVector(0, 0, 0), FVector(1, 0, 0)};
	EXPECT_FALSE(Few.CookHull());
}
