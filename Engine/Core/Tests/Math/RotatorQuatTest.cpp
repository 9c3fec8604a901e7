/*
 * Pins one set of rotation conventions across rotators, quaternions and matrices, so that
 * converting between them cannot silently change an orientation. Fixed quarter turns set the axis
 * directions and signs first, and a grid of angles then drives each orientation through
 * quaternion, matrix and back. Since q and -q turn vectors alike, and different angle triples can
 * name one orientation, many checks compare rotations instead of components. Angles are degrees in
 * rotators and Euler vectors, but radians in the quaternion's axis-angle form.
 */
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"
#include "Math/RotationMatrix.h"
#include "Containers/UnrealString.h"
#include "MathTestHelpers.h"

#include <gtest/gtest.h>

TEST(FRotatorTest, AxesFollowTheLeftHandedZUpConvention)
{
	// The arguments run pitch, yaw, roll, in degrees. Vector() is the rotated X axis, which roll
	// cannot move, so roll needs the RotateVector check further down.
	EXPECT_TRUE(VectorNear(FRotator(0, 0, 0).Vector(), FVector(1, 0, 0)));
	EXPECT_TRUE(VectorNear(FRotator(0, 90, 0).Vector(), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear(FRotator(90, 0, 0).Vector(), FVector(0, 0, 1)));
	EXPECT_TRUE(VectorNear(FRotator(0, -90, 0).Vector(), FVector(0, -1, 0)));
	// Positive roll turns the right axis down.
	EXPECT_TRUE(VectorNear(FRotator(0, 0, 90).RotateVector(FVector(0, 1, 0)), FVector(0, 0, -1)));
	EXPECT_TRUE(VectorNear(FRotator(0, 90, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear(FRotator(0, 90, 0).UnrotateVector(FVector(0, 1, 0)), FVector(1, 0, 0)));

	// A quaternion stores the sine and cosine of half the angle. A quarter turn has a half angle
	// of 45 degrees, where both are 1/sqrt(2), so each expected value below has H twice.
	const double H = UE_DOUBLE_INV_SQRT_2;
	EXPECT_TRUE(QuatSameRotation(FRotator(0, 90, 0).Quaternion(), FQuat(0, 0, H, H)));
	// Pitch and roll carry a minus sign where yaw does not. Positive pitch lifts X to Z, but the
	// quaternion formula with +Y would send X to -Z.
	EXPECT_TRUE(QuatSameRotation(FRotator(90, 0, 0).Quaternion(), FQuat(0, -H, 0, H)));
	EXPECT_TRUE(QuatSameRotation(FRotator(0, 0, 90).Quaternion(), FQuat(-H, 0, 0, H)));

	EXPECT_TRUE(FVector(1, 1, 0).Rotation().Equals(FRotator(0, 45, 0)));
	// The length of the vector does not matter, only its direction. Straight down has no heading
	// of its own, and yaw is expected to come out as 0.
	EXPECT_TRUE(FVector(0, 0, -5).Rotation().Equals(FRotator(-90, 0, 0)));
	EXPECT_TRUE(QuatSameRotation(FVector(1, 1, 1).ToOrientationQuat(), FVector(1, 1, 1).Rotation().Quaternion()));
}

TEST(FRotatorTest, NormalizeAndClampTables)
{
	// Normalized lies in (-180, 180] and Clamped in [0, 360). Both -180 and 180 therefore
	// normalize to 180, while 190 becomes 190 - 360 = -170 in the first column and stays 190 in
	// the second.
	struct FCase { double In; double Normalized; double Clamped; };
	const FCase Cases[] = {
		{0, 0, 0},
		{180, 180, 180},
		{-180, 180, 180},
		{190, -170, 190},
		{-190, 170, 170},
		{360, 0, 0},
		{-360, 0, 0},
		{540, 180, 180},
		{720.5, 0.5, 0.5},
		{-0.5, -0.5, 359.5},
		{-90, -90, 270},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.In);
		EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(C.In), C.Normalized);
		EXPECT_DOUBLE_EQ(FRotator::ClampAxis(C.In), C.Clamped);
		// The same input goes into the three axes, so the per-axis results of the static functions
		// can be reused to check the whole-rotator forms.
		const FRotator N = FRotator(C.In, C.In, C.In).GetNormalized();
		EXPECT_DOUBLE_EQ(N.Pitch, C.Normalized);
		EXPECT_DOUBLE_EQ(N.Roll, C.Normalized);
		const FRotator Cl = FRotator(C.In, C.In, C.In).Clamp();
		EXPECT_DOUBLE_EQ(Cl.Yaw, C.Clamped);
	}
}

TEST(FRotatorTest, EqualityIgnoresWholeTurns)
{
	// Equals looks at the angle left after whole turns are removed. In the next line -350 against
	// 10 differs by one turn and 725 against 5 by two, so both count as equal.
	EXPECT_TRUE(FRotator(0, 360, 0).Equals(FRotator(0, 0, 0)));
	EXPECT_TRUE(FRotator(10, -350, 725).Equals(FRotator(10, 10, 5)));
	EXPECT_FALSE(FRotator(0, 1, 0).Equals(FRotator(0, 0, 0)));
	EXPECT_TRUE(FRotator(0, 0.5, 0).Equals(FRotator(0, 0, 0), 1.0));
	// The operator compares the stored numbers, so a whole turn makes a difference here although
	// Equals accepts the same pair.
	EXPECT_FALSE(FRotator(0, 360, 0) == FRotator(0, 0, 0));
	EXPECT_TRUE(FRotator(360, -720, 0.00001).IsNearlyZero());
	EXPECT_TRUE(FRotator(360, -720, 0).IsZero());
	EXPECT_EQ(FRotator(1, 2, 3) + FRotator(1, 1, 1), FRotator(2, 3, 4));
	EXPECT_EQ(FRotator(1, 2, 3) * 2.0, FRotator(2, 4, 6));
	// Euler vectors are ordered roll, pitch, yaw, unlike the constructor. Pitch 1, yaw 2, roll 3
	// becomes (3, 1, 2), and MakeFromEuler has to reverse exactly that shuffle.
	EXPECT_EQ(FRotator(1, 2, 3).Euler(), FVector(3, 1, 2));
	EXPECT_EQ(FRotator::MakeFromEuler(FVector(3, 1, 2)), FRotator(1, 2, 3));
	// Lerp takes the short way round.
	EXPECT_TRUE(FMath::Lerp(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.5).Equals(FRotator(0, 180, 0)));
}

TEST(FRotatorQuatTest, RoundTripOverAGridIncludingGimbalLock)
{
	// Thirteen values per axis give 2197 orientations. They include the poles at -90 and 90, a
	// near miss at 89, both spellings of the half turn, and pitches beyond the poles such as 120.
	const double Angles[] = {-180, -135, -90, -45, -30, 0, 15, 45, 89, 90, 120, 179, 180};
	for (double Pitch : Angles)
	{
		for (double Yaw : Angles)
		{
			for (double Roll : Angles)
			{
				// Names the failing angles, since the line number alone would not tell which of
				// the combinations broke.
				SCOPED_TRACE(::testing::Message() << "P=" << Pitch << " Y=" << Yaw << " R=" << Roll);
				const FRotator R(Pitch, Yaw, Roll);
				const FQuat Q = R.Quaternion();
				EXPECT_NEAR(Q.Size(), 1.0, 1e-12);

				// The matrix and the quaternion rotate alike.
				const FVector V(1, 2, 3);
				EXPECT_TRUE(VectorNear(Q.RotateVector(V), R.RotateVector(V), 1e-9));
				EXPECT_TRUE(VectorNear(Q.UnrotateVector(Q.RotateVector(V)), V, 1e-9));

				// Back to a rotator: the same orientation, with pitch in [-90, 90].
				const FRotator Back = Q.Rotator();
				EXPECT_GE(Back.Pitch, -90.0);
				EXPECT_LE(Back.Pitch, 90.0);
				EXPECT_TRUE(QuatSameRotation(Back.Quaternion(), Q, 1e-6));
				// Comparing with exactly 90.0 works because the grid holds that value itself and
				// normalizing leaves it unchanged.
				const bool bGimbal = FMath::Abs(FRotator::NormalizeAxis(Pitch)) == 90.0;
				const bool bFlipped = FMath::Abs(FRotator::NormalizeAxis(Pitch)) > 90.0;
				// Angles can be compared directly only for pitches strictly between the poles.
				// Pitch 120 comes back as pitch 60 with yaw and roll each turned by 180. At a pole
				// yaw and roll turn about the same line, so their separate values are lost and
				// only the combined turn survives.
				if (!bGimbal && !bFlipped)
				{
					EXPECT_TRUE(Back.Equals(R, 1e-6));
				}
				if (bGimbal)
				{
					// The result has to sit on the pole to within a few units in the last place.
					// The inverse sine is very steep there: an error near 1e-16 in its input can
					// move the angle by about 1e-8 radians.
					EXPECT_DOUBLE_EQ(FMath::Abs(Back.Pitch), 90.0);
				}

				// Through a matrix the same.
				const FMatrix M = FRotationMatrix(R);
				// Three conversions are covered: matrix to quaternion, matrix to rotator, and
				// quaternion to matrix and back. Comparing as rotations keeps the check valid at
				// the poles too.
				EXPECT_TRUE(QuatSameRotation(M.ToQuat(), Q, 1e-9));
				EXPECT_TRUE(QuatSameRotation(M.Rotator().Quaternion(), Q, 1e-6));
				EXPECT_TRUE(QuatSameRotation(FQuat(FQuatRotationMatrix(Q)), Q, 1e-9));
			}
		}
	}
}

TEST(FQuatTest, EqualsIsUpToSignButOperatorIsExact)
{
	const FQuat Q = FRotator(10, 20, 30).Quaternion();
	// Negating the four components leaves the rotation unchanged, because rotating a vector uses
	// products of two components, in which the signs cancel.
	const FQuat Neg(-Q.X, -Q.Y, -Q.Z, -Q.W);
	EXPECT_TRUE(Q.Equals(Neg));
	EXPECT_TRUE(Neg.Equals(Q));
	EXPECT_FALSE(Q == Neg);
	EXPECT_TRUE(Q == Q);
	EXPECT_TRUE(VectorNear(Q.RotateVector(FVector(1, 2, 3)), Neg.RotateVector(FVector(1, 2, 3)), 1e-12));
	// Mixed signs are a different rotation.
	EXPECT_FALSE(Q.Equals(FQuat(-Q.X, Q.Y, Q.Z, Q.W)));
	EXPECT_TRUE(FQuat::Identity.IsIdentity());
	// With W = -1 the angle is a full turn, which is the same orientation as no turn.
	EXPECT_TRUE(FQuat(0, 0, 0, -1).IsIdentity());
}

TEST(FQuatTest, MultiplicationAppliesTheRightOperandFirst)
{
	const FQuat Yaw90 = FRotator(0, 90, 0).Quaternion();
	const FQuat Pitch90 = FRotator(90, 0, 0).Quaternion();
	const FVector V(1, 0, 0);
	// Yaw90 * Pitch90: pitch X up to Z, then yaw leaves Z alone.
	EXPECT_TRUE(VectorNear((Yaw90 * Pitch90).RotateVector(V), FVector(0, 0, 1)));
	// Pitch90 * Yaw90: yaw X to Y, then pitch (around Y) leaves Y alone.
	EXPECT_TRUE(VectorNear((Pitch90 * Yaw90).RotateVector(V), FVector(0, 1, 0)));
	// States the rule behind the two cases above: a product acts like nested calls with the right
	// operand innermost.
	EXPECT_TRUE(VectorNear((Yaw90 * Pitch90).RotateVector(V), Yaw90.RotateVector(Pitch90.RotateVector(V))));
	EXPECT_TRUE(QuatSameRotation(Yaw90 * Yaw90.Inverse(), FQuat::Identity));
	EXPECT_TRUE(VectorNear(Yaw90 * V, FVector(0, 1, 0)));
}

TEST(FQuatTest, AxesAngleAndDistance)
{
	// The constructor takes a unit axis and an angle in radians. This quarter turn about Z sends X
	// to Y and Y to -X, which gives the axes expected below.
	const FQuat Q(FVector(0, 0, 1), UE_DOUBLE_HALF_PI);
	EXPECT_TRUE(VectorNear(Q.GetAxisX(), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear(Q.GetAxisY(), FVector(-1, 0, 0)));
	EXPECT_TRUE(VectorNear(Q.GetUpVector(), FVector(0, 0, 1)));
	EXPECT_TRUE(VectorNear(Q.GetForwardVector(), Q.GetAxisX()));
	EXPECT_TRUE(VectorNear(Q.GetRightVector(), Q.GetAxisY()));
	FVector Axis;
	double Angle;
	Q.ToAxisAndAngle(Axis, Angle);
	EXPECT_TRUE(VectorNear(Axis, FVector(0, 0, 1)));
	EXPECT_NEAR(Angle, UE_DOUBLE_HALF_PI, 1e-12);
	// No rotation has no axis of its own, so a fixed fallback of +X is expected instead of a zero
	// vector.
	EXPECT_TRUE(VectorNear(FQuat::Identity.GetRotationAxis(), FVector(1, 0, 0)));
	EXPECT_NEAR(Q.AngularDistance(FQuat::Identity), UE_DOUBLE_HALF_PI, 1e-9);
	// Distance must ignore the sign of the quaternion. Reading -Q literally would report a full
	// turn between two equal orientations.
	EXPECT_NEAR(Q.AngularDistance(FQuat(-Q.X, -Q.Y, -Q.Z, -Q.W)), 0.0, 1e-6);
	EXPECT_TRUE(QuatSameRotation(FQuat::MakeFromEuler(FVector(0, 0, 90)), Q));
	EXPECT_TRUE(VectorNear(Q.Euler(), FVector(0, 0, 90)));

	FQuat Zero(0, 0, 0, 0);
	// A zero quaternion has no length to divide by, and normalizing must yield the identity
	// instead of NaN.
	Zero.Normalize();
	EXPECT_EQ(Zero, FQuat::Identity);
}

TEST(FQuatTest, FindBetweenNormalsIncludingOppositeVectors)
{
	// Opposite vectors are the hard case: their cross product is zero and gives no axis, so some
	// perpendicular one must be chosen. Trying X, Y, Z and a slanted direction catches a fixed
	// helper axis that happens to be parallel to the input.
	const FVector Pairs[][2] = {
		{FVector(1, 0, 0), FVector(0, 1, 0)},
		{FVector(1, 0, 0), FVector(1, 0, 0)},
		{FVector(1, 0, 0), FVector(-1, 0, 0)},
		{FVector(0, 1, 0), FVector(0, -1, 0)},
		{FVector(0, 0, 1), FVector(0, 0, -1)},
		{FVector(1, 2, 3).GetSafeNormal(), FVector(-1, -2, -3).GetSafeNormal()},
		{FVector(0.6, 0.8, 0), FVector(0, 0.6, -0.8)},
	};
	for (const auto& Pair : Pairs)
	{
		const FQuat Q = FQuat::FindBetweenNormals(Pair[0], Pair[1]);
		EXPECT_NEAR(Q.Size(), 1.0, 1e-12);
		EXPECT_TRUE(VectorNear(Q.RotateVector(Pair[0]), Pair[1], 1e-9));
		// The same from vectors of any length.
		const FQuat QV = FQuat::FindBetweenVectors(Pair[0] * 3.0, Pair[1] * 0.5);
		EXPECT_TRUE(VectorNear(QV.RotateVector(Pair[0]), Pair[1], 1e-9));
	}
	// Opposite vectors give a half turn.
	EXPECT_NEAR(FQuat::FindBetweenNormals(FVector(1, 0, 0), FVector(-1, 0, 0)).GetAngle(), UE_DOUBLE_PI, 1e-9);
	// The shortest rotation: its axis is perpendicular to both.
	const FQuat Q = FQuat::FindBetweenNormals(FVector(1, 0, 0), FVector(0, 1, 0));
	EXPECT_TRUE(VectorNear(Q.GetRotationAxis(), FVector(0, 0, 1)));
}

TEST(FQuatTest, SlerpTakesTheShortWayAndNormalizes)
{
	const FQuat A = FQuat::Identity;
	const FQuat B(FVector(0, 0, 1), UE_DOUBLE_HALF_PI);
	// Halfway along a 90 degree turn is 45 degrees about the same axis. Reached the long way
	// round, the blend with -B below would land at -135 degrees instead.
	EXPECT_TRUE(QuatSameRotation(FQuat::Slerp(A, B, 0.5), FQuat(FVector(0, 0, 1), UE_DOUBLE_HALF_PI / 2)));
	EXPECT_TRUE(QuatSameRotation(FQuat::Slerp(A, B, 0.0), A));
	EXPECT_TRUE(QuatSameRotation(FQuat::Slerp(A, B, 1.0), B));
	// -B is the same rotation; the blend must not go the long way.
	EXPECT_TRUE(QuatSameRotation(FQuat::Slerp(A, FQuat(-B.X, -B.Y, -B.Z, -B.W), 0.5), FQuat(FVector(0, 0, 1), UE_DOUBLE_HALF_PI / 2)));
	EXPECT_NEAR(FQuat::Slerp(A, B, 0.3).Size(), 1.0, 1e-12);
	// At the midpoint a normalized linear blend and a spherical one coincide, so this pins
	// agreement at 0.5 and says nothing of other fractions.
	EXPECT_TRUE(QuatSameRotation(FMath::Lerp(A, B, 0.5), FQuat::Slerp(A, B, 0.5)));
}

TEST(FRotatorQuatTest, TextForms)
{
	EXPECT_EQ(FRotator(10, 20.5, -30).ToString(), FString(TEXT("P=10.000000 Y=20.500000 R=-30.000000")));
	FRotator R;
	// Parsing accepts whole numbers and short decimals, not just the fixed six-decimal form that
	// ToString writes.
	EXPECT_TRUE(R.InitFromString(TEXT("P=1.5 Y=-2 R=3")));
	EXPECT_EQ(R, FRotator(1.5, -2, 3));
	EXPECT_FALSE(R.InitFromString(TEXT("P=1 Y=2")));

	const FQuat Q = FRotator(10, 20, 30).Quaternion();
	FQuat Parsed;
	EXPECT_TRUE(Parsed.InitFromString(Q.ToString()));
	// The text carries nine decimals, so the parsed quaternion can differ slightly from the
	// source; the tolerance of 1e-8 leaves room for that rounding.
	EXPECT_TRUE(QuatSameRotation(Parsed, Q, 1e-8));
	EXPECT_EQ(FQuat::Identity.ToString(), FString(TEXT("X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000")));
}
