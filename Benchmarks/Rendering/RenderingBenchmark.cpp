// Frames of 1,000,000 triangles at 1280 x 720 drawn off screen: a lit, textured terrain grid under
// a sun (with and without its shadow map) and a sky light, read back each frame. The software driver's thread count
// (LP_NUM_THREADS, all cores when unset) is reported with the figures; each run fails unless the
// frame held the triangles it names and the terrain covers the picture.

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "ShowFlags.h"
#include "Tests/EngineTestFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace
{
	// 708 x 708 cells of two triangles: 1,002,528 triangles.
	constexpr int32 GridCells = 708;
	constexpr int64 GridTriangles = int64(GridCells) * GridCells * 2;
	const FIntPoint FrameSize(1280, 720);

	int32 DriverThreads()
	{
		const char* Value = std::getenv("LP_NUM_THREADS");
		return Value && *Value ? std::atoi(Value) : int32(std::thread::hardware_concurrency());
	}

	void BM_Frame1MTriangles(benchmark::State& State, bool bShadows)
	{
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			State.SkipWithError("No EGL device can be opened");
			return;
		}
		FTestWorld TestWorld;
		UWorld* World = TestWorld.GetWorld();
		RendererTest::FCubeScene Scene = RendererTest::BuildCubeScene(World);
		Scene.Cube->Destroy();
		// The terrain: a rolling grid of 20 m, with the checker, filling the view.
		UStaticMesh* Grid = RendererTest::MakeGrid(2000.f, GridCells);
		Scene.Plane->GetStaticMeshComponent()->SetStaticMesh(Grid);
		const FVector Eye(-900, 0, 500);
		const FSceneView View = FSceneView::Make(Eye, (FVector(200, 0, 0) - Eye).Rotation(), 75.f, FrameSize);
		FSceneViewFamily Family = RendererTest::MakeFamily(World, View, FrameSize);
		FEngineShowFlags Flags(ESFIM_Game);
		Flags.SetDynamicShadows(bShadows);
		Family.EngineShowFlags = &Flags;
		FRenderedImage Image;
		// The first frame uploads the geometry; it is not measured.
		if (!GetSceneRenderer()->RenderToImage(Family, Image))
		{
			State.SkipWithError("The frame could not be drawn");
			return;
		}
		for (auto _ : State)
		{
			GetSceneRenderer()->RenderToImage(Family, Image);
			benchmark::DoNotOptimize(Image.Pixels.GetData());
		}
		const int64 Drawn = FRendererModule::GetLastTriangleCount();
		const float Covered = RendererTest::Fraction(Image, 0.f, 0.f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.5f; });
		if (Drawn != GridTriangles || Covered < 0.6f || Image.Size != FrameSize)
		{
			State.SkipWithError("The frame did not hold the million triangles it names");
			return;
		}
		State.counters["triangles"] = double(Drawn);
		State.counters["lp_threads"] = double(DriverThreads());
		State.counters["covered"] = Covered;
		State.counters["frames_per_s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
		State.counters["Mtri_per_s"] = benchmark::Counter(double(State.iterations()) * double(Drawn) / 1e6, benchmark::Counter::kIsRate);
		State.SetLabel(TCHAR_TO_UTF8(*GetSceneRenderer()->GetDescription()));
	}
}

// With the sun's shadow map (the geometry is drawn twice) and without it.
BENCHMARK_CAPTURE(BM_Frame1MTriangles, Shadowed, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_Frame1MTriangles, Unshadowed, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
