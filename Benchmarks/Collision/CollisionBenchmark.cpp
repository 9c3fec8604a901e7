// Triangle-mesh hierarchy: building over a 50k-triangle terrain and tracing 100k rays through it
// (with the micro-triangle switch on and off); cooking a million triangles beside building the
// hierarchy alone; welding positions aimed at one bucket of an unkeyed hash. Each checks its work:
// the hierarchy holds every triangle, every ray (from above the terrain to below it, inside its
// square) hits it, box queries find every triangle a test of each finds, and the weld keeps every
// distinct position.
//
// Overlap events as a box moves among 1,000 to 100,000 others: "overlap_move_ms", the processor time
// of one move (without a sweep) onto one of them or off it again into the gap between them (the
// thread's own time, so that a busy machine does not add to it). It fails
// unless every move onto a box began exactly that one overlap and every move off it ended it.
//
// A line trace down onto one of 1,000 to 100,000 static mesh components sharing one small mesh (as
// a room's drawn segments do): "trace_among_meshes_ms", its processor time. It fails unless every
// trace met the component it was aimed at.

#include "Collision/TriangleMeshBVH.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Containers/Set.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Math/RandomStream.h"
#include "PhysicsEngine/CollisionCooking.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstring>
#include <unordered_map>

namespace
{
	// A rolling height field of CellsX x CellsY quads (two triangles each), 10 units a cell.
	void MakeTerrain(int32 Cells, TArray<FVector3f>& OutVertices, TArray<uint32>& OutIndices, int32 CellsY = 0)
	{
		CellsY = CellsY > 0 ? CellsY : Cells;
		OutVertices.Reset();
		OutIndices.Reset();
		for (int32 Y = 0; Y <= CellsY; ++Y)
		{
			for (int32 X = 0; X <= Cells; ++X)
			{
				const float Z = 40.f * std::sin(float(X) * 0.11f) * std::cos(float(Y) * 0.07f);
				OutVertices.Add(FVector3f(float(X) * 10.f, float(Y) * 10.f, Z));
			}
		}
		const uint32 Row = uint32(Cells + 1);
		for (int32 Y = 0; Y < CellsY; ++Y)
		{
			for (int32 X = 0; X < Cells; ++X)
			{
				const uint32 I = uint32(Y) * Row + uint32(X);
				OutIndices.Append({I, I + 1, I + Row + 1, I, I + Row + 1, I + Row});
			}
		}
	}

	constexpr int32 TerrainCells = 158; // 49,928 triangles
	constexpr int32 NumRays = 100000;

	struct FRaySet
	{
		TArray<FVector> Starts;
		TArray<FVector> Ends;
	};

	FRaySet MakeRays(int32 Count, float Size)
	{
		FRandomStream Random(7);
		FRaySet Rays;
		for (int32 i = 0; i < Count; ++i)
		{
			// Slanted rays from above the terrain down through it.
			const FVector Start(Random.FRandRange(0.f, Size), Random.FRandRange(0.f, Size), 200.0);
			const FVector End(Random.FRandRange(0.f, Size), Random.FRandRange(0.f, Size), -200.0);
			Rays.Starts.Add(Start);
			Rays.Ends.Add(End);
		}
		return Rays;
	}

	void BM_BuildTerrainBVH(benchmark::State& State)
	{
		TArray<FVector3f> V;
		TArray<uint32> I;
		MakeTerrain(TerrainCells, V, I);
		for (auto _ : State)
		{
			FTriangleMeshBVH Mesh;
			const bool bBuilt = Mesh.Build(V, I);
			benchmark::DoNotOptimize(bBuilt);
			if (!bBuilt || Mesh.NumTriangles() != I.Num() / 3)
			{
				State.SkipWithError("the hierarchy does not hold every triangle");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * (I.Num() / 3));
	}
	BENCHMARK(BM_BuildTerrainBVH)->Unit(benchmark::kMillisecond);

	// 100k traces through the terrain with micro-triangle queries off (0) and on (1).
	void BM_Raycast100kRays(benchmark::State& State)
	{
		TArray<FVector3f> V;
		TArray<uint32> I;
		MakeTerrain(TerrainCells, V, I);
		FTriangleMeshBVH Mesh;
		Mesh.Build(V, I);
		const FRaySet Rays = MakeRays(NumRays, float(TerrainCells) * 10.f);
		IConsoleVariable* Switch = IConsoleManager::Get().FindConsoleVariable(TEXT("p.Vornic.MicroTriangleQueries"));
		Switch->Set(State.range(0) != 0 ? TEXT("1") : TEXT("0"), ECVF_SetByCode);
		int64 Hits = 0;
		for (auto _ : State)
		{
			for (int32 r = 0; r < NumRays; ++r)
			{
				FTriangleMeshBVH::FRayHit Hit;
				Hits += Mesh.Raycast(Rays.Starts[r], Rays.Ends[r], Hit) && Hit.Time > 0.0 && Hit.Time < 1.0 ? 1 : 0;
			}
		}
		Switch->Set(TEXT("1"), ECVF_SetByCode);
		benchmark::DoNotOptimize(Hits);
		// A ray from above the height field to below it, inside its square, crosses it.
		if (Hits != State.iterations() * NumRays)
		{
			State.SkipWithError("a ray through the terrain missed it");
			return;
		}
		State.SetItemsProcessed(State.iterations() * NumRays);
	}
	BENCHMARK(BM_Raycast100kRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

	void BM_BoxQueries(benchmark::State& State)
	{
		TArray<FVector3f> V;
		TArray<uint32> I;
		MakeTerrain(TerrainCells, V, I);
		FTriangleMeshBVH Mesh;
		Mesh.Build(V, I);
		const FRaySet Points = MakeRays(10000, float(TerrainCells) * 10.f);
		const auto BoxAt = [&Points](int32 r)
		{
			const FVector C(Points.Starts[r].X, Points.Starts[r].Y, 0.0);
			return FBox(C - FVector(25.0), C + FVector(25.0));
		};
		TArray<int32> Found;
		int64 Total = 0;
		for (auto _ : State)
		{
			for (int32 r = 0; r < Points.Starts.Num(); ++r)
			{
				Found.Reset();
				Mesh.QueryBox(BoxAt(r), Found);
				Total += Found.Num();
			}
		}
		benchmark::DoNotOptimize(Total);
		// The first boxes' answers (the stored triangles of the leaves the box meets) against every
		// stored triangle: each one whose bounds meet the box is among them.
		for (int32 r = 0; r < 100; ++r)
		{
			const FBox Box = BoxAt(r);
			Found.Reset();
			Mesh.QueryBox(Box, Found);
			TSet<int32> Answer;
			Answer.Append(Found);
			bool bComplete = Answer.Num() == Found.Num();
			for (int32 t = 0; t < Mesh.NumTriangles() && bComplete; ++t)
			{
				FVector A, B, C;
				Mesh.GetTriangle(t, A, B, C);
				FBox Bounds(ForceInit);
				Bounds += A;
				Bounds += B;
				Bounds += C;
				bComplete = !Bounds.Intersect(Box) || Answer.Contains(t);
			}
			if (!bComplete || Total == 0)
			{
				State.SkipWithError("a box query did not find the triangles whose bounds meet the box");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * Points.Starts.Num());
	}
	BENCHMARK(BM_BoxQueries)->Unit(benchmark::kMillisecond);

	// A million triangles: 1000 x 500 cells.
	constexpr int32 MillionCellsX = 1000;
	constexpr int32 MillionCellsY = 500;
	constexpr int32 MillionTriangles = 2 * MillionCellsX * MillionCellsY;

	void MakeMillionTerrain(TArray<FVector3f>& V, TArray<uint32>& I) { MakeTerrain(MillionCellsX, V, I, MillionCellsY); }

	void BM_BuildHierarchyMillionTriangles(benchmark::State& State)
	{
		TArray<FVector3f> V;
		TArray<uint32> I;
		MakeMillionTerrain(V, I);
		for (auto _ : State)
		{
			FTriangleMeshBVH Mesh;
			if (!Mesh.Build(V, I) || Mesh.NumTriangles() != MillionTriangles)
			{
				State.SkipWithError("the hierarchy did not hold every triangle");
				break;
			}
		}
		State.SetItemsProcessed(State.iterations() * MillionTriangles);
	}
	BENCHMARK(BM_BuildHierarchyMillionTriangles)->Unit(benchmark::kMillisecond);

	// Cooking: welding, cleaning, the collidable test and the hierarchy, on the same triangles.
	void BM_CookMillionTriangles(benchmark::State& State)
	{
		TArray<FVector3f> V;
		TArray<uint32> I;
		MakeMillionTerrain(V, I);
		TArray<int32> Indices;
		Indices.Reserve(I.Num());
		for (const uint32 Index : I)
		{
			Indices.Add(int32(Index));
		}
		for (auto _ : State)
		{
			const TSharedPtr<FTriangleMeshBVH> Mesh = Chaos::Cooking::BuildTriangleMeshes(V, Indices, true);
			if (!Mesh.IsValid() || Mesh->NumTriangles() != MillionTriangles)
			{
				State.SkipWithError("cooking dropped triangles of a clean terrain");
				break;
			}
		}
		State.SetItemsProcessed(State.iterations() * MillionTriangles);
	}
	BENCHMARK(BM_CookMillionTriangles)->Unit(benchmark::kMillisecond);

	// Welding vertices a document aimed at one bucket of the table the weld sizes for them: aimed
	// against an unkeyed FNV-1a position hash (the weld's former one), which made the weld quadratic.
	size_t UnkeyedPositionHash(const FVector3f& P)
	{
		uint32 Bits[3];
		std::memcpy(Bits, &P.X, 4);
		std::memcpy(Bits + 1, &P.Y, 4);
		std::memcpy(Bits + 2, &P.Z, 4);
		uint64 H = 1469598103934665603ull;
		for (const uint32 B : Bits)
		{
			H = (H ^ B) * 1099511628211ull;
		}
		return size_t(H ^ (H >> 29));
	}

	void BM_WeldAimedPositions(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		std::unordered_map<int32, int32> Sized;
		Sized.reserve(size_t(Count));
		const size_t Buckets = Sized.bucket_count();
		TArray<FVector3f> Aimed;
		Aimed.Reserve(Count);
		for (uint32 Step = 1; Aimed.Num() < Count; ++Step)
		{
			// Distinct positions: the step's low bits are the mantissa of x, its high bits y.
			const uint32 XBits = 0x3F800000u + (Step & 0x3FFFFFu);
			float X;
			std::memcpy(&X, &XBits, 4);
			const FVector3f P(X, float(Step >> 22), 2.0f);
			if (UnkeyedPositionHash(P) % Buckets == 0)
			{
				Aimed.Add(P);
			}
		}
		TArray<int32> Triangles;
		for (int32 Index = 0; Index + 2 < Count; Index += 3)
		{
			Triangles.Append({Index, Index + 1, Index + 2});
		}
		for (auto _ : State)
		{
			TArray<FVector3f> Vertices = Aimed;
			TArray<int32> Indices = Triangles;
			Chaos::CleanTrimesh(Vertices, Indices);
			if (Vertices.Num() != Count)
			{
				State.SkipWithError("the weld merged positions that differ");
				break;
			}
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_WeldAimedPositions)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);


	// Boxes of half size 10 on a square grid 100 apart, each its own actor with overlap events.
	// They ignore their own object type (so that placing them costs no overlap tests among them)
	// and overlap the mover's.
	constexpr double GridStep = 100.0;

	double ThreadSeconds()
	{
		timespec Now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
		return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
	}

	UBoxComponent* PlaceBox(UWorld* World, const FVector& At, ECollisionChannel ObjectType, ECollisionChannel Ignored)
	{
		AActor* Actor = World->SpawnActor<AActor>(At, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
		Actor->SetRootComponent(Box);
		Box->SetRelativeLocation_Direct(At);
		Box->SetBoxExtent(FVector(10.0), false);
		Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Box->SetCollisionObjectType(ObjectType);
		Box->SetCollisionResponseToAllChannels(ECR_Overlap);
		Box->SetCollisionResponseToChannel(Ignored, ECR_Ignore);
		Box->RegisterComponent();
		return Box;
	}

	void BM_OverlapMoveAmongBoxes(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		const int32 Side = int32(std::ceil(std::sqrt(double(Count))));
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			PlaceBox(World, FVector(GridStep * (Index % Side), GridStep * (Index / Side), 0.0), ECC_WorldStatic, ECC_WorldStatic);
		}
		UBoxComponent* Mover = PlaceBox(World, FVector(-GridStep / 2, -GridStep / 2, 0.0), ECC_WorldDynamic, ECC_WorldDynamic);
		FRandomStream Random(11);
		int64 Moves = 0;
		bool bRight = Mover->GetOverlapInfos().Num() == 0;
		const double Start = ThreadSeconds();
		for (auto _ : State)
		{
			const int32 Target = Random.RandRange(0, Count - 1);
			const FVector On(GridStep * (Target % Side), GridStep * (Target / Side), 0.0);
			Mover->SetWorldLocation(On);
			const TArray<FOverlapInfo>& Overlaps = Mover->GetOverlapInfos();
			bRight &= Overlaps.Num() == 1 && Overlaps[0].OverlapInfo.Component.Get() != nullptr
				&& Overlaps[0].OverlapInfo.Component->GetComponentLocation().Equals(On, 1e-6);
			Mover->SetWorldLocation(On + FVector(GridStep / 2, GridStep / 2, 0.0));
			bRight &= Mover->GetOverlapInfos().Num() == 0;
			Moves += 2;
		}
		const double Seconds = ThreadSeconds() - Start;
		World->DestroyWorld(false);
		CollectGarbage();
		if (!bRight)
		{
			State.SkipWithError("a move did not begin the one overlap of the box it landed on, or did not end it");
			return;
		}
		State.counters["boxes"] = Count;
		State.counters["overlap_move_ms"] = Moves > 0 ? Seconds * 1000.0 / double(Moves) : 0.0;
	}
	BENCHMARK(BM_OverlapMoveAmongBoxes)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

	void BM_TraceAmongMeshes(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		const int32 Side = int32(std::ceil(std::sqrt(double(Count))));
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
		const TArray<FVector3f> Corners = {FVector3f(-5, -5, -5), FVector3f(5, -5, -5), FVector3f(5, 5, -5), FVector3f(-5, 5, -5), FVector3f(-5, -5, 5),
			FVector3f(5, -5, 5), FVector3f(5, 5, 5), FVector3f(-5, 5, 5)};
		Mesh->BuildFromArrays(Corners, {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7});
		TArray<UStaticMeshComponent*> Meshes;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			AActor* Actor = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
			Actor->SetRootComponent(Component);
			Component->SetRelativeLocation_Direct(FVector(GridStep * (Index % Side), GridStep * (Index / Side), 0.0));
			Component->SetStaticMesh(Mesh);
			Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
			Component->RegisterComponent();
			Meshes.Add(Component);
		}
		FRandomStream Random(5);
		int64 Traces = 0;
		bool bRight = true;
		double Seconds = 0.0;
		for (auto _ : State)
		{
			const UStaticMeshComponent* Target = Meshes[Random.RandRange(0, Count - 1)];
			const FVector Above = Target->GetComponentLocation() + FVector(0.0, 0.0, 50.0);
			FHitResult Hit;
			const double Start = ThreadSeconds();
			bRight &= World->LineTraceSingleByChannel(Hit, Above, Above - FVector(0.0, 0.0, 100.0), ECC_WorldStatic) && Hit.GetComponent() == Target;
			Seconds += ThreadSeconds() - Start;
			++Traces;
		}
		World->DestroyWorld(false);
		CollectGarbage();
		if (!bRight)
		{
			State.SkipWithError("a trace did not meet the mesh it was aimed at");
			return;
		}
		State.counters["meshes"] = Count;
		State.counters["trace_among_meshes_ms"] = Traces > 0 ? Seconds * 1000.0 / double(Traces) : 0.0;
	}
	BENCHMARK(BM_TraceAmongMeshes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
