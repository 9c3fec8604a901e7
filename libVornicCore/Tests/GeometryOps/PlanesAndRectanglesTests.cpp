/*
 * Checks planes, normals and rectangles against numbers worked out by hand. The plane tests follow
 * a frame from its construction through line intersection and transforms to its archive record;
 * the rectangle tests cover ratios, tolerant comparison and a round trip. Archive tests write into
 * one MemoryArchive and open a second one on the bytes it collected, so what is read back comes
 * from the stored record alone.
 */
#include "../Foundation/MemoryArchive.h"

#include "VornicMatrix.h"
#include "VornicPlane.h"
#include "VornicRect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{
void ExpectVertex(const CVornic3DVertex& v, double x, double y, double z)
{
	EXPECT_NEAR(v.X(), x, 1e-12);
	EXPECT_NEAR(v.Y(), y, 1e-12);
	EXPECT_NEAR(v.Z(), z, 1e-12);
}

struct FrameCase
{
	CVornic3DVertex normal;
	CVornic3DVertex y;
	CVornic3DVertex x;
};
} // namespace

TEST(Planes, FrameFromNormalUsesTheSmallestComponentsAxis)
{
	// The expected axes follow Y = normal x axis and X = Y x normal, where axis is the world axis
	// of the normal's smallest component. For (0, 0, 2) that axis is Y, which gives Y = (-2, 0, 0)
	// and X = (0, 4, 0), so the lengths grow with the normal.
	const std::vector<FrameCase> cases = {
		{{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
		{{0, 0, 2}, {-2, 0, 0}, {0, 4, 0}}, // not normalised
		{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // ties between y and z go to Y
		{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  // z smallest after the tie rule
	};
	for (size_t i = 0; i < cases.size(); ++i)
	{
		CVornicPlane plane(CVornic3DVertex(1, 2, 3), cases[i].normal);
		SCOPED_TRACE(i);
		ExpectVertex(plane.Normal(), cases[i].normal.X(), cases[i].normal.Y(), cases[i].normal.Z());
		ExpectVertex(plane.YAxis(), cases[i].y.X(), cases[i].y.Y(), cases[i].y.Z());
		ExpectVertex(plane.XAxis(), cases[i].x.X(), cases[i].x.Y(), cases[i].x.Z());
	}
	// This constructor takes the X axis before the Y axis. With an axis of length 2 the normal is
	// expected to be zero, while the unit pair below gives X x Y = (0, 0, 1).
	CVornicPlane fromAxes(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 2, 0));
	ExpectVertex(fromAxes.Normal(), 0, 0, 0);
	CVornicPlane unit(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 1, 0));
	ExpectVertex(unit.Normal(), 0, 0, 1);
}

TEST(Planes, TransformAndLineIntersection)
{
	CVornicPlane plane;
	plane.SetFromNormal(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1));
	CVornic3DVertex hit(7, 7, 7);
	// The line extends past its two points: z = 0 lies outside the stretch from 1 to 2 and still
	// counts as a hit.
	EXPECT_TRUE(plane.IntersectLine({0, 0, 1}, {0, 0, 2}, &hit));
	ExpectVertex(hit, 0, 0, 0);
	// A known value is put back so that a parallel line can be seen to leave the output unwritten.
	hit = CVornic3DVertex(7, 7, 7);
	EXPECT_FALSE(plane.IntersectLine({0, 0, 5}, {1, 0, 5}, &hit));
	ExpectVertex(hit, 7, 7, 7);

	// A turn around Z changes neither the Z normal nor a point on the Z axis, so the result does
	// not depend on the order of this product.
	plane.ModifyByTransform(CVornicMatrix::CreateTranslation(0, 0, 3) * CVornicMatrix::CreateRotaionAroundZ(1.0));
	ExpectVertex(plane.Origin(), 0, 0, 3);
	ExpectVertex(plane.Normal(), 0, 0, 1);
	EXPECT_TRUE(plane.IntersectLine({1, 1, 0}, {1, 1, 1}, &hit));
	ExpectVertex(hit, 1, 1, 3);
}

TEST(Planes, NormalTransformIgnoresTranslationAndNormalises)
{
	CVornicNormal normal(CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1));
	normal.ModifyByTransform(CVornicMatrix::CreateTranslation(5, 6, 7));
	ExpectVertex(normal.Point(), 6, 6, 7);
	ExpectVertex(normal.Direction(), 0, 0, 1);
	CVornicNormal tilted(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 1, 0));
	// The direction is scaled as a plain vector, (1, 1, 0) to (3, 1, 0), and then divided by its
	// length, the root of 10. An inverse transpose would give (1/3, 1, 0) instead.
	tilted.ModifyByTransform(CVornicMatrix::CreateScalling(3, 1, 1));
	const double l = std::sqrt(10.0);
	ExpectVertex(tilted.Direction(), 3 / l, 1 / l, 0);
}

TEST(Rectangles, SizesRatiosAndComparison)
{
	// The arguments run top, left, bottom, right.
	CVornicRect rect(2, -3, -2, 3);
	EXPECT_DOUBLE_EQ(rect.Width(), 6.0);
	EXPECT_DOUBLE_EQ(rect.Height(), 4.0);
	EXPECT_DOUBLE_EQ(rect.AspectRatio(), 1.5);
	// With true the height of 4 stays and the width becomes 4 around the centre.
	rect.SetAspectRatio(1, true);
	EXPECT_DOUBLE_EQ(rect.Left(), -2.0);
	EXPECT_DOUBLE_EQ(rect.Right(), 2.0);
	CVornicRect wide(1, -4, -1, 4);
	wide.SetAspectRatio(2, false); // keeps the width of 8: height 4 around the centre
	EXPECT_DOUBLE_EQ(wide.Bottom(), -2.0);
	EXPECT_DOUBLE_EQ(wide.Top(), 2.0);
	// A ratio of 0 is ignored.
	wide.SetAspectRatio(0, false);
	EXPECT_DOUBLE_EQ(wide.Top(), 2.0);
	// With no height the ratio falls back to 1, and setting one leaves the sides alone rather than
	// collapsing the width to 3 * 0.
	CVornicRect flat(1, 0, 1, 5);
	EXPECT_DOUBLE_EQ(flat.AspectRatio(), 1.0);
	flat.SetAspectRatio(3, true);
	EXPECT_DOUBLE_EQ(flat.Right(), 5.0);

	CVornicRect defaults;
	EXPECT_TRUE(defaults == CVornicRect(1, -1, -1, 1));
	// Comparison has a tolerance: a difference of 5e-10 passes and one of 2e-9 does not.
	EXPECT_TRUE(defaults == CVornicRect(1 + 5e-10, -1, -1, 1));
	EXPECT_TRUE(defaults != CVornicRect(1 + 2e-9, -1, -1, 1));
	EXPECT_TRUE((defaults + defaults) == CVornicRect(2, -2, -2, 2));
	EXPECT_TRUE((defaults - defaults) == CVornicRect(0, 0, 0, 0));
}

TEST(Rectangles, ArchiveRoundTrip)
{
	CVornicRect rect(4, 1, -2, 9);
	MemoryArchive writer(false);
	ASSERT_TRUE(rect.WriteIntoArchive(&writer));
	EXPECT_EQ(writer.Bytes().size(), 32u);
	MemoryArchive reader(true, writer.Bytes());
	CVornicRect back;
	ASSERT_TRUE(back.ReadFromArchive(&reader));
	EXPECT_TRUE(back == rect);
	// Twenty bytes hold two whole doubles and half of the third, so the read has to fail.
	std::vector<uint8_t> truncated(writer.Bytes().begin(), writer.Bytes().begin() + 20);
	MemoryArchive shortReader(true, truncated);
	EXPECT_FALSE(CVornicRect().ReadFromArchive(&shortReader));
}

TEST(Planes, ArchiveRecordHoldsOriginNormalYThenX)
{
	// Axes that the normal would not give, so that the record's own order shows.
	const CVornicPlane plane(CVornic3DVertex(1, 2, 3), CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 1, 0));
	MemoryArchive writer(false);
	ASSERT_TRUE(CVornicPlane(plane).ArchiveReadWrite(writer));
	MemoryArchive reader(true, writer.Bytes());
	const std::vector<double> expected = {1, 2, 3, 0, 0, 1, 0, 1, 0, 1, 0, 0};
	for (double value : expected)
	{
		double read = -7;
		ASSERT_TRUE(reader.ReadDouble(&read));
		EXPECT_EQ(read, value);
	}
	EXPECT_EQ(reader.RemainingBytes(), 0u);

	MemoryArchive again(true, writer.Bytes());
	CVornicPlane back;
	ASSERT_TRUE(back.ArchiveReadWrite(again));
	ExpectVertex(back.Origin(), 1, 2, 3);
	ExpectVertex(back.YAxis(), 0, 1, 0);
	ExpectVertex(back.XAxis(), 1, 0, 0);

	// The plane's record goes through its one routine; the plain read and write are the base's.
	MemoryArchive plain(false);
	// The base write answers true although it stores nothing, so its result does not show that a
	// plane was saved.
	EXPECT_TRUE(CVornicPlane(plane).WriteIntoArchive(&plain));
	EXPECT_TRUE(plain.Bytes().empty());
}
