// Procedural meshes: sections created, updated, hidden and cleared; bad sections refused; what is
// drawn, bounded and collided follows the sections.

#include "ProceduralMeshComponent.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/BodySetup.h"
#include "PrimitiveSceneProxy.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	const TArray<FVector> QuadVertices = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 0), FVector(0, 100, 0)};
	const TArray<int32> QuadTriangles = {0, 1, 2, 0, 2, 3};

	struct FWorld
	{
		FTestWorld Test;
		UProceduralMeshComponent* Mesh = nullptr;

		static FTestWorld::FOptions Blank()
		{
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			return Options;
		}

		FWorld() : Test(Blank())
		{
			AActor* Actor = Test.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			Mesh = NewObject<UProceduralMeshComponent>(Actor);
			Actor->SetRootComponent(Mesh);
			Mesh->SetCollisionProfileName(FName(TEXT("BlockAll")));
			Mesh->RegisterComponent();
		}

		bool TraceDown(const FVector& At, FHitResult& Hit) const
		{
			return Test.GetWorld()->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 500), At - FVector(0, 0, 500), ECC_Visibility, FCollisionQueryParams(SCENE_QUERY_STAT(Test), true));
		}
	};
}

TEST(FProceduralMeshTest, SectionsAreDrawnBoundedAndCollided)
{
	FWorld W;
	W.Mesh->CreateMeshSection(0, QuadVertices, QuadTriangles, {}, {}, {}, {}, true);
	W.Mesh->CreateMeshSection_LinearColor(2, QuadVertices, QuadTriangles, {}, {}, {FLinearColor::Red, FLinearColor::Red, FLinearColor::Red, FLinearColor::Red}, {}, false);
	EXPECT_EQ(W.Mesh->GetNumSections(), 3); // section 1 is empty
	EXPECT_EQ(W.Mesh->GetNumMaterials(), 3);
	EXPECT_TRUE(W.Mesh->Bounds.GetBox().Max.Equals(FVector(100, 100, 0)));
	FHitResult Hit;
	ASSERT_TRUE(W.TraceDown(FVector(50, 50, 0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 0, 1e-3);
	FPrimitiveSceneProxy* Proxy = W.Mesh->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	ASSERT_EQ(Proxy->GetMeshData()->Sections.Num(), 2);
	EXPECT_EQ(Proxy->GetMeshData()->Sections[1].MaterialIndex, 2);
	EXPECT_EQ(Proxy->GetMeshData()->Colors[4], FColor::Red);

	// Moving the vertices moves the drawing, the bounds and the collision.
	TArray<FVector> Raised = QuadVertices;
	for (FVector& P : Raised)
	{
		P.Z = 40;
	}
	W.Mesh->UpdateMeshSection(0, Raised, {}, {}, {}, {});
	ASSERT_TRUE(W.TraceDown(FVector(50, 50, 0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 40, 1e-3);
	EXPECT_NEAR(W.Mesh->Bounds.GetBox().Max.Z, 40, 1e-3);
	FPrimitiveSceneProxy* Moved = W.Mesh->GetSceneProxy();
	ASSERT_NE(Moved, nullptr);
	EXPECT_NEAR(Moved->GetMeshData()->Positions[0].Z, 40, 1e-3);

	// Hidden sections are not drawn; a cleared one neither drawn nor collided.
	W.Mesh->SetMeshSectionVisible(2, false);
	EXPECT_EQ(W.Mesh->GetSceneProxy()->GetMeshData()->Sections.Num(), 1);
	W.Mesh->ClearMeshSection(0);
	EXPECT_FALSE(W.TraceDown(FVector(50, 50, 0), Hit));
	EXPECT_EQ(W.Mesh->GetSceneProxy(), nullptr);
	W.Mesh->ClearAllMeshSections();
	EXPECT_EQ(W.Mesh->GetNumSections(), 0);
}

TEST(FProceduralMeshTest, BadSectionsAreRefused)
{
	FWorld W;
	W.Mesh->CreateMeshSection(0, QuadVertices, QuadTriangles, {}, {}, {}, {}, true);
	struct FCase
	{
		const char* What;
		TArray<FVector> Vertices;
		TArray<int32> Triangles;
		TArray<FVector> Normals;
	};
	const FCase Cases[] = {
		{"index out of range", QuadVertices, {0, 1, 7}, {}},
		{"negative index", QuadVertices, {0, -1, 2}, {}},
		{"partial triangle", QuadVertices, {0, 1}, {}},
		{"normals of another length", QuadVertices, QuadTriangles, {FVector(0, 0, 1)}},
		{"position not finite", {FVector(0, 0, 0), FVector(std::numeric_limits<double>::infinity(), 0, 0), FVector(0, 1, 0)}, {0, 1, 2}, {}},
	};
	for (const FCase& Case : Cases)
	{
		W.Mesh->CreateMeshSection(0, Case.Vertices, Case.Triangles, Case.Normals, {}, {}, {}, true);
		EXPECT_EQ(W.Mesh->GetProcMeshSection(0)->ProcIndexBuffer.Num(), 6) << Case.What;
	}
	// An update must keep the vertex count.
	W.Mesh->UpdateMeshSection(0, {FVector(1, 2, 3)}, {}, {}, {}, {});
	EXPECT_EQ(W.Mesh->GetProcMeshSection(0)->ProcVertexBuffer[0].Position, FVector::ZeroVector);
	W.Mesh->UpdateMeshSection(5, QuadVertices, {}, {}, {}, {});
	EXPECT_EQ(W.Mesh->GetNumSections(), 1);
	W.Mesh->CreateMeshSection(-1, QuadVertices, QuadTriangles, {}, {}, {}, {}, true);
	EXPECT_EQ(W.Mesh->GetNumSections(), 1);
}

TEST(FProceduralMeshTest, PhysicsReadsTheCollidingTriangles)
{
	FWorld W;
	W.Mesh->CreateMeshSection(0, QuadVertices, QuadTriangles, {}, {}, {}, {}, true);
	W.Mesh->CreateMeshSection(1, QuadVertices, QuadTriangles, {}, {}, {}, {}, false);
	FTriMeshCollisionData Data;
	ASSERT_TRUE(W.Mesh->GetPhysicsTriMeshData(&Data, true));
	EXPECT_EQ(Data.Vertices.Num(), 4);
	EXPECT_EQ(Data.Indices.Num(), 2);
	UBodySetup* Body = W.Mesh->GetBodySetup();
	ASSERT_NE(Body, nullptr);
	EXPECT_EQ(Body->GetOuter(), W.Mesh);
	// Without complex-as-simple, simple queries see the convex hulls' box.
	W.Mesh->bUseComplexAsSimpleCollision = false;
	W.Mesh->AddCollisionConvexMesh({FVector(0, 0, -10), FVector(10, 0, -10), FVector(0, 10, -10), FVector(0, 0, 10)});
	FPrimitiveCollisionGeometry Geometry;
	ASSERT_TRUE(W.Mesh->GetCollisionGeometry(false, Geometry));
	EXPECT_EQ(Geometry.Kind, FPrimitiveCollisionGeometry::EKind::Box);
	EXPECT_TRUE(Geometry.BoxExtent.Equals(FVector(5, 5, 10)));
	ASSERT_TRUE(W.Mesh->GetCollisionGeometry(true, Geometry));
	EXPECT_EQ(Geometry.Kind, FPrimitiveCollisionGeometry::EKind::TriangleMesh);
}
