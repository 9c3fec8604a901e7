// The raster scale of web pages on panels: quarter steps from 1 to 4 by the screen pixels a panel
// covers, held for 0.3 s, 1 for a panel unseen for 5 s, and shrinking only below 80 % of the last.
#include "GUI/Web/VornicPageRaster.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Checks how a page's draw scale is chosen and how its render target is replaced. The first test
// feeds plain numbers to the scale arithmetic. The second runs the same class against a registered
// component in a ticking world, where elapsed time and visibility decide, and the third drives the
// component's target directly.
TEST(PageRaster, ScalesStepByQuartersAndShrinkOnlyBelowEightyPercent)
{
	struct FCase { double Need; float Last; float Expected; };
	// A Last of 0 means no earlier scale. After 2, a need of 1.7 is 85 % and keeps 2, 1.5 is 75 %
	// and shrinks, and 2.1 grows at once to the next quarter, 2.25.
	for (const FCase& Case : {FCase{1.01, 0.f, 1.25f}, FCase{3.9, 0.f, 4.f}, FCase{7.0, 0.f, 4.f}, FCase{0.3, 0.f, 1.f},
			 FCase{1.7, 2.f, 2.f}, FCase{1.5, 2.f, 1.5f}, FCase{2.1, 2.f, 2.25f}})
	{
		EXPECT_FLOAT_EQ(FVornicPageRaster::ScaleForNeed(Case.Need, Case.Last), Case.Expected) << Case.Need << " after " << Case.Last;
	}
	FVornicPageRaster Raster;
	Raster.BaseSize = FVector2D(1000, 563);
	// 563 * 1.25 is 703.75, so the height comes out as whole pixels.
	EXPECT_EQ(Raster.DrawSize(1.25f), FVector2D(1250, 704));
	EXPECT_FLOAT_EQ(Raster.Fitted(2500), 2.5f);
	EXPECT_FLOAT_EQ(Raster.Fitted(400), 1.f);
	EXPECT_FLOAT_EQ(Raster.Fitted(9000), 4.f);

	const FVector2D P0(0, 0), P1(2000, 0), P2(2000, 563), P3(0, 563);
	const FVector2D* All[4] = {&P0, &P1, &P2, &P3};
	// The width asks for 2000 / 1000 = 2 and the height for only 563 / 563 = 1; the larger need
	// wins.
	EXPECT_DOUBLE_EQ(Raster.NeedFromCorners(All), 2.0);
	const FVector2D* Some[4] = {&P0, nullptr, &P2, &P3};
	EXPECT_DOUBLE_EQ(Raster.NeedFromCorners(Some), 4.0) << "a panel crossing the camera plane";
	const FVector2D* None[4] = {nullptr, nullptr, nullptr, nullptr};
	// A negative need means no corner could be placed, unlike one missing corner, which asks for
	// the full 4.
	EXPECT_LT(Raster.NeedFromCorners(None), 0.0);
	// A page of no size stays at scale 1.
	const FVornicPageRaster Empty;
	EXPECT_FLOAT_EQ(FVornicPageRaster::ScaleForNeed(Empty.NeedFromCorners(All), 0.f), 1.f);
}

TEST(PageRaster, AppliedScalesAreHeldUnseenPanelsFallBackAndHiddenWidgetsRecordTheRequest)
{
	FTestWorld World;
	AActor* Owner = World.GetWorld()->SpawnActor<AActor>();
	UVornicPageWidgetComponent* Component = NewObject<UVornicPageWidgetComponent>(Owner);
	Component->RegisterComponent();
	World.TickFor(1.0f);

	FVornicPageRaster Raster;
	Raster.BaseSize = FVector2D(1000, 1000);
	Raster.Applied(3.f, World.GetWorld()->GetRealTimeSeconds());
	EXPECT_FLOAT_EQ(Raster.Next(*Component, Component->GetComponentTransform(), FVector2D(1000, 1000)), 3.f) << "held for 0.3 s";
	// Half a second outlasts the 0.3 s hold, so the 3 no longer shields the never-rendered panel.
	World.TickFor(0.5f);
	EXPECT_FLOAT_EQ(Raster.Next(*Component, Component->GetComponentTransform(), FVector2D(1000, 1000)), 1.f) << "never rendered on screen";
	FVornicPageRaster Empty;
	// No time passes before the next call, so the missing base size must win over the hold.
	Empty.Applied(3.f, World.GetWorld()->GetRealTimeSeconds());
	EXPECT_FLOAT_EQ(Empty.Next(*Component, Component->GetComponentTransform(), FVector2D(1000, 1000)), 1.f) << "no base size";

	Component->SetVisibility(false);
	EXPECT_EQ(Raster.ScaleFor(*Component, FVector2D(1250, 704)), FVector2D(1250, 704));
	EXPECT_FALSE(Raster.DrawSizeArrived(*Component));
}

TEST(PageWidgetComponent, AResizedPageGetsANewTargetAndTheReplacedOneIsLetGo)
{
	UVornicPageWidgetComponent* Component = NewObject<UVornicPageWidgetComponent>();
	Component->UpdateRenderTarget(FIntPoint(200, 100));
	UTextureRenderTarget2D* First = Component->GetRenderTarget();
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->SizeX, 200);

	// An unchanged or empty size keeps the target.
	Component->UpdateRenderTarget(FIntPoint(200, 100));
	Component->UpdateRenderTarget(FIntPoint(0, 50));
	EXPECT_EQ(Component->GetRenderTarget(), First);
	EXPECT_FALSE(First->IsGarbage());

	Component->UpdateRenderTarget(FIntPoint(400, 200));
	UTextureRenderTarget2D* Second = Component->GetRenderTarget();
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, First) << "a new target, not a resized one";
	EXPECT_EQ(Second->SizeX, 400);
	EXPECT_EQ(Second->SizeY, 200);
	// First can still be read here because being marked as garbage does not free an object until a
	// collection runs.
	EXPECT_TRUE(First->IsGarbage()) << "the replaced target would live as long as the component";
	EXPECT_FALSE(Second->IsGarbage());
}
