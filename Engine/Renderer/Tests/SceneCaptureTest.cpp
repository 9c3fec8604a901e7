// Scene captures of the standard scene: what a 2D capture sees in front of the cube and behind it,
// hidden components, the cube capture's faces, and read-back through the render target.
#include "Components/SceneCaptureComponent2D.h"
#include "Components/SceneCaptureComponentCube.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/SceneCapture2D.h"
#include "Engine/SceneCaptureCube.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/TextureRenderTargetCube.h"
#include "Engine/World.h"
#include "RendererTestScene.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	FRenderedImage FromTarget(UTextureRenderTarget2D* Target)
	{
		FRenderedImage Image;
		Image.Size = FIntPoint(Target->SizeX, Target->SizeY);
		TArray<FLinearColor> Pixels;
		Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
		Image.Pixels = Pixels;
		return Image;
	}

	ASceneCapture2D* MakeCapture(UWorld* World, const FVector& Location, const FRotator& Rotation, ESceneCaptureSource Source = SCS_FinalColorLDR)
	{
		ASceneCapture2D* Capture = World->SpawnActor<ASceneCapture2D>(Location, Rotation);
		USceneCaptureComponent2D* Comp = Capture->GetCaptureComponent2D();
		Comp->bCaptureEveryFrame = false;
		Comp->bCaptureOnMovement = false;
		Comp->CaptureSource = Source;
		Comp->FOVAngle = 60.f;
		UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
		Target->RenderTargetFormat = RTF_RGBA16f;
		Target->ClearColor = FLinearColor(0, 1, 0, 1);
		Target->InitAutoFormat(96, 64);
		Comp->TextureTarget = Target;
		return Capture;
	}
}

using SceneCaptureTest = FCubeSceneTest;

TEST_F(SceneCaptureTest, CaptureInFrontSeesTheCubeAndBehindDoesNot)
{
	// Both look along +X at the cube's height: one 3 m before it, one 3 m past it.
	ASceneCapture2D* Front = MakeCapture(World, FVector(-300, 0, 50), FRotator(0, 0, 0));
	ASceneCapture2D* Behind = MakeCapture(World, FVector(300, 0, 50), FRotator(0, 0, 0));
	Front->GetCaptureComponent2D()->CaptureScene();
	Behind->GetCaptureComponent2D()->CaptureScene();
	const FRenderedImage FrontImage = FromTarget(Front->GetCaptureComponent2D()->TextureTarget);
	const FRenderedImage BehindImage = FromTarget(Behind->GetCaptureComponent2D()->TextureTarget);
	Dump(FrontImage, TEXT("CaptureFront"));
	Dump(BehindImage, TEXT("CaptureBehind"));
	EXPECT_EQ(Front->GetCaptureComponent2D()->GetCaptureCount(), 1);
	EXPECT_GT(Fraction(FrontImage, 0.4f, 0.3f, 0.6f, 0.7f, IsRed), 0.9f);
	EXPECT_LT(Fraction(BehindImage, 0.f, 0.f, 1.f, 1.f, IsRed), 0.001f);
	// The floor is seen by both (the clear colour, green, is gone).
	const FLinearColor Floor = Average(BehindImage, 0.f, 0.8f, 1.f, 1.f);
	EXPECT_GT(Floor.B, Floor.G);

	// 8-bit read-back of the same target.
	TArray<FColor> Bytes;
	ASSERT_TRUE(Front->GetCaptureComponent2D()->TextureTarget->GameThread_GetRenderTargetResource()->ReadPixels(Bytes));
	ASSERT_EQ(Bytes.Num(), 96 * 64);
	const FColor Middle = Bytes[32 * 96 + 48];
	EXPECT_GT(Middle.R, 100);
	EXPECT_LT(Middle.G, 40);

	// Hidden from the capture: the cube is no longer seen.
	Front->GetCaptureComponent2D()->HideActorComponents(Scene.Cube);
	Front->GetCaptureComponent2D()->CaptureScene();
	EXPECT_LT(Fraction(FromTarget(Front->GetCaptureComponent2D()->TextureTarget), 0.f, 0.f, 1.f, 1.f, IsRed), 0.001f);
	// Only the cube: the floor disappears.
	Front->GetCaptureComponent2D()->ClearHiddenComponents();
	Front->GetCaptureComponent2D()->ShowOnlyActorComponents(Scene.Cube);
	Front->GetCaptureComponent2D()->CaptureScene();
	const FRenderedImage OnlyCube = FromTarget(Front->GetCaptureComponent2D()->TextureTarget);
	EXPECT_GT(Fraction(OnlyCube, 0.4f, 0.3f, 0.6f, 0.7f, IsRed), 0.9f);
	EXPECT_LT(Average(OnlyCube, 0.f, 0.85f, 1.f, 1.f).A, 0.01f);
}

TEST_F(SceneCaptureTest, SceneDepthInAlphaMeasuresTheDistance)
{
	ASceneCapture2D* Front = MakeCapture(World, FVector(-300, 0, 50), FRotator(0, 0, 0), SCS_SceneColorSceneDepth);
	Front->GetCaptureComponent2D()->CaptureScene();
	const FRenderedImage Image = FromTarget(Front->GetCaptureComponent2D()->TextureTarget);
	// The cube's front face is 2.5 m away; the empty sky far beyond.
	EXPECT_NEAR(Image.At(48, 32).A, 250.f, 2.f);
	EXPECT_GT(Image.At(48, 1).A, 60000.f);
}

TEST_F(SceneCaptureTest, CubeCaptureSeesTheCubeOnTheFaceTowardsIt)
{
	ASceneCaptureCube* Capture = World->SpawnActor<ASceneCaptureCube>(FVector(-200, 0, 50), FRotator(0, 0, 0));
	USceneCaptureComponentCube* Comp = Capture->GetCaptureComponentCube();
	Comp->bCaptureEveryFrame = false;
	Comp->CaptureSource = SCS_FinalColorLDR;
	UTextureRenderTargetCube* Target = NewObject<UTextureRenderTargetCube>(GetTransientPackage());
	Target->ClearColor = FLinearColor(0, 1, 0, 1);
	Target->Init(32, PF_FloatRGBA);
	Comp->TextureTarget = Target;
	Comp->CaptureScene();
	auto FaceImage = [Target](int32 Face) {
		FRenderedImage Image;
		Image.Size = FIntPoint(32, 32);
		Image.Pixels = Target->GetFacePixels(Face);
		return Image;
	};
	// +X looks at the cube; -X away from it; -Z down at the floor.
	EXPECT_GT(Fraction(FaceImage(0), 0.4f, 0.4f, 0.6f, 0.6f, IsRed), 0.9f);
	EXPECT_LT(Fraction(FaceImage(1), 0.f, 0.f, 1.f, 1.f, IsRed), 0.001f);
	const FLinearColor Down = Average(FaceImage(5), 0.f, 0.f, 1.f, 1.f);
	EXPECT_GT(Down.A, 0.9f);
	EXPECT_GT(Down.B, Down.G);
	// As a cube map reads the +X face, its right-hand side is -Z (the floor) and its left +Z (the sky).
	EXPECT_GT(Average(FaceImage(0), 0.9f, 0.f, 1.f, 1.f).A, 0.9f);
	EXPECT_LT(Average(FaceImage(0), 0.f, 0.f, 0.1f, 1.f).A, 0.1f);
}

TEST_F(SceneCaptureTest, DeferredCapturesDrawAtTheEndOfTheFrame)
{
	ASceneCapture2D* Capture = MakeCapture(World, FVector(-300, 0, 50), FRotator(0, 0, 0));
	USceneCaptureComponent2D* Comp = Capture->GetCaptureComponent2D();
	TestWorld.Tick();
	EXPECT_EQ(Comp->GetCaptureCount(), 0);
	Comp->CaptureSceneDeferred();
	TestWorld.Tick();
	EXPECT_EQ(Comp->GetCaptureCount(), 1);
	EXPECT_FALSE(Comp->IsCaptureRequested());
	Comp->bCaptureEveryFrame = true;
	TestWorld.TickFrames(2);
	EXPECT_EQ(Comp->GetCaptureCount(), 3);
	// The cube was drawn by the captures (not on screen).
	UStaticMeshComponent* Cube = Scene.Cube->GetStaticMeshComponent();
	EXPECT_TRUE(Cube->WasRecentlyRendered(0.01f));
	EXPECT_LT(Cube->GetLastRenderTimeOnScreen(), 0.f);
}
