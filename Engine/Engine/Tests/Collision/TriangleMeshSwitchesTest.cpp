// The p.Vornic.* switches of the triangle-mesh queries: very small triangles, the face normals of
// two-sided meshes and shape sweeps that start inside a mesh, also switched while other threads query.

#include "CollisionTestWorld.h"

#include "Collision/CollisionSwitches.h"
#include "Collision/TriMeshSweepRecord.h"
#include "Collision/TriangleMeshBVH.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/HitResult.h"
#include "HAL/IConsoleManager.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	const TCHAR* const MicroTriangles = TEXT("p.Vornic.MicroTriangleQueries");
	const TCHAR* const FaceNormalFix = TEXT("p.Vornic.DoubleSidedTriMeshFaceNormalFix");
	const TCHAR* const FirstOverlapWins = TEXT("p.Vornic.TriMeshSweepFirstOverlapWins");

	void SetSwitch(const TCHAR* Name, bool bOn)
	{
		IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable(Name);
		ASSERT_NE(Var, nullptr) << TCHAR_TO_UTF8(Name);
		Var->Set(bOn ? TEXT("1") : TEXT("0"), ECVF_SetByCode);
	}

	// Every test leaves the switches at their defaults.
	class FTriangleMeshSwitchesTest : public FCollisionTestWorld
	{
	protected:
		void TearDown() override
		{
			SetSwitch(FaceNormalFix, true);
			SetSwitch(FirstOverlapWins, false);
			SetSwitch(MicroTriangles, true);
			FCollisionTestWorld::TearDown();
		}
	};

	FTriangleMeshBVH MakeMesh(const TArray<FVector3f>& V, const TArray<uint32>& I, bool bCullBackFaces = false)
	{
		FTriangleMeshBVH Mesh;
		EXPECT_TRUE(Mesh.Build(V, I));
		Mesh.SetCullsBackFaceRaycast(bCullBackFaces);
		return Mesh;
	}

	// A right triangle in the XY plane with legs of length Leg at the origin, facing +Z.
	FTriangleMeshBVH RightTriangle(float Leg)
	{
		return MakeMesh({FVector3f(0, 0, 0), FVector3f(Leg, 0, 0), FVector3f(0, Leg, 0)}, {0, 1, 2});
	}

	// A square floor of side S at height Z made of two triangles, wound to face down (or up).
	void AddFloor(TArray<FVector3f>& V, TArray<uint32>& I, float S, float Z, bool bFaceUp)
	{
		const uint32 B = uint32(V.Num());
		V.Append({FVector3f(0, 0, Z), FVector3f(S, 0, Z), FVector3f(S, S, Z), FVector3f(0, S, Z)});
		if (bFaceUp)
		{
			I.Append({B, B + 1, B + 2, B, B + 2, B + 3});
		}
		else
		{
			I.Append({B, B + 2, B + 1, B, B + 3, B + 2});
		}
	}
}

TEST_F(FTriangleMeshSwitchesTest, RegisteredWithDefaultsAndBoundToTheQueries)
{
	struct FCase
	{
		const TCHAR* Name;
		bool bDefault;
		bool (*Read)();
		const TCHAR* Help;
	};
	const FCase Cases[] = {
		{FaceNormalFix, true, &CollisionSwitches::DoubleSidedFaceNormalFix,
			TEXT("If true, sweeps against double-sided triangle meshes report the face normal of the side that was actually hit (flipped when hit ")
			TEXT("from the back side). Restores walkability of back-facing floor triangles that regressed in UE 5.6.")},
		{FirstOverlapWins, false, &CollisionSwitches::TriMeshSweepFirstOverlapWins,
			TEXT("If true, restore UE 5.4 behavior where a trimesh sweep that starts in penetration accepts the first overlapping triangle and ")
			TEXT("stops, instead of visiting all overlapping triangles and reporting the deepest MTD (which lets degenerate micro triangles hijack ")
			TEXT("the result on dense CAD content).")},
		{MicroTriangles, true, &CollisionSwitches::MicroTriangleQueries,
			TEXT("If true, trimesh line traces, sweeps, overlaps and face normals handle triangles too small for Chaos's absolute tolerances in the ")
			TEXT("mesh's own units (|AB x AC| < 1e-4: parts modelled tiny and scaled up in the scene) at the triangle's own size, instead of missing ")
			TEXT("them or returning a zero normal.")},
	};
	for (const FCase& C : Cases)
	{
		IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable(C.Name);
		ASSERT_NE(Var, nullptr) << TCHAR_TO_UTF8(C.Name);
		EXPECT_EQ(Var->GetBool(), C.bDefault) << TCHAR_TO_UTF8(C.Name);
		EXPECT_EQ(C.Read(), C.bDefault) << TCHAR_TO_UTF8(C.Name);
		EXPECT_EQ(uint32(Var->GetFlags()) & ~uint32(ECVF_SetByMask), 0u) << TCHAR_TO_UTF8(C.Name);
		EXPECT_EQ(FString(Var->GetHelp()), FString(C.Help)) << TCHAR_TO_UTF8(C.Name);
		SetSwitch(C.Name, !C.bDefault);
		EXPECT_EQ(C.Read(), !C.bDefault) << TCHAR_TO_UTF8(C.Name);
		SetSwitch(C.Name, C.bDefault);
	}
}

TEST_F(FTriangleMeshSwitchesTest, SmallTrianglesTracedAtTheirOwnSize)
{
	struct FCase
	{
		float Leg;
		bool bMicro;
		bool bHit;
		bool bUnitNormal;
	};
	// |N| = 1e-6 passes the engine determinant test but its normal is too short to normalise;
	// |N| = 1e-10 is below the determinant tolerance.
	const FCase Cases[] = {
		{1e-3f, true, true, true},
		{1e-3f, false, true, false},
		{1e-5f, true, true, true},
		{1e-5f, false, false, false},
	};
	for (const FCase& C : Cases)
	{
		SetSwitch(MicroTriangles, C.bMicro);
		const FTriangleMeshBVH Mesh = RightTriangle(C.Leg);
		const double Q = double(C.Leg) / 4;
		FTriangleMeshBVH::FRayHit Hit;
		ASSERT_EQ(Mesh.Raycast(FVector(Q, Q, 1), FVector(Q, Q, -1), Hit), C.bHit) << C.Leg << " " << C.bMicro;
		if (C.bHit)
		{
			EXPECT_NEAR(Hit.Time, 0.5, 1e-12) << C.Leg;
			EXPECT_EQ(Hit.FaceIndex, 0);
			if (C.bUnitNormal)
			{
				EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, 1), 1e-12)) << C.Leg;
			}
			else
			{
				EXPECT_EQ(Hit.Normal, FVector::ZeroVector) << C.Leg;
			}
		}
	}
	// From below the normal still faces against the ray.
	SetSwitch(MicroTriangles, true);
	FTriangleMeshBVH::FRayHit Hit;
	ASSERT_TRUE(RightTriangle(1e-5f).Raycast(FVector(2e-6, 2e-6, -1), FVector(2e-6, 2e-6, 1), Hit));
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, -1), 1e-12));
}

TEST_F(FTriangleMeshSwitchesTest, MicroRayTestTakesEdgesAndVerticesAndRefusesRaysInThePlane)
{
	const double L = 1e-5;
	const FVector A(0, 0, 0), B(L, 0, 0), C(0, L, 0);
	const double K = ((B - A) ^ (C - A)).SizeSquared();
	const FVector Down(0, 0, -1);
	struct FCase
	{
		FVector Through;
		bool bHit;
	};
	const FCase Cases[] = {
		{FVector(L / 2, 0, 0), true},             // on edge AB
		{FVector(L / 2, L / 2, 0), true},         // on edge BC
		{C, true},                                // on a vertex
		{FVector(L / 3, -L * 1e-9, 0), true},     // just outside, within the barycentric tolerance
		{FVector(L / 3, -L * 1e-6, 0), false},    // outside
		{FVector(L * 0.6, L * 0.6, 0), false},    // beyond the long edge
	};
	for (const FCase& Case : Cases)
	{
		double T = -1;
		FVector N;
		ASSERT_EQ(VornicMicroRayTriangle(Case.Through + FVector(0, 0, 2), Down, 4, A, B, C, K, T, N), Case.bHit) << TCHAR_TO_UTF8(*Case.Through.ToString());
		if (Case.bHit)
		{
			EXPECT_NEAR(T, 2.0, 1e-12);
			EXPECT_TRUE(N.Equals(FVector(0, 0, 1), 1e-12));
		}
	}
	// A ray lying in the triangle's plane, and one that stops short, leave the outputs alone.
	double T = -1;
	FVector N(7, 7, 7);
	EXPECT_FALSE(VornicMicroRayTriangle(FVector(-L, L / 4, 0), FVector(1, 0, 0), 1, A, B, C, K, T, N));
	EXPECT_FALSE(VornicMicroRayTriangle(FVector(L / 4, L / 4, 2), Down, 1.5, A, B, C, K, T, N));
	EXPECT_EQ(T, -1);
	EXPECT_EQ(N, FVector(7, 7, 7));
}

TEST_F(FTriangleMeshSwitchesTest, ZeroAreaTrianglesNeverTakePart)
{
	// Three collinear vertices: the cross product is exactly zero.
	const FTriangleMeshBVH Mesh = MakeMesh({FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(2, 0, 0)}, {0, 1, 2});
	for (const bool bMicro : {true, false})
	{
		SetSwitch(MicroTriangles, bMicro);
		FTriangleMeshBVH::FRayHit Hit;
		EXPECT_FALSE(Mesh.OverlapPoint(FVector(1, 0, 0), 1)) << bMicro;
		EXPECT_EQ(Mesh.FindMostOpposingFace(FVector(1, 0, 0), FVector(0, 0, -1), 5, 1), 5) << bMicro;
		EXPECT_FALSE(Mesh.RaycastThick(FVector(1, 0, 5), FVector(1, 0, -5), 1, Hit)) << bMicro;
		EXPECT_FALSE(Mesh.Raycast(FVector(1, 0, 5), FVector(1, 0, -5), Hit)) << bMicro;
		EXPECT_EQ(Mesh.GetFaceNormal(0), FVector(0, 0, 1)) << bMicro;
	}
}

TEST_F(FTriangleMeshSwitchesTest, FaceNormals)
{
	// Legs of 1e-5 standing in the XZ plane: the true normal is -Y.
	const FTriangleMeshBVH Tiny = MakeMesh({FVector3f(0, 0, 0), FVector3f(1e-5f, 0, 0), FVector3f(0, 0, 1e-5f)}, {0, 1, 2});
	EXPECT_TRUE(Tiny.GetFaceNormal(0).Equals(FVector(0, -1, 0), 1e-12));
	SetSwitch(MicroTriangles, false);
	EXPECT_EQ(Tiny.GetFaceNormal(0), FVector(0, 0, 1));
	SetSwitch(MicroTriangles, true);
	EXPECT_EQ(Tiny.GetFaceNormal(INDEX_NONE), FVector(0, 0, 1));
	EXPECT_EQ(Tiny.FindGeometryOpposingNormal(FVector(0, 1, 0), INDEX_NONE, FVector(1, 2, 3)), FVector(1, 2, 3));

	// A floor wound to face down, swept onto from above: it is hit from its back side.
	TArray<FVector3f> V;
	TArray<uint32> I;
	AddFloor(V, I, 100, 0, false);
	const FTriangleMeshBVH TwoSided = MakeMesh(V, I);
	const FTriangleMeshBVH Culled = MakeMesh(V, I, true);
	const FVector Down(0, 0, -1);
	struct FCase
	{
		const FTriangleMeshBVH* Mesh;
		bool bFix;
		FVector Dir;
		FVector Expected;
	};
	const FCase Cases[] = {
		{&TwoSided, true, Down, FVector(0, 0, 1)},
		{&TwoSided, false, Down, FVector(0, 0, -1)},
		{&Culled, true, Down, FVector(0, 0, -1)},
		{&TwoSided, true, FVector(1, 0, 0), FVector(0, 0, -1)}, // along the plane: left as it is
		{&TwoSided, true, FVector(0, 0, 1), FVector(0, 0, -1)}, // from the front: already opposing
	};
	for (const FCase& C : Cases)
	{
		SetSwitch(FaceNormalFix, C.bFix);
		EXPECT_EQ(C.Mesh->FindGeometryOpposingNormal(C.Dir, 0, FVector::ZeroVector), C.Expected) << C.bFix << " " << TCHAR_TO_UTF8(*C.Dir.ToString());
	}
}

TEST_F(FTriangleMeshSwitchesTest, SweepOntoTheBackOfATwoSidedFloor)
{
	TArray<FVector3f> V;
	TArray<uint32> I;
	AddFloor(V, I, 200, 0, false);
	UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
	ASSERT_TRUE(Mesh->BuildFromArrays(V, I));
	SpawnMesh(Mesh, FVector::ZeroVector);
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Complex), true);
	for (const bool bFix : {true, false})
	{
		SetSwitch(FaceNormalFix, bFix);
		FHitResult Hit;
		ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(100, 100, 100), FVector(100, 100, -100), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10), Complex));
		EXPECT_NEAR(Hit.Location.Z, 10, 1e-2);
		EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, bFix ? 1 : -1), 1e-6)) << bFix;
	}
	// A floor that culls back faces is swept through from above.
	Mesh->SetDoubleSidedGeometry(false);
	FHitResult Hit;
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(100, 100, 100), FVector(100, 100, -100), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10), Complex));
}

TEST_F(FTriangleMeshSwitchesTest, MostOpposingFace)
{
	const FVector Down(0, 0, -1);
	// Triangle 0 faces down (seen from above, its back), triangle 1 is slanted up (dot -0.8).
	const TArray<FVector3f> V = {FVector3f(0, 0, 0), FVector3f(0, 10, 0), FVector3f(10, 0, 0), FVector3f(0, 0, 0), FVector3f(10, 0, 7.5f), FVector3f(0, 10, 0)};
	const TArray<uint32> I = {0, 1, 2, 3, 4, 5};
	const FTriangleMeshBVH TwoSided = MakeMesh(V, I);
	const FTriangleMeshBVH Culled = MakeMesh(V, I, true);
	const FVector P(1, 1, 0.5);
	EXPECT_EQ(TwoSided.FindMostOpposingFace(P, Down, 9, 2), 0) << "the back side opposes fully";
	EXPECT_EQ(Culled.FindMostOpposingFace(P, Down, 9, 2), 1);
	SetSwitch(FaceNormalFix, false);
	EXPECT_EQ(TwoSided.FindMostOpposingFace(P, Down, 9, 2), 1);
	SetSwitch(FaceNormalFix, true);
	// Nothing strictly within the search distance: the hint.
	EXPECT_EQ(TwoSided.FindMostOpposingFace(FVector(1, 1, 20), Down, 9, 2), 9);
	EXPECT_EQ(MakeMesh({FVector3f(0, 0, 0), FVector3f(10, 0, 0), FVector3f(0, 10, 0)}, {0, 1, 2}).FindMostOpposingFace(FVector(1, 1, 2), Down, 9, 2), 9);
	// Two floors facing up with the same dot product: the first visited stays.
	TArray<FVector3f> FV;
	TArray<uint32> FI;
	AddFloor(FV, FI, 10, 0, true);
	const FTriangleMeshBVH Floor = MakeMesh(FV, FI);
	EXPECT_EQ(Floor.FindMostOpposingFace(FVector(5, 5, 1), Down, 9, 2), 0);
	// Stretched: a 10-unit floor scaled by 10 in X and Y reaches a point it does not reach unscaled;
	// a mirroring scale turns the normals, so on a culled mesh the other triangle opposes most.
	EXPECT_EQ(Floor.FindMostOpposingFace(FVector(50, 50, 1), Down, 9, 2), 9);
	EXPECT_EQ(Floor.FindMostOpposingFaceScaled(FVector(50, 50, 1), Down, 9, 2, FVector(10, 10, 1)), 0);
	EXPECT_EQ(Culled.FindMostOpposingFaceScaled(FVector(1, 1, -0.5), Down, 9, 2, FVector(1, 1, -1)), 0);
	EXPECT_EQ(Culled.FindMostOpposingFaceScaled(FVector(1, 1, 0.5), Down, 9, 2, FVector(1, 1, 1)), 1);
	// A very small triangle takes part only with micro-triangle queries on.
	const FTriangleMeshBVH Tiny = RightTriangle(1e-5f);
	EXPECT_EQ(Tiny.FindMostOpposingFace(FVector(2e-6, 2e-6, 1e-6), Down, 9, 1e-5), 0);
	SetSwitch(MicroTriangles, false);
	EXPECT_EQ(Tiny.FindMostOpposingFace(FVector(2e-6, 2e-6, 1e-6), Down, 9, 1e-5), 9);
}

TEST_F(FTriangleMeshSwitchesTest, PointOverlapsAndThickTraces)
{
	TArray<FVector3f> V;
	TArray<uint32> I;
	AddFloor(V, I, 100, 0, true);
	const FTriangleMeshBVH Floor = MakeMesh(V, I);
	EXPECT_TRUE(Floor.OverlapPoint(FVector(50, 50, 0.5), 1));
	EXPECT_TRUE(Floor.OverlapPoint(FVector(-0.6, 50, 0.6), 1)) << "beside the edge, within the thickness";
	EXPECT_FALSE(Floor.OverlapPoint(FVector(50, 50, 1.5), 1));
	EXPECT_FALSE(Floor.OverlapPoint(FVector(-0.8, 50, 0.8), 1));

	// A sphere of radius 5 dropped onto the face, beside its edge, and starting within reach.
	FTriangleMeshBVH::FRayHit Hit;
	ASSERT_TRUE(Floor.RaycastThick(FVector(10, 10, 50), FVector(10, 10, -50), 5, Hit));
	EXPECT_NEAR(Hit.Time, 0.45, 1e-12);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, 1), 1e-12));
	ASSERT_TRUE(Floor.RaycastThick(FVector(-3, 50, 50), FVector(-3, 50, -50), 5, Hit));
	EXPECT_NEAR(Hit.Time, 0.46, 1e-9);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(-0.6, 0, 0.8), 1e-9));
	ASSERT_TRUE(Floor.RaycastThick(FVector(10, 10, 3), FVector(10, 10, -50), 5, Hit));
	EXPECT_EQ(Hit.Time, 0);
	EXPECT_FALSE(Floor.RaycastThick(FVector(-6, 50, 50), FVector(-6, 50, -50), 5, Hit));
	// A floor that culls back faces lets a sphere through from below.
	EXPECT_FALSE(MakeMesh(V, I, true).RaycastThick(FVector(10, 10, -50), FVector(10, 10, 50), 5, Hit));

	// A triangle with legs of 1e-5 takes part only with micro-triangle queries on.
	const FTriangleMeshBVH Tiny = RightTriangle(1e-5f);
	for (const bool bMicro : {true, false})
	{
		SetSwitch(MicroTriangles, bMicro);
		EXPECT_EQ(Tiny.OverlapPoint(FVector(2e-6, 2e-6, 5e-7), 1e-6), bMicro);
		EXPECT_EQ(Tiny.RaycastThick(FVector(2e-6, 2e-6, 1), FVector(2e-6, 2e-6, -1), 1e-6, Hit), bMicro);
		if (bMicro)
		{
			EXPECT_NEAR(Hit.Time, (1 - 1e-6) / 2, 1e-12);
		}
	}
}

TEST_F(FTriangleMeshSwitchesTest, SweepRecordStopsOrLooksDeeperAfterAnInitialOverlap)
{
	// The sweep is 100 query units and 50 mesh units long.
	const double AfterOverlap = double(1e-4f) / 50;
	struct FStep
	{
		double Distance;
		double CurrentLength;
		bool bRecorded;
		double Expected;
	};
	struct FCase
	{
		bool bFirstOverlapWins;
		TArray<FStep> Steps;
		double Best;
	};
	const FCase Cases[] = {
		{false,
			{{30, 1.0, true, 0.3}, {40, 0.3, false, 0.3}, {-2, 0.3, true, AfterOverlap}, {-1, AfterOverlap, false, AfterOverlap},
				{-2, AfterOverlap, false, AfterOverlap}, {-5, AfterOverlap, true, AfterOverlap}, {10, AfterOverlap, false, AfterOverlap}},
			-5},
		{true, {{30, 1.0, true, 0.3}, {-2, 0.3, true, 0.0}}, -2},
		// Touching at the start (time 0, no depth) counts as a start in penetration.
		{true, {{0, 1.0, true, 0.0}}, 0},
		{false, {{0, 1.0, true, AfterOverlap}, {-0.5, AfterOverlap, true, AfterOverlap}}, -0.5},
	};
	for (const FCase& C : Cases)
	{
		SetSwitch(FirstOverlapWins, C.bFirstOverlapWins);
		FTriMeshSweepRecord Record(100, 50);
		for (int32 s = 0; s < C.Steps.Num(); ++s)
		{
			const FStep& Step = C.Steps[s];
			bool bRecorded = false;
			EXPECT_EQ(Record.Offer(Step.Distance, Step.CurrentLength, bRecorded), Step.Expected) << C.bFirstOverlapWins << " step " << s;
			EXPECT_EQ(bRecorded, Step.bRecorded) << C.bFirstOverlapWins << " step " << s;
		}
		EXPECT_TRUE(Record.HasHit());
		EXPECT_EQ(Record.GetBestDistance(), C.Best);
	}
}

TEST_F(FTriangleMeshSwitchesTest, BoxSweepStartingInsideADenseMesh)
{
	// Eight plates at heights 0 to 7; a box of half size 10 around the origin crosses them all, the
	// plate at height k by 10 - k.
	TArray<FVector3f> V;
	TArray<uint32> I;
	for (int32 k = 0; k < 8; ++k)
	{
		const uint32 B = uint32(V.Num());
		V.Append({FVector3f(-50, -50, float(k)), FVector3f(50, -50, float(k)), FVector3f(50, 50, float(k)), FVector3f(-50, 50, float(k))});
		I.Append({B, B + 1, B + 2, B, B + 2, B + 3});
	}
	UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
	ASSERT_TRUE(Mesh->BuildFromArrays(V, I));
	SpawnMesh(Mesh, FVector::ZeroVector);
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Complex), true);
	auto Sweep = [&](FHitResult& Hit)
	{
		return World->SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(30, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(10)), Complex);
	};
	FHitResult Deepest;
	ASSERT_TRUE(Sweep(Deepest));
	EXPECT_TRUE(Deepest.bStartPenetrating);
	EXPECT_NEAR(Deepest.PenetrationDepth, 10, 1e-3);
	SetSwitch(FirstOverlapWins, true);
	FHitResult First;
	ASSERT_TRUE(Sweep(First));
	EXPECT_TRUE(First.bStartPenetrating);
	const double Depth = First.PenetrationDepth;
	EXPECT_LE(Depth, 10 + 1e-3);
	EXPECT_NEAR(Depth, FMath::RoundToDouble(Depth), 1e-3) << "the depth of one of the plates";
}

TEST_F(FTriangleMeshSwitchesTest, SwitchedWhileFourThreadsQuery)
{
	const FTriangleMeshBVH Tiny = RightTriangle(1e-3f);
	TArray<FVector3f> V;
	TArray<uint32> I;
	AddFloor(V, I, 100, 0, false);
	const FTriangleMeshBVH Floor = MakeMesh(V, I);
	std::atomic<bool> bStop{false};
	std::atomic<int32> Bad{0};
	std::atomic<int64> Queries{0};
	std::vector<std::thread> Threads;
	for (int32 t = 0; t < 4; ++t)
	{
		Threads.emplace_back([&]()
		{
			while (!bStop.load())
			{
				FTriangleMeshBVH::FRayHit Hit;
				// Either switch setting gives one of two answers, never anything else.
				if (!Tiny.Raycast(FVector(2e-4, 2e-4, 1), FVector(2e-4, 2e-4, -1), Hit) || !(Hit.Normal.Equals(FVector(0, 0, 1), 1e-12) || Hit.Normal == FVector::ZeroVector))
				{
					++Bad;
				}
				const FVector N = Floor.FindGeometryOpposingNormal(FVector(0, 0, -1), 0, FVector::ZeroVector);
				if (!(N == FVector(0, 0, 1) || N == FVector(0, 0, -1)))
				{
					++Bad;
				}
				FTriMeshSweepRecord Record(1, 1);
				bool bRecorded = false;
				const double Length = Record.Offer(-1, 1, bRecorded);
				if (!(Length == 0 || Length == double(1e-4f)))
				{
					++Bad;
				}
				++Queries;
			}
		});
	}
	for (int32 i = 0; i < 400; ++i)
	{
		SetSwitch(MicroTriangles, i % 2 == 1);
		SetSwitch(FaceNormalFix, i % 3 == 0);
		SetSwitch(FirstOverlapWins, i % 2 == 0);
		std::this_thread::yield();
	}
	while (Queries.load() < 1000)
	{
		std::this_thread::yield();
	}
	bStop = true;
	for (std::thread& T : Threads)
	{
		T.join();
	}
	EXPECT_EQ(Bad.load(), 0);
}
