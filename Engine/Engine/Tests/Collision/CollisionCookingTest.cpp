// Collision cooking: which triangles can collide, welding and cleaning, the source face of every
// stored triangle and the index width of the cooked mesh.

#include "Collision/TriangleMeshBVH.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "PhysicsEngine/CollisionCooking.h"

#include <gtest/gtest.h>

#include <cmath>

using Chaos::VornicIsCollidableTriangle;

namespace
{
	struct FTriangleCase
	{
		const char* Name;
		FVector3f A, B, C;
		bool bCollidable;
	};

	// The four shapes of the filter: collinear, small and well shaped, a short sliver, a long sliver.
	const FTriangleCase FilterCases[] = {
		{"collinear", FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(2, 0, 0), false},
		{"legs of 1e-4", FVector3f(0, 0, 0), FVector3f(1e-4f, 0, 0), FVector3f(0, 1e-4f, 0), true},
		{"sliver 1 by 1e-7", FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1e-7f, 0), false},
		{"sliver 1000 by 1e-8", FVector3f(0, 0, 0), FVector3f(1000, 0, 0), FVector3f(0, 1e-8f, 0), true},
	};

	void SetMeshClean(bool bOn)
	{
		IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable(TEXT("p.EnableMeshClean"));
		ASSERT_NE(Var, nullptr);
		Var->Set(bOn ? TEXT("1") : TEXT("0"), ECVF_SetByCode);
	}

	// A trace straight down through the point (X, Y), reporting the source face hit or -1.
	int32 FaceBelow(const FTriangleMeshBVH& Mesh, double X, double Y, double Z = 1)
	{
		FTriangleMeshBVH::FRayHit Hit;
		return Mesh.Raycast(FVector(X, Y, Z), FVector(X, Y, -Z), Hit) ? Hit.FaceIndex : INDEX_NONE;
	}
}

TEST(CollisionCooking, CollidableTriangles)
{
	for (const FTriangleCase& C : FilterCases)
	{
		EXPECT_EQ(VornicIsCollidableTriangle(C.A, C.B, C.C), C.bCollidable) << C.Name;
	}
	EXPECT_FALSE(VornicIsCollidableTriangle(FVector3f(3, 3, 3), FVector3f(3, 3, 3), FVector3f(3, 3, 3))) << "three equal vertices";
	EXPECT_TRUE(VornicIsCollidableTriangle(FVector3f(0, 0, 0), FVector3f(0, 1e-3f, 0), FVector3f(1e-3f, 0, 0))) << "either winding";
}

TEST(CollisionCooking, CleaningWeldsAndDropsButKeepsEveryVertex)
{
	// Vertex 3 repeats vertex 1 exactly (-0 and 0 are one position); vertex 5 lies on the line through
	// 0 and 1 and is used only by a triangle that cleaning drops.
	TArray<FVector3f> V = {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0), FVector3f(1, -0.f, 0), FVector3f(5, 5, 5), FVector3f(2, 0, 0)};
	TArray<int32> I = {
		0, 1, 2, // kept
		0, 3, 1, // welds to 0, 1, 1: repeated index
		0, 2, 3, // kept as 0, 2, 1
		0, 1, 5, // collinear
		2, 4, 1, // kept
		4, 4, 4, // repeated index
	};
	TArray<int32> FaceRemap, VertexRemap;
	Chaos::CleanTrimesh(V, I, &FaceRemap, &VertexRemap);
	EXPECT_EQ(V, (TArray<FVector3f>{FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0), FVector3f(5, 5, 5), FVector3f(2, 0, 0)}));
	EXPECT_EQ(I, (TArray<int32>{0, 1, 2, 0, 2, 1, 2, 3, 1}));
	EXPECT_EQ(FaceRemap, (TArray<int32>{0, 2, 4}));
	EXPECT_EQ(VertexRemap, (TArray<int32>{0, 1, 2, 1, 3, 4}));

	// Nothing to clean: no vertices, an index count that is not a multiple of 3, an index out of range.
	for (const TArray<int32>& Bad : {TArray<int32>{0, 1, 2, 0}, TArray<int32>{0, 1, 7}})
	{
		TArray<FVector3f> Same = {FVector3f(0, 0, 0), FVector3f(0, 0, 0), FVector3f(0, 1, 0)};
		TArray<int32> Indices = Bad;
		Chaos::CleanTrimesh(Same, Indices);
		EXPECT_EQ(Same.Num(), 3);
		EXPECT_EQ(Indices, Bad);
	}
	TArray<FVector3f> None;
	TArray<int32> Indices = {0, 1, 2};
	Chaos::CleanTrimesh(None, Indices);
	EXPECT_EQ(Indices.Num(), 3);
}

TEST(CollisionCooking, CookedMeshKeepsCollidableTrianglesWithTheirSourceFaces)
{
	// The four filter triangles side by side (each moved 2000 along X), after a triangle that names
	// a vertex that does not exist.
	for (const bool bClean : {true, false})
	{
		SetMeshClean(bClean);
		TArray<FVector3f> V;
		TArray<int32> I = {0, 1, 99};
		for (int32 t = 0; t < 4; ++t)
		{
			const FVector3f Offset(float(2000 * t), 0, 0);
			V.Append({FilterCases[t].A + Offset, FilterCases[t].B + Offset, FilterCases[t].C + Offset});
			I.Append({3 * t, 3 * t + 1, 3 * t + 2});
		}
		// A triangle whose first and last index repeat: cleaning drops it for the index, the filter
		// for its zero cross product.
		I.Append({3, 4, 3});
		const TSharedPtr<FTriangleMeshBVH> Mesh = Chaos::Cooking::BuildTriangleMeshes(V, I, true);
		ASSERT_TRUE(Mesh.IsValid()) << bClean;
		EXPECT_EQ(Mesh->NumTriangles(), 2) << bClean;
		EXPECT_EQ(Mesh->GetVertices().Num(), 12) << "dropping triangles removes no vertex";
		// Source faces count the refused first triangle: the small triangle is source 2, the long sliver 4.
		EXPECT_EQ(FaceBelow(*Mesh, 2000 + 2e-5, 2e-5), 2) << bClean;
		EXPECT_EQ(FaceBelow(*Mesh, 6000 + 1, 1e-9), 4) << bClean;
		EXPECT_EQ(FaceBelow(*Mesh, 4000 + 0.5, 2e-8), INDEX_NONE) << bClean;
	}
	SetMeshClean(true);
	// Not finite, or nothing left: no mesh.
	EXPECT_FALSE(Chaos::Cooking::BuildTriangleMeshes({FVector3f(0, 0, 0), FVector3f(NAN, 0, 0), FVector3f(0, 1, 0)}, {0, 1, 2}, true).IsValid());
	EXPECT_FALSE(Chaos::Cooking::BuildTriangleMeshes({FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(2, 0, 0)}, {0, 1, 2}, true).IsValid());
}

TEST(CollisionCooking, EachCookedTriangleKeepsItsSourceTrianglesMaterial)
{
	// A row of unit triangles, enough for the hierarchy to reorder them, each with its own material;
	// one repeats an index (cleaning or the filter drops it), one names a vertex that does not exist,
	// and the last has no entry in the material table.
	FTriMeshCollisionData Data;
	constexpr int32 NumTris = 12;
	for (int32 t = 0; t < NumTris; ++t)
	{
		const float X = float(3 * t);
		Data.Vertices.Append({FVector3f(X, 0, 0), FVector3f(X + 1, 0, 0), FVector3f(X, 1, 0)});
		Data.Indices.Add(FTriIndices(3 * t, 3 * t + 1, 3 * t + 2));
		Data.MaterialIndices.Add(uint16(100 + t));
	}
	Data.Indices[3] = FTriIndices(9, 10, 9);
	Data.Indices[6] = FTriIndices(18, 19, 999);
	Data.MaterialIndices.Pop();
	for (const bool bClean : {true, false})
	{
		SetMeshClean(bClean);
		const TSharedPtr<FTriangleMeshBVH> Mesh = Chaos::Cooking::BuildTriangleMeshes(Data, true);
		ASSERT_TRUE(Mesh.IsValid()) << bClean;
		ASSERT_EQ(Mesh->NumTriangles(), NumTris - 2) << bClean;
		for (int32 t = 0; t < Mesh->NumTriangles(); ++t)
		{
			const int32 Source = Mesh->GetSourceFaceIndex(t);
			EXPECT_EQ(Mesh->GetMaterialIndex(t), Source == NumTris - 1 ? 0 : 100 + Source) << bClean << " source " << Source;
		}
		// The triangle found at a point is the one whose material that point's source triangle has.
		EXPECT_EQ(FaceBelow(*Mesh, 3 * 8 + 0.2, 0.2), 8) << bClean;
	}
	SetMeshClean(true);
}

TEST(CollisionCooking, IndexWidthFollowsTheVertexCount)
{
	// A strip of unit triangles along X and a last triangle on the last three vertices (in the odd case
	// the strip's own last triangle lies there too).
	for (const int32 NumVerts : {65534, 65535})
	{
		TArray<FVector3f> V;
		TArray<int32> I;
		for (int32 v = 0; v < NumVerts; ++v)
		{
			V.Add(FVector3f(float(v / 2), float(v % 2), 0));
		}
		for (int32 v = 0; v + 2 < NumVerts; v += 2)
		{
			I.Append({v, v + 2, v + 1});
		}
		I.Append({NumVerts - 3, NumVerts - 2, NumVerts - 1});
		const TSharedPtr<FTriangleMeshBVH> Mesh = Chaos::Cooking::BuildTriangleMeshes(V, I, true);
		ASSERT_TRUE(Mesh.IsValid());
		EXPECT_EQ(Mesh->Uses16BitIndices(), NumVerts <= 65534) << NumVerts;
		EXPECT_EQ(Mesh->NumTriangles(), I.Num() / 3) << NumVerts;
		// The first and the last triangles are found where they lie, with their source faces.
		EXPECT_EQ(FaceBelow(*Mesh, 0.2, 0.2), 0) << NumVerts;
		const int32 Last = I.Num() / 3 - 1;
		const FVector3f Centre = (V[NumVerts - 3] + V[NumVerts - 2] + V[NumVerts - 1]) / 3.f;
		const int32 Hit = FaceBelow(*Mesh, Centre.X, Centre.Y);
		EXPECT_TRUE(Hit == Last || Hit == Last - 1) << NumVerts << " " << Hit;
		uint32 MaxIndex = 0;
		for (int32 t = 0; t < Mesh->NumTriangles(); ++t)
		{
			for (int32 k = 0; k < 3; ++k)
			{
				MaxIndex = FMath::Max(MaxIndex, Mesh->GetVertexIndex(t, k));
			}
		}
		EXPECT_EQ(MaxIndex, uint32(NumVerts - 1)) << NumVerts;
	}
}
