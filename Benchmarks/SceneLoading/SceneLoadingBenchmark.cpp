// Building a read scene on the game thread: generated scenes of 20,000 nodes (flat, and one deep
// chain), 2,000 materials over 500 textures and mesh nodes whose render meshes take real build time,
// queued by a reader on the read thread and drained by the reader actor within its frame budget.
// Reports the frames, records per second, the largest frame drain, its overshoot over the budget
// next to the most expensive single record, and the load time; fails when the scene was not built.
// The growth benchmarks load scenes of nodes only at 10,000, 20,000 and 40,000 nodes in one run and
// report how the load time grows (linear building: four times the nodes take four times as long).
//
// Queries in a built scene of 1,000 to 30,000 mesh nodes standing 100 apart, each with its cooked
// box of half size 10 and its collision box: "trace_among_nodes_ms", the processor time of a line
// trace down onto one node (the thread's own time), and "sweep_among_nodes_ms", that of a walker's
// capsule swept down onto one. Fails unless every trace and sweep met the node it was aimed at.
#include "../../Source/VornicRIZiziri/Tests/Loading/LoadingTestWorld.h"
#include "../../Source/VornicRIZiziri/Tests/Play/GeometryFixture.h"

#include "Data/VornicGeometry.h"
#include "HAL/PlatformTime.h"
#include "Math/RandomStream.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedNodes.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace VornicLoadingTests;

namespace
{
	struct FSceneShape
	{
		int32 Nodes = 0;
		bool bDeep = false;
		int32 Materials = 0;
		int32 Textures = 0;
		int32 Meshes = 0;
		// Triangles of the one mesh table every mesh node draws (its build time).
		int32 MeshTriangles = 0;
	};

	// A 64 x 64 PNG made once by ImageMagick.
	FString TextureFile()
	{
		static const std::string Path = [] {
			const std::string File = (std::filesystem::temp_directory_path() / "vornic-bench-loading-texture.png").string();
			const std::string Convert = std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
			const std::string Command = Convert + " -size 64x64 gradient:red-blue PNG32:'" + File + "' >/dev/null 2>&1";
			return std::system(Command.c_str()) == 0 ? File : std::string();
		}();
		return FString(UTF8_TO_TCHAR(Path.c_str()));
	}

	FVornicGUID Key(int32 Package, uint32 Kind, uint32 Index) { return FVornicGUID(Package, FGuid(Kind, 0, 0, Index)); }

	// Queues the scene's records in reading order: textures, materials, mesh tables, then the nodes.
	void QueueScene(FVornicReaderPackageManager& Manager, int32 Package, const FSceneShape& Shape, const FString& Texture)
	{
		TArray<TSharedPtr<FVornicLoadedTexture>> Textures;
		for (int32 Index = 0; Index < Shape.Textures; ++Index)
		{
			TSharedPtr<FVornicLoadedTexture> Record = Manager.CreateObjectData<FVornicLoadedTexture>(Key(Package, 1, Index));
			FVornicReaderPackageManager::ReadTextureFromFile(Texture, Record.Get(), true);
			Record->FilePath = FString::Printf(TEXT("/bench/textures/t%d.png"), Index);
			Manager.FinishLoad(Record);
			Textures.Add(Record);
		}
		TArray<TSharedPtr<FVornicLoadedMaterial>> Materials;
		for (int32 Index = 0; Index < Shape.Materials; ++Index)
		{
			TSharedPtr<FVornicLoadedBasicMaterial> Basic = Manager.CreateObjectData<FVornicLoadedBasicMaterial>(FVornicGUID::InvalidGUID);
			Basic->ParentMaterialName = TEXT("GeneralMaterial");
			Basic->VectorParams.Add({FName(TEXT("DiffuseColor")), FLinearColor(float(Index % 7) / 7.0f, 0.5f, 0.25f, 1.0f)});
			Basic->ScalarParams.Add({FName(TEXT("Roughness")), 0.5f});
			if (!Textures.IsEmpty())
			{
				Basic->TextureParams.Add({FName(TEXT("DiffuseTexture")), Textures[Index % Textures.Num()]});
			}
			Manager.FinishLoad(Basic);
			TSharedPtr<FVornicLoadedMaterial> Material = Manager.CreateActorData<FVornicLoadedMaterial>(Key(Package, 2, Index));
			Material->Name = FString::Printf(TEXT("M%d"), Index);
			Material->BasicMaterial = Basic;
			Manager.FinishLoad(Material);
			Materials.Add(Material);
		}
		const FVornicGUID PositionKey = Key(Package, 3, 1);
		const FVornicGUID IndexKey = Key(Package, 3, 2);
		if (Shape.Meshes > 0)
		{
			QueueStripTables(Manager, PositionKey, IndexKey, Shape.MeshTriangles);
		}
		TSharedPtr<FVornicLoadedNodeData> Previous;
		for (int32 Index = 0; Index < Shape.Nodes; ++Index)
		{
			TSharedPtr<FVornicLoadedNodeData> Node;
			if (Index < Shape.Meshes)
			{
				TSharedPtr<FVornicLoaded3DNodeData> Mesh = MakeMeshNode(Manager, Key(Package, 4, Index), PositionKey, IndexKey);
				Mesh->Material = Materials.IsEmpty() ? nullptr : Materials[Index % Materials.Num()];
				Node = Mesh;
			}
			else
			{
				Node = Manager.CreateActorData<FVornicLoadedNodeData>(Key(Package, 4, Index));
			}
			Node->Name = FString::Printf(TEXT("N%d"), Index);
			Node->bVisible = true;
			if (Shape.bDeep)
			{
				Node->Parent = Previous;
			}
			Manager.FinishLoad(Node);
			Previous = Node;
		}
	}

	// What one load measured: the wall-clock seconds from the read's start until the reader actor is
	// done, the frames and the reader's per-frame figures; negative seconds when the scene was not
	// built. The world's teardown is timed apart.
	struct FLoadResult
	{
		double Seconds = -1.0;
		double TeardownSeconds = 0.0;
		int64 Frames = 0;
		int64 Records = 0;
		int64 LargestDrainMs = 0;
		int64 LongestRecordMs = 0;
		int64 WorstOvershootMs = 0;
		int64 WorstOvershootRecordMs = 0;
	};

	FLoadResult LoadOnce(const FSceneShape& Shape, const FString& Texture)
	{
		FLoadResult Result;
		auto World = std::make_unique<FLoadingWorld>();
		// The frame budget is measured on the wall clock here (the test world starts the manual one).
		FPlatformTime::DisableManualClock();
		const int32 Package = World->Document->GetPackageID();
		FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) { QueueScene(Manager, Package, Shape, Texture); };
		FReadReport Report;
		TWeakObjectPtr<AVornicReaderActor> Reader = World->Document->GetReaderActor();
		const auto Start = std::chrono::steady_clock::now();
		Reader->ReadAsync<FScriptedReader>(TEXT("bench.vrsim"), World->Document, false, Report.Delegates());

		const int64 BudgetMs = Reader.IsValid() ? int64(std::llround(Reader->FrameBudgetSeconds * 1000.0)) : 200;
		while ((Reader.IsValid() || !Report.Ended()) && Result.Frames < 1000000)
		{
			FGameThreadQueue::Drain();
			World->Play->Tick();
			++Result.Frames;
			if (Reader.IsValid())
			{
				Result.Records += Reader->GetLastFrameRecords();
				Result.LargestDrainMs = FMath::Max(Result.LargestDrainMs, Reader->GetLastFrameDrainMs());
				Result.LongestRecordMs = FMath::Max(Result.LongestRecordMs, Reader->GetLastFrameLongestRecordMs());
				const int64 Overshoot = Reader->GetLastFrameDrainMs() - BudgetMs;
				if (Overshoot > Result.WorstOvershootMs)
				{
					Result.WorstOvershootMs = Overshoot;
					Result.WorstOvershootRecordMs = Reader->GetLastFrameLongestRecordMs();
				}
			}
		}
		const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

		// The work was done: every node is registered and every mesh node has its render mesh.
		UVornicPackage* Scene = World->Package();
		int32 Built = 0;
		int32 MeshesBuilt = 0;
		for (int32 Index = 0; Index < Shape.Nodes; ++Index)
		{
			const FVornicEntityRef* Ref = Scene ? Scene->GetEntityRef(Key(Package, 4, Index)) : nullptr;
			AActor* Actor = Ref ? Cast<AActor>(Ref->GetUObject()) : nullptr;
			Built += Actor != nullptr;
			const AVornic3DObjectNode* Mesh = Cast<AVornic3DObjectNode>(Actor);
			MeshesBuilt += Mesh && Mesh->IsMeshBuilt();
		}
		if (Report.NumFinished == 1 && Built == Shape.Nodes && MeshesBuilt == Shape.Meshes)
		{
			Result.Seconds = Seconds;
		}
		const auto TeardownStart = std::chrono::steady_clock::now();
		World.reset();
		Result.TeardownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - TeardownStart).count();
		return Result;
	}

	void LoadScene(benchmark::State& State, const FSceneShape& Shape)
	{
		const FString Texture = Shape.Textures > 0 ? TextureFile() : FString();
		if (Shape.Textures > 0 && Texture.IsEmpty())
		{
			State.SkipWithError("ImageMagick made no texture");
			return;
		}
		for (auto _ : State)
		{
			const FLoadResult Result = LoadOnce(Shape, Texture);
			if (Result.Seconds < 0.0)
			{
				State.SkipWithError("the scene was not built");
				return;
			}
			State.counters["frames"] = double(Result.Frames);
			State.counters["records"] = double(Result.Records);
			State.counters["records_per_s"] = double(Result.Records) / Result.Seconds;
			State.counters["largest_drain_ms"] = double(Result.LargestDrainMs);
			State.counters["worst_overshoot_ms"] = double(Result.WorstOvershootMs);
			State.counters["its_longest_record_ms"] = double(Result.WorstOvershootRecordMs);
			State.counters["longest_record_ms"] = double(Result.LongestRecordMs);
			State.counters["load_s"] = Result.Seconds;
			State.counters["teardown_s"] = Result.TeardownSeconds;
			State.SetIterationTime(Result.Seconds);
		}
	}

	// Scene building in linear time: scenes of nodes only (flat, or one deep chain) of 10,000,
	// 20,000 and 40,000 nodes, loaded one after the other in every iteration. "growth" is the load
	// time of 40,000 nodes over that of 10,000 (4 for linear building, 16 for quadratic) and
	// "exponent" its logarithm to base 4; "teardown_growth" the same for closing the world. Timed:
	// the three loads.
	void NodeGrowth(benchmark::State& State, bool bDeep)
	{
		const int32 Sizes[3] = {10000, 20000, 40000};
		double Growth = 0.0;
		double TeardownGrowth = 0.0;
		double Loads[3] = {};
		double Teardowns[3] = {};
		for (auto _ : State)
		{
			double Total = 0.0;
			for (int32 Step = 0; Step < 3; ++Step)
			{
				const FLoadResult Result = LoadOnce(FSceneShape{Sizes[Step], bDeep, 0, 0, 0, 0}, FString());
				if (Result.Seconds < 0.0)
				{
					State.SkipWithError("the scene was not built");
					return;
				}
				Loads[Step] += Result.Seconds;
				Teardowns[Step] += Result.TeardownSeconds;
				Total += Result.Seconds;
			}
			State.SetIterationTime(Total);
		}
		Growth = Loads[2] / Loads[0];
		TeardownGrowth = Teardowns[2] / Teardowns[0];
		const double Rounds = double(State.iterations());
		State.counters["load_10k_ms"] = Loads[0] * 1000.0 / Rounds;
		State.counters["load_20k_ms"] = Loads[1] * 1000.0 / Rounds;
		State.counters["load_40k_ms"] = Loads[2] * 1000.0 / Rounds;
		State.counters["growth"] = Growth;
		State.counters["exponent"] = std::log(Growth) / std::log(4.0);
		State.counters["teardown_40k_ms"] = Teardowns[2] * 1000.0 / Rounds;
		State.counters["teardown_growth"] = TeardownGrowth;
	}

	void BM_LoadFlat(benchmark::State& State)
	{
		LoadScene(State, FSceneShape{20000, false, 2000, 500, 200, 20000});
	}
	void BM_LoadDeep(benchmark::State& State)
	{
		LoadScene(State, FSceneShape{20000, true, 2000, 500, 200, 20000});
	}
	void BM_LoadNodesOnly(benchmark::State& State)
	{
		LoadScene(State, FSceneShape{20000, false, 0, 0, 0, 0});
	}
	void BM_NodeGrowthFlat(benchmark::State& State)
	{
		NodeGrowth(State, false);
	}
	void BM_NodeGrowthDeep(benchmark::State& State)
	{
		NodeGrowth(State, true);
	}

	double ThreadSeconds()
	{
		timespec Now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
		return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
	}

	void BM_QueriesAmongMeshNodes(benchmark::State& State)
	{
		constexpr double Step = 100.0;
		const int32 Count = int32(State.range(0));
		const int32 Side = int32(std::ceil(std::sqrt(double(Count))));
		FPlayWorld Play;
		UWorld* World = Play.GetWorld();
		const TSharedPtr<FVornicGeometry> Box = VornicPlayTests::MakeBoxGeometry(FVector(-10.0), FVector(10.0));
		TArray<AVornic3DObjectNode*> Nodes;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			AVornic3DObjectNode* Node = World->SpawnActor<AVornic3DObjectNode>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			// Away from the world's own pawn at the origin.
			Node->SetActorLocation(FVector(1000.0 + Step * (Index % Side), 1000.0 + Step * (Index / Side), 0.0));
			if (!Node->SetGeometry(0, Box, true))
			{
				State.SkipWithError("a node took no geometry");
				return;
			}
			Node->Setup3DNodeCollision();
			Nodes.Add(Node);
		}
		FRandomStream Random(3);
		FCollisionQueryParams Params;
		Params.bTraceComplex = true;
		const FCollisionShape Walker = FCollisionShape::MakeCapsule(4.f, 8.f);
		int64 Queries = 0;
		bool bRight = true;
		double TraceSeconds = 0.0;
		double SweepSeconds = 0.0;
		for (auto _ : State)
		{
			const AVornic3DObjectNode* Target = Nodes[Random.RandRange(0, Count - 1)];
			const FVector Above = Target->GetActorLocation() + FVector(0.0, 0.0, 50.0);
			FHitResult Hit;
			double Start = ThreadSeconds();
			bRight &= World->LineTraceSingleByChannel(Hit, Above, Above - FVector(0.0, 0.0, 100.0), ECC_Visibility, Params) && Hit.GetActor() == Target;
			TraceSeconds += ThreadSeconds() - Start;
			Start = ThreadSeconds();
			bRight &= World->SweepSingleByChannel(Hit, Above, Above - FVector(0.0, 0.0, 100.0), FQuat::Identity, ECC_Pawn, Walker, Params) && Hit.GetActor() == Target;
			SweepSeconds += ThreadSeconds() - Start;
			++Queries;
		}
		if (!bRight)
		{
			State.SkipWithError("a trace or a sweep did not meet the node it was aimed at");
			return;
		}
		State.counters["nodes"] = Count;
		State.counters["trace_among_nodes_ms"] = Queries > 0 ? TraceSeconds * 1000.0 / double(Queries) : 0.0;
		State.counters["sweep_among_nodes_ms"] = Queries > 0 ? SweepSeconds * 1000.0 / double(Queries) : 0.0;
	}
}

BENCHMARK(BM_LoadFlat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadDeep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadNodesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_NodeGrowthFlat)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_NodeGrowthDeep)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_QueriesAmongMeshNodes)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
