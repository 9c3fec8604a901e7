// The sun's shadow: where a caster's shadow falls, that it follows the caster from frame to frame
// (the shadow map is kept while nothing that casts changes), and that a caster outside the view
// still shades what the view sees.
#include "Components/DirectionalLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "RendererTestScene.h"
#include "ShowFlags.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	const FIntPoint Size(160, 120);

	// The sun tilted 30 degrees from straight down towards +X: a caster 200 cm up throws its
	// shadow 115 cm towards +X.
	constexpr double ShadowShift = 115.47;

	class ShadowTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			World = TestWorld.GetWorld();
			Place(World, MakePlane(2000.f), MakeMaterial(FLinearColor::White, nullptr, 0.9f), FVector::ZeroVector);
			Caster = Place(World, MakeCube(60.f), MakeMaterial(FLinearColor(0.5f, 0.5f, 0.5f)), FVector(0, 0, 200));
			ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-60, 0, 0));
			Sun->GetLightComponent()->SetIntensity(8.f);
		}

		// The picture from 12 m above the point, looking straight down (+X up in the picture).
		FRenderedImage RenderFromAbove(const FVector& Below)
		{
			View = FSceneView::Make(Below + FVector(0, 0, 1200), FRotator(-90, 0, 0), 60.f, Size);
			FSceneViewFamily Family = MakeFamily(World, View, Size);
			Family.EngineShowFlags = &Flags;
			FRenderedImage Image;
			EXPECT_TRUE(GetSceneRenderer()->RenderToImage(Family, Image));
			return Image;
		}

		// The brightness of the floor around a world point of the last picture.
		float FloorAt(const FRenderedImage& Image, const FVector& Point) const
		{
			const FVector4 Clip = (View.GetViewMatrix() * View.ProjectionMatrix).TransformPosition(Point);
			const float X = float(Clip.X / Clip.W * 0.5 + 0.5);
			const float Y = float(0.5 - Clip.Y / Clip.W * 0.5);
			const FLinearColor C = Average(Image, X - 0.02f, Y - 0.02f, X + 0.02f, Y + 0.02f);
			return C.R + C.G + C.B;
		}

		FTestWorld TestWorld;
		UWorld* World = nullptr;
		AStaticMeshActor* Caster = nullptr;
		FSceneView View;
		FEngineShowFlags Flags = FEngineShowFlags(ESFIM_Game);
	};
}

TEST_F(ShadowTest, ShadowFallsAwayFromTheSunAndFollowsItsCaster)
{
	const FVector Shadow(ShadowShift, 0, 0);
	const FVector Lit(-ShadowShift, 0, 0);
	FRenderedImage Image = RenderFromAbove(FVector::ZeroVector);
	EXPECT_LT(FloorAt(Image, Shadow), 0.5f * FloorAt(Image, Lit));

	// Drawn again with nothing changed, the picture is the same.
	const FRenderedImage Again = RenderFromAbove(FVector::ZeroVector);
	EXPECT_NEAR(FloorAt(Again, Shadow), FloorAt(Image, Shadow), 1e-3f);

	// The caster moves 3 m to the side: so does its shadow, and the old place is lit.
	Caster->SetActorLocation(FVector(0, 300, 200));
	Image = RenderFromAbove(FVector::ZeroVector);
	EXPECT_GT(FloorAt(Image, Shadow), 0.9f * FloorAt(Image, Lit));
	EXPECT_LT(FloorAt(Image, FVector(ShadowShift, 300, 0)), 0.5f * FloorAt(Image, Lit));

	// Without dynamic shadows there is none.
	Flags.SetDynamicShadows(false);
	Image = RenderFromAbove(FVector::ZeroVector);
	EXPECT_GT(FloorAt(Image, FVector(ShadowShift, 300, 0)), 0.9f * FloorAt(Image, Lit));
}

TEST_F(ShadowTest, CasterOutsideTheViewShadesWhatTheViewSees)
{
	// Looking down 2.4 m towards +X of the caster: its shadow (at 1.15 m) is near the bottom edge
	// of the picture while the caster itself is out of the view.
	const FVector Below(ShadowShift + 400.0, 0, 0);
	const FRenderedImage Image = RenderFromAbove(Below);
	const float Shadowed = FloorAt(Image, FVector(ShadowShift, 0, 0));
	const float Lit = FloorAt(Image, FVector(ShadowShift, 200, 0));
	EXPECT_LT(Shadowed, 0.5f * Lit);
}
