// The highlight canvas drawn: one instance of the engine plane per cluster of highlighted objects,
// turned to the camera, with a halo ring around what it covers; the objects themselves stay as they
// were drawn and the rest of the picture is untouched.
#include "../Play/PlayTestWorld.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMeshActor.h"
#include "RendererTestScene.h"
#include "SceneNodes/VornicHighlightCanvas.h"
#include "Math/RotationMatrix.h"
#include "SceneRendering.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Where a world point lands in the picture, in pixels (Y down).
	FVector2D ToPixel(const FSceneView& View, FIntPoint Size, const FVector& World)
	{
		const FVector4 Clip = (View.GetViewMatrix() * View.ProjectionMatrix).TransformFVector4(FVector4(World, 1.0));
		return FVector2D((Clip.X / Clip.W * 0.5 + 0.5) * Size.X, (0.5 - Clip.Y / Clip.W * 0.5) * Size.Y);
	}

	FLinearColor PixelAt(const FRenderedImage& Image, const FVector2D& At)
	{
		const int32 X = FMath::Clamp(int32(At.X), 0, Image.Size.X - 1);
		const int32 Y = FMath::Clamp(int32(At.Y), 0, Image.Size.Y - 1);
		return Image.Pixels[Y * Image.Size.X + X];
	}

	float Difference(const FLinearColor& A, const FLinearColor& B)
	{
		return FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
	}
}

TEST(HighlightCanvasPicture, EachClusterGetsACameraFacingQuadWithAHaloAroundIt)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	FPlayWorld Play;
	UWorld* World = Play.GetWorld();
	const RendererTest::FCubeScene Scene = RendererTest::BuildCubeScene(World);
	// A second, blue cube well to the side: a cluster of its own.
	AStaticMeshActor* Side = RendererTest::Place(World, RendererTest::MakeCube(60.f), RendererTest::MakeMaterial(FLinearColor(0.1f, 0.2f, 0.9f)),
		FVector(0.0, 190.0, 30.0));
	const FIntPoint Size(480, 320);
	const FSceneView View = RendererTest::CubeSceneView(Size);
	const auto Draw = [&] {
		FRenderedImage Image;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World, View, Size), Image));
		return Image;
	};
	const FRenderedImage Before = Draw();

	AVornicHighlightCanvas* Canvas = World->SpawnActor<AVornicHighlightCanvas>();
	ASSERT_NE(Canvas->CanvasMaterial, nullptr) << "the canvas material's description is missing";
	UPrimitiveComponent* Cube = Scene.Cube->GetStaticMeshComponent();
	UPrimitiveComponent* SideCube = Side->GetStaticMeshComponent();
	Canvas->Update({Cube, SideCube}, nullptr);
	ASSERT_EQ(Canvas->GetQuadTransforms().Num(), 2);
	// The quads are instances of the one component, placed where the clusters are.
	ASSERT_EQ(Canvas->Quads->GetInstanceCount(), 2);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		FTransform Instance;
		ASSERT_TRUE(Canvas->Quads->GetInstanceTransform(Index, Instance, true));
		EXPECT_TRUE(Instance.Equals(Canvas->GetQuadTransforms()[Index], 1e-3)) << Index;
	}
	EXPECT_TRUE(Canvas->AreQuadsVisible());
	const FRenderedImage After = Draw();
	RendererTest::Dump(After, TEXT("HighlightCanvas"));

	// Each quad is 2r wide around its cluster's centre; its halo ring lies between about 0.35 r and r
	// from the centre as the camera sees it, outside the object at 0.85 r; the object's middle keeps
	// its colour.
	const FVector Right = FRotationMatrix(View.ViewRotation).GetScaledAxis(EAxis::Y);
	for (UPrimitiveComponent* Highlighted : {Cube, SideCube})
	{
		const FBox Cluster = AVornicHighlightCanvas::ClusterBoxes({Highlighted})[0];
		const double R = (Cluster.GetSize() * 0.5).Size();
		for (const double Side : {-0.85, 0.85})
		{
			const FVector2D Halo = ToPixel(View, Size, Cluster.GetCenter() + Right * (Side * R));
			EXPECT_GT(Difference(PixelAt(After, Halo), PixelAt(Before, Halo)), 0.1f) << "no halo at " << Halo.X << ", " << Halo.Y;
		}
		const FVector2D Middle = ToPixel(View, Size, Cluster.GetCenter());
		EXPECT_LT(Difference(PixelAt(After, Middle), PixelAt(Before, Middle)), 0.05f) << "the object itself is covered";
	}
	// Far from both clusters nothing changed.
	EXPECT_LT(Difference(RendererTest::Average(After, 0.0f, 0.0f, 0.08f, 0.08f), RendererTest::Average(Before, 0.0f, 0.0f, 0.08f, 0.08f)), 0.01f);

	// An empty list hides the quads and removes their instances: the picture is the plain one.
	Canvas->Update({}, nullptr);
	EXPECT_EQ(Canvas->Quads->GetInstanceCount(), 0);
	const FRenderedImage Cleared = Draw();
	const FVector2D Halo = ToPixel(View, Size, AVornicHighlightCanvas::ClusterBoxes({Cube})[0].GetCenter());
	EXPECT_LT(Difference(PixelAt(Cleared, Halo), PixelAt(Before, Halo)), 0.02f);
}
