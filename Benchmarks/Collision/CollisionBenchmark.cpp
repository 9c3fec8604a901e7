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
//
// Box queries of the tree of boxes among 100,000 boxes of one size, by layout:
// "far_boxes_query_over_random", a query's processor time over that of the random layout (centres
// uniform in a cube, queries likewise, each meeting about 0.35 boxes), measured in the same run.
// Layouts: random; a tenth of the boxes far away (centres up to 1e300 from the origin), queried
// where the near ones are and where the far ones are; the random layout scaled by 2^996; the random
// boxes inserted in order along an axis; near and far boxes taken in turn. Each fails unless its first
// queries find exactly the boxes a test of every box finds.
//
// Moves among 30,000 boxes and 1,000 hostile ones (200 each at a place that is not a number, at
// infinity, far apart up to 1e300 and up to 1e30, and scaled by 1e308 so that their geometry is not
// finite): "hostile_boxes_move_ms", the processor time of a hostile box's move to another hostile
// place, and "ordinary_move_ms", that of an ordinary box's move onto a box and off it. It fails
// unless every ordinary move began exactly the overlap of the box it landed on and ended it, and no
// hostile box overlaps anything.
//
// A box moving among 10,000 spline mesh components (resp. instanced mesh components of one instance
// each) with overlap events: "move_ms", the processor time of a move onto one and off it. It fails
// unless each move onto a spline mesh began its one overlap (and ended it), or an overlap query
// where the mover landed found the one instance there.

#include "Collision/BoundsTree.h"
#include "Collision/TriangleMeshBVH.h"
#include "Components/BoxComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Containers/Set.h"
#include "Engine/OverlapResult.h"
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
#include <limits>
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

	// The tree's layouts of 100,000 boxes of half size 5: random centres in a cube of side 1,318,
	// where a query box of the same size meets about 0.35 of them.
	constexpr int32 TreeBoxes = 100000;
	constexpr double TreeHalf = 5.0;
	constexpr double TreeSide = 1318.0;
	constexpr int32 TreeQueries = 1000;

	enum class ELayout : int32
	{
		Random,
		FarTenth,
		FarTenthQueriedFar,
		Scaled,
		InOrder,
		NearAndFarInTurn,
	};

	struct FTreeLayout
	{
		TArray<FBox> Boxes;
		TArray<FBox> Queries;
	};

	FBox BoxAround(const FVector& Centre, double Half) { return FBox(Centre - FVector(Half), Centre + FVector(Half)); }

	FTreeLayout MakeLayout(ELayout Layout)
	{
		FRandomStream Random(17);
		const auto Near = [&Random] { return FVector(Random.FRandRange(0.0, TreeSide), Random.FRandRange(0.0, TreeSide), Random.FRandRange(0.0, TreeSide)); };
		const auto Far = [&Random] { return FVector(Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0)) * 1e300; };
		const double Scale = std::ldexp(1.0, 996);
		FTreeLayout Out;
		TArray<FVector> FarCentres;
		for (int32 Index = 0; Index < TreeBoxes; ++Index)
		{
			const bool bFar = (Layout == ELayout::FarTenth || Layout == ELayout::FarTenthQueriedFar) ? Index % 10 == 0 : Layout == ELayout::NearAndFarInTurn && Index % 2 == 1;
			const FVector Centre = bFar ? Far() : Near();
			if (bFar)
			{
				FarCentres.Add(Centre);
			}
			Out.Boxes.Add(Layout == ELayout::Scaled ? BoxAround(Centre * Scale, TreeHalf * Scale) : BoxAround(Centre, TreeHalf));
		}
		if (Layout == ELayout::InOrder)
		{
			Out.Boxes.Sort([](const FBox& A, const FBox& B) { return A.Min.X < B.Min.X; });
		}
		for (int32 Index = 0; Index < TreeQueries; ++Index)
		{
			const FVector Centre = Layout == ELayout::FarTenthQueriedFar ? FarCentres[Random.RandRange(0, FarCentres.Num() - 1)] : Near();
			Out.Queries.Add(Layout == ELayout::Scaled ? BoxAround(Centre * Scale, TreeHalf * Scale) : BoxAround(Centre, TreeHalf));
		}
		return Out;
	}

	// Processor seconds of one pass of the layout's queries over its tree; their answers counted.
	double TimeQueries(const FBoundsTree& Tree, const TArray<FBox>& Queries, int64& Found)
	{
		TArray<int32> Out;
		const double Start = ThreadSeconds();
		for (const FBox& Query : Queries)
		{
			Out.Reset();
			Tree.Query(Query, Out);
			Found += Out.Num();
		}
		return ThreadSeconds() - Start;
	}

	void BM_BoundsTreeLayouts(benchmark::State& State)
	{
		const ELayout Layout = ELayout(State.range(0));
		const FTreeLayout Random = MakeLayout(ELayout::Random);
		const FTreeLayout Tested = MakeLayout(Layout);
		FBoundsTree RandomTree;
		FBoundsTree Tree;
		for (int32 Index = 0; Index < TreeBoxes; ++Index)
		{
			RandomTree.Add(Random.Boxes[Index], Index);
			Tree.Add(Tested.Boxes[Index], Index);
		}
		// The first queries against a test of every box.
		for (int32 Index = 0; Index < 20; ++Index)
		{
			TArray<int32> Found;
			Tree.Query(Tested.Queries[Index], Found);
			TArray<int32> Expected;
			for (int32 Box = 0; Box < TreeBoxes; ++Box)
			{
				if (Tested.Boxes[Box].Intersect(Tested.Queries[Index]))
				{
					Expected.Add(Box);
				}
			}
			Found.Sort();
			if (Found != Expected)
			{
				State.SkipWithError("a query did not find exactly the boxes it meets");
				return;
			}
		}
		double Seconds = 0.0;
		double RandomSeconds = 0.0;
		int64 Found = 0;
		int64 RandomFound = 0;
		int64 Passes = 0;
		for (auto _ : State)
		{
			Seconds += TimeQueries(Tree, Tested.Queries, Found);
			RandomSeconds += TimeQueries(RandomTree, Random.Queries, RandomFound);
			++Passes;
		}
		if (Layout == ELayout::FarTenthQueriedFar && Found < Passes * TreeQueries)
		{
			State.SkipWithError("a query aimed at a far box did not find it");
			return;
		}
		const double Queries = double(Passes) * TreeQueries;
		State.counters["query_us"] = Seconds * 1e6 / Queries;
		State.counters["random_query_us"] = RandomSeconds * 1e6 / Queries;
		State.counters["met_per_query"] = double(Found) / Queries;
		State.counters["far_boxes_query_over_random"] = RandomSeconds > 0.0 ? Seconds / RandomSeconds : 0.0;
	}
	BENCHMARK(BM_BoundsTreeLayouts)
		->ArgName("layout")
		->Arg(int32(ELayout::Random))
		->Arg(int32(ELayout::FarTenth))
		->Arg(int32(ELayout::FarTenthQueriedFar))
		->Arg(int32(ELayout::Scaled))
		->Arg(int32(ELayout::InOrder))
		->Arg(int32(ELayout::NearAndFarInTurn))
		->Unit(benchmark::kMillisecond)
		->MinTime(0.5);

	// A hostile place of kind Kind (0: not a number, 1: an infinity, 2: up to 1e300, 3: up to 1e30).
	FVector HostilePlace(FRandomStream& Random, int32 Kind)
	{
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		const double Inf = std::numeric_limits<double>::infinity();
		const FVector Unit(Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0));
		switch (Kind)
		{
		case 0:
			return FVector(NaN, Unit.Y, Unit.Z);
		case 1:
			return FVector(Unit.X < 0.0 ? -Inf : Inf, Unit.Y * 1e3, Unit.Z * 1e3);
		case 2:
			return Unit * 1e300;
		default:
			return Unit * 1e30;
		}
	}

	void BM_MovesAmongHostileBoxes(benchmark::State& State)
	{
		constexpr int32 Count = 30000;
		constexpr int32 Hostile = 1000;
		const int32 Side = int32(std::ceil(std::sqrt(double(Count))));
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			PlaceBox(World, FVector(GridStep * (Index % Side), GridStep * (Index / Side), 0.0), ECC_WorldStatic, ECC_WorldStatic);
		}
		FRandomStream Random(23);
		TArray<UBoxComponent*> Hostiles;
		for (int32 Index = 0; Index < Hostile; ++Index)
		{
			// Kinds 0-3 at their places; kind 4 scaled past what its box can hold.
			const int32 Kind = Index % 5;
			UBoxComponent* Box = PlaceBox(World, Kind < 4 ? HostilePlace(Random, Kind) : FVector(Random.FRandRange(0.0, GridStep * Side), Random.FRandRange(0.0, GridStep * Side), 0.0),
				ECC_WorldStatic, ECC_WorldStatic);
			if (Kind == 4)
			{
				Box->SetWorldScale3D(FVector(1e308));
			}
			Hostiles.Add(Box);
		}
		UBoxComponent* Mover = PlaceBox(World, FVector(-GridStep / 2, -GridStep / 2, 0.0), ECC_WorldDynamic, ECC_WorldDynamic);
		bool bRight = Mover->GetOverlapInfos().Num() == 0;
		double HostileSeconds = 0.0;
		double OrdinarySeconds = 0.0;
		int64 HostileMoves = 0;
		int64 OrdinaryMoves = 0;
		for (auto _ : State)
		{
			UBoxComponent* Moved = Hostiles[Random.RandRange(0, Hostile - 1)];
			const FVector To = HostilePlace(Random, Random.RandRange(0, 3));
			double Start = ThreadSeconds();
			Moved->SetWorldLocation(To);
			HostileSeconds += ThreadSeconds() - Start;
			bRight &= Moved->GetOverlapInfos().Num() == 0;
			++HostileMoves;

			const int32 Target = Random.RandRange(0, Count - 1);
			const FVector On(GridStep * (Target % Side), GridStep * (Target / Side), 0.0);
			Start = ThreadSeconds();
			Mover->SetWorldLocation(On);
			const int32 Began = Mover->GetOverlapInfos().Num();
			Mover->SetWorldLocation(On + FVector(GridStep / 2, GridStep / 2, 0.0));
			OrdinarySeconds += ThreadSeconds() - Start;
			bRight &= Began == 1 && Mover->GetOverlapInfos().Num() == 0;
			OrdinaryMoves += 2;
		}
		World->DestroyWorld(false);
		CollectGarbage();
		if (!bRight)
		{
			State.SkipWithError("an ordinary move did not begin and end the one overlap of the box it landed on, or a hostile box overlapped");
			return;
		}
		State.counters["hostile_boxes_move_ms"] = HostileMoves > 0 ? HostileSeconds * 1000.0 / double(HostileMoves) : 0.0;
		State.counters["ordinary_move_ms"] = OrdinaryMoves > 0 ? OrdinarySeconds * 1000.0 / double(OrdinaryMoves) : 0.0;
	}
	BENCHMARK(BM_MovesAmongHostileBoxes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

	UStaticMesh* MakeBenchCube(UObject* Outer, float H)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer);
		const TArray<FVector3f> Corners = {FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(-H, H, -H), FVector3f(-H, -H, H),
			FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H)};
		Mesh->BuildFromArrays(Corners, {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7});
		return Mesh;
	}

	// Kind 0: spline mesh components, each a cube bent along a short straight segment; 1: instanced
	// mesh components of one cube each.
	void BM_MoveAmongMeshKinds(benchmark::State& State)
	{
		const bool bSplines = State.range(0) == 0;
		constexpr int32 Count = 10000;
		const int32 Side = int32(std::ceil(std::sqrt(double(Count))));
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		UStaticMesh* Mesh = MakeBenchCube(World, 10.f);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const FVector At(GridStep * (Index % Side), GridStep * (Index / Side), 0.0);
			AActor* Actor = World->SpawnActor<AActor>(At, FRotator::ZeroRotator);
			UStaticMeshComponent* Component = nullptr;
			if (bSplines)
			{
				USplineMeshComponent* Spline = NewObject<USplineMeshComponent>(Actor);
				Spline->SetStartAndEnd(FVector(-10, 0, 0), FVector(20, 0, 0), FVector(10, 0, 0), FVector(20, 0, 0), false);
				Component = Spline;
			}
			else
			{
				Component = NewObject<UInstancedStaticMeshComponent>(Actor);
			}
			Actor->SetRootComponent(Component);
			Component->SetRelativeLocation_Direct(At);
			Component->SetStaticMesh(Mesh);
			Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
			Component->SetCollisionObjectType(ECC_WorldStatic);
			Component->SetCollisionResponseToAllChannels(ECR_Overlap);
			Component->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore);
			Component->SetGenerateOverlapEvents(true);
			Component->RegisterComponent();
			if (!bSplines)
			{
				Cast<UInstancedStaticMeshComponent>(Component)->AddInstance(FTransform::Identity);
			}
		}
		UBoxComponent* Mover = PlaceBox(World, FVector(-GridStep / 2, -GridStep / 2, 0.0), ECC_WorldDynamic, ECC_WorldDynamic);
		FRandomStream Random(13);
		bool bRight = true;
		double Seconds = 0.0;
		int64 Moves = 0;
		TArray<FOverlapResult> Overlaps;
		for (auto _ : State)
		{
			const int32 Target = Random.RandRange(0, Count - 1);
			const FVector On(GridStep * (Target % Side), GridStep * (Target / Side), 0.0);
			const double Start = ThreadSeconds();
			Mover->SetWorldLocation(On);
			const int32 Began = Mover->GetOverlapInfos().Num();
			Mover->SetWorldLocation(On + FVector(GridStep / 2, GridStep / 2, 0.0));
			Seconds += ThreadSeconds() - Start;
			Moves += 2;
			if (bSplines)
			{
				bRight &= Began == 1 && Mover->GetOverlapInfos().Num() == 0;
			}
			else
			{
				World->OverlapMultiByChannel(Overlaps, On, FQuat::Identity, ECC_WorldDynamic, FCollisionShape::MakeBox(FVector(5.0)));
				bRight &= Began == 0 && Overlaps.Num() == 1 && Overlaps[0].ItemIndex == 0 && Overlaps[0].GetComponent()->GetComponentLocation().Equals(On, 1e-6);
			}
		}
		World->DestroyWorld(false);
		CollectGarbage();
		if (!bRight)
		{
			State.SkipWithError(bSplines ? "a move did not begin and end the one overlap of the spline mesh it landed on" : "an overlap query did not find the one instance where the mover landed");
			return;
		}
		State.counters["move_ms"] = Moves > 0 ? Seconds * 1000.0 / double(Moves) : 0.0;
	}
	BENCHMARK(BM_MoveAmongMeshKinds)->ArgName("instanced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
