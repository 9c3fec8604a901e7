/*
 * Checks plane fitting, matrices, unit scales, error codes and the instance slots of two utility
 * interfaces against values worked out by hand. A plane is four numbers a, b, c, d with ax + by +
 * cz + d = 0. The slots are static state shared by the whole process, so the last test expects
 * them empty at its start and empties them again at its end.
 */
#include "VornicBestFitPlane.h"
#include "VornicBooleanOperationsUtilityBase.h"
#include "VornicErrorCode.h"
#include "VornicMatrix.h"
#include "VornicUnit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;

namespace
{

// Compares signed values, so a plane with its normal turned round fails even though it holds the
// same points.
void ExpectPlane(const double* got, double a, double b, double c, double d)
{
	EXPECT_NEAR(got[0], a, 1e-12);
	EXPECT_NEAR(got[1], b, 1e-12);
	EXPECT_NEAR(got[2], c, 1e-12);
	EXPECT_NEAR(got[3], d, 1e-12);
}

class Booleans : public CVornicBooleanOperationsUtilityBase
{
public:
	bool Union(CVornic3DObject*, CVornic3DObject*, CVornic3DObject*) override { return true; }
	bool Difference(CVornic3DObject*, CVornic3DObject*, CVornic3DObject*) override { return true; }
};

class Decimation : public CVornicDecimationUtilityBase
{
public:
	bool Decimate(CVornic3DObject*, double) override { return true; }
};

} // namespace

TEST(VornicBestFitPlane, PlanesThroughSmallClouds)
{
	double plane[4];
	const double one[] = {1, 2, 3};
	// One point leaves the direction open; the expected answer is the +z normal, and z = 3 then
	// gives d = -3. Strides are in bytes: 24 is three doubles.
	EXPECT_EQ(getBestFitPlane(1, one, 24, nullptr, 0, plane), 0);
	ExpectPlane(plane, 0, 0, 1, -3);

	const double square[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
	getBestFitPlane(4, square, 24, nullptr, 0, plane);
	ExpectPlane(plane, 0, 0, 1, 0);

	const double wall[] = {5, 0, 0, 5, 1, 0, 5, 0, 1, 5, 1, 1};
	getBestFitPlane(4, wall, 24, nullptr, 0, plane);
	ExpectPlane(plane, 1, 0, 0, -5);

	const double line[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
	getBestFitPlane(3, line, 24, nullptr, 0, plane);
	// Points on a line leave the plane free to turn about it; again the +z normal is expected.
	ExpectPlane(plane, 0, 0, 1, 0);

	// Records of four doubles; the fourth is skipped by the stride. A weight of 0 drops a point.
	const double records[] = {0, 0, 2, 9, 1, 0, 2, 9, 0, 1, 2, 9, 7, 7, 50, 9};
	// The dropped point (7, 7, 50) would tilt the plane; the other three lie at z = 2, hence d =
	// -2.
	const double weights[] = {1, 1, 1, 0};
	getBestFitPlane(4, records, 32, weights, 8, plane);
	ExpectPlane(plane, 0, 0, 1, -2);

	// A tilted plane x + y + z = 1 through three points.
	const double tilted[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
	getBestFitPlane(3, tilted, 24, nullptr, 0, plane);
	const double s = 1.0 / std::sqrt(3.0);
	// Either direction of the normal is accepted here, so the other values are checked relative to
	// plane[0].
	EXPECT_NEAR(std::fabs(plane[0]), s, 1e-9);
	EXPECT_NEAR(plane[0] * 1 + plane[3], 0.0, 1e-9);
	EXPECT_NEAR(plane[1] - plane[0], 0.0, 1e-9);
	EXPECT_NEAR(plane[2] - plane[0], 0.0, 1e-9);

	// Without points there is no plane, and the result is marked by NaN.
	getBestFitPlane(0, static_cast<const double*>(nullptr), 24, nullptr, 0, plane);
	EXPECT_TRUE(std::isnan(plane[3]));

	float fplane[4];
	const float fwall[] = {5, 0, 0, 5, 1, 0, 5, 0, 1, 5, 1, 1};
	// The float version takes 12 byte records, and its tolerances are wider to suit single
	// precision.
	getBestFitPlane(4, fwall, 12, static_cast<const float*>(nullptr), 0, fplane);
	EXPECT_NEAR(fplane[0], 1.0f, 1e-6f);
	EXPECT_NEAR(fplane[3], -5.0f, 1e-5f);
}

TEST(VornicMatrix, ProductsInversesAndUnitScales)
{
	const CVornicMatrix t = CVornicMatrix::CreateTranslation(1, 2, 3);
	const CVornicMatrix s = CVornicMatrix::CreateScalling(2, 2, 2);
	// Translation sits in the last column: t * s maps x to 2x + 1, while s * t maps it to 2(x + 1)
	// = 2x + 2.
	EXPECT_EQ((t * s).M(0, 3), 1.0); // the scale acts first
	EXPECT_EQ((s * t).M(0, 3), 2.0);
	EXPECT_TRUE((t * t.Inverse()).IsIdentity());
	EXPECT_EQ(t.Transpose().M(3, 2), 3.0);
	EXPECT_TRUE(CVornicMatrix::CreateScalling(-1, 1, 1).HasMirror());
	EXPECT_FALSE(s.HasMirror());
	// The identity check has a tolerance: an entry that is off by 1e-10 still passes.
	EXPECT_TRUE(CVornicMatrix(1, 0, 0, 1e-10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1).IsIdentity());

	const CVornicMatrix mm = CVornicUnit::ToDefaultLenghtMatrix(eLengthUnit_Millimeter);
	EXPECT_EQ(mm.M(0, 0), 0.001);
	// Only the three axes are scaled; the corner stays 1, so translations and points keep their
	// meaning.
	EXPECT_EQ(mm.M(3, 3), 1.0);
	// The arguments are source, then target: one inch is 2.54 centimetres.
	const CVornicMatrix inch = CVornicUnit::ConversionMatrix(eLengthUnit_Inch, eLengthUnit_Centimeter);
	EXPECT_DOUBLE_EQ(inch.M(2, 2), 2.54);
	CVornicUnit unit;
	unit.SetLengthUnit(eLengthUnit_Kilometer);
	EXPECT_EQ(unit.ToDefaultUnit().M(1, 1), 1000.0);
	EXPECT_EQ(unit.DefaultLengthUnitScale().M(1, 1), 1000.0);
}

TEST(VornicErrorCode, CodesMessagesAndCopies)
{
	CVornicErrorCode none;
	// An error object is false until it gets a message or a code, yet it has a fallback text even
	// then.
	EXPECT_FALSE(none);
	EXPECT_EQ(none.Message(), CVornicString(L"Unknown Error"));
	CVornicErrorCode withMessage;
	withMessage.SetMessage(L"disk full");
	EXPECT_TRUE(withMessage);
	EXPECT_EQ(withMessage.Message(), CVornicString(L"disk full"));
	CVornicErrorCode coded;
	coded.SetErrorCode(4);
	// Assignment replaces the message as well: "disk full" gives way to the fallback text, while
	// the code keeps the object true.
	withMessage = coded;
	EXPECT_TRUE(withMessage);
	EXPECT_EQ(withMessage.Message(), CVornicString(L"Unknown Error"));
}

TEST(VornicUtilityInterfaces, SlotsAreIndependentAndOwnNothing)
{
	EXPECT_EQ(CVornicBooleanOperationsUtilityBase::getInstance(), nullptr);
	EXPECT_EQ(CVornicDecimationUtilityBase::getInstance(), nullptr);
	Booleans a, b;
	Decimation d;
	CVornicBooleanOperationsUtilityBase::SetInstance(&a);
	// The second call simply replaces the first. The utilities live on the stack, so the slots
	// must not delete them.
	CVornicBooleanOperationsUtilityBase::SetInstance(&b);
	EXPECT_EQ(CVornicBooleanOperationsUtilityBase::getInstance(), &b);
	EXPECT_EQ(CVornicDecimationUtilityBase::getInstance(), nullptr);
	CVornicDecimationUtilityBase::SetInstance(&d);
	EXPECT_EQ(CVornicDecimationUtilityBase::getInstance(), &d);
	// The slots are cleared before a, b and d go out of scope, or they would be left pointing at
	// dead objects.
	CVornicBooleanOperationsUtilityBase::SetInstance(nullptr);
	CVornicDecimationUtilityBase::SetInstance(nullptr);
}
