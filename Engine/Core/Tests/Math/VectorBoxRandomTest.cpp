/*
 * Covers vectors, integer types, boxes, spheres and the random stream with small values that can
 * be worked out by hand. Much of it concerns edges: zero-length input, points exactly on a border,
 * empty shapes and failed parsing. Integer rectangles and floating-point boxes treat a shared
 * border differently, so their expectations should not be swapped. The random stream depends on
 * call order, since each draw moves the state that the next one starts from.
 */
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/IntRect.h"
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Math/Sphere.h"
#include "Math/BoxSphereBounds.h"
#include "Math/Transform.h"
#include "Math/RandomStream.h"
#include "Containers/UnrealString.h"
#include "MathTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FVectorTest, ProductsNormalsAndConstants)
{
	// The caret is the cross product, and X ^ Y = Z fixes its sign. The bar is the dot product: 4
	// + 10 + 18 = 32.
	EXPECT_EQ(FVector(1, 0, 0) ^ FVector(0, 1, 0), FVector(0, 0, 1));
	EXPECT_DOUBLE_EQ(FVector(1, 2, 3) | FVector(4, 5, 6), 32.0);
	EXPECT_EQ(FVector::UpVector, FVector(0, 0, 1));
	EXPECT_EQ(FVector::ForwardVector, FVector(1, 0, 0));
	EXPECT_EQ(FVector::RightVector, FVector(0, 1, 0));
	EXPECT_EQ(2.0 * FVector(1, 2, 3), FVector(2, 4, 6));
	EXPECT_EQ(FVector(2, 4, 6) / 2, FVector(1, 2, 3));
	EXPECT_DOUBLE_EQ(FVector(3, 4, 0).Size(), 5.0);
	EXPECT_TRUE(VectorNear(FVector(3, 4, 0).GetSafeNormal(), FVector(0.6, 0.8, 0)));
	EXPECT_EQ(FVector(0, 0, 0).GetSafeNormal(), FVector::ZeroVector);
	// The threshold applies to the squared length. A length of 1e-5 is above UE_SMALL_NUMBER, but
	// its square, 1e-10, is below it, so the fallback vector is returned.
	EXPECT_EQ(FVector(1e-5, 0, 0).GetSafeNormal(UE_SMALL_NUMBER, FVector(9, 9, 9)), FVector(9, 9, 9));
	FVector N(0, 0, 0);
	EXPECT_FALSE(N.Normalize());
	// Zero counts as positive here, so the result has no zero component.
	EXPECT_EQ(FVector(-2, 0, 3).GetSignVector(), FVector(-1, 1, 1));
	// The default tolerance lies between the two differences tried, 0.00001 and 0.001.
	EXPECT_TRUE(FVector(1, 1, 1).Equals(FVector(1.00001, 1, 1)));
	EXPECT_FALSE(FVector(1, 1, 1).Equals(FVector(1.001, 1, 1)));
	EXPECT_DOUBLE_EQ(FVector::Dist(FVector(1, 1, 1), FVector(1, 4, 5)), 5.0);
	EXPECT_DOUBLE_EQ(FVector::DistXY(FVector(0, 0, 0), FVector(3, 4, 100)), 5.0);
	EXPECT_TRUE(VectorNear(FVector(1, 0, 0).RotateAngleAxis(90, FVector(0, 0, 1)), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear(FVector(10, 0, 0).GetClampedToMaxSize(5), FVector(5, 0, 0)));
	// The target need not be unit length: the dot product 6 is divided by the squared length 4,
	// and 1.5 * (0,0,2) gives (0,0,3).
	EXPECT_TRUE(VectorNear(FVector(1, 2, 3).ProjectOnTo(FVector(0, 0, 2)), FVector(0, 0, 3)));
	EXPECT_TRUE(VectorNear(FVector::VectorPlaneProject(FVector(1, 2, 3), FVector(0, 0, 1)), FVector(1, 2, 0)));
	// The components are exactly representable as floats, so the conversions in both directions
	// can be compared without a tolerance.
	const FVector3f F(1.5f, 2.f, 3.f);
	EXPECT_EQ(FVector(F), FVector(1.5, 2, 3));
	EXPECT_EQ(FVector3f(FVector(1.5, 2, 3)), F);
	// Conversion drops W and does not divide by it; a perspective divide would have given (0.25,
	// 0.5, 0.75).
	EXPECT_EQ(FVector(FVector4(1, 2, 3, 4)), FVector(1, 2, 3));
	EXPECT_EQ(GetTypeHash(FVector(1, 2, 3)), GetTypeHash(FVector(1, 2, 3)));
}

TEST(FVectorTest, TextForms)
{
	EXPECT_EQ(FVector(1, 2, 3).ToString(), FString(TEXT("X=1.000 Y=2.000 Z=3.000")));
	EXPECT_EQ(FVector(-0.5, 1234.5678, 0).ToString(), FString(TEXT("X=-0.500 Y=1234.568 Z=0.000")));
	FVector V;
	EXPECT_TRUE(V.InitFromString(TEXT("X=1.5 Y=-2 Z=3e2")));
	EXPECT_EQ(V, FVector(1.5, -2, 300));
	// The round trip is exact because 0.25 fits into three decimals. A value such as 1234.5678
	// would come back rounded.
	EXPECT_TRUE(V.InitFromString(FVector(0.25, 8, -9).ToString()));
	EXPECT_EQ(V, FVector(0.25, 8, -9));
	EXPECT_FALSE(V.InitFromString(TEXT("X=1 Y=2")));
	// A failed parse leaves zero behind, neither the earlier (0.25, 8, -9) nor the two numbers
	// that could be read. Callers cannot count on the old value surviving.
	EXPECT_EQ(V, FVector::ZeroVector);
	EXPECT_EQ(FVector2D(1, 2).ToString(), FString(TEXT("X=1.000 Y=2.000")));
	FVector2D V2;
	EXPECT_TRUE(V2.InitFromString(TEXT("X=3 Y=4")));
	EXPECT_EQ(V2, FVector2D(3, 4));
	EXPECT_EQ(FVector4(1, 2, 3, 4).ToString(), FString(TEXT("X=1.000 Y=2.000 Z=3.000 W=4.000")));
	EXPECT_EQ(FIntPoint(3, -4).ToString(), FString(TEXT("X=3 Y=-4")));
	FIntPoint P;
	EXPECT_TRUE(P.InitFromString(TEXT("X=7 Y=-8")));
	EXPECT_EQ(P, FIntPoint(7, -8));
	EXPECT_EQ(FIntVector(1, 2, 3).ToString(), FString(TEXT("X=1 Y=2 Z=3")));
	// The compact form leaves out zero components and uses two decimals, so a zero vector needs
	// the special text V(0).
	EXPECT_EQ(FVector(0, 0, 0).ToCompactString(), FString(TEXT("V(0)")));
	EXPECT_EQ(FVector(1, 0, 2).ToCompactString(), FString(TEXT("V(X=1.00, Z=2.00)")));
}

TEST(FVector2DTest, TwoDimensionalOperations)
{
	// In two dimensions the cross product is a single number, positive when the second vector lies
	// on the side of a turn from X to Y.
	EXPECT_DOUBLE_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1.0);
	EXPECT_TRUE(FVector2D(1, 0).GetRotated(90).Equals(FVector2D(0, 1)));
	EXPECT_DOUBLE_EQ(FVector2D(3, 4).Size(), 5.0);
	EXPECT_EQ(FVector2D(0, 0).GetSafeNormal(), FVector2D::ZeroVector);
	// This conversion rounds to nearest, so 2.6 becomes 3.
	EXPECT_EQ(FVector2D(2.6, -1.4).IntPoint(), FIntPoint(3, -1));
	EXPECT_EQ(FVector2D(FIntPoint(2, 3)), FVector2D(2, 3));
	EXPECT_EQ(FVector2f(FVector2D(1.5, 2)), FVector2f(1.5f, 2.f));
}

TEST(FIntTypesTest, PointsVectorsAndRects)
{
	EXPECT_EQ(FIntPoint(1, 2) + FIntPoint(3, 4), FIntPoint(4, 6));
	EXPECT_EQ(FIntPoint(6, 8) / 2, FIntPoint(3, 4));
	// 10 / 3 is rounded up to 4, while 9 / 3 is exact and must stay 3.
	EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(10, 9), 3), FIntPoint(4, 3));
	EXPECT_EQ(FIntPoint(3, 4).Size(), 5);
	EXPECT_EQ(FIntPoint::NoneValue, FIntPoint(INDEX_NONE, INDEX_NONE));
	// Here the fraction is cut off toward zero: 1.9 becomes 1 and -1.9 becomes -1, where rounding
	// down would give -2.
	EXPECT_EQ(FIntVector(FVector(1.9, -1.9, 0)), FIntVector(1, -1, 0));
	EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));

	FIntRect R(0, 0, 10, 5);
	EXPECT_EQ(R.Width(), 10);
	EXPECT_EQ(R.Height(), 5);
	EXPECT_EQ(R.Area(), 50);
	EXPECT_TRUE(R.Contains(FIntPoint(0, 0)));
	EXPECT_FALSE(R.Contains(FIntPoint(10, 0)));   // Max is exclusive
	EXPECT_TRUE(R.Intersect(FIntRect(9, 4, 20, 20)));
	// Because the maximum is exclusive, rectangles that merely share the edge at x = 10 have no
	// cell in common. The previous case shares the cell at (9,4).
	EXPECT_FALSE(R.Intersect(FIntRect(10, 0, 20, 20)));
	// Clipping takes the larger minimum and the smaller maximum on each axis: x runs from 5 to 10
	// and y from 0 to 3.
	R.Clip(FIntRect(5, -5, 20, 3));
	EXPECT_EQ(R, FIntRect(5, 0, 10, 3));
	R.Clip(FIntRect(100, 100, 200, 200));
	// Nothing is left after clipping to a distant rectangle, and the area must be 0, not the
	// product of two negative sides.
	EXPECT_EQ(R.Area(), 0);
	EXPECT_EQ(FIntRect(0, 0, 4, 4).ToString(), FString(TEXT("Min=(X=0 Y=0) Max=(X=4 Y=4)")));
}

TEST(FBoxTest, ValidityAndGrowth)
{
	FBox Box(ForceInit);
	EXPECT_FALSE(Box.IsValid);
	EXPECT_FALSE(FBox().IsValid);

	// The first point makes a valid, zero-size box at that point (not a box that includes the origin).
	Box += FVector(5, 5, 5);
	EXPECT_TRUE(Box.IsValid);
	EXPECT_EQ(Box.Min, FVector(5, 5, 5));
	EXPECT_EQ(Box.Max, FVector(5, 5, 5));
	Box += FVector(-1, 10, 6);
	Box += FVector(2, 7, 0);
	EXPECT_EQ(Box.Min, FVector(-1, 5, 0));
	EXPECT_EQ(Box.Max, FVector(5, 10, 6));
	// The center is the midpoint of the corners, and the extent is half the size: sides of 6, 5, 6
	// give 3, 2.5, 3.
	EXPECT_EQ(Box.GetCenter(), FVector(2, 7.5, 3));
	EXPECT_EQ(Box.GetExtent(), FVector(3, 2.5, 3));
	EXPECT_EQ(Box.GetSize(), FVector(6, 5, 6));

	// An invalid box adds nothing; adding to an invalid box copies.
	const FBox Before = Box;
	Box += FBox(ForceInit);
	EXPECT_EQ(Box, Before);
	FBox Empty(ForceInit);
	Empty += Before;
	EXPECT_TRUE(Empty.IsValid);
	EXPECT_EQ(Empty, Before);

	const std::vector<FVector> Points = {FVector(1, 2, 3), FVector(-1, 0, 9)};
	const FBox FromPoints(Points.data(), (int32)Points.size());
	EXPECT_TRUE(FromPoints.IsValid);
	EXPECT_EQ(FromPoints.Min, FVector(-1, 0, 3));
	// A count of zero must give an invalid box even though the pointer itself is valid.
	EXPECT_FALSE(FBox(Points.data(), 0).IsValid);
	// BuildAABB takes a center and a half size, whereas the FBox constructor takes two corners.
	EXPECT_EQ(FBox::BuildAABB(FVector(1, 1, 1), FVector(1, 2, 3)), FBox(FVector(0, -1, -2), FVector(2, 3, 4)));
	EXPECT_EQ(Before.ExpandBy(1).Min, FVector(-2, 4, -1));
}

TEST(FBoxTest, InsideOverlapAndTransform)
{
	const FBox Box(FVector(0, 0, 0), FVector(10, 10, 10));
	EXPECT_TRUE(Box.IsInside(FVector(5, 5, 5)));
	// IsInside leaves out the border and IsInsideOrOn includes it, so the same point on the face
	// gives opposite answers.
	EXPECT_FALSE(Box.IsInside(FVector(10, 5, 5)));
	EXPECT_TRUE(Box.IsInsideOrOn(FVector(10, 5, 5)));
	EXPECT_TRUE(Box.Intersect(FBox(FVector(10, 10, 10), FVector(20, 20, 20))));  // touching
	EXPECT_FALSE(Box.Intersect(FBox(FVector(11, 0, 0), FVector(20, 20, 20))));
	// The overlap takes the larger minimum and the smaller maximum per axis, giving (5,0,5) to
	// (10,5,10).
	const FBox Common = Box.Overlap(FBox(FVector(5, -5, 5), FVector(15, 5, 15)));
	EXPECT_TRUE(Common.IsValid);
	EXPECT_EQ(Common, FBox(FVector(5, 0, 5), FVector(10, 5, 10)));
	EXPECT_FALSE(Box.Overlap(FBox(FVector(20, 20, 20), FVector(30, 30, 30))).IsValid);
	// The point is 3 beyond the box on X, 4 beyond on Y and within it on Z, so the squared
	// distance is 9 + 16 = 25.
	EXPECT_DOUBLE_EQ(Box.ComputeSquaredDistanceToPoint(FVector(13, 14, 5)), 25.0);
	EXPECT_EQ(Box.GetClosestPointTo(FVector(13, -4, 5)), FVector(10, 0, 5));

	// A 90 degree yaw maps x to -y, so the x range 0 to 10 becomes -10 to 0, and moving by 100
	// makes it 90 to 100. The corners must be sorted again after turning, or the minimum could
	// exceed the maximum.
	const FBox Moved = Box.TransformBy(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)));
	EXPECT_TRUE(Moved.IsValid);
	EXPECT_TRUE(VectorNear(Moved.Min, FVector(90, 0, 0), 1e-9));
	EXPECT_TRUE(VectorNear(Moved.Max, FVector(100, 10, 10), 1e-9));
	const FBox Rotated45 = Box.TransformBy(FTransform(FRotator(0, 45, 0)));
	// The result stays axis-aligned, so a box turned by 45 degrees grows to enclose its corners:
	// 10 * cos 45 + 10 * sin 45 is about 14.14.
	EXPECT_NEAR(Rotated45.GetSize().X, 10.0 * UE_DOUBLE_SQRT_2, 1e-9);
	EXPECT_FALSE(FBox(ForceInit).TransformBy(FTransform(FVector(1, 2, 3))).IsValid);
	// The original box can be recovered because the turn is a quarter turn. After 45 degrees the
	// enclosing box would have grown, and the inverse would not shrink it back.
	EXPECT_TRUE(Moved.InverseTransformBy(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0))).Equals(Box, 1e-9));
	EXPECT_EQ(FBox(ForceInit).ToString(), FString(TEXT("IsValid=false, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=0.000 Y=0.000 Z=0.000)")));

	FBox2D Box2(ForceInit);
	EXPECT_FALSE(Box2.bIsValid);
	Box2 += FVector2D(1, 2);
	Box2 += FVector2D(3, -2);
	EXPECT_TRUE(Box2.bIsValid);
	EXPECT_EQ(Box2.Min, FVector2D(1, -2));
	EXPECT_DOUBLE_EQ(Box2.GetArea(), 8.0);
	EXPECT_TRUE(Box2.IsInside(FVector2D(2, 0)));
	EXPECT_FALSE(Box2.IsInside(FVector2D(3, 0)));
}

TEST(FSphereBoundsTest, SpheresAndBounds)
{
	const FSphere A(FVector(0, 0, 0), 1);
	EXPECT_TRUE(A.IsInside(FVector(0.5, 0, 0)));
	EXPECT_FALSE(A.IsInside(FVector(2, 0, 0)));
	EXPECT_TRUE(A.Intersects(FSphere(FVector(1.9, 0, 0), 1)));
	EXPECT_FALSE(A.Intersects(FSphere(FVector(2.1, 0, 0), 1)));
	// The enclosing sphere spans -1 to 5 on X, so its center is 2 and its radius 3.
	const FSphere Union = A + FSphere(FVector(4, 0, 0), 1);
	EXPECT_TRUE(VectorNear(Union.Center, FVector(2, 0, 0)));
	EXPECT_DOUBLE_EQ(Union.W, 3.0);
	// The small sphere reaches only 0.6 from the center and already lies inside A, so the union
	// must be A unchanged.
	EXPECT_EQ(A + FSphere(FVector(0.1, 0, 0), 0.5), A);
	const FSphere Scaled = A.TransformBy(FTransform(FQuat::Identity, FVector(1, 2, 3), FVector(1, 4, 2)));
	EXPECT_TRUE(VectorNear(Scaled.Center, FVector(1, 2, 3)));
	// A sphere stays a sphere under uneven scale, so the radius grows by the largest factor, 4, to
	// keep the shape covered.
	EXPECT_DOUBLE_EQ(Scaled.W, 4.0);

	const FBoxSphereBounds Bounds(FBox(FVector(-1, -2, -2), FVector(1, 2, 2)));
	EXPECT_EQ(Bounds.Origin, FVector(0, 0, 0));
	EXPECT_EQ(Bounds.BoxExtent, FVector(1, 2, 2));
	// The radius is the distance from the center to a corner: sqrt(1 + 4 + 4) = 3.
	EXPECT_DOUBLE_EQ(Bounds.SphereRadius, 3.0);
	EXPECT_EQ(Bounds.GetBox(), FBox(FVector(-1, -2, -2), FVector(1, 2, 2)));
	const FBoxSphereBounds Moved = Bounds.TransformBy(FTransform(FVector(10, 0, 0)));
	EXPECT_TRUE(VectorNear(Moved.Origin, FVector(10, 0, 0)));
	EXPECT_DOUBLE_EQ(Moved.SphereRadius, 3.0);
	const FBoxSphereBounds Both = Bounds + Moved;
	// Together the boxes span -1 to 11 on X, giving center 5 and extent 6. A sphere reaching both
	// old spheres would need 5 + 3 = 8, but the corner distance sqrt(36 + 4 + 4), about 6.63, is
	// smaller.
	EXPECT_TRUE(VectorNear(Both.Origin, FVector(5, 0, 0)));
	EXPECT_TRUE(VectorNear(Both.BoxExtent, FVector(6, 2, 2)));
	// The sphere never exceeds the box's own bounding sphere (the farther reach, 8, is cut to it).
	EXPECT_DOUBLE_EQ(Both.SphereRadius, FMath::Sqrt(44.0));
}

TEST(FRandomStreamTest, SequenceIsDeterministic)
{
	// The generator's state and output for seed 42, fixed for all machines.
	FRandomStream Stream(42);
	EXPECT_FLOAT_EQ(Stream.GetFraction(), 0.131058931f);
	// Reading the seed does not advance the stream. The values below follow from the draws before
	// them, so adding or moving a draw changes what must be expected.
	EXPECT_EQ(Stream.GetCurrentSeed(), 562893853);
	EXPECT_FLOAT_EQ(Stream.GetFraction(), 0.210762024f);
	EXPECT_EQ(Stream.GetUnsignedInt(), 2532826823u);
	EXPECT_FLOAT_EQ(Stream.FRand(), 0.595430255f);

	FRandomStream A(12345);
	FRandomStream B(12345);
	std::vector<float> First;
	for (int32 i = 0; i < 1000; ++i)
	{
		// Both streams make the same calls in the same order, which is what keeps them in step.
		// The fraction can be 0 but must stay below 1.
		const float F = A.FRand();
		EXPECT_EQ(F, B.FRand());
		EXPECT_GE(F, 0.f);
		EXPECT_LT(F, 1.f);
		First.push_back(F);
		const int32 R = A.RandRange(-3, 3);
		EXPECT_EQ(R, B.RandRange(-3, 3));
		// Both ends of the integer range are allowed results, unlike the upper end of the
		// fraction.
		EXPECT_GE(R, -3);
		EXPECT_LE(R, 3);
	}
	// Reset returns to the seed the stream was started with, so the recorded fractions must
	// repeat.
	A.Reset();
	for (int32 i = 0; i < 1000; ++i)
	{
		EXPECT_EQ(A.FRand(), First[i]);
		// The result is unused, but the draw is needed: the first loop took an integer after each
		// fraction, and skipping it here would shift the later fractions.
		A.RandRange(-3, 3);
	}
	EXPECT_EQ(A.GetInitialSeed(), 12345);
	A.Initialize(42);
	EXPECT_FLOAT_EQ(A.GetFraction(), 0.131058931f);
	EXPECT_NEAR(A.GetUnitVector().Size(), 1.0, 1e-6);
	// An empty range has no valid index, and 0 is the agreed result.
	EXPECT_EQ(A.RandHelper(0), 0);
	// The cone's half angle of 0.1 radians keeps the dot product at or above cos 0.1, about 0.995,
	// which is within the tolerance of 0.01.
	EXPECT_NEAR(A.VRandCone(FVector(0, 0, 1), 0.1f) | FVector(0, 0, 1), 1.0, 0.01);
	EXPECT_TRUE(FRandomStream(5).ToString().StartsWith(TEXT("FRandomStream(InitialSeed=5, Seed=")));
}
