// A million-splat cloud drawn off screen at 1280 x 720: each frame orders the cloud (the worker's
// per-splat order once it has arrived) and draws one quad per splat, merged over the picture after
// tone mapping. "splats_drawn_per_second" is the splats of a frame over its wall-clock time. Each
// run fails unless every frame drew the million splats and the picture shows them.

#include "VornicGaussianSplatComponent.h"
#include "VornicGaussianSplatModule.h"
#include "VornicGaussianSplatRendering.h"
#include "VornicSplatPerfSweep.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformProcess.h"
#include "Math/RandomStream.h"
#include "Misc/CoreDelegates.h"
#include "Modules/ModuleManager.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>

namespace
{
	constexpr int32 NumSplats = 1000000;
	const FIntPoint FrameSize(1280, 720);

	// Splats through a 4 x 3 x 2 m box 4 m in front of the camera, 0.3 to 3 cm across.
	std::string WriteCloud(VornicTests::FScratchFolder& Folder)
	{
		std::ofstream Out(Folder.Path("million.splat"), std::ios::binary);
		FRandomStream Random(11);
		for (int32 i = 0; i < NumSplats; ++i)
		{
			const float Record[6] = {Random.FRandRange(-100.f, 100.f), Random.FRandRange(-200.f, 200.f), Random.FRandRange(-150.f, 150.f),
				Random.FRandRange(0.3f, 3.f), Random.FRandRange(0.3f, 3.f), Random.FRandRange(0.3f, 3.f)};
			const uint8 Look[8] = {uint8(Random.RandHelper(256)), uint8(Random.RandHelper(256)), uint8(Random.RandHelper(256)), uint8(64 + Random.RandHelper(192)),
				uint8(Random.RandHelper(256)), uint8(Random.RandHelper(256)), uint8(Random.RandHelper(256)), uint8(Random.RandHelper(256))};
			Out.write(reinterpret_cast<const char*>(Record), sizeof(Record));
			Out.write(reinterpret_cast<const char*>(Look), sizeof(Look));
		}
		return Folder.Path("million.splat");
	}

	void BM_DrawMillionSplats(benchmark::State& State)
	{
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			State.SkipWithError("No EGL device can be opened");
			return;
		}
		FModuleManager::Get().LoadModule(TEXT("VornicGaussianSplat"));
		FCoreDelegates::OnPostEngineInit.Broadcast();
		VornicTests::FScratchFolder Folder("vornic-splat-bench");
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		FTestWorld TestWorld(Options);
		AActor* Actor = TestWorld.GetWorld()->SpawnActor<AActor>(FVector(400, 0, 0), FRotator::ZeroRotator);
		UVornicGaussianSplatComponent* Splats = NewObject<UVornicGaussianSplatComponent>(Actor, TEXT("GaussianSplats"));
		Actor->SetRootComponent(Splats);
		Splats->RegisterComponent();
		Actor->SetActorLocation(FVector(400, 0, 0));
		if (!Splats->LoadSplatFile(UTF8_TO_TCHAR(WriteCloud(Folder).c_str()), NumSplats, false))
		{
			State.SkipWithError("The cloud did not load");
			return;
		}
		FSceneView View = FSceneView::Make(FVector::ZeroVector, FRotator::ZeroRotator, 70.f, FrameSize);
		const auto Frame = [&](FRenderedImage& Image) {
			FSceneViewFamily Family = RendererTest::MakeFamily(TestWorld.GetWorld(), View, FrameSize);
			return GetSceneRenderer()->RenderToImage(Family, Image);
		};
		// Until the worker's per-splat order is in use.
		FRenderedImage Image;
		for (int32 Attempt = 0; Attempt < 500; ++Attempt)
		{
			Frame(Image);
			const FVornicSplatRenderDataPtr Data = Splats->RenderData;
			if (Data.IsValid() && Data->OrderBuffer.IsValid() && !Data->bSortInFlight.load() && !Data->bSortResultReady.load())
			{
				break;
			}
			FPlatformProcess::Sleep(0.02f);
		}
		bool bAllDrawn = true;
		for (auto _ : State)
		{
			VornicSplatPerf::GSplatsDrawn.store(0);
			if (!Frame(Image))
			{
				State.SkipWithError("The frame could not be drawn");
				return;
			}
			bAllDrawn = bAllDrawn && VornicSplatPerf::GSplatsDrawn.load() == NumSplats;
		}
		const float Covered = RendererTest::Fraction(Image, 0.3f, 0.3f, 0.7f, 0.7f, [](const FLinearColor& C) { return C.R + C.G + C.B > 0.05f; });
		if (!bAllDrawn || Covered < 0.9f)
		{
			State.SkipWithError("A frame did not draw the million splats");
			return;
		}
		State.counters["splats_drawn_per_second"] = benchmark::Counter(double(NumSplats), benchmark::Counter::kIsIterationInvariantRate);
	}
	BENCHMARK(BM_DrawMillionSplats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}
