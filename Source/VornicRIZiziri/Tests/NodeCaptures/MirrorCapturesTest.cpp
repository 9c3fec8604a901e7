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
#include "GameFramework/GameUserSettings.h"
#include "GameFramework/PlayerController.h"
#include "Camera/PlayerCameraManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/VornicBasicMaterial.h"
#include "Math/RotationMatrix.h"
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

	// Three 1 m² faces meeting at a corner near Centre: one mesh spanning three planes equally.
	TSharedPtr<FVornicGeometry> MakeCorner(const FVector& C)
	{
		return MakeGeometry({C + FVector(0, -50, -50), C + FVector(0, 50, -50), C + FVector(0, 50, 50), C + FVector(0, -50, 50),
								C + FVector(-100, -50, -50), C + FVector(0, -50, -50), C + FVector(0, -50, 50), C + FVector(-100, -50, 50),
								C + FVector(-100, -50, -50), C + FVector(0, -50, -50), C + FVector(0, 50, -50), C + FVector(-100, 50, -50)},
			{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 8, 10, 9, 8, 11, 10});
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

	// A master with none of the live-reflection parameters (the content's mirror masters have them
	// all): a mesh of it shows a single pane at most, and gets no dynamic material.
	UMaterial* MakePlainMaster()
	{
		return NewObject<UMaterial>();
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
	UVornicStaticMeshComponent* Box = MakeMirror(World->GetWorld(), VornicPlayTests::MakeBoxGeometry(FVector(-50.0), FVector(50.0)), MakePlainMaster());
	Collect();
	EXPECT_TRUE(Panes.IsEmpty());
	ASSERT_EQ(Cubes.Num(), 1);
	EXPECT_EQ(Cubes[0], Box);
}

TEST_F(MirrorPanesTest, AMaterialGetsAtMostSixPanesAndOnlyItsFirstMayBeSmall)
{
	// Seven separate 1 m² mirrors of one material: six panes.
	TArray<UVornicStaticMeshComponent*> Seven;
	for (int32 Index = 0; Index < 7; ++Index)
	{
		Seven.Add(MakeMirror(World->GetWorld(), MakeQuad(FVector(300 + 20 * Index, 0, 150), 100, 100)));
		Seven.Last()->SetMaterial(0, Seven[0]->GetMaterial(0));
	}
	Collect();
	EXPECT_EQ(Panes.Num(), 6);
	EXPECT_TRUE(Cubes.IsEmpty());
	for (UVornicStaticMeshComponent* Mesh : Seven)
	{
		Mesh->GetOwner()->Destroy();
	}

	// A 0.3 m² mirror second to a larger one of its material: no pane, and no cube either.
	UVornicStaticMeshComponent* Large = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200));
	UVornicStaticMeshComponent* Small = MakeMirror(World->GetWorld(), MakeQuad(FVector(350, 500, 150), 50, 60));
	Small->SetMaterial(0, Large->GetMaterial(0));
	Collect();
	ASSERT_EQ(Panes.Num(), 1);
	ASSERT_EQ(Panes[0].Meshes.Num(), 1);
	EXPECT_EQ(Panes[0].Meshes[0].Get(), Large);
	EXPECT_TRUE(Cubes.IsEmpty());
	Large->GetOwner()->Destroy();
	Small->GetOwner()->Destroy();

	// A mesh over three planes whose material shows a single pane: its best third is too little, so a cube.
	UVornicStaticMeshComponent* Corner = MakeMirror(World->GetWorld(), MakeCorner(FVector(400, 0, 150)), MakePlainMaster());
	Collect();
	EXPECT_TRUE(Panes.IsEmpty());
	ASSERT_EQ(Cubes.Num(), 1);
	EXPECT_EQ(Cubes[0], Corner);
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

TEST_F(MirrorPanesTest, TheCaptureStandsAtTheCamerasImageOnTheSideItLooksFrom)
{
	MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200));
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	auto View = [](const FVector& Location, const FVector& Forward)
	{
		FViewSample Sample;
		const FRotationMatrix Axes(Forward.Rotation());
		Sample.Location = Location;
		Sample.Forward = Axes.GetScaledAxis(EAxis::X);
		Sample.Right = Axes.GetScaledAxis(EAxis::Y);
		Sample.Up = Axes.GetScaledAxis(EAxis::Z);
		Sample.TanHalfFov = FVector2D(1.15, 1.15);
		return Sample;
	};
	struct FCase
	{
		const char* Name;
		FVector Location;
		FVector Forward;
		int32 Side;
		double CaptureX;
	};
	// The pane lies on X = 300 with its canonical normal along +X.
	const FCase Cases[] = {
		{"in front, from the -X side", FVector(0, 0, 150), FVector(1, 0, 0), -1, 600.0},
		{"0.4 cm before the +X face: 1 cm behind the plane", FVector(300.4, -40, 150), FVector(-0.1, 1, 0), 1, 299.0},
		{"on the mid plane counts as the +X side", FVector(300, -40, 150), FVector(-0.1, 1, 0), 1, 299.0},
	};
	for (const FCase& Case : Cases)
	{
		FMirrorPane Pane = Mirrors->GetPanes()[0];
		const FViewSample Sample = View(Case.Location, Case.Forward);
		ASSERT_TRUE(Mirrors->PlaceCapture(Pane, Sample, false)) << Case.Name;
		EXPECT_GT(Pane.Score, 0.0) << Case.Name;
		ASSERT_TRUE(Mirrors->PlaceCapture(Pane, Sample, true)) << Case.Name;
		EXPECT_EQ(Pane.Side, Case.Side) << Case.Name;
		EXPECT_NEAR(Pane.Capture->GetComponentLocation().X, Case.CaptureX, 1e-6) << Case.Name;
		EXPECT_NEAR(Pane.MirrorPlane.W, Case.Side * 300.0, 1e-3) << Case.Name;
	}
	// Behind the camera: both modes fail and the score is left alone.
	FMirrorPane Pane = Mirrors->GetPanes()[0];
	Pane.Score = 0.77;
	Pane.Side = 5;
	const FViewSample Away = View(FVector(0, 0, 150), FVector(-1, 0, 0));
	EXPECT_FALSE(Mirrors->PlaceCapture(Pane, Away, false));
	EXPECT_FALSE(Mirrors->PlaceCapture(Pane, Away, true));
	EXPECT_EQ(Pane.Score, 0.77);
	EXPECT_EQ(Pane.Side, 5);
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

// Materials ---------------------------------------------------------------------------------------------

namespace
{
	// A master that takes live reflections: the scalar the captures look for, and the pane count.
	UMaterial* MakeCaptureMaster()
	{
		UMaterial* Master = NewObject<UMaterial>();
		Master->SetScalarParameterDefault(TEXT("MirrorCaptureAmount"), 0.f);
		Master->SetScalarParameterDefault(TEXT("MirrorPaneCount"), 0.f);
		for (int32 Slot = 0; Slot < 4; ++Slot)
		{
			Master->SetTextureParameterDefault(Slot == 0 ? FName(TEXT("MirrorTexture")) : FName(*FString::Printf(TEXT("MirrorTexture%d"), Slot)), nullptr);
			Master->SetVectorParameterDefault(FName(*FString::Printf(TEXT("MirrorPlane%d"), Slot)), FLinearColor::Black);
		}
		return Master;
	}

	UMaterialInstanceDynamic* WornDynamic(const UVornicStaticMeshComponent* Mesh)
	{
		return Cast<UMaterialInstanceDynamic>(Mesh->GetMirrorOverride());
	}
}

TEST(MirrorPicture, TheViewShowsAPanesReflectionWhereTheMirrorIsAndNotAtAmountZero)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	TUniquePtr<FTestWorld> Test = RendererTest::MakePlayableWorld();
	UWorld* World = Test->GetWorld();
	RendererTest::BuildCubeScene(World);
	const FIntPoint Size(320, 180);
	const FSceneView View = RendererTest::CubeSceneView(Size);
	ASSERT_NE(RendererTest::AddViewportPlayer(*Test, View, 70.f), nullptr);
	Test->Tick(1.f / 60.f);
	// A green box behind the camera (never in its view) and, 3 m before the camera, a mirror of
	// the content's mirror material facing it: only the reflection can bring green into the view.
	RendererTest::Place(World, RendererTest::MakeCube(200.f), RendererTest::MakeMaterial(FLinearColor(0.02f, 0.8f, 0.02f)), FVector(-800, 150, 150));
	UVornicStaticMeshComponent* Glass = MakeMirror(World, MakeQuad(FVector(300, 0, 150), 400, 300));
	AVornicMirrorCaptures* Mirrors = World->SpawnActor<AVornicMirrorCaptures>();
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	ASSERT_NE(WornDynamic(Glass), nullptr) << "the mirror master takes live reflections";
	Mirrors->GetPanes()[0].Capture->CaptureScene();

	auto Green = [](const FLinearColor& C) { return C.G > 0.02f && C.G > 2.f * C.R && C.G > 2.f * C.B; };
	auto Render = [&](const TCHAR* Name)
	{
		FRenderedImage Image;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World, View, Size), Image));
		RendererTest::Dump(Image, Name);
		return Image;
	};
	// The box's mirror image stands 22 m out, 1.5 m right of the camera's horizontal: just right of
	// the middle, about 15 % down the picture (the camera looks down 15 degrees). As far left (where
	// a picture flipped sideways would put it) and lower down the mirror shows floor and sky.
	const FRenderedImage Shown = Render(TEXT("MirrorReflection"));
	EXPECT_GT(RendererTest::Fraction(Shown, 0.54f, 0.12f, 0.58f, 0.18f, Green), 0.5f);
	EXPECT_LT(RendererTest::Fraction(Shown, 0.42f, 0.08f, 0.46f, 0.22f, Green), 0.01f);
	EXPECT_LT(RendererTest::Fraction(Shown, 0.f, 0.3f, 1.f, 1.f, Green), 0.01f);

	WornDynamic(Glass)->SetScalarParameterValue(TEXT("MirrorCaptureAmount"), 0.f);
	const FRenderedImage Plain = Render(TEXT("MirrorNoReflection"));
	EXPECT_LT(RendererTest::Fraction(Plain, 0.f, 0.f, 1.f, 1.f, Green), 0.001f);
}

TEST_F(MirrorPanesTest, MeshesOfOneMaterialShareADynamicMaterialWithASlotPerPane)
{
	UMaterial* Master = MakeCaptureMaster();
	// Two meshes with one material on one pane.
	UVornicStaticMeshComponent* Left = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, -100, 150), 100, 100), Master);
	UVornicStaticMeshComponent* Right = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 100, 150), 100, 100), Master);
	Right->SetMaterial(0, Left->GetMaterial(0));
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	ASSERT_EQ(Mirrors->GetWearers().Num(), 2);
	const FMirrorWearer& First = Mirrors->GetWearers()[0];
	const FMirrorWearer& Second = Mirrors->GetWearers()[1];
	EXPECT_TRUE(First.Dynamic.IsValid());
	EXPECT_EQ(First.SourceMaterial.Get(), Left->GetMaterial(0));
	EXPECT_EQ(First.PaneCount, 1);
	EXPECT_TRUE(Second.Mesh.IsValid());
	EXPECT_FALSE(Second.Dynamic.IsValid()) << "a later wearer carries only its mesh";
	EXPECT_FALSE(Second.SourceMaterial.IsValid());
	ASSERT_NE(WornDynamic(Left), nullptr);
	EXPECT_EQ(WornDynamic(Left), WornDynamic(Right));
	EXPECT_EQ(Mirrors->GetPanes()[0].Slots.Num(), 1);

	// Turned off: every mesh wears its own material again.
	IConsoleVariable* Switch = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.MirrorCaptures"));
	ASSERT_NE(Switch, nullptr);
	Switch->Set(0);
	Mirrors->Rebuild();
	Switch->Set(1);
	EXPECT_EQ(Left->GetMirrorOverride(), nullptr);
	EXPECT_EQ(Right->GetMirrorOverride(), nullptr);
	EXPECT_TRUE(Mirrors->GetWearers().IsEmpty());
	Left->GetOwner()->Destroy();
	Right->GetOwner()->Destroy();

	// One mesh showing three panes (three faces of a corner): one dynamic material, slots 0, 1, 2.
	UVornicStaticMeshComponent* Corner = MakeMirror(World->GetWorld(), MakeCorner(FVector(400, 0, 150)), Master);
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 3);
	ASSERT_EQ(Mirrors->GetWearers().Num(), 1);
	EXPECT_EQ(Mirrors->GetWearers()[0].PaneCount, 3);
	UMaterialInstanceDynamic* Dynamic = WornDynamic(Corner);
	ASSERT_NE(Dynamic, nullptr);
	float Count = 0.f;
	EXPECT_TRUE(Dynamic->GetScalarParameterValue(FMaterialParameterInfo(TEXT("MirrorPaneCount")), Count));
	EXPECT_EQ(Count, 3.f);
	const TCHAR* Textures[] = {TEXT("MirrorTexture"), TEXT("MirrorTexture1"), TEXT("MirrorTexture2")};
	for (int32 Slot = 0; Slot < 3; ++Slot)
	{
		const FMirrorPane& Pane = Mirrors->GetPanes()[Slot];
		ASSERT_EQ(Pane.Slots.Num(), 1) << Slot;
		EXPECT_EQ(Pane.Slots[0].Slot, Slot);
		UTexture* Texture = nullptr;
		EXPECT_TRUE(Dynamic->GetTextureParameterValue(FMaterialParameterInfo(Textures[Slot]), Texture)) << Slot;
		EXPECT_EQ(Texture, Pane.Target.Get()) << Slot;
		FLinearColor Plane;
		EXPECT_TRUE(Dynamic->GetVectorParameterValue(FMaterialParameterInfo(*FString::Printf(TEXT("MirrorPlane%d"), Slot)), Plane, true)) << Slot;
	}
	// A fourth slot's parameters are not written.
	FLinearColor Unused;
	EXPECT_FALSE(Dynamic->GetVectorParameterValue(FMaterialParameterInfo(TEXT("MirrorPlane3")), Unused, true));

	// A material without the capture scalar keeps its own material and no slot.
	Corner->GetOwner()->Destroy();
	UVornicStaticMeshComponent* Plain = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200), MakePlainMaster());
	Mirrors->Rebuild();
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	EXPECT_EQ(Plain->GetMirrorOverride(), nullptr);
	EXPECT_TRUE(Mirrors->GetPanes()[0].Slots.IsEmpty());
}

TEST_F(MirrorPanesTest, AnEditedMaterialReachesTheMirrorAndAMovedMirrorIsRebuilt)
{
	UMaterial* Master = MakeCaptureMaster();
	Master->SetScalarParameterDefault(TEXT("Roughness"), 0.f);
	UVornicStaticMeshComponent* Glass = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200), Master);
	World->TickFor(0.1f);
	UMaterialInstanceDynamic* Worn = WornDynamic(Glass);
	ASSERT_NE(Worn, nullptr) << "the first tick builds the mirrors";

	// A parameter edit of the scene's material: the same dynamic material takes it within a second.
	Cast<UMaterialInstanceDynamic>(Glass->GetMaterial(0))->SetScalarParameterValue(TEXT("Roughness"), 0.3f);
	World->TickFor(1.1f);
	EXPECT_EQ(WornDynamic(Glass), Worn) << "an edit alone does not rebuild";
	float Roughness = 0.f;
	EXPECT_TRUE(Worn->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Roughness")), Roughness));
	EXPECT_FLOAT_EQ(Roughness, 0.3f);

	// Moving the mirror rebuilds it where it now stands.
	Glass->SetWorldLocation(FVector(0, 0, 40));
	World->TickFor(1.1f);
	ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
	EXPECT_NE(WornDynamic(Glass), Worn);
	EXPECT_NEAR(FVector::DotProduct(Mirrors->GetPanes()[0].Center, Mirrors->GetPanes()[0].Up), 190.0, 1e-6);
}

TEST_F(MirrorPanesTest, TheFirstRankedPaneKeepsItsPlaceUntilAnotherIsClearlyLarger)
{
	// Two 1 m² panes side by side, 10 cm apart in depth, both seen from a camera 3 m before them.
	UVornicStaticMeshComponent* A = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, -100, 150), 100, 100));
	UVornicStaticMeshComponent* B = MakeMirror(World->GetWorld(), MakeQuad(FVector(310, 100, 150), 100, 100));
	APlayerController* Player = World->GetWorld()->GetFirstPlayerController();
	ASSERT_TRUE(Player && Player->PlayerCameraManager);
	AActor* Eye = World->GetWorld()->SpawnActor<AActor>();
	Eye->SetRootComponent(NewObject<USceneComponent>(Eye));
	Eye->GetRootComponent()->RegisterComponent();
	Player->PlayerCameraManager->SetViewTarget(Eye);
	auto RankedFrom = [&](const FVector& Location)
	{
		Eye->SetActorLocation(Location);
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			// Both meshes count as drawn this frame.
			A->SetLastRenderTime(static_cast<float>(World->GetWorld()->GetTimeSeconds()), true);
			B->SetLastRenderTime(static_cast<float>(World->GetWorld()->GetTimeSeconds()), true);
			World->Tick();
		}
		const int32 Active = Mirrors->GetActivePane();
		return Mirrors->GetPanes().IsValidIndex(Active) ? Mirrors->GetPanes()[Active].Meshes[0].Get() : nullptr;
	};
	ASSERT_EQ(RankedFrom(FVector(0, -100, 150)), A) << "straight before A";
	ASSERT_EQ(Mirrors->GetPanes().Num(), 2);
	const FMirrorPane& Second = Mirrors->GetPanes()[Mirrors->GetPanes()[0].Meshes[0].Get() == A ? 1 : 0];
	EXPECT_EQ(Second.Capture->LODDistanceFactor, 2.f) << "the other visible pane draws at twice the detail distance";

	// B a little larger: A keeps the first place.
	EXPECT_EQ(RankedFrom(FVector(0, 40, 150)), A);
	const FMirrorPane& PaneA = Mirrors->GetPanes()[Mirrors->GetPanes()[0].Meshes[0].Get() == A ? 0 : 1];
	EXPECT_GT(Second.Score, PaneA.Score);
	EXPECT_LT(Second.Score, PaneA.Score * 1.3);
	EXPECT_EQ(PaneA.Capture->LODDistanceFactor, 1.f);
	// B clearly larger: it takes the first place.
	EXPECT_EQ(RankedFrom(FVector(150, 100, 150)), B);
	EXPECT_EQ(Second.Capture->LODDistanceFactor, 1.f);
}

TEST_F(MirrorPanesTest, PaneTargetsFollowAreaAndReflectionQuality)
{
	UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	ASSERT_NE(Settings, nullptr);
	const int32 Saved = Settings->GetReflectionQuality();
	UGameViewportClient* SavedViewport = GEngine->GameViewport;
	GEngine->GameViewport = World->Viewport;
	World->Viewport->SetViewportSize(FVector2D(1920, 1080));
	// A 2 m² pane and one of 1 m² (below 20000 cm²).
	UVornicStaticMeshComponent* Large = MakeMirror(World->GetWorld(), MakeQuad(FVector(300, 0, 150), 100, 200));
	struct FCase
	{
		int32 Quality;
		int32 LargeSide;
		int32 SmallSide;
	};
	const FCase Cases[] = {{0, 512, 256}, {1, 1024, 512}, {3, 1536, 768}, {7, 1536, 768}};
	for (const FCase& Case : Cases)
	{
		Settings->SetReflectionQuality(Case.Quality);
		Large->SetWorldScale3D(FVector(1.0));
		Mirrors->Rebuild();
		ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
		EXPECT_EQ(Mirrors->GetPanes()[0].Target->SizeX, Case.LargeSide) << Case.Quality;
		Large->SetWorldScale3D(FVector(1.0, 1.0, 0.5));
		Mirrors->Rebuild();
		ASSERT_EQ(Mirrors->GetPanes().Num(), 1);
		EXPECT_EQ(Mirrors->GetPanes()[0].Target->SizeX, Case.SmallSide) << Case.Quality;
	}
	Settings->SetReflectionQuality(Saved);
	GEngine->GameViewport = SavedViewport;
}
