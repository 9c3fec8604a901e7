// Debug lines in pictures: drawn for their time (one frame, seconds, or until flushed) and hidden
// behind the surfaces in front of them.
#include "RendererTestScene.h"

#include "DrawDebugHelpers.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

namespace
{
	bool IsGreen(const FLinearColor& C)
	{
		return C.G > 0.2f && C.G > 2.f * C.R && C.G > 2.f * C.B;
	}

	// Green pixels in the middle columns of the picture (where the cube stands) and in all of it.
	struct FGreen
	{
		float Middle = 0.f;
		float All = 0.f;
	};
}

class FDebugLinesTest : public FCubeSceneTest
{
protected:
	FGreen Green(const TCHAR* DumpName = nullptr)
	{
		const FRenderedImage Image = Render();
		if (DumpName)
		{
			RendererTest::Dump(Image, DumpName);
		}
		return {RendererTest::Fraction(Image, 0.45f, 0.f, 0.55f, 1.f, IsGreen), RendererTest::Fraction(Image, 0.f, 0.f, 1.f, 1.f, IsGreen)};
	}
	// A line across the view at the cube's middle height, X in front of (-100) or behind (100) it.
	void LineAcross(double X, bool bPersistent = false, float LifeTime = -1.f)
	{
		DrawDebugLine(World, FVector(X, -400, 50), FVector(X, 400, 50), FColor::Green, bPersistent, LifeTime);
	}
};

TEST_F(FDebugLinesTest, LinesShowForTheirTimeAndHideBehindSurfaces)
{
	EXPECT_EQ(Green().All, 0.f);
	// In front of the cube the line crosses it; the next frame it is gone.
	LineAcross(-100);
	EXPECT_GT(Green().Middle, 0.f);
	TestWorld.Tick();
	EXPECT_EQ(Green().All, 0.f);
	EXPECT_TRUE(GetDebugLines(World).IsEmpty());

	// Behind the cube it shows beside it only.
	LineAcross(100);
	const FGreen Behind = Green(TEXT("debug-line-behind-the-cube"));
	EXPECT_GT(Behind.All, 0.f);
	EXPECT_EQ(Behind.Middle, 0.f);
	TestWorld.Tick();

	// A line for half a second lasts that long; a persistent one until it is flushed.
	LineAcross(-100, false, 0.5f);
	LineAcross(-150, true);
	TestWorld.Tick(0.2f);
	EXPECT_EQ(GetDebugLines(World).Num(), 2);
	TestWorld.Tick(0.2f);
	TestWorld.Tick(0.2f);
	TestWorld.Tick(0.2f);
	EXPECT_EQ(GetDebugLines(World).Num(), 1);
	EXPECT_GT(Green().Middle, 0.f);
	FlushPersistentDebugLines(World);
	EXPECT_EQ(Green().All, 0.f);
}

TEST(DebugLines, BoxesAndSpheresAreMadeOfLinesAndAWorldHoldsABoundedNumber)
{
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	DrawDebugBox(World, FVector(0, 0, 0), FVector(1, 2, 3), FQuat(FVector(0, 0, 1), PI / 2), FColor::Red);
	const TArray<FBatchedLine>& Lines = GetDebugLines(World);
	ASSERT_EQ(Lines.Num(), 12);
	FBox Box(ForceInit);
	for (const FBatchedLine& Line : Lines)
	{
		Box += Line.Start;
		Box += Line.End;
	}
	// Turned a quarter round Z: the box is 4 wide in X and 2 in Y.
	EXPECT_NEAR(Box.Max.X, 2.0, 1e-6);
	EXPECT_NEAR(Box.Max.Y, 1.0, 1e-6);
	EXPECT_NEAR(Box.Max.Z, 3.0, 1e-6);
	DrawDebugSphere(World, FVector(10, 0, 0), 5.f, 12, FColor::Red);
	EXPECT_EQ(Lines.Num(), 12 + 3 * 12);
	for (int32 Index = 12; Index < Lines.Num(); ++Index)
	{
		EXPECT_NEAR((Lines[Index].Start - FVector(10, 0, 0)).Size(), 5.0, 1e-4);
	}
	// Lines that are not finite are dropped, and a world keeps no more than its cap.
	DrawDebugLine(World, FVector(NAN, 0, 0), FVector(0, 0, 0), FColor::Red);
	EXPECT_EQ(Lines.Num(), 48);
	for (int32 Index = 0; Index < MaxDebugLines; ++Index)
	{
		DrawDebugLine(World, FVector(0, 0, 0), FVector(1, 0, 0), FColor::Red, true);
	}
	EXPECT_EQ(GetDebugLines(World).Num(), MaxDebugLines);
	TestWorld.Tick();
	EXPECT_EQ(GetDebugLines(World).Num(), MaxDebugLines - 48) << "the one-frame lines go with the next tick";
}
