// Places, scales, matrices and boxes given from outside are held within the world's bounds, as the
// settings set them; what lies within is left as it is, and so is what is not a number.

#include "Collision/WorldBounds.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	const TCHAR* const Section = TEXT("/Script/Engine.WorldSettings");
	const double Inf = std::numeric_limits<double>::infinity();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(WorldBounds, PlacesScalesMatricesAndBoxesAreHeldWithinTheSettings)
{
	FTestWorld::FOptions Blank;
	Blank.bScanContent = false;
	const FTestWorld Loaded(Blank); // loads the configuration
	ASSERT_NE(GConfig, nullptr);
	GConfig->EmptySection(Section, GEngineIni);
	const double Half = std::ldexp(1.0, 42);
	const double Largest = std::ldexp(1.0, 20);
	ASSERT_EQ(FWorldBounds::HalfWorldMax(), Half);
	ASSERT_EQ(FWorldBounds::MaxScale(), Largest);

	FTransform Far(FQuat::Identity, FVector(1e30, -1e30, 5), FVector(1e300, -1e300, 2));
	EXPECT_TRUE(FWorldBounds::Hold(Far));
	EXPECT_EQ(Far.GetTranslation(), FVector(Half, -Half, 5));
	EXPECT_EQ(Far.GetScale3D(), FVector(Largest, -Largest, 2));
	FTransform Within(FRotator(10, 20, 30), FVector(1e9, 2, 3), FVector(1e5, 1, 0.5));
	const FTransform Kept = Within;
	EXPECT_FALSE(FWorldBounds::Hold(Within));
	EXPECT_TRUE(Within.Equals(Kept, 0.0));
	FVector NotANumber(NaN, 1e30, 0);
	EXPECT_TRUE(FWorldBounds::HoldPlace(NotANumber));
	EXPECT_TRUE(std::isnan(NotANumber.X));
	EXPECT_EQ(NotANumber.Y, Half);

	// A matrix's axes keep their directions at the largest scale; its translation is held.
	FMatrix Matrix = FTransform(FRotator(0, 30, 0), FVector::ZeroVector, FVector(1e300, 3, 1e10)).ToMatrixWithScale();
	Matrix.M[3][0] = -Inf;
	Matrix.M[3][1] = 1e20;
	const FVector Direction = FRotator(0, 30, 0).Quaternion().GetAxisX();
	EXPECT_TRUE(FWorldBounds::Hold(Matrix));
	const FVector Axis(Matrix.M[0][0], Matrix.M[0][1], Matrix.M[0][2]);
	EXPECT_NEAR(Axis.Size(), Largest, Largest * 1e-12);
	EXPECT_TRUE(Axis.GetSafeNormal().Equals(Direction, 1e-12));
	EXPECT_NEAR(FVector(Matrix.M[1][0], Matrix.M[1][1], Matrix.M[1][2]).Size(), 3.0, 1e-12);
	EXPECT_NEAR(FVector(Matrix.M[2][0], Matrix.M[2][1], Matrix.M[2][2]).Size(), Largest, Largest * 1e-12);
	EXPECT_EQ(Matrix.M[3][0], -Half);
	EXPECT_EQ(Matrix.M[3][1], Half);
	FMatrix Infinite = FMatrix::Identity;
	Infinite.M[2][2] = -Inf;
	EXPECT_TRUE(FWorldBounds::Hold(Infinite));
	EXPECT_EQ(Infinite.M[2][2], -Largest);

	// A box's corners, an axis that is not a number going to 0.
	FBox Box(FVector(-Inf, NaN, 0), FVector(Inf, NaN, 1));
	EXPECT_TRUE(FWorldBounds::Hold(Box));
	EXPECT_EQ(Box.Min, FVector(-Half, 0, 0));
	EXPECT_EQ(Box.Max, FVector(Half, 0, 1));
	double Length = 3e38;
	EXPECT_TRUE(FWorldBounds::HoldLength(Length));
	EXPECT_EQ(Length, Half);

	// The settings set the bounds.
	GConfig->SetString(Section, TEXT("HalfWorldMax"), TEXT("1000"), GEngineIni);
	GConfig->SetString(Section, TEXT("MaxWorldScale"), TEXT("10"), GEngineIni);
	FTransform Set(FQuat::Identity, FVector(2000, 0, 0), FVector(20, 1, 1));
	EXPECT_TRUE(FWorldBounds::Hold(Set));
	EXPECT_EQ(Set.GetTranslation(), FVector(1000, 0, 0));
	EXPECT_EQ(Set.GetScale3D(), FVector(10, 1, 1));
	GConfig->EmptySection(Section, GEngineIni);
	EXPECT_EQ(FWorldBounds::HalfWorldMax(), Half);
}
