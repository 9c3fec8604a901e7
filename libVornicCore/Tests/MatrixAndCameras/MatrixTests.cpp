/*
 * Pins down the matrix arithmetic: storage order, tolerances, the factories, inversion,
 * decomposition and the older record-based routines. Most tests build a matrix, push a point
 * through Apply and compare the result with hand-computed coordinates, so they check the effect
 * and not the elements. Matrix equality is tolerant, so tests that need exact values compare
 * single elements or plain vectors of doubles instead. Points are treated as columns, which makes
 * the right operand of a product act first; expected values throughout depend on that.
 */
#include "../Foundation/MemoryArchive.h"
#include "Vornic3DVertex.h"
#include "VornicBoundingBox.h"
#include "VornicMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

constexpr double kPi = 3.141592653589793;

void ExpectVertex(const CVornic3DVertex& v, double x, double y, double z, double tolerance = 1e-12)
{
	EXPECT_NEAR(v.X(), x, tolerance);
	EXPECT_NEAR(v.Y(), y, tolerance);
	EXPECT_NEAR(v.Z(), z, tolerance);
}

// Takes the point by value because ModifyByTransform changes it in place; the caller's point stays
// as it was.
CVornic3DVertex Apply(const CVornicMatrix& m, CVornic3DVertex p)
{
	p.ModifyByTransform(m);
	return p;
}

std::vector<double> ArchivedValues(CVornicMatrix& m)
{
	MemoryArchive out(false);
	EXPECT_TRUE(m.WriteIntoArchive(&out));
	EXPECT_EQ(out.Bytes().size(), 16u * 8u);
	std::vector<double> values(16);
	// The size check above doesn't stop the test, so the copy is capped at 128 bytes, the room in
	// values, and at what was actually written.
	std::memcpy(values.data(), out.Bytes().data(), std::min<std::size_t>(out.Bytes().size(), 128));
	return values;
}

} // namespace

TEST(Matrix, DefaultIsIdentityAndArchivesRowByRow)
{
	CVornicMatrix identity;
	EXPECT_TRUE(identity.IsIdentity());
	EXPECT_EQ(ArchivedValues(identity), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

	// Sixteen different values make any swapped row and column visible.
	CVornicMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
	EXPECT_EQ(ArchivedValues(m), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
	// A single index counts along the rows: row 1, column 2 is 1 * 4 + 2 = 6, so both calls read
	// the value 7.
	EXPECT_EQ(m.M(1, 2), 7.0);
	EXPECT_EQ(m.M(6), 7.0);

	MemoryArchive out(false);
	ASSERT_TRUE(m.WriteIntoArchive(&out));
	CVornicMatrix back;
	MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(back.ReadFromArchive(&in));
	EXPECT_EQ(back, m);

	// A truncated stream fails, keeping the values read so far.
	std::vector<uint8_t> bytes(out.Bytes().begin(), out.Bytes().begin() + 5 * 8 + 3);
	// The 43 bytes hold five whole doubles and three bytes of a sixth. Elements 0 to 4 are
	// replaced, the last being M(1, 0) = 5, while element 5, M(1, 1), keeps the 1 of the identity.
	CVornicMatrix partial;
	MemoryArchive shortIn(true, bytes);
	EXPECT_FALSE(partial.ReadFromArchive(&shortIn));
	EXPECT_EQ(partial.M(0, 0), 1.0);
	EXPECT_EQ(partial.M(1, 0), 5.0);
	EXPECT_EQ(partial.M(1, 1), 1.0);
}

TEST(Matrix, LoadAndLoadTransposeAndElementWrites)
{
	const double values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	CVornicMatrix rows;
	rows.Load(values);
	CVornicMatrix columns;
	// The fourth value lands in row 3, column 0 here, where Load puts it in row 0, column 3.
	columns.LoadTranspose(values);
	EXPECT_EQ(rows.M(0, 3), 4.0);
	EXPECT_EQ(columns.M(3, 0), 4.0);
	EXPECT_EQ(columns, rows.Transpose());

	// Row 2, column 1 is element 2 * 4 + 1 = 9, and element 15 is the last corner; each write is
	// read back through the other form of index.
	rows.M(2, 1) = -1.0;
	rows.M(15) = 42.0;
	EXPECT_EQ(rows.M(9), -1.0);
	EXPECT_EQ(rows.M(3, 3), 42.0);
	// Out-of-range indices neither crash nor touch the matrix.
	rows.M(16) = 99.0;
	rows.M(-1, 2) = 99.0;
	// The cast selects the const overload, which answers 0 for an index outside the matrix.
	EXPECT_EQ(static_cast<const CVornicMatrix&>(rows).M(16), 0.0);
	EXPECT_EQ(rows.M(3, 3), 42.0);
}

TEST(Matrix, EqualityAndProductsUseTheIdentityTolerance)
{
	CVornicMatrix a = CVornicMatrix::CreateRotaionAroundZ(0.7) * CVornicMatrix::CreateTranslation(1, 2, 3);
	CVornicMatrix b = a;
	// Moving every element by 1e-10 still compares equal, while 2e-9 in a single element doesn't:
	// the tolerance applies per element and lies between the two.
	for (int i = 0; i < 16; ++i)
		b.M(i) += 1e-10;
	EXPECT_TRUE(a == b);
	b = a;
	b.M(2, 2) += 2e-9;
	EXPECT_TRUE(a != b);

	CVornicMatrix nearIdentity;
	nearIdentity.M(0, 1) = 1e-10;
	EXPECT_TRUE(nearIdentity.IsIdentity());
	// The comparison is exact on purpose. Multiplying out would add a.M(0, 0) * 1e-10 to element
	// (0, 1), so a product with a near-identity operand has to return the other operand unchanged.
	const CVornicMatrix product = a * nearIdentity;
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(product.M(i), a.M(i)) << i;
	// The compound form must take the same shortcut.
	CVornicMatrix inPlace = a;
	inPlace *= nearIdentity;
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(inPlace.M(i), a.M(i)) << i;

	// Comparisons with NaN are false, so a check written as "difference greater than the
	// tolerance" would wrongly accept this matrix.
	CVornicMatrix nan;
	nan.M(1, 1) = std::numeric_limits<double>::quiet_NaN();
	EXPECT_FALSE(nan.IsIdentity());
}

TEST(Matrix, ProductAppliesTheRightOperandFirst)
{
	const CVornicMatrix rotate = CVornicMatrix::CreateRotaionAroundZ(kPi / 2);
	const CVornicMatrix move = CVornicMatrix::CreateTranslation(1, 0, 0);
	// The origin first moves to (1, 0, 0) and the quarter turn then takes it to (0, 1, 0); in the
	// other order it would end at (1, 0, 0).
	ExpectVertex(Apply(rotate * move, CVornic3DVertex(0, 0, 0)), 0, 1, 0);
	CVornicMatrix m = move;
	// In-place multiplication puts the new factor on the right, so the rotation acts first: (1, 0,
	// 0) turns to (0, 1, 0) and moves to (1, 1, 0).
	m *= rotate;
	ExpectVertex(Apply(m, CVornic3DVertex(1, 0, 0)), 1, 1, 0);
}

TEST(Matrix, FactoryMatricesMoveAxesAsDocumented)
{
	struct Case
	{
		const char* name;
		CVornicMatrix m;
		CVornic3DVertex in;
		CVornic3DVertex out;
	};
	const double h = kPi / 2;
	// In the shear names the first letter is the axis that changes and the second the one that
	// drives it: shearXY by 2 takes x = 1, y = 3 to 1 + 2 * 3 = 7. The axis of length 2 and the
	// target of length 3 show that lengths don't scale the result. About the centre (1, 1, 0), the
	// offset (1, 0) of the point turns to (0, 1), giving (1, 2, 0).
	const Case cases[] = {
		{"scale", CVornicMatrix::CreateScalling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
		{"translate", CVornicMatrix::CreateTranslation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
		{"rotX", CVornicMatrix::CreateRotaionAroundX(h), {0, 1, 0}, {0, 0, 1}},
		{"rotY", CVornicMatrix::CreateRotaionAroundY(h), {0, 0, 1}, {1, 0, 0}},
		{"rotZ", CVornicMatrix::CreateRotaionAroundZ(h), {1, 0, 0}, {0, 1, 0}},
		{"shearXY", CVornicMatrix::CreateShearingXY(2), {1, 3, 5}, {7, 3, 5}},
		{"shearXZ", CVornicMatrix::CreateShearingXZ(2), {1, 3, 5}, {11, 3, 5}},
		{"shearYX", CVornicMatrix::CreateShearingYX(2), {1, 3, 5}, {1, 5, 5}},
		{"shearYZ", CVornicMatrix::CreateShearingYZ(2), {1, 3, 5}, {1, 13, 5}},
		{"shearZX", CVornicMatrix::CreateShearingZX(2), {1, 3, 5}, {1, 3, 7}},
		{"shearZY", CVornicMatrix::CreateShearingZY(2), {1, 3, 5}, {1, 3, 11}},
		{"axisX", CVornicMatrix::DefineByRotation(h, 2, 0, 0), {0, 1, 0}, {0, 0, 1}},
		{"axisZcentre", CVornicMatrix::DefineByRotation(h, CVornic3DVertex(0, 0, 1), CVornic3DVertex(1, 1, 0)), {2, 1, 0}, {1, 2, 0}},
		{"fromTo", CVornicMatrix::CreateRotation(CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 3, 0), CVornic3DVertex(0, 0, 0)), {2, 0, 0}, {0, 2, 0}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ExpectVertex(Apply(c.m, c.in), c.out.X(), c.out.Y(), c.out.Z());
	}
	// An axis of zero length defines no turn and yields the identity.
	EXPECT_TRUE(CVornicMatrix::DefineByRotation(1.0, 0, 0, 0).IsIdentity());
}


// Between opposite directions the turn is half a turn about the start direction's perpendicular in
// the plane of its two largest components: Z turns about X, as a downward frame normal does.
TEST(Matrix, OppositeDirectionsTurnHalfAboutTheStartsOwnPerpendicular)
{
	struct Case
	{
		const char* name;
		CVornic3DVertex from;
		CVornic3DVertex to;
		CVornicMatrix expected;
	};
	// For (1, 2, 3) the two largest components are Y and Z, so the axis is (0, 3, -2), whose dot
	// product with the start is 6 - 6 = 0. The sign of an axis doesn't matter for a half turn. On
	// a tie between X and Y, those two are the components used.
	const Case cases[] = {
		{"+Z", {0, 0, 1}, {0, 0, -1}, CVornicMatrix::CreateRotaionAroundX(kPi)},
		{"-Z, lengths other than 1", {0, 0, -2}, {0, 0, 5}, CVornicMatrix::CreateRotaionAroundX(kPi)},
		{"+X", {1, 0, 0}, {-1, 0, 0}, CVornicMatrix::CreateRotaionAroundY(kPi)},
		{"+Y", {0, 1, 0}, {0, -1, 0}, CVornicMatrix::CreateRotaionAroundZ(kPi)},
		{"oblique", {1, 2, 3}, {-1, -2, -3}, CVornicMatrix::DefineByRotation(kPi, 0, 3, -2)},
		{"leading X and Y tie", {1, 1, 0}, {-1, -1, 0}, CVornicMatrix::DefineByRotation(kPi, -1, 1, 0)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(CVornicMatrix::CreateRotation(c.from, c.to, CVornic3DVertex()), c.expected);
	}
	// The centre stays where it is.
	const CVornicMatrix about = CVornicMatrix::CreateRotation(CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 0, -1), CVornic3DVertex(1, 2, 3));
	ExpectVertex(Apply(about, CVornic3DVertex(1, 2, 3)), 1, 2, 3);
	// The offset from the centre is (0, 1, 1); half a turn about X makes it (0, -1, -1), hence (1,
	// 1, 2).
	ExpectVertex(Apply(about, CVornic3DVertex(1, 3, 4)), 1, 1, 2);
}
// Directions only nearly opposite (down to a cross product of subnormal size) turn about their own
// cross product by the angle between them, as any other pair does (snapped, as every turn, within
// 2^-26 of the half turn): against the turn built from that axis and angle where the cross product
// is exact, and onto the end direction in every case.
TEST(Matrix, NearlyOppositeDirectionsTurnAboutTheirCrossProduct)
{
	struct Case
	{
		const char* name;
		CVornic3DVertex from;
		CVornic3DVertex to;
		// The cross product of the unit directions, where it is exact; zero where it is not.
		CVornic3DVertex cross;
	};
	// The first three cross products follow by hand: (0, 0, 1) with (1e-13, 0, -1) gives (0,
	// 1e-13, 0). In the second case the end is first divided by 3, leaving 1e-14. Squaring 1e-310
	// underflows to zero, so a length taken from plain squares would lose that axis. The oblique
	// case leaves its cross product empty and is checked only by where it lands.
	const Case cases[] = {
		{"+Z to nearly -Z", {0, 0, 1}, {1e-13, 0, -1}, {0, 1e-13, 0}},
		{"+X to nearly -X", {2, 0, 0}, {-3, 3e-14, 0}, {0, 0, 1e-14}},
		{"subnormal cross product", {0, 0, 1}, {1e-310, 0, -1}, {0, 1e-310, 0}},
		{"oblique", {1, 2, 3}, {-1 + 1e-12, -2, -3}, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const CVornic3DVertex a = c.from / c.from.Length();
		const CVornic3DVertex b = c.to / c.to.Length();
		const CVornicMatrix rotation = CVornicMatrix::CreateRotation(c.from, c.to, CVornic3DVertex());
		if (c.cross.Length() > 0.0)
		{
			// The arc tangent of sine and cosine keeps the angle accurate close to a half turn,
			// where the cosine alone rounds to -1 and no longer tells the cases apart.
			EXPECT_EQ(rotation, CVornicMatrix::DefineByRotation(std::atan2(c.cross.Length(), a * b), c.cross, CVornic3DVertex()));
		}
		ExpectVertex(Apply(rotation, a), b.X(), b.Y(), b.Z());
		// Dividing by an underflowed length would leave infinities or NaNs, so the whole matrix is
		// checked, including elements the mapped point may not depend on.
		for (int element = 0; element < 16; ++element)
		{
			EXPECT_TRUE(std::isfinite(rotation.M(element))) << element;
		}
	}
}
// A turn within 2^-26 of exact is exact: a sine that close to 0 with a cosine that close to +-1 is
// no turn or an exact half turn, a sine that close to +-1 an exact quarter turn, for directions
// (1e-8 from opposite or from equal) as for angles; a sine just outside the tolerance is kept.
TEST(Matrix, TurnsWithinTwoToTheMinus26OfExactSnapToThem)
{
	const auto rows = [](double a, double b, double c, double d, double e, double f, double g, double h, double i)
	{ return std::vector<double> {a, b, c, d, e, f, g, h, i}; };
	// Copies the upper-left 3x3 part row by row into a vector, whose comparison is exact; the
	// tolerant matrix equality would hide small residues left by a missing snap.
	const auto block = [](const CVornicMatrix& m)
	{
		std::vector<double> values;
		for (int row = 0; row < 3; ++row)
			for (int column = 0; column < 3; ++column)
				values.push_back(m.M(row, column));
		return values;
	};
	const CVornic3DVertex origin;
	struct Case
	{
		const char* name;
		CVornicMatrix m;
		std::vector<double> expected;
	};
	// 2^-26 is about 1.49e-8, so sines of 1e-8 and 1e-9 snap and 3e-8 doesn't. The nearly opposite
	// pair turns about Y, its cross product, giving the diagonal -1, 1, -1; an exactly opposite
	// pair would turn about X.
	const Case cases[] = {
		{"nearly opposite directions", CVornicMatrix::CreateRotation({0, 0, 1}, {1e-8, 0, -1}, origin), rows(-1, 0, 0, 0, 1, 0, 0, 0, -1)},
		{"nearly equal directions", CVornicMatrix::CreateRotation({1, 0, 0}, {1, 1e-8, 0}, origin), rows(1, 0, 0, 0, 1, 0, 0, 0, 1)},
		{"nearly a quarter turn", CVornicMatrix::DefineByRotation(kPi / 2 + 1e-9, 0, 0, 1), rows(0, -1, 0, 1, 0, 0, 0, 0, 1)},
		{"nearly no turn", CVornicMatrix::DefineByRotation(1e-8, 1, 0, 0), rows(1, 0, 0, 0, 1, 0, 0, 0, 1)},
		{"nearly a half turn", CVornicMatrix::DefineByRotation(kPi - 1e-8, 0, 0, 1), rows(-1, 0, 0, 0, -1, 0, 0, 0, 1)},
		{"outside the tolerance", CVornicMatrix::DefineByRotation(3e-8, 0, 0, 1),
			rows(std::cos(3e-8), -std::sin(3e-8), 0, std::sin(3e-8), std::cos(3e-8), 0, 0, 0, 1)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(block(c.m), c.expected);
		EXPECT_EQ(c.m.GetTranslation(), CVornic3DVertex(0, 0, 0));
	}
	// The centre stays exactly where it is under the snapped half turn.
	const CVornicMatrix about = CVornicMatrix::CreateRotation({0, 0, 1}, {1e-8, 0, -1}, {1, 2, 3});
	// Zero tolerance demands exact coordinates. The second point's offset (1, 0, 1) becomes (-1,
	// 0, -1) under the half turn about Y, so it ends at (0, 2, 2).
	ExpectVertex(Apply(about, CVornic3DVertex(1, 2, 3)), 1, 2, 3, 0.0);
	ExpectVertex(Apply(about, CVornic3DVertex(2, 2, 4)), 0, 2, 2, 0.0);
}

TEST(Matrix, TranslationReplacesTheWholeMatrix)
{
	CVornicMatrix m = CVornicMatrix::CreateRotaionAroundY(0.4);
	m.Translation(1, 2, 3);
	// Equality with a pure translation proves that the earlier rotation is gone, not combined.
	EXPECT_EQ(m, CVornicMatrix::CreateTranslation(1, 2, 3));
	ExpectVertex(m.GetTranslation(), 1, 2, 3);
	// The second call doesn't add to the first either: the result is -4, 5, 6 and not -3, 7, 9.
	m.Translation(CVornic3DVertex(-4, 5, 6));
	ExpectVertex(m.GetTranslation(), -4, 5, 6);
	m.ResetToIdentity();
	EXPECT_TRUE(m.IsIdentity());
}

TEST(Matrix, InverseOfSingularIsIdentity)
{
	const CVornicMatrix m = CVornicMatrix::CreateTranslation(1, 2, 3) * CVornicMatrix::CreateRotaionAroundX(0.3) * CVornicMatrix::CreateScalling(2, 2, 2);
	EXPECT_TRUE((m * m.Inverse()).IsIdentity());
	EXPECT_EQ(m.LeftInverse(), m.Inverse());

	// A zero scale on y makes the determinant 0.
	const CVornicMatrix singular = CVornicMatrix::CreateScalling(1, 0, 1);
	// Starting from a translation shows that the failed call itself writes the identity into its
	// output; callers must not expect the old value to survive.
	CVornicMatrix out = CVornicMatrix::CreateTranslation(5, 5, 5);
	EXPECT_FALSE(singular.TryInverse(out));
	EXPECT_TRUE(out.IsIdentity());
	EXPECT_TRUE(singular.Inverse().IsIdentity());
}

TEST(Matrix, PerspectiveFiniteAndInfiniteFar)
{
	// The y factor is 1 / tan(45 degrees) = 1, and x divides it by the aspect 2 to get 0.5. With
	// near 1 and far 3 the depth terms are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3.
	const CVornicMatrix p = CVornicMatrix::CreatePerspective(kPi / 2, 2.0, 1.0, 3.0);
	EXPECT_NEAR(p.M(0, 0), 0.5, 1e-15);
	EXPECT_NEAR(p.M(1, 1), 1.0, 1e-15);
	EXPECT_EQ(p.M(2, 2), -2.0);
	EXPECT_EQ(p.M(2, 3), -3.0);
	EXPECT_EQ(p.M(3, 2), -1.0);
	EXPECT_EQ(p.M(3, 3), 0.0);
	EXPECT_EQ(p.M(0, 2), 0.0);

	// An infinite far plane would make the finite formula infinity over infinity, so its limits
	// are expected: -1 and -2 * near = -0.5.
	const CVornicMatrix inf = CVornicMatrix::CreatePerspective(1.0, 1.0, 0.25, std::numeric_limits<double>::infinity());
	EXPECT_EQ(inf.M(2, 2), -1.0);
	EXPECT_EQ(inf.M(2, 3), -0.5);
}

TEST(Matrix, PointAndNormalFrames)
{
	const CVornicMatrix down = CVornicMatrix::CreateFromPointAndNormal(CVornic3DVertex(1, 2, 3), CVornic3DVertex(0, 0, -5));
	// Exact comparison: a downward normal gives a half turn about X that keeps the tiny sine of
	// kPi unsnapped, unlike CreateRotation.
	EXPECT_EQ(down.M(1, 2), std::sin(kPi) * -1.0);
	CVornic3DVertex y(0, 1, 0);
	y.ModifyByTransformAsVector(down);
	ExpectVertex(y, 0, -1, 0);
	// One unit along the frame's z goes one unit down from (1, 2, 3), whatever the length of the
	// normal.
	ExpectVertex(Apply(down, CVornic3DVertex(0, 0, 1)), 1, 2, 2);

	const CVornicMatrix up = CVornicMatrix::CreateFromPointAndNormal(CVornic3DVertex(4, 5, 6), CVornic3DVertex(0, 0, 2));
	EXPECT_EQ(up, CVornicMatrix::CreateTranslation(4, 5, 6));

	CVornic3DVertex z(0, 0, 1);
	// The frame's z axis ends up along the normal scaled to unit length.
	z.ModifyByTransformAsVector(CVornicMatrix::CreateFromPointAndNormal(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 1, 0)));
	ExpectVertex(z, std::sqrt(0.5), std::sqrt(0.5), 0);

	// A zero normal keeps the identity rotation.
	EXPECT_EQ(CVornicMatrix::CreateFromPointAndNormal(CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 0)), CVornicMatrix::CreateTranslation(1, 0, 0));
}

TEST(Matrix, CoordinatesTransformCarriesFrameBOntoFrameA)
{
	const CVornic3DVertex originA(1, 2, 3);
	const CVornic3DVertex originB(-1, 0, 4);
	// Frame A's Y is Z cross X, here (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), which is why a step along
	// B's Y lowers x.
	const CVornicMatrix m = CVornicMatrix::CreateCoordinatesTransform(originA, CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 1), originB,
		CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1), true);
	ExpectVertex(Apply(m, originB), 1, 2, 3);
	// B's X maps onto A's X (+Y), B's Y (+Y) onto A's Y (-X).
	ExpectVertex(Apply(m, originB + CVornic3DVertex(2, 0, 0)), 1, 4, 3);
	ExpectVertex(Apply(m, originB + CVornic3DVertex(0, 1, 0)), 0, 2, 3);

	// Parallel X and Z: with keepXAxes the Z axis is rebuilt from X, so the result stays a rotation.
	const CVornicMatrix repaired = CVornicMatrix::CreateCoordinatesTransform(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(1, 0, 0),
		CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1), true);
	// A Z parallel to X has no usable cross product with it, and X is the axis that must survive
	// the repair.
	ExpectVertex(Apply(repaired, CVornic3DVertex(1, 0, 0)), 1, 0, 0);
	EXPECT_FALSE(repaired.HasMirror());
}

TEST(Matrix, BuildTransformMatrixFitsTheBox)
{
	CVornicBoundingBox box(CVornic3DVertex(0, 0, 0), CVornic3DVertex(4, 2, 2));
	// The box counts only once it is marked valid; the default-built one further down is not.
	box.MarkAsValid(true);
	CVornicMatrix m;
	// The scale is 2 / 4 = 0.5 for the longest side. The position is added before scaling, so the
	// centre (2, 1, 1) lands at 0.5 * 10 = 5 and a point two units further along x at 0.5 * 12 =
	// 6.
	m.BuildTransformMatrix(&box, 2.0, CVornic3DVertex(10, 0, 0));
	ExpectVertex(Apply(m, CVornic3DVertex(2, 1, 1)), 5, 0, 0);
	ExpectVertex(Apply(m, CVornic3DVertex(4, 1, 1)), 6, 0, 0);

	CVornicBoundingBox invalid;
	// An invalid box resets the matrix, discarding the transform built above.
	m.BuildTransformMatrix(&invalid, 2.0, CVornic3DVertex(10, 0, 0));
	EXPECT_TRUE(m.IsIdentity());
}

TEST(Matrix, DecomposeScaleRotationTranslation)
{
	CVornic3DVertex scale, shear, rotation, translation;
	double perspective = -1;
	// With the scaling on the left, each row is a rotated unit axis times its factor, so the row
	// lengths are 2, 3 and 4.
	const CVornicMatrix m = CVornicMatrix::CreateScalling(2, 3, 4) * CVornicMatrix::CreateRotaionAroundX(0.3);
	ASSERT_TRUE(m.DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective));
	ExpectVertex(scale, 2, 3, 4);
	ExpectVertex(shear, 0, 0, 0);
	ExpectVertex(rotation, 0.3, 0, 0);
	ExpectVertex(translation, 0, 0, 0);
	EXPECT_EQ(perspective, 0.0);

	// Angles come back for this order of factors, X then Y then Z from the left; another order
	// would yield other angles.
	const CVornicMatrix full = CVornicMatrix::CreateScalling(1, 2, 3) * CVornicMatrix::CreateRotaionAroundX(0.2) *
		CVornicMatrix::CreateRotaionAroundY(-0.4) * CVornicMatrix::CreateRotaionAroundZ(0.9);
	ASSERT_TRUE(full.DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective));
	ExpectVertex(scale, 1, 2, 3, 1e-12);
	ExpectVertex(rotation, 0.2, -0.4, 0.9, 1e-12);

	ASSERT_TRUE(CVornicMatrix::CreateTranslation(1, 2, 3).DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective));
	ExpectVertex(translation, 1, 2, 3);
	EXPECT_EQ(perspective, 1.0);
}

TEST(Matrix, DecomposeFailuresLeaveOutputsAlone)
{
	// The sevens are markers: any output written before the failure is noticed would lose its 7.
	CVornic3DVertex scale(7, 7, 7), shear(7, 7, 7), rotation(7, 7, 7), translation(7, 7, 7);
	double perspective = 7;
	CVornicMatrix noWeight;
	// A zero corner element leaves nothing to divide the matrix by; the second failure below comes
	// from a singular scaling.
	noWeight.M(3, 3) = 0;
	EXPECT_FALSE(noWeight.DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective));
	EXPECT_FALSE(CVornicMatrix::CreateScalling(1, 0, 1).DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective));
	ExpectVertex(scale, 7, 7, 7);
	ExpectVertex(translation, 7, 7, 7);
	EXPECT_EQ(perspective, 7.0);
	// A matrix that can't be decomposed reports no shear.
	EXPECT_FALSE(noWeight.HasShear());
}

TEST(Matrix, ScaleShearMirrorAndNormalizeTests)
{
	EXPECT_TRUE(CVornicMatrix::CreateScalling(1, 1, 1.01).HasNonUniformScale());
	// Squared, 1.0004 exceeds 1 by about 0.0008, which is still accepted as uniform.
	EXPECT_FALSE(CVornicMatrix::CreateScalling(1, 1, 1.0004).HasNonUniformScale());
	// The tolerance is on the squared axis lengths: 1.003² − 1 is 0.006.
	EXPECT_TRUE(CVornicMatrix::CreateScalling(1.003, 1, 1).HasNonUniformScale());
	EXPECT_TRUE(CVornicMatrix::CreateScalling(1, 1.01, 1).HasNonUniformScale());
	EXPECT_FALSE((CVornicMatrix::CreateRotaionAroundZ(0.5) * CVornicMatrix::CreateScalling(3, 3, 3)).HasNonUniformScale());

	EXPECT_TRUE(CVornicMatrix::CreateShearingXY(0.5).HasShear());
	// Scaling on the left only changes the lengths of the rotated rows, so they stay perpendicular
	// and no shear arises.
	EXPECT_FALSE((CVornicMatrix::CreateScalling(1, 2, 3) * CVornicMatrix::CreateRotaionAroundZ(0.5)).HasShear());

	EXPECT_TRUE(CVornicMatrix::CreateScalling(1, 1, -1).HasMirror());
	EXPECT_FALSE(CVornicMatrix::CreateRotaionAroundX(2.0).HasMirror());

	// Every element is divided by the corner element 2.
	CVornicMatrix half(2, 4, 6, 8, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
	half.Normalize();
	EXPECT_EQ(half, CVornicMatrix(1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
	CVornicMatrix tiny;
	// The divisor has a floor: 1e-12 is replaced by 1e-9, so the diagonal becomes 1e9 and the
	// corner 1e-12 / 1e-9 = 1e-3 and not 1.
	tiny.M(3, 3) = 1e-12;
	tiny.Normalize();
	EXPECT_EQ(tiny.M(0, 0), 1e9);
	EXPECT_EQ(tiny.M(3, 3), 1e-3);
}

TEST(Matrix, ClassicRecordRoutines)
{
	Matrix4Struct m{{{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}, {0, 0, 0, 1}}};
	// The matrix is upper triangular, so the determinant is 2 * 3 * 4 * 1.
	EXPECT_EQ(CVornicMatrix::det4x4(m.element), 24.0);
	Matrix4Struct inv;
	CVornicMatrix::inverse(&m, &inv);
	EXPECT_DOUBLE_EQ(inv.element[0][0], 0.5);
	// The last column of the inverse is the offset divided by the scale and negated: -1 / 2, and
	// below it -3 / 4.
	EXPECT_DOUBLE_EQ(inv.element[0][3], -0.5);
	EXPECT_DOUBLE_EQ(inv.element[2][3], -0.75);

	// Below the determinant floor the adjugate stays unscaled.
	Matrix4Struct small{{{1e-3, 0, 0, 0}, {0, 1e-3, 0, 0}, {0, 0, 1e-3, 0}, {0, 0, 0, 1}}};
	CVornicMatrix::inverse(&small, &inv);
	// The determinant is 1e-9. Undivided, the first cofactor is 1e-3 * 1e-3 * 1 = 1e-6, where a
	// true inverse would hold 1000.
	EXPECT_DOUBLE_EQ(inv.element[0][0], 1e-6);
	EXPECT_DOUBLE_EQ(inv.element[3][3], 1e-9);

	// This routine multiplies a row vector from the left, so the fourth column feeds w: 1 * 1 + 2
	// * 2 + 3 * 3 + 1 * 1 = 15.
	Vector4 row{1, 2, 3, 1};
	Vector4 out{};
	CVornicMatrix::V4MulPointByMatrix(&row, &m, &out);
	EXPECT_EQ(out.x, 2.0);
	EXPECT_EQ(out.w, 1.0 + 4 + 9 + 1);

	Point3Struct a{3, 0, 4};
	Point3Struct b{0, 1, 0};
	Point3Struct r{};
	EXPECT_EQ(CVornicMatrix::V3Length(&a), 5.0);
	CVornicMatrix::V3Cross(&a, &b, &r);
	EXPECT_EQ(r.x, -4.0);
	EXPECT_EQ(r.z, 3.0);
	// Computes 2 * a - b, so y is 0 - 1.
	CVornicMatrix::V3Combine(&a, &b, &r, 2, -1);
	EXPECT_EQ(r.y, -1.0);
	// V3Scale sets the length and isn't a factor: a has length 5, so scaling to 10 doubles it and
	// z goes from 4 to 8.
	CVornicMatrix::V3Scale(&a, 10);
	EXPECT_EQ(a.z, 8.0);
	Point3Struct zero{0, 0, 0};
	// A zero vector has no direction to stretch and stays zero.
	CVornicMatrix::V3Scale(&zero, 10);
	EXPECT_EQ(CVornicMatrix::V3SquaredLength(&zero), 0.0);
	EXPECT_EQ(CVornicMatrix::det3x3(1, 0, 0, 0, 2, 0, 0, 0, 3), 6.0);
}
