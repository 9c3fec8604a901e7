// The triangle-mesh hierarchy against a brute-force reference, two-sided and culled back faces,
// degenerate input.

#include "Collision/TriangleMeshBVH.h"
#include "Math/RandomStream.h"

#include <gtest/gtest.h>

namespace
{
	// An axis-aligned cube of half size H centred at the origin, triangles wound to face outwards.
	void MakeCube(double H, TArray<FVector3f>& V, TArray<uint32>& I)
	{
		V.Reset();
		I.Reset();
		for (int32 i = 0; i < 8; ++i)
		{
			V.Add(FVector3f((i & 1) ? H : -H, (i & 2) ? H : -H, (i & 4) ? H : -H));
		}
		const uint32 Quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
		for (const auto& Q : Quads)
		{
			I.Append({Q[0], Q[1], Q[2], Q[0], Q[2], Q[3]});
		}
	}

	bool BruteForce(const FTriangleMeshBVH& Mesh, const FVector& Start, const FVector& End, double& OutTime)
	{
		// Every triangle on its own through a one-triangle mesh: same test, no hierarchy.
		bool bAny = false;
		OutTime = 2.0;
		for (int32 t = 0; t < Mesh.NumTriangles(); ++t)
		{
			FVector A, B, C;
			Mesh.GetTriangle(t, A, B, C);
			FTriangleMeshBVH One;
			One.Build({FVector3f(A), FVector3f(B), FVector3f(C)}, {0, 1, 2});
			FTriangleMeshBVH::FRayHit Hit;
			if (One.Raycast(Start, End, Hit) && Hit.Time < OutTime)
			{
				OutTime = Hit.Time;
				bAny = true;
			}
		}
		return bAny;
	}
}

TEST(TriangleMeshBVH, CubeFromOutsideAndInside)
{
	TArray<FVector3f> V;
	TArray<uint32> I;
	MakeCube(50, V, I);
	FTriangleMeshBVH Mesh;
	ASSERT_TRUE(Mesh.Build(V, I));

	FTriangleMeshBVH::FRayHit Hit;
	ASSERT_TRUE(Mesh.Raycast(FVector(-200, 0, 0), FVector(200, 0, 0), Hit));
	EXPECT_NEAR(Hit.Time, 0.375, 1e-9);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(-1, 0, 0), 1e-9));

	// From inside a two-sided mesh the far wall is hit from its back; the normal faces the ray.
	ASSERT_TRUE(Mesh.Raycast(FVector(0, 0, 0), FVector(0, 0, 100), Hit));
	EXPECT_NEAR(Hit.Time, 0.5, 1e-9);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, -1), 1e-9));

	Mesh.SetCullsBackFaceRaycast(true);
	EXPECT_FALSE(Mesh.Raycast(FVector(0, 0, 0), FVector(0, 0, 100), Hit));
	EXPECT_TRUE(Mesh.Raycast(FVector(0, 0, 200), FVector(0, 0, 0), Hit));

	// Misses: beside the cube, and stopping short of it.
	EXPECT_FALSE(Mesh.Raycast(FVector(-200, 51, 0), FVector(200, 51, 0), Hit));
	EXPECT_FALSE(Mesh.Raycast(FVector(-200, 0, 0), FVector(-60, 0, 0), Hit));
}

TEST(TriangleMeshBVH, BadTrianglesDroppedAndFaceIndexKept)
{
	const TArray<FVector3f> V = {FVector3f(0, 0, 0), FVector3f(10, 0, 0), FVector3f(0, 10, 0)};
	FTriangleMeshBVH Mesh;
	// The first triangle points past the vertices; the second is the real one (source index 1).
	ASSERT_TRUE(Mesh.Build(V, {0, 1, 7, 0, 1, 2}));
	EXPECT_EQ(Mesh.NumTriangles(), 1);
	FTriangleMeshBVH::FRayHit Hit;
	ASSERT_TRUE(Mesh.Raycast(FVector(1, 1, 10), FVector(1, 1, -10), Hit));
	EXPECT_EQ(Hit.FaceIndex, 1);
	EXPECT_FALSE(FTriangleMeshBVH().Build(V, {0, 1, 9}));
	EXPECT_EQ(Mesh.GetFaceNormal(-1), FVector(0, 0, 1));
}

TEST(TriangleMeshBVH, MicroTriangleTracedAtItsOwnSize)
{
	// Legs of 1e-5: the cross product is far below the absolute tolerance.
	const TArray<FVector3f> V = {FVector3f(0, 0, 0), FVector3f(1e-5f, 0, 0), FVector3f(0, 1e-5f, 0)};
	FTriangleMeshBVH Mesh;
	ASSERT_TRUE(Mesh.Build(V, {0, 1, 2}));
	FTriangleMeshBVH::FRayHit Hit;
	ASSERT_TRUE(Mesh.Raycast(FVector(2e-6, 2e-6, 1), FVector(2e-6, 2e-6, -1), Hit));
	EXPECT_NEAR(Hit.Time, 0.5, 1e-9);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, 1), 1e-6));
	// A zero-area triangle is never hit.
	FTriangleMeshBVH Flat;
	ASSERT_TRUE(Flat.Build({FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(2, 0, 0)}, {0, 1, 2}));
	EXPECT_FALSE(Flat.Raycast(FVector(1, 0, 1), FVector(1, 0, -1), Hit));
	EXPECT_EQ(Flat.GetFaceNormal(0), FVector(0, 0, 1));
}

TEST(TriangleMeshBVH, MatchesBruteForceOnRandomSoup)
{
	FRandomStream Random(1234);
	TArray<FVector3f> V;
	TArray<uint32> I;
	for (int32 t = 0; t < 400; ++t)
	{
		const FVector3f C(Random.FRandRange(float(-100), float(100)), Random.FRandRange(float(-100), float(100)), Random.FRandRange(float(-100), float(100)));
		for (int32 k = 0; k < 3; ++k)
		{
			V.Add(C + FVector3f(Random.FRandRange(float(-10), float(10)), Random.FRandRange(float(-10), float(10)), Random.FRandRange(float(-10), float(10))));
			I.Add(uint32(V.Num() - 1));
		}
	}
	FTriangleMeshBVH Mesh;
	ASSERT_TRUE(Mesh.Build(V, I));
	EXPECT_GT(Mesh.NumNodes(), 1);
	int32 Hits = 0;
	for (int32 r = 0; r < 200; ++r)
	{
		const FVector Start(Random.FRandRange(float(-150), float(150)), Random.FRandRange(float(-150), float(150)), Random.FRandRange(float(-150), float(150)));
		const FVector End(Random.FRandRange(float(-150), float(150)), Random.FRandRange(float(-150), float(150)), Random.FRandRange(float(-150), float(150)));
		double Expected = 0;
		const bool bExpected = BruteForce(Mesh, Start, End, Expected);
		FTriangleMeshBVH::FRayHit Hit;
		ASSERT_EQ(Mesh.Raycast(Start, End, Hit), bExpected) << r;
		if (bExpected)
		{
			EXPECT_NEAR(Hit.Time, Expected, 1e-12) << r;
			++Hits;
		}
	}
	EXPECT_GT(Hits, 20);
}
