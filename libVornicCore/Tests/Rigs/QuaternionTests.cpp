#include "Vornic3DVertex.h"
#include "VornicQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;

namespace
{

void ExpectQuaternion(const CVornicQuaternion& q, double w, double x, double y, double z, double tolerance = 1e-12)
{
	EXPECT_NEAR(q.w, w, tolerance);
	EXPECT_NEAR(q.x, x, tolerance);
	EXPECT_NEAR(q.y, y, tolerance);
	EXPECT_NEAR(q.z, z, tolerance);
}

CVornicMatrix Diagonal(double a, double b, double c, double d)
{
	return CVornicMatrix(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

TEST(Quaternion, FromMatrixBranches)
{
	// Trace 4: the scalar branch.
	ExpectQuaternion(CVornicQuaternion(CVornicMatrix()), 1, 0, 0, 0);
	// Half turn about X: trace exactly 0, largest diagonal is element 0.
	CVornicQuaternion halfX;
	halfX.FromMatrix(Diagonal(1, -1, -1, 1));
	ExpectQuaternion(halfX, 0, 1, 0, 0);
	// Half turn about Z: element 2 wins the largest-diagonal pick.
	CVornicQuaternion halfZ;
	halfZ.FromMatrix(Diagonal(-1, -1, 1, 1));
	ExpectQuaternion(halfZ, 0, 0, 0, 1);

	// A negative trace goes through the largest-diagonal branch in both forms: never NaN.
	CVornicQuaternion first;
	first.FromMatrix(Diagonal(-1, -1, -1, 1));
	EXPECT_TRUE(std::isfinite(first.w) && std::isfinite(first.x) && std::isfinite(first.y) && std::isfinite(first.z));
	CVornicQuaternion second;
	second.FromMatrixV2(Diagonal(-1, -1, -1, 1));
	EXPECT_TRUE(std::isfinite(second.w) && std::isfinite(second.x) && std::isfinite(second.y) && std::isfinite(second.z));
	// A tiny trace goes through the largest-diagonal branch in the second form.
	CVornicQuaternion nearHalf(1e-10, 0, 0.6, 0.8);
	CVornicMatrix m = nearHalf.ToMatrix();
	second.FromMatrixV2(m);
	const double sign = second.y < 0 ? -1.0 : 1.0;
	ExpectQuaternion(second * sign, nearHalf.w, nearHalf.x, nearHalf.y, nearHalf.z, 1e-12);
}

// Half turns about tilted axes, whose matrices carry a trace that rounding leaves a hair below 0,
// come back as the quaternion they were made from.
TEST(Quaternion, HalfTurnsComeBackFromTheirMatrices)
{
	const double pi = std::acos(-1.0);
	bool anyNegative = false;
	for (int k = 1; k < 40; ++k)
	{
		const double a = 0.157 * k;
		const double ax = std::cos(a) * std::sin(0.3 * k), ay = std::sin(a) * std::sin(0.3 * k), az = std::cos(0.3 * k);
		const double half = (pi - 1e-9 * (k % 3)) / 2;
		CVornicQuaternion turn(std::cos(half), ax * std::sin(half), ay * std::sin(half), az * std::sin(half));
		const CVornicMatrix m = turn.ToMatrix();
		anyNegative = anyNegative || m.M(0, 0) + m.M(1, 1) + m.M(2, 2) + m.M(3, 3) < 0;
		CVornicQuaternion back;
		back.FromMatrix(m);
		const double sign = back.Dot(turn) < 0 ? -1.0 : 1.0;
		ExpectQuaternion(back * sign, turn.w, turn.x, turn.y, turn.z, 1e-7);
	}
	EXPECT_TRUE(anyNegative); // the case this test is about occurs among the turns
}

TEST(Quaternion, MatrixRoundTripAndLayout)
{
	const double h = std::sqrt(0.5);
	CVornicQuaternion quarterZ(h, 0, 0, h);
	CVornicMatrix m = quarterZ.ToMatrix();
	// The stored matrix is the transpose of the column-vector rotation.
	const double row0[4] = {0, 1, 0, 0};
	const double row1[4] = {-1, 0, 0, 0};
	for (int c = 0; c < 4; ++c)
	{
		EXPECT_NEAR(m.M(0, c), row0[c], 1e-15);
		EXPECT_NEAR(m.M(1, c), row1[c], 1e-15);
	}

	CVornicQuaternion q(2, 1, -3, 0.5);
	CVornicMatrix r = q.ToMatrix();
	const double n = std::sqrt(4 + 1 + 9 + 0.25);
	ExpectQuaternion(q, 2 / n, 1 / n, -3 / n, 0.5 / n);
	ExpectQuaternion(CVornicQuaternion(r), q.w, q.x, q.y, q.z, 1e-12);

	CVornicQuaternion scaled(2, 0, 0, 0);
	EXPECT_TRUE(scaled.ToMatrix().IsIdentity());
	ExpectQuaternion(scaled, 1, 0, 0, 0, 0);
	CVornicQuaternion zero(0, 0, 0, 0);
	EXPECT_TRUE(zero.ToMatrix().IsIdentity());
}

TEST(Quaternion, NormalizeAndArithmetic)
{
	CVornicQuaternion zero(0, 0, 0, 0);
	EXPECT_EQ(zero.Normalize(), -1);
	ExpectQuaternion(zero, 0, 0, 0, 0, 0);
	CVornicQuaternion unit;
	EXPECT_EQ(unit.Normalize(), 0);
	CVornicQuaternion longer(0, 3, 0, 4);
	EXPECT_EQ(longer.Normalize(), 1);
	ExpectQuaternion(longer, 0, 0.6, 0, 0.8);

	// i * j = k, j * i = -k.
	CVornicQuaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
	ExpectQuaternion(i * j, 0, 0, 0, 1, 0);
	ExpectQuaternion(j * i, 0, 0, 0, -1, 0);
	ExpectQuaternion((i + j) * 2.0 - j, 0, 2, 1, 0, 0);
	EXPECT_EQ(CVornicQuaternion(1, 2, 3, 4).Dot(CVornicQuaternion(5, 6, 7, 8)), 70.0);
}

TEST(Quaternion, SlerpEndsAndDegenerateCases)
{
	const double h = std::sqrt(0.5);
	CVornicQuaternion a;
	CVornicQuaternion b(h, 0, 0, h);
	ExpectQuaternion(a.SLERP(b, 0), 1, 0, 0, 0);
	ExpectQuaternion(a.SLERP(b, 1), h, 0, 0, h);
	// Halfway is the 45 degree rotation, still of unit length.
	const double c = std::cos(M_PI / 8), s = std::sin(M_PI / 8);
	ExpectQuaternion(a.SLERP(b, 0.5), c, 0, 0, s);
	ExpectQuaternion(a.Squad(b, 0.5), c, 0, 0, s);

	// A negative dot product flips q and blends linearly.
	CVornicQuaternion far(-h, 0, 0, h);
	ExpectQuaternion(a.SLERP(far, 1), h, 0, 0, -h);
	CVornicQuaternion mid = a.SLERP(far, 0.5);
	ExpectQuaternion(mid, 0.5 + 0.5 * h, 0, 0, -0.5 * h);
	// Just past a quarter turn (twice the angle a hair above pi) the flip already applies.
	const double e = std::sqrt(1.0 - 0.01 * 0.01);
	ExpectQuaternion(a.SLERP(CVornicQuaternion(-0.01, e, 0, 0), 0.5), 0.505, -0.5 * e, 0, 0);

	// With itself the sine vanishes: the linear weights give the input back.
	CVornicQuaternion q(0.5, 0.5, 0.5, 0.5);
	ExpectQuaternion(q.SLERP(q, 0.3), 0.5, 0.5, 0.5, 0.5);
	// A dot product just above 1 makes acos NaN: still the plain blend, no NaN parts.
	CVornicQuaternion over(1.0 + 1e-12, 0, 0, 0);
	CVornicQuaternion blend = over.SLERP(a, 0.25);
	EXPECT_FALSE(std::isnan(blend.w));
	EXPECT_NEAR(blend.w, 1.0, 1e-11);
}

TEST(Quaternion, GetRotationReportsAngleAndAxis)
{
	const double angle = 1.2;
	CVornicQuaternion q(std::cos(angle / 2), 0, std::sin(angle / 2), 0);
	double got = 0;
	CVornic3DVertex axis;
	q.GetRotation(got, axis);
	EXPECT_NEAR(got, angle, 1e-12);
	EXPECT_NEAR(axis.X(), 0, 1e-12);
	EXPECT_NEAR(axis.Y(), 1, 1e-12);
	EXPECT_NEAR(axis.Z(), 0, 1e-12);
	CVornicQuaternion identity;
	identity.GetRotation(got, axis);
	EXPECT_EQ(got, 0.0);
	EXPECT_NEAR(axis.Length(), 1.0, 1e-12);
}

} // namespace
