// Live mirrors: the scene's mirror geometry analysed into panes and cube meshes (bad geometry
// ignored), the capture framed from the camera's mirror image, and a pane's picture showing what
// stands in front of it through the engine's scene capture.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Engine/Engine.h"
#include "Engine/StaticMeshActor.h"
#include "Data/VornicGeometry.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/VornicBasicMaterial.h"
#include "RendererTestScene.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "StereoRendering.h"
#include "Tools/VornicMirrorCaptures.h"

namespace
{
	// A geometry from world-space corners and triangle indices (taken as they are, bad ones too).
	TSharedPtr<FVornicGeometry> MakeGeometry(const TArray<FVector>& Points, const TArray<uint32>& Indices)
	{
		TSharedPtr<FVornicGeometry> Geometry = MakeShared<FVornicGeometry>();
		Geometry->PositionTable = MakeShared<FVornicPositionTable>();
		Geometry->PositionTable->Init(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			(*Geometry->PositionTable)[Index] = FVector3f(Points[Index]);
		}
		Geometry->PositionTable->UpdateBounds();
		Geometry->IndexTable = MakeShared<FVornicIndexTable>();
		Geometry->IndexTable->Init(Indices.Num());
		for (int32 Index = 0; Index < Indices.Num(); ++Index)
		{
			(*Geometry->IndexTable)[Index] = Indices[Index];
		}
		return Geometry;
	}

	// A rectangle facing -X at X, Width along Y and Height along Z, centred on (X, Y, Z).
	TSharedPtr<FVornicGeometry> MakeQuad(const FVector& Centre, double Width, double Height)
	{
		const double W = Width / 2.0;
		const double H = Height / 2.0;
		return MakeGeometry({Centre + FVector(0, -W, -H), Centre + FVector(0, W, -H), Centre + FVector(0, W, H), Centre + FVector(0, -W, H)}, {0, 2, 1, 0, 3, 2});
	}

	// A mirror: a viewer mesh component of the mirror material on an actor of its own.
	UVornicStaticMeshComponent* MakeMirror(UWorld* World, const TSharedPtr<FVornicGeometry>& Geometry, UMaterialInterface* Parent = nullptr)
	{
		AActor* Holder = World->SpawnActor<AActor>();
		UVornicStaticMeshComponent* Mesh = NewObject<UVornicStaticMeshComponent>(Holder);
		Holder->SetRootComponent(Mesh);
		Mesh->RegisterComponent();
		Mesh->CreateMeshSection(0, Geometry, false);
		UMaterialInterface* Master = Parent ? Parent : LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/Mirror.Mirror"));
		Mesh->SetMaterial(0, UVornicBasicMaterial::Create(EVornicMaterialType::eVornicMirror, Master, Mesh));
		return Mesh;
	}

	class MirrorPanesTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<VornicPlayTests::FPlayWorld>();
			Mirrors = World->GetWorld()->SpawnActor<AVornicMirrorCaptures>();
		}
		void Collect()
		{
			Panes.Reset();
			Cubes.Reset();
			Mirrors->CollectPanes(Panes, Cubes);
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> World;
		AVornicMirrorCaptures* Mirrors = nullptr;
		TArray<FMirrorPane> Panes;
		TArray<UVornicStaticMeshComponent*> Cubes;
	};
}

TEST_F(MirrorPanesTest, AFlatMirrorIsOnePaneAndSmallOrBrokenGeometryNone)
{
	UVornicStaticMeshComponent* Glass = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200));
	Collect();
	ASSERT_EQ(Panes.Num(), 1);
	EXPECT_TRUE(Cubes.IsEmpty());
	const FMirrorPane& Pane = Panes[0];
	EXPECT_NEAR(FMath::Abs(Pane.Normal.X), 1.0, 1e-9);
	EXPECT_NEAR(Pane.HalfSize.X, 50.0, 1e-6);
	EXPECT_NEAR(Pane.HalfSize.Y, 100.0, 1e-6);
	EXPECT_NEAR(Pane.Area, 20000.0, 1e-6);
	EXPECT_NEAR(Pane.MinDistance, 300.0, 1e-6);
	EXPECT_NEAR(Pane.MaxDistance, 300.0, 1e-6);
	EXPECT_NEAR(FVector::DotProduct(Pane.Center, Pane.Normal), 0.0, 1e-9);
	ASSERT_EQ(Pane.Meshes.Num(), 1);
	EXPECT_EQ(Pane.Meshes[0].Get(), Glass);
	Glass->GetOwner()->Destroy();

	// Geometry that holds no usable mirror: nothing, and no crash.
	const TArray<TSharedPtr<FVornicGeometry>> Bad = {
		// Below 200 cm².
		MakeQuad(FVector(300, 0, 150), 10, 10),
		// Every triangle degenerate (repeated or collinear corners).
		MakeGeometry({FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)}, {0, 1, 2, 0, 0, 1}),
		// Indices outside the positions, and an index count that is not a multiple of three.
		MakeGeometry({FVector(0, 0, 0), FVector(0, 100, 0), FVector(0, 100, 100)}, {0, 1, 7, 9, 8, 7, 0, 1}),
		// Positions that are not numbers.
		MakeGeometry({FVector(NAN, 0, 0), FVector(0, 100, 0), FVector(0, 100, 100)}, {0, 1, 2}),
	};
	for (int32 Index = 0; Index < Bad.Num(); ++Index)
	{
		UVornicStaticMeshComponent* Mesh = MakeMirror(World->GetWorld(), Bad[Index]);
		Collect();
		EXPECT_TRUE(Panes.IsEmpty()) << Index;
		EXPECT_TRUE(Cubes.IsEmpty()) << Index;
		Mesh->GetOwner()->Destroy();
	}
}

TEST_F(MirrorPanesTest, SideBySideMirrorsShareAPaneAndABoxIsCubeMapped)
{
	// Two coplanar mirrors 1 cm apart in depth form one pane covering both.
	UVornicStaticMeshComponent* Left = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, -100, 150), 100, 100));
	UVornicStaticMeshComponent* Right = MakeMirror(World->GetWorld(), MakeQuad(FVector(301, 100, 150), 100, 100));
	Collect();
	ASSERT_EQ(Panes.Num(), 1);
	EXPECT_NEAR(Panes[0].HalfSize.X, 150.0, 1e-6);
	EXPECT_EQ(Panes[0].Meshes.Num(), 2);
	Left->GetOwner()->Destroy();
	Right->GetOwner()->Destroy();

	// No plane of a box holds 60 % of its mirror: it gets a cube capture instead.
	UVornicStaticMeshComponent* Box = MakeMirror(World->GetWorld(), VornicPlayTests::MakeBoxGeometry(FVector(-50.0), FVector(50.0)));
	Collect();
	EXPECT_TRUE(Panes.IsEmpty());
	ASSERT_EQ(Cubes.Num(), 1);
	EXPECT_EQ(Cubes[0], Box);
}

TEST_F(MirrorPanesTest, TargetsFollowTheViewportAndCapturesStopWhenTurnedOff)
{
	struct FCase
	{
		FVector2D Viewport;
		int32 Width;
		int32 Height;
	};
	const FCase Cases[] = {{{1920, 1080}, 1024, 576}, {{1080, 1920}, 576, 1024}, {{100, 800}, 256, 1024}};
	UGameViewportClient* Saved = GEngine->GameViewport;
	GEngine->GameViewport = World->Viewport;
	for (const FCase& Case : Cases)
	{
		World->Viewport->SetViewportSize(Case.Viewport);
		int32 Width = 0;
		int32 Height = 0;
		Mirrors->TargetSize(1024, Width, Height);
		EXPECT_EQ(Width, Case.Width);
		EXPECT_EQ(Height, Case.Height);
	}
	// With a stereo device drawing, targets are square whatever the window.
	struct FStereo final : IStereoRendering
	{
		bool bOn = true;
		bool IsStereoEnabled() const override { return bOn; }
		bool EnableStereo(bool bStereo) override { return bOn = bStereo; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
	};
	TSharedPtr<IStereoRendering, ESPMode::ThreadSafe> SavedStereo = GetEngineStereoRenderingDevice();
	GetEngineStereoRenderingDevice() = MakeShared<FStereo, ESPMode::ThreadSafe>();
	int32 Width = 0;
	int32 Height = 0;
	Mirrors->TargetSize(1024, Width, Height);
	EXPECT_EQ(Width, 1024);
	EXPECT_EQ(Height, 1024);
	GetEngineStereoRenderingDevice()->EnableStereo(false);
	Mirrors->TargetSize(1024, Width, Height);
	EXPECT_EQ(Width, 256) << "a stereo device that does not draw leaves the window's aspect";
	GetEngineStereoRenderingDevice() = SavedStereo;
	GEngine->GameViewport = Saved;

	MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200));
	Mirrors->Rebuild();
	EXPECT_EQ(Mirrors->GetPanes().Num(), 1);
	IConsoleVariable* Switch = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.MirrorCaptures"));
	ASSERT_NE(Switch, nullptr);
	Switch->Set(0);
	World->TickFor(1.1f);
	EXPECT_TRUE(Mirrors->GetPanes().IsEmpty());
	Switch->Set(1);
	World->TickFor(1.1f);
	EXPECT_EQ(Mirrors->GetPanes().Num(), 1);
}

// The picture ------------------------------------------------------------------------------------------

TEST(MirrorPicture, APanesCaptureShowsWhatStandsInFrontOfIt)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	TUniquePtr<FTestWorld> Test = RendererTest::MakePlayableWorld();
	UWorld* World = Test->GetWorld();
	const RendererTest::FCubeScene Scene = RendererTest::BuildCubeScene(World);
	const FIntPoint Size(320, 180);
	ASSERT_NE(RendererTest::AddViewportPlayer(*Test, RendererTest::CubeSceneView(Size), 60.f), nullptr);
	Test->Tick(1.f / 60.f);
	// A mirror 3 m behind the red cube, facing the camera that looks at the cube from 4 m before it.
	MakeMirror(World, MakeQuad(FVector(300, 0, 100), 400, 300));
	AVornicMirrorCaptures* Mirrors = World->SpawnActor<AVornicMirrorCaptures>();
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	auto RedShare = [](const FMirrorPane& Pane)
	{
		USceneCaptureComponent2D* Capture = Pane.Capture.Get();
		UTextureRenderTarget2D* Target = Pane.Target.Get();
		if (!Capture || !Target)
		{
			return -1.0;
		}
		Capture->CaptureScene();
		TArray<FColor> Pixels;
		if (!Target->GameThread_GetRenderTargetResource() || !Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels) || Pixels.IsEmpty())
		{
			return -1.0;
		}
		int32 Red = 0;
		for (const FColor& C : Pixels)
		{
			// The cube's far side, which the mirror shows, is in its own shade: red, not bright.
			Red += (C.R > 40 && 2 * C.G < C.R && 2 * C.B < C.R) ? 1 : 0;
		}
		return double(Red) / Pixels.Num();
	};
	const FMirrorPane& Pane = Mirrors->GetPanes()[0];
	// The capture stands at the camera's mirror image behind the glass, looking back at the cube.
	ASSERT_TRUE(Pane.Capture.IsValid());
	EXPECT_NEAR(Pane.Capture->GetComponentLocation().X, 1000.0, 1.0);
	EXPECT_EQ(Pane.Side, -1);
	EXPECT_TRUE(Pane.Capture->bUseCustomProjectionMatrix);
	EXPECT_GT(RedShare(Pane), 0.02);
	// Without the cube in front of the mirror its picture has no red.
	Scene.Cube->SetActorHiddenInGame(true);
	EXPECT_LT(RedShare(Pane), 0.001);
}
