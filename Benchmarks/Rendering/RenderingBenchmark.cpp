// Frames of 1,000,000 triangles at 1280 x 720 drawn off screen: a lit, textured terrain grid under
// a sun and a sky light, read back each frame, paired in every iteration with the smallest plain
// OpenGL program that draws the same grid from the same camera (MinimalGLProgram).
// "renderer_over_minimal" is the ratio of the two frames' summed wall-clock times (the software
// driver draws on all cores); its goal is 1.5. "cpu_ratio" is the same ratio of the process's
// processor time over all its threads, which the machine's other load disturbs less. The driver's
// thread count (LP_NUM_THREADS, all cores when unset) is reported with the figures. Each run fails
// unless both frames held the triangles they name and covered the picture.
//
// Three cases: without shadows; with the sun's shadow map while the sun turns 0.01 degrees every
// frame, so that both the renderer and the plain program draw the map again each frame (the case
// the goal holds for); and with the sun's shadow map under a still sun, where the renderer keeps
// its map and the plain program draws its own once, reported beside it.
//
#include "Components/StaticMeshComponent.h"
#include "DynamicRHI.h"
#include "GlobalShader.h"
#include "RHIStaticStates.h"
#include "Rendering/RenderGraph.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/DirectionalLight.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "MinimalGLProgram.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "ShowFlags.h"
#include "Tests/EngineTestFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <ctime>
#include <cstdlib>
#include <thread>

namespace
{
	// 708 x 708 cells of two triangles: 1,002,528 triangles.
	constexpr int32 GridCells = 708;
	constexpr float GridSize = 2000.f;
	constexpr int64 GridTriangles = int64(GridCells) * GridCells * 2;
	const FIntPoint FrameSize(1280, 720);

	int32 DriverThreads()
	{
		const char* Value = std::getenv("LP_NUM_THREADS");
		return Value && *Value ? std::atoi(Value) : int32(std::thread::hardware_concurrency());
	}

	double Now()
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	double ProcessSeconds()
	{
		timespec Time{};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
		return double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
	}

	// The grid as the renderer tests build it, as plain arrays.
	FMinimalGLMesh MinimalGrid()
	{
		FMinimalGLMesh Mesh;
		const int32 Side = GridCells + 1;
		for (int32 Y = 0; Y < Side; ++Y)
		{
			for (int32 X = 0; X < Side; ++X)
			{
				const float U = float(X) / GridCells;
				const float V = float(Y) / GridCells;
				Mesh.Positions.insert(Mesh.Positions.end(), {(U - 0.5f) * GridSize, (V - 0.5f) * GridSize, 0.f});
				Mesh.Normals.insert(Mesh.Normals.end(), {0.f, 0.f, 1.f});
				Mesh.UVs.insert(Mesh.UVs.end(), {U, V});
			}
		}
		for (int32 Y = 0; Y < GridCells; ++Y)
		{
			for (int32 X = 0; X < GridCells; ++X)
			{
				const uint32 A = uint32(Y * Side + X);
				Mesh.Indices.insert(Mesh.Indices.end(), {A, A + 1, A + 1 + uint32(Side), A, A + 1 + uint32(Side), A + uint32(Side)});
			}
		}
		return Mesh;
	}

	std::vector<uint32_t> MinimalChecker(int32 Size, int32 Cells)
	{
		std::vector<uint32_t> Pixels(size_t(Size) * Size);
		const int32 Cell = Size / Cells;
		for (int32 Y = 0; Y < Size; ++Y)
		{
			for (int32 X = 0; X < Size; ++X)
			{
				const FColor C = ((X / Cell + Y / Cell) % 2 == 0) ? FColor(230, 230, 230) : FColor(40, 40, 160);
				Pixels[size_t(Y) * Size + X] = C.ToPackedARGB();
			}
		}
		return Pixels;
	}

	float MinimalCoverage(const std::vector<uint8_t>& Pixels)
	{
		int64 Lit = 0;
		for (size_t i = 0; i + 3 < Pixels.size(); i += 4)
		{
			Lit += Pixels[i + 3] > 128 ? 1 : 0;
		}
		return float(double(Lit) / double(Pixels.size() / 4));
	}

	enum class ESunCase
	{
		NoShadows,
		MovingSun,
		StillSun,
	};

	constexpr float SunPitch = -50.f;
	constexpr float SunYaw = 30.f;
	constexpr float SunTurnPerFrame = 0.01f;
	constexpr int SunMapSize = 2048;

	// The sun's orthographic view-projection over the grid, fitted as the renderer fits its map:
	// light space X right, Y up, Z along the light, the grid's rectangle in it and its depth range.
	FMatrix44f SunViewProjection(const FVector& SunDirection)
	{
		const FVector F = SunDirection.GetSafeNormal();
		const FVector UpHint = FMath::Abs(F.Z) < 0.99 ? FVector(0, 0, 1) : FVector(1, 0, 0);
		const FVector R = (UpHint ^ F).GetSafeNormal();
		const FVector U = F ^ R;
		FBox Light(ForceInit);
		for (int32 i = 0; i < 4; ++i)
		{
			const FVector C((i & 1) ? GridSize * 0.5 : -GridSize * 0.5, (i & 2) ? GridSize * 0.5 : -GridSize * 0.5, 0.0);
			Light += FVector(C | R, C | U, C | F);
		}
		const FVector2D Centre((Light.Min.X + Light.Max.X) * 0.5, (Light.Min.Y + Light.Max.Y) * 0.5);
		const FVector2D Half((Light.Max.X - Light.Min.X) * 0.5 + 1.0, (Light.Max.Y - Light.Min.Y) * 0.5 + 1.0);
		const double Near = Light.Min.Z - 1.0;
		const double Far = Light.Max.Z + 1.0;
		const FMatrix View(FPlane(R.X, U.X, F.X, 0), FPlane(R.Y, U.Y, F.Y, 0), FPlane(R.Z, U.Z, F.Z, 0), FPlane(-Centre.X, -Centre.Y, -Near, 1));
		FMatrix Ortho(ForceInit);
		Ortho.M[0][0] = 1.0 / Half.X;
		Ortho.M[1][1] = 1.0 / Half.Y;
		Ortho.M[2][2] = 1.0 / (Far - Near);
		Ortho.M[3][3] = 1.0;
		return FMatrix44f(View * Ortho);
	}

	void BM_RendererOverMinimalGL(benchmark::State& State, ESunCase Case)
	{
		const bool bShadows = Case != ESunCase::NoShadows;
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
		UStaticMesh* Grid = RendererTest::MakeGrid(GridSize, GridCells);
		Scene.Plane->GetStaticMeshComponent()->SetStaticMesh(Grid);
		const FVector Eye(-900, 0, 500);
		const FSceneView View = FSceneView::Make(Eye, (FVector(200, 0, 0) - Eye).Rotation(), 75.f, FrameSize);
		FSceneViewFamily Family = RendererTest::MakeFamily(World, View, FrameSize);
		FEngineShowFlags Flags(ESFIM_Game);
		Flags.SetDynamicShadows(bShadows);
		Family.EngineShowFlags = &Flags;

		ADirectionalLight* Sun = nullptr;
		for (TActorIterator<ADirectionalLight> It(World); It && Sun == nullptr; ++It)
		{
			Sun = *It;
		}
		if (Sun == nullptr)
		{
			State.SkipWithError("The scene has no sun");
			return;
		}

		FMinimalGLProgram Minimal;
		const FMatrix44f ViewProjection(View.GetViewMatrix() * View.ProjectionMatrix);
		const float SunColor[3] = {8.f, 8.f, 8.f};
		const float SkyColor[3] = {0.5f, 0.5f, 0.5f};
		if (!Minimal.Open(FrameSize.X, FrameSize.Y) || !Minimal.LoadMesh(MinimalGrid(), MinimalChecker(64, 8), 64)
			|| (bShadows && !Minimal.LoadShadowMap(SunMapSize)))
		{
			State.SkipWithError("The minimal GL program could not start");
			return;
		}
		// Both sides light the grid from the sun's direction of the frame, and with shadows the plain
		// program draws its map whenever the sun has turned (once under a still sun).
		int64 Frame = 0;
		auto MinimalFrame = [&](float Yaw) {
			const FVector Direction = FRotator(SunPitch, Yaw, 0).Vector();
			const float SunDirection[3] = {float(Direction.X), float(Direction.Y), float(Direction.Z)};
			if (bShadows && (Case == ESunCase::MovingSun || Minimal.GetShadowMapsDrawn() == 0))
			{
				const FMatrix44f Light = SunViewProjection(Direction);
				Minimal.DrawShadowMap(&Light.M[0][0]);
			}
			Minimal.DrawMesh(&ViewProjection.M[0][0], SunDirection, SunColor, SkyColor);
		};
		auto SunYawOf = [Case](int64 FrameIndex) {
			return SunYaw + (Case == ESunCase::MovingSun ? SunTurnPerFrame * float(FrameIndex) : 0.f);
		};
		FRenderedImage Image;
		// The first frames upload the geometry; they are not measured.
		MinimalFrame(SunYawOf(Frame));
		Sun->SetActorRotation(FRotator(SunPitch, SunYawOf(Frame), 0));
		if (!GetSceneRenderer()->RenderToImage(Family, Image))
		{
			State.SkipWithError("The frame could not be drawn");
			return;
		}
		const int MapsBefore = Minimal.GetShadowMapsDrawn();
		double RendererSeconds = 0.0;
		double MinimalSeconds = 0.0;
		double RendererCPU = 0.0;
		double MinimalCPU = 0.0;
		for (auto _ : State)
		{
			++Frame;
			const float Yaw = SunYawOf(Frame);
			const double Start = Now();
			const double StartCPU = ProcessSeconds();
			MinimalFrame(Yaw);
			const double Middle = Now();
			const double MiddleCPU = ProcessSeconds();
			Sun->SetActorRotation(FRotator(SunPitch, Yaw, 0));
			GetSceneRenderer()->RenderToImage(Family, Image);
			const double End = Now();
			const double EndCPU = ProcessSeconds();
			benchmark::DoNotOptimize(Image.Pixels.GetData());
			MinimalSeconds += Middle - Start;
			RendererSeconds += End - Middle;
			MinimalCPU += MiddleCPU - StartCPU;
			RendererCPU += EndCPU - MiddleCPU;
			State.SetIterationTime(End - Middle);
		}
		const int64 Drawn = FRendererModule::GetLastTriangleCount();
		const float Covered = RendererTest::Fraction(Image, 0.f, 0.f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.5f; });
		const float MinimalCovered = MinimalCoverage(Minimal.GetPixels());
		if (Drawn != GridTriangles || Covered < 0.6f || MinimalCovered < 0.6f || Image.Size != FrameSize)
		{
			State.SkipWithError("A frame did not hold the million triangles it names");
			return;
		}
		// A moving sun turned every frame and the plain program drew a map for each; a still one
		// kept its map.
		const int MapsDrawn = Minimal.GetShadowMapsDrawn() - MapsBefore;
		const int64 ExpectedMaps = Case == ESunCase::MovingSun ? int64(State.iterations()) : 0;
		const double Turned = Sun->GetActorRotation().Yaw - SunYaw;
		if (MapsDrawn != ExpectedMaps || FMath::Abs(Turned - SunYawOf(Frame) + SunYaw) > 1e-3)
		{
			State.SkipWithError("The sun did not turn as the case names, or the plain program's maps do not match it");
			return;
		}
		const double Frames = double(State.iterations());
		State.counters["renderer_ms"] = RendererSeconds / Frames * 1e3;
		State.counters["minimal_ms"] = MinimalSeconds / Frames * 1e3;
		State.counters["renderer_over_minimal"] = RendererSeconds / MinimalSeconds;
		State.counters["cpu_ratio"] = RendererCPU / MinimalCPU;
		State.counters["triangles"] = double(Drawn);
		State.counters["lp_threads"] = double(DriverThreads());
		State.counters["covered"] = Covered;
		State.counters["sun_turned_degrees"] = FMath::RoundToDouble(Turned * 1e4) / 1e4;
		State.counters["minimal_maps_drawn"] = double(MapsDrawn);
		State.SetLabel(TCHAR_TO_UTF8(*GetSceneRenderer()->GetDescription()));
	}
}

namespace
{
	// The quads' stages, compiled for the graph and for the plain GL program alike.
	const TCHAR* const QuadSource = TEXT(R"GLSL(
#if VERTEX_SHADER
uniform samplerBuffer Instances;
out vec4 vColor;
void MainVS()
{
	vec4 I = texelFetch(Instances, gl_InstanceID);
	vec2 Corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
	vColor = vec4(fract(I.w * 0.618), fract(I.w * 0.382), 0.5, 1.0);
	gl_Position = vec4(I.xy + Corner * I.z, 0.5, 1.0);
}
#endif
#if PIXEL_SHADER
in vec4 vColor;
layout(location = 0) out vec4 OutColor;
void MainPS()
{
	OutColor = vColor;
}
#endif
)GLSL");

	BEGIN_SHADER_PARAMETER_STRUCT(FBenchQuadParameters, )
		SHADER_PARAMETER_RDG_BUFFER_SRV(Buffer<float4>, Instances)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
}

class FBenchQuadVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FBenchQuadVS);
	SHADER_USE_PARAMETER_STRUCT(FBenchQuadVS, FGlobalShader);
	using FParameters = FBenchQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FBenchQuadVS, "/RenderBenchmarks/Quads.glsl", "MainVS", SF_Vertex);

class FBenchQuadPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FBenchQuadPS);
	SHADER_USE_PARAMETER_STRUCT(FBenchQuadPS, FGlobalShader);
	using FParameters = FBenchQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FBenchQuadPS, "/RenderBenchmarks/Quads.glsl", "MainPS", SF_Pixel);

namespace
{
	constexpr int32 NumQuads = 1000000;

	// One frame of the quads through the graph; the picture is kept in Picture when asked.
	void DrawQuadsThroughGraph(const TRefCountPtr<FRDGPooledBuffer>& Instances, TArray<FLinearColor>* Picture)
	{
		FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList(), RDG_EVENT_NAME("Quads"));
		FRDGTextureRef Target = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FrameSize, PF_R8G8B8A8, FClearValueBinding::Transparent, ETextureCreateFlags::RenderTargetable), TEXT("Quads"));
		FBenchQuadParameters* Parameters = GraphBuilder.AllocParameters<FBenchQuadParameters>();
		Parameters->Instances = GraphBuilder.CreateSRV(GraphBuilder.RegisterExternalBuffer(Instances), PF_A32B32G32R32F);
		Parameters->RenderTargets[0] = FRenderTargetBinding(Target, ERenderTargetLoadAction::EClear);
		TShaderMapRef<FBenchQuadVS> VS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		TShaderMapRef<FBenchQuadPS> PS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		GraphBuilder.AddPass(RDG_EVENT_NAME("InstancedQuads"), Parameters, ERDGPassFlags::Raster, [Parameters, VS, PS](FRHICommandList& RHICmdList) {
			RHICmdList.SetViewport(0.f, 0.f, 0.f, float(FrameSize.X), float(FrameSize.Y), 1.f);
			RendererTest::SetDrawPipeline(RHICmdList, VS.GetVertexShader(), PS.GetPixelShader());
			SetShaderParameters(RHICmdList, VS, VS.GetVertexShader(), *Parameters);
			SetShaderParameters(RHICmdList, PS, PS.GetPixelShader(), *Parameters);
			RHICmdList.DrawPrimitive(0, 2, NumQuads);
		});
		GraphBuilder.Execute();
		GraphBuilder.RHICmdList.ImmediateFlush();
		if (Picture)
		{
			GDynamicRHI->ReadTexture(Target->GetRHI(), 0, *Picture);
		}
	}

	void BM_RenderGraphQuadsOverRawGL(benchmark::State& State)
	{
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			State.SkipWithError("No EGL device can be opened");
			return;
		}
		RendererTest::FTestShaderFolder Shaders(TEXT("/RenderBenchmarks"), {{TEXT("Quads.glsl"), QuadSource}});
		if (!TShaderMapRef<FBenchQuadVS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)).IsValid()
			|| !TShaderMapRef<FBenchQuadPS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)).IsValid())
		{
			State.SkipWithError("The quad shaders do not compile");
			return;
		}
		// Small quads anywhere on the picture: (x, y, size, colour index).
		std::mt19937 Random(7);
		std::uniform_real_distribution<float> Place(-1.f, 0.995f);
		std::vector<float> Instances;
		Instances.reserve(size_t(NumQuads) * 4);
		for (int32 i = 0; i < NumQuads; ++i)
		{
			Instances.insert(Instances.end(), {Place(Random), Place(Random), 0.004f, float(i % 97)});
		}
		FMinimalGLProgram Raw;
		if (!Raw.Open(FrameSize.X, FrameSize.Y) || !Raw.LoadQuads(Instances, TCHAR_TO_UTF8(QuadSource)))
		{
			State.SkipWithError("The plain GL program could not start");
			return;
		}
		FRHIResourceCreateInfo Info(TEXT("QuadInstances"));
		Info.InitialData = Instances.data();
		Info.InitialDataSize = uint32(Instances.size() * sizeof(float));
		const uint32 Bytes = Info.InitialDataSize;
		const TRefCountPtr<FRDGPooledBuffer> Pooled(new FRDGPooledBuffer(
			GDynamicRHI->CreateBuffer(Bytes, EBufferUsageFlags::ShaderResource, 16, Info), FRDGBufferDesc::CreateBufferDesc(16, uint32(NumQuads)), TEXT("QuadInstances")));
		// First frames compile and allocate; they are not measured.
		Raw.DrawQuads(NumQuads);
		DrawQuadsThroughGraph(Pooled, nullptr);
		double GraphSeconds = 0.0;
		double RawSeconds = 0.0;
		for (auto _ : State)
		{
			const double Start = Now();
			Raw.DrawQuads(NumQuads);
			const double Middle = Now();
			DrawQuadsThroughGraph(Pooled, nullptr);
			const double End = Now();
			RawSeconds += Middle - Start;
			GraphSeconds += End - Middle;
			State.SetIterationTime(End - Middle);
		}
		// Both pictures hold the same quads.
		TArray<FLinearColor> Picture;
		DrawQuadsThroughGraph(Pooled, &Picture);
		Raw.DrawQuads(NumQuads);
		Raw.ReadBackPicture();
		const std::vector<uint8_t>& RawPixels = Raw.GetPixels();
		int64 Covered = 0;
		int64 Same = 0;
		// Plain GL reads rows from the bottom; the graph's textures hold the top row first.
		for (int32 i = 0; i < Picture.Num() && RawPixels.size() == size_t(Picture.Num()) * 4; ++i)
		{
			const int32 X = i % FrameSize.X;
			const int32 Y = i / FrameSize.X;
			const bool bGraph = Picture[i].A > 0.5f;
			Covered += bGraph ? 1 : 0;
			Same += bGraph == (RawPixels[(size_t(FrameSize.Y - 1 - Y) * FrameSize.X + X) * 4 + 3] > 128) ? 1 : 0;
		}
		if (Picture.Num() != FrameSize.X * FrameSize.Y || Covered < Picture.Num() / 10 || Same < int64(Picture.Num()) * 999 / 1000)
		{
			State.SkipWithError("The two pictures do not hold the same quads");
			return;
		}
		const double Frames = double(State.iterations());
		State.counters["graph_ms"] = GraphSeconds / Frames * 1e3;
		State.counters["raw_ms"] = RawSeconds / Frames * 1e3;
		State.counters["graph_over_raw"] = GraphSeconds / RawSeconds;
		State.counters["quads"] = double(NumQuads);
		State.counters["covered"] = double(Covered) / double(Picture.Num());
	}
}

BENCHMARK(BM_RenderGraphQuadsOverRawGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// With the sun's shadow map under a turning sun and a still one, and without shadows.
BENCHMARK_CAPTURE(BM_RendererOverMinimalGL, ShadowedMovingSun, ESunCase::MovingSun)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RendererOverMinimalGL, ShadowedStillSun, ESunCase::StillSun)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RendererOverMinimalGL, Unshadowed, ESunCase::NoShadows)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
