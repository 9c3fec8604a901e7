// A draw-sphere component seen against the empty sky: its outline is drawn in the shape colour, the
// inside of the sphere stays clear, and a hidden one draws nothing.
#include "Components/DrawSphereComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace RendererTest;

TEST(DrawSphere, DrawsItsOutlineOnlyWhileVisible)
{
	if (!EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	BuildCubeScene(World);
	// Looking 40° up into the empty sky at a sphere of radius 40 cm, 2 m away, with 6 cm lines.
	const FVector Eye(-400, 0, 150);
	const FRotator Look(40, 0, 0);
	const FIntPoint Size(160, 160);
	AActor* Owner = World->SpawnActor<AActor>(Eye + Look.Vector() * 200.0, Look);
	UDrawSphereComponent* Sphere = NewObject<UDrawSphereComponent>(Owner);
	Owner->SetRootComponent(Sphere);
	Sphere->SetSphereRadius(40.f);
	Sphere->SetLineThickness(6.f);
	Sphere->ShapeColor = FColor(0, 255, 0, 255);
	Sphere->SetWorldLocationAndRotation(Eye + Look.Vector() * 200.0, Look);
	Sphere->RegisterComponent();
	EXPECT_EQ(Sphere->GetCollisionProfileName(), FName(TEXT("OverlapAllDynamic")));

	const auto IsGreen = [](const FLinearColor& C) { return C.G > 0.05f && C.G > 3.f * C.R && C.G > 3.f * C.B; };
	const auto Picture = [&]()
	{
		FRenderedImage Image;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, FSceneView::Make(Eye, Look, 70.f, Size), Size), Image));
		return Image;
	};
	// The sphere's radius covers 40 / (200 tan 35°) of the half width: about 23 of 80 pixels.
	const float R = 40.f / (200.f * FMath::Tan(FMath::DegreesToRadians(35.f))) * 0.5f;
	const FRenderedImage Shown = Picture();
	Dump(Shown, TEXT("DrawSphere"));
	// The ring facing the view: its top, bottom, left and right.
	EXPECT_GT(Fraction(Shown, 0.47f, 0.5f - R - 0.02f, 0.53f, 0.5f - R + 0.02f, IsGreen), 0.3f);
	EXPECT_GT(Fraction(Shown, 0.47f, 0.5f + R - 0.02f, 0.53f, 0.5f + R + 0.02f, IsGreen), 0.3f);
	EXPECT_GT(Fraction(Shown, 0.5f - R - 0.02f, 0.47f, 0.5f - R + 0.02f, 0.53f, IsGreen), 0.3f);
	EXPECT_GT(Fraction(Shown, 0.5f + R - 0.02f, 0.47f, 0.5f + R + 0.02f, 0.53f, IsGreen), 0.3f);
	// The two rings seen edge-on cross the middle as lines; between them and the ring it is empty.
	EXPECT_GT(Fraction(Shown, 0.5f - R * 0.5f, 0.49f, 0.5f + R * 0.5f, 0.51f, IsGreen), 0.5f);
	EXPECT_LT(Fraction(Shown, 0.5f + R * 0.2f, 0.5f + R * 0.2f, 0.5f + R * 0.6f, 0.5f + R * 0.6f, IsGreen), 0.01f);
	EXPECT_LT(Fraction(Shown, 0.5f - R * 0.6f, 0.5f - R * 0.6f, 0.5f - R * 0.2f, 0.5f - R * 0.2f, IsGreen), 0.01f);
	// Outside the sphere nothing is drawn.
	EXPECT_LT(Fraction(Shown, 0.f, 0.f, 0.15f, 0.15f, IsGreen), 0.001f);

	// Hidden, as a hand's grab sphere is: nothing at all.
	Sphere->SetHiddenInGame(true);
	EXPECT_LT(Fraction(Picture(), 0.f, 0.f, 1.f, 1.f, IsGreen), 0.001f);
	Sphere->SetHiddenInGame(false);
	Sphere->SetVisibility(false);
	EXPECT_LT(Fraction(Picture(), 0.f, 0.f, 1.f, 1.f, IsGreen), 0.001f);
	// No radius, no outline.
	Sphere->SetVisibility(true);
	Sphere->SetSphereRadius(0.f);
	EXPECT_FALSE(Sphere->BuildOutlineMesh().IsValid());
	EXPECT_LT(Fraction(Picture(), 0.f, 0.f, 1.f, 1.f, IsGreen), 0.001f);
}
