// What components hand to the renderer: render geometry checks, static mesh proxies that follow
// their component and their mesh, instances and the views' matrices.
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "Math/TranslationMatrix.h"
#include "Materials/Material.h"
#include "PrimitiveSceneProxy.h"
#include "SceneRendering.h"
#include "StereoRendering.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Two triangles in two sections (materials 0 and 1).
	UStaticMesh* MakeQuadMesh()
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
		const TArray<FVector3f> Positions = {FVector3f(0, 0, 0), FVector3f(0, 100, 0), FVector3f(0, 100, 100), FVector3f(0, 0, 100)};
		const TArray<uint32> Indices = {0, 1, 2, 0, 2, 3};
		TArray<FStaticMeshSection> Sections;
		Sections.Add(FStaticMeshSection{0, 0, 1});
		Sections.Add(FStaticMeshSection{1, 3, 1});
		EXPECT_TRUE(Mesh->BuildFromArrays(Positions, Indices, Sections));
		return Mesh;
	}
}

TEST(RenderMeshData, ValidateRefusesInconsistentGeometry)
{
	FRenderMeshData Good;
	Good.Positions = {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)};
	Good.Indices = {0, 1, 2};
	ASSERT_TRUE(Good.Validate());
	EXPECT_EQ(Good.GetDrawSections().Num(), 1);

	struct FCase
	{
		const char* What;
		void (*Break)(FRenderMeshData&);
	};
	const FCase Cases[] = {
		{"partial triangle", [](FRenderMeshData& M) { M.Indices.Add(0); }},
		{"index out of range", [](FRenderMeshData& M) { M.Indices[2] = 3; }},
		{"short normal stream", [](FRenderMeshData& M) { M.Normals = {FVector3f(0, 0, 1)}; }},
		{"short UV channel", [](FRenderMeshData& M) { M.UVs[2] = {FVector2f(0, 0)}; }},
		{"non-finite position", [](FRenderMeshData& M) { M.Positions[1].X = NAN; }},
		{"section past the end", [](FRenderMeshData& M) { M.Sections.Add(FRenderMeshSection{0, 0, 2}); }},
		{"section not on a triangle", [](FRenderMeshData& M) { M.Sections.Add(FRenderMeshSection{0, 1, 0}); }},
	};
	for (const FCase& Case : Cases)
	{
		FRenderMeshData Bad = Good;
		Case.Break(Bad);
		FString Why;
		EXPECT_FALSE(Bad.Validate(&Why)) << Case.What;
		EXPECT_FALSE(Why.IsEmpty()) << Case.What;
	}
	// Copies are new geometry for the renderer's caches.
	const FRenderMeshData Copy = Good;
	EXPECT_NE(Copy.GetUniqueId(), Good.GetUniqueId());
}

TEST(SceneProxy, StaticMeshComponentFollowsComponentAndMesh)
{
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(FVector(100, 0, 0), FRotator::ZeroRotator);
	ASSERT_NE(Actor, nullptr);
	UStaticMeshComponent* Comp = Actor->GetStaticMeshComponent();
	Comp->SetMobility(EComponentMobility::Movable);
	// No mesh: nothing to draw.
	EXPECT_EQ(Comp->GetSceneProxy(), nullptr);

	UStaticMesh* Mesh = MakeQuadMesh();
	UMaterial* Red = NewObject<UMaterial>(GetTransientPackage());
	Mesh->SetMaterial(0, Red);
	ASSERT_TRUE(Comp->SetStaticMesh(Mesh));
	FPrimitiveSceneProxy* Proxy = Comp->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	EXPECT_EQ(Proxy->GetPrimitiveComponent(), Comp);
	EXPECT_EQ(Proxy->GetOwner(), Actor);
	ASSERT_NE(Proxy->GetMeshData(), nullptr);
	EXPECT_EQ(Proxy->GetMeshData()->GetDrawSections().Num(), 2);
	EXPECT_EQ(Proxy->GetMeshData()->GetDrawSections()[1].MaterialIndex, 1);
	EXPECT_EQ(Proxy->GetMaterial(0), Red);
	EXPECT_EQ(Proxy->GetMaterial(1), nullptr);
	EXPECT_TRUE(Proxy->GetLocalToWorld().GetOrigin().Equals(FVector(100, 0, 0)));
	// The same proxy while nothing changes.
	EXPECT_EQ(Comp->GetSceneProxy(), Proxy);

	// Moving keeps the placement in step without a new proxy.
	Comp->SetWorldLocation(FVector(0, 50, 0));
	EXPECT_EQ(Comp->GetSceneProxy(), Proxy);
	EXPECT_TRUE(Proxy->GetLocalToWorld().GetOrigin().Equals(FVector(0, 50, 0)));
	EXPECT_TRUE(Proxy->GetWorldBounds().Max.Equals(FVector(0, 150, 100)));

	// A material override, a rebuilt mesh and a change of the mesh's own slot make a new proxy.
	UMaterial* Blue = NewObject<UMaterial>(GetTransientPackage());
	Comp->SetMaterial(1, Blue);
	Proxy = Comp->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	EXPECT_EQ(Proxy->GetMaterial(1), Blue);
	const FRenderMeshData* OldGeometry = Proxy->GetMeshData();
	ASSERT_TRUE(Mesh->BuildFromArrays({FVector3f(0, 0, 0), FVector3f(0, 10, 0), FVector3f(0, 0, 10)}, {0, 1, 2}));
	Proxy = Comp->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	EXPECT_NE(Proxy->GetMeshData(), OldGeometry);
	EXPECT_EQ(Proxy->GetMeshData()->GetNumTriangles(), 1);
	Mesh->StaticMaterials[0].MaterialInterface = Blue;
	EXPECT_EQ(Comp->GetSceneProxy()->GetMaterial(0), Blue);

	// Unregistered components keep no proxy.
	Comp->UnregisterComponent();
	EXPECT_EQ(Comp->GetExistingSceneProxy(), nullptr);
}

TEST(SceneProxy, InstancesPlaceTheMeshAndAnEmptyListDrawsNothing)
{
	FRenderMeshData* Raw = new FRenderMeshData();
	Raw->Positions = {FVector3f(-1, -1, -1), FVector3f(1, 1, 1), FVector3f(1, -1, 1)};
	Raw->Indices = {0, 1, 2};
	FPrimitiveSceneProxy Proxy(nullptr);
	Proxy.SetMeshData(TSharedPtr<const FRenderMeshData>(Raw));
	Proxy.SetLocalToWorld(FTranslationMatrix(FVector(0, 0, 100)));
	EXPECT_FALSE(Proxy.IsInstanced());
	EXPECT_TRUE(Proxy.GetWorldBounds().Min.Equals(FVector(-1, -1, 99)));

	const uint32 Before = Proxy.GetRevision();
	Proxy.SetInstanceTransforms({FMatrix44f(FTranslationMatrix(FVector(10, 0, 0))), FMatrix44f(FTranslationMatrix(FVector(-10, 0, 0)))});
	EXPECT_GT(Proxy.GetRevision(), Before);
	const FBox Bounds = Proxy.GetWorldBounds();
	EXPECT_TRUE(Bounds.Min.Equals(FVector(-11, -1, 99)));
	EXPECT_TRUE(Bounds.Max.Equals(FVector(11, 1, 101)));
	Proxy.SetInstanceTransforms({});
	EXPECT_TRUE(Proxy.IsInstanced());
	EXPECT_FALSE(Proxy.GetWorldBounds().IsValid);
}

TEST(SceneView, ProjectsForwardToTheCentreWithReversedDepth)
{
	const FSceneView View = FSceneView::Make(FVector(0, 0, 0), FRotator(0, 90, 0), 90.f, FIntPoint(200, 100));
	auto Project = [&View](const FVector& P) {
		const FVector4 Clip = (View.GetViewMatrix() * View.ProjectionMatrix).TransformPosition(P);
		return FVector(Clip.X / Clip.W, Clip.Y / Clip.W, Clip.Z / Clip.W);
	};
	// Looking along +Y: a point ahead lands in the middle; -X is on the right from there.
	const FVector Ahead = Project(FVector(0, 1000, 0));
	EXPECT_NEAR(Ahead.X, 0.0, 1e-9);
	EXPECT_NEAR(Ahead.Y, 0.0, 1e-9);
	EXPECT_NEAR(Ahead.Z, GNearClippingPlane / 1000.0, 1e-9);
	EXPECT_GT(Project(FVector(-100, 1000, 0)).X, 0.0);
	EXPECT_GT(Project(FVector(0, 1000, 100)).Y, 0.0);
	// 45 degrees to the side is the edge of a 90 degree view.
	EXPECT_NEAR(Project(FVector(-1000, 1000, 0)).X, 1.0, 1e-9);
}
