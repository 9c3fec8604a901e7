/*
 * Pins down the numeric rules of FMath with small cases whose results can be worked out by hand.
 * The first group covers scalars: rounding, clamping, angles, interpolation and seeded random
 * numbers. The second covers planes, segments, lines and boxes. Much of it concerns edge input,
 * such as ties, zero divisors, empty ranges and parallel lines, where callers depend on one
 * particular answer.
 */
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Plane.h"
#include "Math/Box.h"
#include "MathTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST(FMathTest, RoundingFollowsTheEngineRules)
{
	struct FCase { double In; int64 Floor; int64 Ceil; int64 Round; int64 Trunc; double Frac; };
	// Round is the floor of the value plus 0.5, so -2.5 gives floor(-2.0) = -2. Frac subtracts the
	// floor: -0.25 - (-1) = 0.75.
	const FCase Cases[] = {
		{2.5, 2, 3, 3, 2, 0.5},
		{-1.5, -2, -1, -1, -1, 0.5},   // rounds half up, towards +infinity
		{-0.25, -1, 0, 0, 0, 0.75},    // Frac is always in [0, 1)
		{-2.5, -3, -2, -2, -2, 0.5},
		{7.0, 7, 7, 7, 7, 0.0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.In);
		EXPECT_EQ(FMath::FloorToInt(C.In), C.Floor);
		EXPECT_EQ(FMath::CeilToInt(C.In), C.Ceil);
		EXPECT_EQ(FMath::RoundToInt(C.In), C.Round);
		EXPECT_EQ(FMath::TruncToInt(C.In), C.Trunc);
		EXPECT_DOUBLE_EQ(FMath::Frac(C.In), C.Frac);
		// The float overload is checked against the same table; these inputs are exact in float,
		// so the ties remain ties.
		EXPECT_EQ(FMath::RoundToInt((float)C.In), (int32)C.Round);
	}
	// Unlike Frac, this subtracts the truncated value and keeps the sign: -1.25 - (-1) = -0.25.
	EXPECT_DOUBLE_EQ(FMath::Fractional(-1.25), -0.25);
	EXPECT_EQ(FMath::RoundHalfFromZero(-2.5), -3.0);
	EXPECT_EQ(FMath::RoundHalfToZero(-2.5), -2.0);
	EXPECT_EQ(FMath::RoundHalfToZero(2.5), 2.0);
}

TEST(FMathTest, ClampMinMaxAndMixedTypes)
{
	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-1, 0, 3), 0);
	EXPECT_EQ(FMath::Clamp(2, 0, 3), 2);
	// Arguments of different types are brought to a common one, so the integer bound does not cut
	// 0.5 down to 0.
	EXPECT_DOUBLE_EQ(FMath::Clamp(0.5f, 0, 1.0), 0.5);
	EXPECT_DOUBLE_EQ(FMath::Max(1, 2.5), 2.5);
	EXPECT_EQ(FMath::Min(3, -4), -4);
	EXPECT_EQ(FMath::Max3(1, 7, 3), 7);
	EXPECT_EQ(FMath::Sign(-3.0), -1.0);
	EXPECT_EQ(FMath::Sign(0), 0);
	EXPECT_EQ(FMath::Abs(-0.0), 0.0);
	// -0.0 compares equal to 0.0, so only the sign bit shows whether Abs really cleared the sign.
	EXPECT_FALSE(std::signbit(FMath::Abs(-0.0)));
	EXPECT_EQ(FMath::Square(-3), 9);
	EXPECT_DOUBLE_EQ(FMath::Lerp(10.0, 20.0, 0.25), 12.5);
	EXPECT_DOUBLE_EQ(FMath::Lerp(0.f, 1.0, 0.5f), 0.5);
}

TEST(FMathTest, FmodAndNonFiniteInput)
{
	EXPECT_DOUBLE_EQ(FMath::Fmod(5.5, 2.0), 1.5);
	// The remainder takes the sign of the dividend, not of the divisor.
	EXPECT_DOUBLE_EQ(FMath::Fmod(-5.5, 2.0), -1.5);
	// A zero divisor gives 0 where the C library's fmod would give NaN; the tiny divisor in the
	// next check is treated the same way.
	EXPECT_EQ(FMath::Fmod(5.5, 0.0), 0.0);
	EXPECT_EQ(FMath::Fmod(5.5f, 1e-9f), 0.0f);
	const double Inf = std::numeric_limits<double>::infinity();
	// Infinity has no equivalent angle, so the result is NaN, and the call has to return at all.
	EXPECT_TRUE(FMath::IsNaN(FMath::UnwindDegrees(Inf)));
	EXPECT_FALSE(FMath::IsFinite(Inf));
	EXPECT_TRUE(FMath::IsFinite(1.0));
}

TEST(FMathTest, IntegerHelpers)
{
	// Zero passes as a power of two, so code that cannot use zero needs its own check.
	EXPECT_TRUE(FMath::IsPowerOfTwo(0));
	EXPECT_TRUE(FMath::IsPowerOfTwo(64));
	EXPECT_FALSE(FMath::IsPowerOfTwo(6));
	EXPECT_EQ(FMath::DivideAndRoundUp(10, 3), 4);
	EXPECT_EQ(FMath::DivideAndRoundUp(9, 3), 3);
	EXPECT_EQ(FMath::DivideAndRoundDown(10, 3), 3);
	EXPECT_EQ(FMath::RoundUpToPowerOfTwo(17u), 32u);
	EXPECT_EQ(FMath::FloorLog2(1024u), 10u);
	// 1025 is just above 2 to the power 10, so rounding up gives 11.
	EXPECT_EQ(FMath::CeilLogTwo(1025u), 11u);
}

TEST(FMathTest, NearlyEqualUsesInclusiveTolerance)
{
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.0 + 1e-9));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.001));
	// The difference is exactly the tolerance, and 0.5 is exact in binary, so this tests the
	// boundary itself.
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.5, 0.5));
	EXPECT_TRUE(FMath::IsNearlyZero(1e-9));
	EXPECT_FALSE(FMath::IsNearlyZero(1e-3f));
	EXPECT_TRUE(FMath::IsNearlyZero(0.05f, 0.1f));
}

TEST(FMathTest, AnglesTable)
{
	struct FCase { double In; double Unwound; };
	// Both ends of the range are kept: 540 becomes 180, but -540 becomes -180. 725 shows that more
	// than one turn is removed.
	const FCase Unwind[] = {{540, 180}, {-190, 170}, {370, 10}, {-540, -180}, {180, 180}, {0, 0}, {725, 5}};
	for (const FCase& C : Unwind)
	{
		EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(C.In), C.Unwound) << C.In;
	}
	EXPECT_NEAR(FMath::UnwindRadians(3.0 * UE_DOUBLE_PI), UE_DOUBLE_PI, 1e-12);
	// 10 - 350 = -340, and the short way round is +20; swapping the arguments flips the sign.
	EXPECT_DOUBLE_EQ(FMath::FindDeltaAngleDegrees(350.0, 10.0), 20.0);
	EXPECT_DOUBLE_EQ(FMath::FindDeltaAngleDegrees(10.0, 350.0), -20.0);
	EXPECT_DOUBLE_EQ(FMath::RadiansToDegrees(UE_DOUBLE_PI), 180.0);
	EXPECT_FLOAT_EQ(FMath::DegreesToRadians(90.f), UE_HALF_PI);

	// Clamping into an arc goes to the nearer end, and the arc may wrap through 0.
	EXPECT_DOUBLE_EQ(FMath::ClampAngle(45.0, -90.0, 90.0), 45.0);
	// 190 is the same angle as -170, which is 80 degrees from -90 but 100 from 90.
	EXPECT_DOUBLE_EQ(FMath::ClampAngle(190.0, -90.0, 90.0), -90.0);
	EXPECT_DOUBLE_EQ(FMath::ClampAngle(170.0, -90.0, 90.0), 90.0);
	// The arc runs from 270 up through 0 to 90, and 100 lies just past its end.
	EXPECT_DOUBLE_EQ(FMath::ClampAngle(100.0, 270.0, 90.0), 90.0);
	// 300 is inside the arc, but the result comes back unwound, as -60.
	EXPECT_DOUBLE_EQ(FMath::ClampAngle(300.0, 270.0, 90.0), -60.0);
}

TEST(FMathTest, MappedRangesAndInterpolation)
{
	const FVector2D In(0, 10);
	const FVector2D Out(0, 100);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 5.0), 50.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 15.0), 100.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, -5.f), 0.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(In, Out, 15.0), 150.0);
	// An empty input range maps to the output's end at or above it, else its start.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(3, 3), Out, 3.0), 100.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(3, 3), Out, 2.0), 0.0);

	// The step is the distance times time times speed: 10 * 0.1 * 5 = 5.
	EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 5.0), 5.0);
	// Time times speed is 5 here, but the share is capped at 1, so a long frame lands on the
	// target and does not overshoot.
	EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 1.0, 5.0), 10.0);
	// A speed of 0 means jump to the target, not stand still.
	EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 0.0), 10.0);
	EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, 10.0, 0.5, 4.0), 2.0);
	// The step would be 2 but only 0.5 is left, so it stops at the target.
	EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(9.5, 10.0, 0.5, 4.0), 10.0);
	EXPECT_TRUE(VectorNear(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.1f, 5.f), FVector(5, 0, 0)));
	EXPECT_TRUE(VectorNear(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.5f, 4.f), FVector(2, 0, 0)));
	EXPECT_TRUE(VectorNear(FMath::Lerp(FVector(0, 0, 0), FVector(2, 4, 6), 0.5), FVector(1, 2, 3)));
	// The curve is 3t² - 2t³, so 0.5 gives 0.75 - 0.25 = 0.5.
	EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 1.0, 0.5), 0.5);
	EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 1.0, 2.0), 1.0);
}

TEST(FMathTest, CLibraryRandomIsSeededAndInRange)
{
	FMath::RandInit(123);
	std::vector<int32> First;
	for (int32 i = 0; i < 200; ++i)
	{
		const int32 V = FMath::RandRange(1, 6);
		EXPECT_GE(V, 1);
		EXPECT_LE(V, 6);
		First.push_back(V);
		const float F = FMath::FRand();
		EXPECT_GE(F, 0.f);
		EXPECT_LE(F, 1.f);
		const double D = FMath::FRandRange(-2.0, 3.0);
		EXPECT_GE(D, -2.0);
		EXPECT_LE(D, 3.0);
	}
	// The same seed must repeat the sequence recorded above.
	FMath::RandInit(123);
	for (int32 i = 0; i < 200; ++i)
	{
		EXPECT_EQ(FMath::RandRange(1, 6), First[i]);
		// The results are unused, but the draws are needed: each call moves the generator on, and
		// leaving them out would shift the later RandRange values.
		FMath::FRand();
		FMath::FRandRange(-2.0, 3.0);
	}
	EXPECT_EQ(FMath::RandRange(4, 4), 4);
	// An empty range gives 0 instead of dividing by it.
	EXPECT_EQ(FMath::RandHelper(0), 0);
	EXPECT_NEAR(FMath::VRand().Size(), 1.0, 1e-6);
}

TEST(FMathGeometryTest, LineAndRayPlaneIntersection)
{
	EXPECT_TRUE(VectorNear(FMath::LinePlaneIntersection(FVector(0, 0, 10), FVector(0, 0, -10), FVector(0, 0, 2), FVector(0, 0, 1)), FVector(0, 0, 2)));
	// The plane's normal is Z, so only the height 5 of its point counts; its X and Y have no
	// effect.
	EXPECT_TRUE(VectorNear(FMath::LinePlaneIntersection(FVector(0, 0, 0), FVector(10, 10, 10), FVector(7, -3, 5), FVector(0, 0, 1)), FVector(5, 5, 5)));
	// The line is infinite: the crossing may lie beyond the two points.
	EXPECT_TRUE(VectorNear(FMath::LinePlaneIntersection(FVector(0, 0, 0), FVector(1, 0, 1), FPlane(0, 0, 1, 5)), FVector(5, 0, 5)));
	EXPECT_TRUE(VectorNear(FMath::RayPlaneIntersection(FVector(1, 2, 10), FVector(0, 0, -1), FPlane(FVector(0, 0, 1), 4.0)), FVector(1, 2, 4)));

	FVector Hit;
	EXPECT_TRUE(FMath::SegmentPlaneIntersection(FVector(0, 0, 10), FVector(0, 0, -10), FPlane(0, 0, 1, 0), Hit));
	EXPECT_TRUE(VectorNear(Hit, FVector(0, 0, 0)));
	// Both ends are above the plane, so the segment stops short although its line would cross.
	EXPECT_FALSE(FMath::SegmentPlaneIntersection(FVector(0, 0, 10), FVector(0, 0, 5), FPlane(0, 0, 1, 0), Hit));
	// The segment runs parallel to the plane and never meets it.
	EXPECT_FALSE(FMath::SegmentPlaneIntersection(FVector(0, 0, 10), FVector(5, 0, 10), FPlane(0, 0, 1, 0), Hit));

	const FPlane P(FVector(0, 0, 3), FVector(0, 0, 1));
	// W is the plane's distance from the origin along the normal, so a point's signed distance is
	// its dot product with the normal minus W: 10 - 3 = 7.
	EXPECT_DOUBLE_EQ(P.W, 3.0);
	EXPECT_DOUBLE_EQ(P.PlaneDot(FVector(4, 4, 10)), 7.0);
	// The order of the points decides which way the normal faces; counter-clockwise seen from
	// above gives +Z, and swapping two of them would turn it round.
	const FPlane ThreePoints(FVector(0, 0, 1), FVector(1, 0, 1), FVector(0, 1, 1));
	EXPECT_TRUE(VectorNear(ThreePoints.GetNormal(), FVector(0, 0, 1)));
	EXPECT_DOUBLE_EQ(ThreePoints.W, 1.0);
}

TEST(FMathGeometryTest, PointsLinesAndSegments)
{
	const FVector Start(0, 0, 0);
	const FVector End(10, 0, 0);
	EXPECT_DOUBLE_EQ(FMath::PointDistToSegment(FVector(5, 5, 0), Start, End), 5.0);
	EXPECT_DOUBLE_EQ(FMath::PointDistToSegment(FVector(15, 0, 0), Start, End), 5.0);
	// Beyond the start the distance is measured to the end point itself: sides 3 and 4 give 5.
	EXPECT_DOUBLE_EQ(FMath::PointDistToSegment(FVector(-3, 4, 0), Start, End), 5.0);
	EXPECT_TRUE(VectorNear(FMath::ClosestPointOnSegment(FVector(15, 3, 0), Start, End), End));
	EXPECT_TRUE(VectorNear(FMath::ClosestPointOnSegment(FVector(4, 3, 0), Start, End), FVector(4, 0, 0)));
	EXPECT_TRUE(VectorNear(FMath::ClosestPointOnInfiniteLine(Start, End, FVector(15, 3, 0)), FVector(15, 0, 0)));
	// Two equal points define no direction, so the shared point is returned.
	EXPECT_TRUE(VectorNear(FMath::ClosestPointOnInfiniteLine(Start, Start, FVector(15, 3, 0)), Start));

	FVector Closest;
	// The direction comes before the origin and need not have unit length: here it is 2 long, and
	// the distance is still 5, from offsets 3 and 4.
	EXPECT_DOUBLE_EQ(FMath::PointDistToLine(FVector(20, 3, 4), FVector(2, 0, 0), Start, Closest), 5.0);
	EXPECT_TRUE(VectorNear(Closest, FVector(20, 0, 0)));

	FVector Cross;
	EXPECT_TRUE(FMath::SegmentIntersection2D(FVector(0, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0), FVector(10, 0, 0), Cross));
	EXPECT_TRUE(VectorNear(Cross, FVector(5, 5, 0)));
	// Parallel segments have no single crossing and are reported as a miss.
	EXPECT_FALSE(FMath::SegmentIntersection2D(FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 1, 0), FVector(10, 1, 0), Cross));
	// The infinite lines would cross at (5, 5), but the first segment ends at (1, 1).
	EXPECT_FALSE(FMath::SegmentIntersection2D(FVector(0, 0, 0), FVector(1, 1, 0), FVector(0, 10, 0), FVector(10, 0, 0), Cross));
}

TEST(FMathGeometryTest, LineBoxIntersection)
{
	const FBox Box(FVector(-1, -1, -1), FVector(1, 1, 1));
	// The function takes the direction as well as both ends; B - A keeps them consistent, and its
	// full length matters for segments that stop short.
	auto Hits = [&Box](const FVector& A, const FVector& B) { return FMath::LineBoxIntersection(Box, A, B, B - A); };
	EXPECT_TRUE(Hits(FVector(-5, 0, 0), FVector(5, 0, 0)));
	EXPECT_TRUE(Hits(FVector(0, 0, 0), FVector(5, 5, 5)));   // starts inside
	EXPECT_FALSE(Hits(FVector(-5, 5, 0), FVector(5, 5, 0)));
	EXPECT_FALSE(Hits(FVector(-5, 0, 0), FVector(-2, 0, 0))); // stops short
	EXPECT_TRUE(Hits(FVector(-5, -5, 0), FVector(5, 5, 0)));
	// A corner counts as inside, so the box's limits are inclusive.
	EXPECT_TRUE(FMath::PointBoxIntersection(FVector(1, 1, 1), Box));
	// The second argument is the squared radius. The centre is 2 away from the face at X = 1, so
	// 4.0 just touches and 3.9 does not.
	EXPECT_TRUE(FMath::SphereAABBIntersection(FVector(3, 0, 0), 4.0, Box));
	EXPECT_FALSE(FMath::SphereAABBIntersection(FVector(3, 0, 0), 3.9, Box));
}
