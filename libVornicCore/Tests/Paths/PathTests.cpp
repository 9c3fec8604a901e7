/*
 * Checks the path kinds against hand-computed points, lengths and tangents, then their editing and
 * their archive records. The fixture registers the archivable classes and installs the two test
 * evaluators before each test; a test that wants the do-nothing defaults resets the instance
 * itself. A query such as Evaluate(0.5, false) passes a fraction of the length, which is looked up
 * in the path's samples, so tolerances are wider where straight chords stand in for a curve.
 * Archive tests write through one MemoryArchive and read its bytes through a second.
 */
#include "PathTestEvaluators.h"

#include "../Foundation/MemoryArchive.h"
#include "Vornic3DTextGeometryGenerator.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicPathArc.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicPlane.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

constexpr double kPi = 3.141592653589793;

CVornicNormal End(double x, double y, double z, CVornic3DVertex n = CVornic3DVertex(0, 0, 1))
{
	return CVornicNormal(CVornic3DVertex(x, y, z), n);
}

// Compares each coordinate on its own; a tolerance of 0 demands exact equality.
void ExpectNear(const CVornic3DVertex& v, double x, double y, double z, double tolerance)
{
	EXPECT_NEAR(v.X(), x, tolerance);
	EXPECT_NEAR(v.Y(), y, tolerance);
	EXPECT_NEAR(v.Z(), z, tolerance);
}

// A path whose samples the test sets directly.
class FixedPath : public CVornicBasicPath
{
public:
	explicit FixedPath(std::vector<CVornic3DVertex> points)
		: m_fixed(std::move(points))
	{
	}
	void SampleForTessellation(std::vector<double>&) override {}
	int Type() const override { return 2; }
	CVornicBasicPath* CreateCopy() override { return new FixedPath(m_fixed); }
	// Ignores the requested sample count, so lengths and lookups rest on exactly the points given
	// to the constructor.
	void PerformEvaluate(unsigned int, bool) override { m_points = m_fixed; }

private:
	std::vector<CVornic3DVertex> m_fixed;
};

class Paths : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Reading a path back through a base pointer needs its class registered, so this comes
		// before any archive work.
		registerCoreArchivable();
		CVornicEvaluator::SetInstance(&m_circles);
		CVornicBSplineEvaluater::SetInstance(&m_deBoor);
	}
	void TearDown() override
	{
		// The installed evaluators are members of this fixture and die with it. Without the reset
		// the library would keep pointers to destroyed objects for the next test.
		CVornicEvaluator::SetInstance(nullptr);
		CVornicBSplineEvaluater::SetInstance(nullptr);
	}

	// Writes the path as an optional pointer record and reads it back.
	// The caller keeps the written path alive through its own holder.
	CVornicPtr<CVornicBasicPath> RoundTrip(CVornicBasicPath* path, unsigned int version = 13066)
	{
		// Held until the fixture goes, so a test can still compare with its raw pointer after the
		// local holder below is gone.
		m_kept.emplace_back(path);
		CVornicPtr<CVornicBasicPath> out(path);
		MemoryArchive writer(false);
		writer.SetVersion(version);
		EXPECT_TRUE(writer.ReadWrite(out));
		MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(version);
		CVornicPtr<CVornicBasicPath> in;
		EXPECT_TRUE(reader.ReadWrite(in));
		// Leftover bytes would mean that the reading side consumed fewer fields than the writing
		// side stored.
		EXPECT_EQ(reader.RemainingBytes(), 0u);
		return in;
	}

	// Holders for the paths passed to RoundTrip, released together with the fixture.
	std::vector<CVornicPtr<CVornicBasicPath>> m_kept;
	VornicTest::CircleEvaluator m_circles;
	VornicTest::DeBoorEvaluator m_deBoor;
};

} // namespace

TEST_F(Paths, InterpolationFollowsTheSampleList)
{
	std::vector<CVornic3DVertex> three{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
	// The parameter counts samples, not length: 0.25 of two gaps is 0.5, halfway along the first
	// gap, although the second gap is twice as long.
	ExpectNear(retrieve_evaluation_from(three, 0.25), 1, 0, 0, 1e-12);
	EXPECT_EQ(retrieve_evaluation_from(three, 1.0), three[2]);
	EXPECT_EQ(retrieve_evaluation_from(std::vector<CVornic3DVertex>{}, 0.5), CVornic3DVertex());
	EXPECT_EQ(retrieve_evaluation_from(std::vector<CVornic3DVertex>{{1, 2, 3}}, 0.7), CVornic3DVertex(1, 2, 3));

	FixedPath path(three);
	// A length fraction above 1 gives the last sample; 0 and below give the first.
	EXPECT_EQ(path.Evaluate(1.5, false), three[2]);
	EXPECT_EQ(path.Evaluate(0.0, false), three[0]);
	EXPECT_EQ(path.Evaluate(-0.5, false), three[0]);
	// Length 6: a third of it ends on the middle sample.
	EXPECT_DOUBLE_EQ(path.Length(), 6.0);
	ExpectNear(path.Evaluate(1.0 / 3.0, false), 2, 0, 0, 1e-12);
	// With false, 0.6 is already a length fraction and comes back unchanged. With true, 0.5 is a
	// place in the sample list: the middle sample, which has 2 of the 6 units behind it, hence
	// 1/3.
	EXPECT_NEAR(path.EvaluateArcLength(0.6, false), 0.6, 1e-12);
	EXPECT_NEAR(path.EvaluateArcLength(0.5, true), 1.0 / 3.0, 1e-12);
	ExpectNear(path.Min(), 0, 0, 0, 0);
	ExpectNear(path.BoundingBox().Max(), 2, 4, 0, 0);
	EXPECT_TRUE(path.BoundingBox().IsValid());
}

TEST_F(Paths, CoincidentSamplesStayUnnormalised)
{
	FixedPath path({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
	EXPECT_DOUBLE_EQ(path.Length(), 0.0);
	// The cumulative lengths are normally fractions of the total. Here the total is 0, so they are
	// left as they are rather than divided by it.
	EXPECT_EQ(path.CumulativeLengths(), (std::vector<double>{0, 0, 0}));
	EXPECT_DOUBLE_EQ(path.EstimateUParameterAtTravelledDistance(0.0), 0.0);
	// Any distance beyond the total length of 0 lands on the end of the path.
	EXPECT_DOUBLE_EQ(path.EstimateUParameterAtTravelledDistance(0.2), 1.0);
	// Default sample count for a kind that keeps the tessellation length.
	FixedPath fresh({});
	EXPECT_EQ(fresh.OverallPointsCount(), 25u);
	// With no samples to look up, the answer is a default vertex.
	EXPECT_EQ(fresh.Evaluate(0.5, false), CVornic3DVertex());
}

TEST_F(Paths, LineSegmentSamplesMeasuresAndQueries)
{
	CVornicBasicPathLineSegment line(End(0, 0, 0), End(10, 0, 0));
	EXPECT_TRUE(line.Valid());
	EXPECT_DOUBLE_EQ(line.Length(), 10.0);
	// The expected counts fit 250 samples per unit of length: 10 units give 2500. The short line
	// further down would get 2.5 and is raised to the minimum of 25.
	EXPECT_EQ(line.OverallPointsCount(), 2500u);
	ExpectNear(line.Evaluate(0.5, false), 5, 0, 0, 1e-9);
	ExpectNear(line.Evaluate(0.25, false), 2.5, 0, 0, 1e-9);
	ExpectNear(line.EvaluateDerivative(0.3, false), 1, 0, 0, 1e-12);
	EXPECT_EQ(line.TessellatedPoints().size(), 2500u);
	EXPECT_EQ(line.Normals().size(), 2500u);
	EXPECT_NEAR(line.EvaluateArcLength(0.7, false), 0.7, 1e-9);
	// Normal (0,0,1) x tangent... the centre vector is derivative x normal.
	ExpectNear(line.EvaluateCenterOfCurvatureVector(0.5, false), 0, -1, 0, 1e-12);

	CVornicBasicPathLineSegment shortLine(End(0, 0, 0), End(0.01, 0, 0));
	EXPECT_EQ(shortLine.OverallPointsCount(), 25u);
	shortLine.Evaluate(0, false);
	ASSERT_EQ(shortLine.TessellatedPoints().size(), 25u);
	// The samples advance by 1/25, not 1/24, and the last one is set to the end point itself. The
	// final gap, from 23/25 to 1, is therefore twice as wide as the others.
	EXPECT_NEAR(shortLine.TessellatedPoints()[23].X(), 0.01 * 23.0 / 25.0, 1e-15);
	EXPECT_EQ(shortLine.TessellatedPoints()[24], CVornic3DVertex(0.01, 0, 0));

	line.SwapEnds();
	// The line was already tessellated, so this also shows that swapping the ends does not leave
	// the old samples in use.
	EXPECT_EQ(line.Evaluate(0, false), CVornic3DVertex(10, 0, 0));
	line.SetClosed(true, false);
	// A segment refuses to be closed.
	EXPECT_FALSE(line.IsClosed());

	std::vector<double> samples{0.3};
	line.SampleForTessellation(samples);
	// The two ends are appended behind whatever the list already holds; nothing is cleared or
	// sorted.
	EXPECT_EQ(samples, (std::vector<double>{0.3, 0, 1}));

	CVornicBasicPathLineSegment half;
	EXPECT_FALSE(half.Valid());
	half.SetPointA(End(0, 0, 0));
	// Only one end exists here. The normal goes to that end, and the absent one is neither created
	// nor touched.
	half.SetNormals(CVornic3DVertex(1, 0, 0));
	EXPECT_EQ(half.PointA()->Direction(), CVornic3DVertex(1, 0, 0));
	EXPECT_EQ(half.PointB(), nullptr);
	EXPECT_DOUBLE_EQ(half.Length(), 0.0);
	EXPECT_EQ(half.Evaluate(0.5, false), CVornic3DVertex());

	// Midpoint with the same normal at both ends: half the normal.
	const CVornic3DVertex n = CVornicBasicPathLineSegment::GetNormalBasedOnLineSegmentDistance(
		CVornic3DVertex(5, 0, 0), End(0, 0, 0), End(10, 0, 0));
	ExpectNear(n, 0, 0, 0.5, 1e-12);
	// The default evaluator knows no point on a segment.
	CVornicBSplineEvaluater::SetInstance(nullptr);
	EXPECT_FALSE(line.IsPointOnLineSegment(CVornic3DVertex(1, 0, 0)).second);
}

TEST_F(Paths, PolylineSpreadsItsParameterOverSegments)
{
	// Fills in the pure virtual methods with stubs, so that what is tested is the lookup in the
	// polyline base.
	struct Square : CVornicBasicPathPolyLine
	{
		Square()
			: CVornicBasicPathPolyLine(std::vector<CVornic3DVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
		{
		}
		void SampleForTessellation(std::vector<double>&) override {}
		int Type() const override { return 0; }
		CVornicBasicPath* CreateCopy() override { return new Square(*this); }
		void PerformEvaluate(unsigned int, bool) override {}
	};
	Square square;
	EXPECT_EQ(square.Evaluate(1.0, false), CVornic3DVertex(0, 1, 0));
	square.SetClosed(true, true);
	// Closing adds a fourth segment from the last point back to the first. 0.875 * 4 = 3.5, so the
	// query falls halfway along it, between (0, 1, 0) and (0, 0, 0).
	ExpectNear(square.Evaluate(0.875, false), 0, 0.5, 0, 1e-12);
	EXPECT_EQ(square.Evaluate(1.0, false), CVornic3DVertex(0, 0, 0));
	// Indices on either side of the valid range 0 to 3 are ignored, and the list does not grow.
	square.SetPointAt(-1, CVornic3DVertex(9, 9, 9));
	square.SetPointAt(4, CVornic3DVertex(9, 9, 9));
	// The closing segment is implied: the first point is not stored a second time.
	EXPECT_EQ(square.GetComplexity(), 4u);
	EXPECT_EQ(square.Points()[3], CVornic3DVertex(0, 1, 0));
}

TEST_F(Paths, UnitCircleIsSampledMeasuredAndQueried)
{
	CVornicBasicPathArc circle;
	EXPECT_DOUBLE_EQ(circle.Length(), 2 * kPi);
	EXPECT_FALSE(circle.IsClosed());
	// 250 samples for each of 2 pi units is 1570.8, cut down to a whole number.
	EXPECT_EQ(circle.OverallPointsCount(), 1570u);
	// Between samples the path follows a chord. At a spacing of about 0.004 a chord strays from
	// the unit circle by some 2e-6, which the tolerance of 1e-5 covers; the end at 1.0 is itself a
	// sample and can be held to 1e-12.
	ExpectNear(circle.Evaluate(0.25, false), 0, 1, 0, 1e-5);
	ExpectNear(circle.Evaluate(0.5, false), -1, 0, 0, 1e-5);
	ExpectNear(circle.Evaluate(1.0, false), 1, 0, 0, 1e-12);
	ExpectNear(circle.EvaluateDerivative(0.25, false), -1, 0, 0, 1e-4);
	ExpectNear(circle.EvaluateNormal(0.3, false), 0, 0, 1, 0);
	EXPECT_NEAR(circle.EvaluateArcLength(0.4, false), 0.4, 1e-9);
	ExpectNear(circle.BoundingBox().Min(), -1, -1, 0, 1e-5);
	ExpectNear(circle.BoundingBox().Max(), 1, 1, 0, 1e-5);
	ExpectNear(circle.GetPlaneNormal(), 0, 0, 1, 0);

	// A sweep of exactly 2 * kPi, as in the default circle above, does not count as closed; one
	// that is slightly larger does.
	CVornicBasicPathArc closed(CVornicMatrix(), 1.0, 0.0, 2 * kPi + 1e-6);
	EXPECT_TRUE(closed.IsClosed());
}

TEST_F(Paths, ArcSpanSamplingAndFrame)
{
	CVornicBasicPathArc half(CVornicMatrix(), 2.0, 0.0, kPi);
	EXPECT_DOUBLE_EQ(half.Length(), 2 * kPi);
	std::vector<double> samples;
	half.SampleForTessellation(samples);
	ASSERT_EQ(samples.size(), 36u);
	EXPECT_EQ(samples.front(), 0.0);
	EXPECT_EQ(samples.back(), 1.0);
	CVornicBasicPathArc reversed(CVornicMatrix(), 2.0, kPi, 0.0);
	std::vector<double> reversedSamples;
	reversed.SampleForTessellation(reversedSamples);
	// Sampling depends on the size of the sweep and not on its direction, and so does the length.
	EXPECT_EQ(reversedSamples, samples);
	EXPECT_DOUBLE_EQ(reversed.Length(), half.Length());

	half.SetCenter(CVornic3DVertex(1, 2, 3));
	EXPECT_EQ(half.Center(), CVornic3DVertex(1, 2, 3));
	ExpectNear(half.GetPlaneNormal(), 0, 0, 1, 0);
	// The middle of the half turn is at angle pi / 2, which is (0, 2, 0) from the centre; adding
	// (1, 2, 3) gives (1, 4, 3).
	ExpectNear(half.Evaluate(0.5, false), 1, 4, 3, 1e-4);

	// A frame turned a quarter about X: its plane normal is -Y.
	CVornicBasicPathArc turned(CVornicMatrix(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1), 1.0, 0.0, kPi);
	ExpectNear(turned.GetPlaneNormal(), 0, -1, 0, 1e-15);
	CVornicBasicPathArc flat(CVornicMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 1.0, 0.0, kPi);
	// This frame flattens Z to nothing, so no plane normal can be derived and a default vertex
	// comes back.
	EXPECT_EQ(flat.GetPlaneNormal(), CVornic3DVertex());

	// A turned, moved and evenly scaled frame: the turn alone decides the normal.
	const CVornicMatrix spin = CVornicMatrix::DefineByRotation(0.7, 1.0, 2.0, 3.0);
	// The expected normal is Z carried through the rotation alone, without the translation and
	// scale that the arc's frame adds.
	CVornic3DVertex spunZ(0, 0, 1);
	spunZ.ModifyByTransformAsVector(spin);
	CVornicBasicPathArc spun(
		CVornicMatrix::CreateTranslation(4, 5, 6) * spin * CVornicMatrix::CreateScalling(3, 3, 3), 1.0, 0.0, kPi);
	ExpectNear(spun.GetPlaneNormal(), spunZ.X(), spunZ.Y(), spunZ.Z(), 1e-12);
	// A frame stretched after its turn: the rows decompose into the turn of 45 degrees about X.
	CVornicBasicPathArc stretched(
		CVornicMatrix::CreateScalling(1, 2, 1) * CVornicMatrix::CreateRotaionAroundX(kPi / 4), 1.0, 0.0, kPi);
	// The stretch doubles the second row. Carrying Z through the whole frame would give (0,
	// -1.414, 0.707); with the row's length taken out, the turn alone gives (0, -sin 45, cos 45).
	ExpectNear(stretched.GetPlaneNormal(), 0, -std::sqrt(0.5), std::sqrt(0.5), 1e-12);
}

TEST_F(Paths, ArcWithoutEvaluatorKeepsOnlyNormals)
{
	CVornicEvaluator::SetInstance(nullptr);
	CVornicBasicPathArc tiny(CVornicMatrix(), 0.1, 0.0, 1.0);
	tiny.UpdateTesselatedData(true);
	EXPECT_TRUE(tiny.TessellatedPoints().empty());
	// The arc supplies its normals itself, one for each of the 25 samples it asked for, even
	// though the default evaluator delivers no points.
	EXPECT_EQ(tiny.Normals().size(), 25u);
	EXPECT_EQ(tiny.Evaluate(0.5, false), CVornic3DVertex());
	ExpectNear(tiny.EvaluateNormal(0.5, false), 0, 0, 1, 0);
	// The length is radius times sweep, 0.1 * 1.0, and so does not depend on samples.
	EXPECT_DOUBLE_EQ(tiny.Length(), 0.1);
}

TEST_F(Paths, CircularPathAnswersFromControlPoints)
{
	CVornicCircularPath circle;
	EXPECT_DOUBLE_EQ(circle.Raduis(), 0.0);
	EXPECT_EQ(circle.Plane().Normal(), CVornic3DVertex(0, 0, 1));
	circle.PushControlPoint(End(0, 0, 0, CVornic3DVertex(0, 1, 0)), false);
	// The first control point is the centre and the second lies on the rim. With the centre alone
	// there is no distance to measure and the radius stays 0.
	EXPECT_DOUBLE_EQ(circle.Raduis(), 0.0);
	circle.PushControlPoint(End(3, 4, 0), false);
	EXPECT_DOUBLE_EQ(circle.Raduis(), 5.0);
	EXPECT_EQ(circle.Center(), CVornic3DVertex(0, 0, 0));
	// The plane takes its normal from the direction of the centre point, not from the rim point,
	// whose normal is +Z.
	EXPECT_EQ(circle.Plane().Normal(), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(circle.EvaluateNormal(0.5, false), CVornic3DVertex());
	EXPECT_EQ(circle.Type(), 2);
}

TEST_F(Paths, CompositesWithoutLengthMapParametersWithoutDividingByZero)
{
	// No length at all: the parameter is shared evenly.
	CVornicBasicPathComposite still;
	still.PushSubPath(CVornicPtr<CVornicBasicPath>(new CVornicBasicPathLineSegment(End(2, 0, 0), End(2, 0, 0))));
	still.PushSubPath(CVornicPtr<CVornicBasicPath>(new CVornicBasicPathLineSegment(End(2, 0, 0), End(2, 0, 0))));
	EXPECT_EQ(still.Durations(), (std::vector<double>{0.5, 0.5}));
	auto mapped = still.MapFromCompositeToSubPath(0.75);
	EXPECT_EQ(mapped.first, 1);
	// The second sub-path covers 0.5 to 1, so 0.75 maps to (0.75 - 0.5) / 0.5 = 0.5 within it.
	EXPECT_DOUBLE_EQ(mapped.second, 0.5);
	// A sub-path without length among others takes no share and maps to its start.
	CVornicBasicPathComposite mixed;
	mixed.PushSubPath(CVornicPtr<CVornicBasicPath>(new CVornicBasicPathLineSegment(End(0, 0, 0), End(0, 0, 0))));
	mixed.PushSubPath(CVornicPtr<CVornicBasicPath>(new CVornicBasicPathLineSegment(End(0, 0, 0), End(3, 0, 0))));
	EXPECT_EQ(mixed.Durations(), (std::vector<double>{0.0, 1.0}));
	// Parameter 0 falls on the sub-path whose share is 0, where working out a local position would
	// mean 0 / 0.
	mapped = mixed.MapFromCompositeToSubPath(0.0);
	EXPECT_EQ(mapped.first, 0);
	EXPECT_EQ(mapped.second, 0.0);
}

TEST_F(Paths, CompositeMapsParametersAcrossSubPaths)
{
	CVornicBasicPathComposite composite;
	EXPECT_FALSE(composite.Valid());
	EXPECT_DOUBLE_EQ(composite.Length(), 0.0);
	EXPECT_EQ(composite.OverallPointsCount(), 0u);
	// An empty composite has no sub-path to name, which the index -1 reports.
	EXPECT_EQ(composite.MapFromCompositeToSubPath(0.5).first, -1);

	CVornicPtr<CVornicBasicPath> first(new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 0, 0)));
	CVornicPtr<CVornicBasicPath> second(new CVornicBasicPathLineSegment(End(1, 0, 0), End(4, 0, 0)));
	composite.PushSubPath(first);
	composite.PushSubPath(second);
	// Adding a composite to itself is refused, as the count of 2 shows. A cycle would leave every
	// recursive walk over the sub-paths without an end.
	composite.PushSubPath(&composite);
	ASSERT_EQ(composite.GetSubPathsCount(), 2u);
	// Each share is the sub-path's part of the total length: 1 of 4 and 3 of 4. The end times are
	// the running sums of these shares.
	EXPECT_EQ(composite.Durations(), (std::vector<double>{0.25, 0.75}));
	std::vector<double> ends;
	composite.ListPathsEndTimes(ends);
	EXPECT_EQ(ends, (std::vector<double>{0.25, 1.0}));

	auto mapped = composite.MapFromCompositeToSubPath(0.5);
	EXPECT_EQ(mapped.first, 1);
	// (0.5 - 0.25) / 0.75 = 1/3. The way back is 0.25 + 0.75 / 3 = 0.5.
	EXPECT_NEAR(mapped.second, 1.0 / 3.0, 1e-15);
	EXPECT_NEAR(composite.MapFromSubPathToComposite(1, 1.0 / 3.0), 0.5, 1e-15);
	mapped = composite.MapFromCompositeToSubPath(0.25);
	// A parameter right on a joint belongs to the earlier sub-path, at its end.
	EXPECT_EQ(mapped.first, 0);
	EXPECT_DOUBLE_EQ(mapped.second, 1.0);
	mapped = composite.MapFromCompositeToSubPath(1.25);
	EXPECT_EQ(mapped.first, 1);
	// An open composite does not clamp: 1.25 gives (1.25 - 0.25) / 0.75 = 4/3 on the last
	// sub-path. Once closed, 1.25 wraps round to 0.25, the joint again.
	EXPECT_GT(mapped.second, 1.0);
	composite.SetClosed(true, false);
	mapped = composite.MapFromCompositeToSubPath(1.25);
	EXPECT_EQ(mapped.first, 0);
	EXPECT_DOUBLE_EQ(mapped.second, 1.0);
	// Back to an open path, because the sampling and evaluation below expect no wrapping.
	composite.SetClosed(false, false);

	std::vector<double> samples;
	composite.SampleForTessellation(samples);
	// Each line contributes its two ends, mapped to the composite's parameter. The shared joint at
	// 0.25 appears only once.
	EXPECT_EQ(samples, (std::vector<double>{0, 0.25, 1}));
	EXPECT_EQ(composite.OverallPointsCount(), 1000u);
	ExpectNear(composite.Evaluate(0.5, false), 2, 0, 0, 1e-9);
	EXPECT_DOUBLE_EQ(composite.Length(), 4.0);

	// Removal returns the index the sub-path had, or -1 when it is not in the list. The local
	// holder keeps the path alive so that it can be inserted again.
	EXPECT_EQ(composite.RemoveSubPath(first), 0);
	EXPECT_EQ(composite.RemoveSubPath(first), -1);
	// The shares are worked out afresh after the removal, so the remaining sub-path covers the
	// whole range.
	EXPECT_EQ(composite.Durations(), (std::vector<double>{1.0}));
	composite.InsertSubPath(first, 0);
	EXPECT_EQ(composite.GetSubPathIndex(first), 0);
	// This is the last path in list order, not the one added most recently, which is first.
	EXPECT_EQ(composite.GetLatestPath(), second.get());
	EXPECT_EQ(composite.GetSubPathAt(2), nullptr);
}

TEST_F(Paths, CompositeOfLineAndCircle)
{
	// A line up the x = 1 line into the unit circle's start, then the whole circle.
	CVornicBasicPathComposite composite;
	composite.PushSubPath(new CVornicBasicPathLineSegment(End(1, -2, 0), End(1, 0, 0)));
	composite.PushSubPath(new CVornicBasicPathArc());
	const double total = 2.0 + 2 * kPi;
	EXPECT_DOUBLE_EQ(composite.Length(), total);
	EXPECT_TRUE(composite.Valid());
	// Dividing a travelled distance by the total turns it into a length fraction. One unit in is
	// the middle of the line; 2 + pi / 2 units in is a quarter of the way round the circle.
	ExpectNear(composite.Evaluate(1.0 / total, false), 1, -1, 0, 1e-5);
	ExpectNear(composite.Evaluate((2.0 + kPi / 2) / total, false), 0, 1, 0, 1e-4);
	ExpectNear(composite.Evaluate((2.0 + kPi) / total, false), -1, 0, 0, 1e-4);
	ExpectNear(composite.Evaluate(1.0, false), 1, 0, 0, 1e-12);
	EXPECT_NEAR(composite.EvaluateArcLength(0.3, false), 0.3, 1e-9);
	ExpectNear(composite.EvaluateDerivative(0.5 / total, false), 0, 1, 0, 1e-9);

	// The copy is deep and answers alike.
	CVornicPtr<CVornicBasicPath> copy(composite.CreateCopy());
	auto* typed = dynamic_cast<CVornicBasicPathComposite*>(copy.get());
	ASSERT_NE(typed, nullptr);
	// Different addresses show that the sub-paths were copied too, so changing one composite's
	// parts cannot affect the other's.
	EXPECT_NE(typed->GetSubPathAt(1), composite.GetSubPathAt(1));
	ExpectNear(copy->Evaluate(0.5, false), composite.Evaluate(0.5, false).X(), composite.Evaluate(0.5, false).Y(), 0,
		1e-12);
}

TEST_F(Paths, BsplineThroughDeBoorEvaluator)
{
	CVornicBsplinePath path;
	EXPECT_EQ(path.OverallPointsCount(), 0u);
	path.PushControlPoint(End(0, 0, 0), false);
	// The expected counts fit 60 samples per control point less one: 59 for one point, 179 for
	// three and 239 for four.
	EXPECT_EQ(path.OverallPointsCount(), 59u);
	EXPECT_FALSE(path.Valid());
	path.UpdateTesselatedData(true);
	// A single point makes no valid spline, so even a forced update leaves the path unevaluated.
	EXPECT_FALSE(path.IsEvaluated());

	path.SetControlPoints({End(0, 0, 0), End(1, 0, 0), End(2, 0, 0), End(3, 0, 0)}, true);
	EXPECT_TRUE(path.Valid());
	EXPECT_EQ(path.TessellatedPoints().size(), 239u);
	// Four evenly spaced collinear points give a cubic that runs along the line at constant speed,
	// so length and midpoint are known exactly.
	EXPECT_NEAR(path.Length(), 3.0, 1e-12);
	ExpectNear(path.Evaluate(0.5, false), 1.5, 0, 0, 1e-9);
	ExpectNear(path.EvaluateDerivative(0.5, false), 1, 0, 0, 1e-6);
	// New points without an update still answer at the next query, not the old curve.
	path.SetControlPoints({End(0, 0, 0), End(0, 2, 0), End(0, 4, 0)}, false);
	ExpectNear(path.Evaluate(0.5, false), 0, 2, 0, 1e-9);

	// A curved spline stays inside its control polygon and is symmetric.
	CVornicBsplinePath arch;
	arch.SetControlPoints({End(0, 0, 0), End(1, 2, 0), End(2, 0, 0)}, false);
	std::vector<double> samples;
	arch.SampleForTessellation(samples);
	ASSERT_EQ(samples.size(), 179u);
	EXPECT_EQ(samples.front(), 0.0);
	EXPECT_EQ(samples.back(), 1.0);
	// Three points make a quadratic, whose middle is a quarter of each end plus half of the middle
	// point: (0.5 + 0.5, 0.5 * 2) = (1, 1).
	ExpectNear(arch.Evaluate(0.5, false), 1, 1, 0, 1e-9);
	// The curve is shorter than its control polygon, two sides of sqrt(5), and longer than the two
	// chords of sqrt(2) that meet at (1, 1).
	EXPECT_LT(arch.Length(), 2 * std::sqrt(5.0));
	EXPECT_GT(arch.Length(), 2 * std::sqrt(2.0));
}

TEST_F(Paths, BsplineControlPointEditing)
{
	CVornicBsplinePath path;
	path.SetControlPoints({End(0, 0, 0), End(1, 0, 0), End(2, 0, 0)}, false);
	// The value returned is the number of points before the insertion: 3 here and 4 on the next
	// call.
	EXPECT_EQ(path.InsertControlPoint(End(9, 0, 0), 0.3, false), 3u);
	// On evenly spread spans, 0.3 of two is 0.6 and 0.3 of three is 0.9. Both lie in the first
	// span, so each new point goes in at index 1.
	EXPECT_EQ(path.ControlPointAt(1)->Point(), CVornic3DVertex(9, 0, 0));
	EXPECT_EQ(path.InsertControlPoint(End(8, 0, 0), 0.3, false), 4u);
	EXPECT_EQ(path.ControlPointAt(1)->Point(), CVornic3DVertex(8, 0, 0));
	path.InsertControlPoint(End(7, 0, 0), 1.0, false);
	// From 1.0 upwards a point is appended: index 5 after the five points present, then index 6.
	EXPECT_EQ(path.ControlPointAt(5)->Point(), CVornic3DVertex(7, 0, 0));
	path.InsertControlPoint(End(6, 0, 0), 1.5, false);
	EXPECT_EQ(path.ControlPointAt(6)->Point(), CVornic3DVertex(6, 0, 0));
	EXPECT_EQ(path.ControlPointAt(7), nullptr);

	CVornicBsplinePath two;
	two.SetControlPoints({End(0, 0, 0), End(1, 0, 0)}, false);
	two.RemoveControlPointAt(0);
	// A spline keeps at least two control points, so this removal is refused; with three points it
	// goes ahead.
	EXPECT_EQ(two.ControlPointsCount(), 2u);

	CVornicBsplinePath three;
	three.SetControlPoints({End(0, 0, 0), End(1, 0, 0), End(2, 0, 0)}, false);
	three.SetTangentAt(0, CVornic3DVertex(1, 0, 0));
	three.ApplyTangentAt(2, true);
	three.RemoveControlPointAt(0);
	EXPECT_EQ(three.ControlPointsCount(), 2u);
	// The tangent set at index 0 is still found at index 0 once point 0 is gone. It counts as
	// applied without a call to ApplyTangentAt, because SetTangentAt marks it so.
	EXPECT_EQ(three.GetTangentAt(0), CVornic3DVertex(1, 0, 0));
	EXPECT_TRUE(three.IsTangentAppliedAt(0));
	EXPECT_EQ(three.GetTangentAt(5), CVornic3DVertex());
	EXPECT_FALSE(three.IsTangentAppliedAt(5));
	// The first index past the end is refused like any other.
	EXPECT_EQ(three.GetTangentAt(2), CVornic3DVertex());
	EXPECT_FALSE(three.IsTangentAppliedAt(2));
	// The setters must ignore index 2 as well: with two points left, writing there neither changes
	// anything nor appends a point.
	three.SetTangentAt(2, CVornic3DVertex(0, 1, 0));
	three.ApplyTangentAt(2, true);
	three.SetControlPointAt(2, End(5, 0, 0));
	EXPECT_EQ(three.ControlPointsCount(), 2u);
	EXPECT_EQ(three.ControlPointAt(2), nullptr);
	CVornicBsplinePath four;
	four.SetControlPoints({End(0, 0, 0), End(1, 0, 0), End(2, 0, 0), End(3, 0, 0)}, false);
	four.RemoveControlPointAt(4);
	EXPECT_EQ(four.ControlPointsCount(), 4u);
	EXPECT_EQ(four.ControlPointAt(3)->Point(), CVornic3DVertex(3, 0, 0));

	CVornicMatrix identity;
	// Parameters outside 0 to 1 are brought back inside: 1.5 answers as 0.5, and -0.25 as 0.25
	// rather than 0.75. Exactly 1.0 stays the end of the path and does not wrap to the start.
	EXPECT_EQ(three.At(1.5, false, identity).Point(), three.At(0.5, false, identity).Point());
	EXPECT_EQ(three.At(-0.25, false, identity).Point(), three.At(0.25, false, identity).Point());
	EXPECT_EQ(three.At(1.0, false, identity).Point(), CVornic3DVertex(2, 0, 0));
	// With the flag set, parameter 0 answers from the middle of the path, x = 1.5 between the
	// points at 1 and 2. The matrix then lifts the result by 1 in Z.
	EXPECT_EQ(three.At(0.0, true, CVornicMatrix::CreateTranslation(0, 0, 1)).Point(), CVornic3DVertex(1.5, 0, 1));
}

TEST_F(Paths, DefaultServicesDoNothing)
{
	CVornicBSplineEvaluater::SetInstance(nullptr);
	CVornicBSplineEvaluater* first = CVornicBSplineEvaluater::getInstance();
	// The default is one lasting object, not a new one per call, so callers may hold on to the
	// pointer.
	EXPECT_EQ(CVornicBSplineEvaluater::getInstance(), first);
	CVornicBsplinePath path;
	path.SetControlPoints({End(0, 0, 0), End(1, 0, 0)}, true);
	// The update was requested, but the default evaluator adds no samples.
	EXPECT_TRUE(path.TessellatedPoints().empty());
	// A centre other than zero at the start makes it visible that EvaluateCenter below overwrites
	// it even though nothing was computed.
	CVornic3DVertex centre(5, 5, 5), normal;
	EXPECT_FALSE(path.EvaluateBSplineASCircle(centre, normal, 1e-6));
	EXPECT_FALSE(path.EvaluateProjectedPointOnCurve(centre, normal));
	EXPECT_DOUBLE_EQ(path.IsPointOnBspline(centre).second, -1.0);
	path.EvaluateCenter(centre, normal, 1e-6);
	EXPECT_EQ(centre, CVornic3DVertex());

	CVornic3DTextGeometryGenerator::SetInstance(nullptr);
	CVornic3DTextGeometryGenerator* generator = CVornic3DTextGeometryGenerator::getInstance();
	EXPECT_EQ(CVornic3DTextGeometryGenerator::getInstance(), generator);
	CVornicString text(L"Hello");
	std::vector<CVornicGeometry*> geometries;
	std::vector<CVornicMatrix> matrices;
	EXPECT_FALSE(generator->Generate(text, nullptr, geometries, matrices));
	EXPECT_TRUE(geometries.empty());
	EXPECT_TRUE(matrices.empty());
	EXPECT_FALSE(generator->IsSupportedFont(CVornicString(L"")));
	// The default generator supports no font at all, whatever path it is given.
	EXPECT_FALSE(generator->IsSupportedFont(CVornicString(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
	CVornic3DTextGeometryGenerator other;
	CVornic3DTextGeometryGenerator::SetInstance(&other);
	EXPECT_EQ(CVornic3DTextGeometryGenerator::getInstance(), &other);
	// The generator is a local of this test, so it must be uninstalled before it goes out of
	// scope.
	CVornic3DTextGeometryGenerator::SetInstance(nullptr);
	EXPECT_NE(CVornic3DTextGeometryGenerator::getInstance(), &other);
}

TEST_F(Paths, EveryPathKindRoundTrips)
{
	// The normal at the second end differs from the helper's default, so a record that lost it
	// would not compare equal.
	CVornicBasicPathLineSegment* line = new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 2, 3, CVornic3DVertex(0, 1, 0)));
	CVornicPtr<CVornicBasicPath> readLine = RoundTrip(line);
	auto* line2 = dynamic_cast<CVornicBasicPathLineSegment*>(readLine.get());
	// The cast proves that the reader rebuilt the right class from the record; a null stops the
	// test before it is dereferenced.
	ASSERT_NE(line2, nullptr);
	EXPECT_EQ(*line2->PointB(), *line->PointB());
	EXPECT_DOUBLE_EQ(line2->Length(), line->Length());

	CVornicBasicPathArc* arc = new CVornicBasicPathArc(CVornicMatrix::CreateTranslation(1, 2, 3), 2.5, 0.5, 2.0);
	// The apparent normal is set apart from the frame's own +Z, so it can only match if it was
	// stored for itself.
	arc->SetApparentNormal(CVornic3DVertex(0, 1, 0));
	CVornicPtr<CVornicBasicPath> readArc = RoundTrip(arc);
	auto* arc2 = dynamic_cast<CVornicBasicPathArc*>(readArc.get());
	ASSERT_NE(arc2, nullptr);
	EXPECT_EQ(arc2->Center(), CVornic3DVertex(1, 2, 3));
	EXPECT_DOUBLE_EQ(arc2->Radius(), 2.5);
	EXPECT_DOUBLE_EQ(arc2->Angle1(), 0.5);
	EXPECT_DOUBLE_EQ(arc2->Angle2(), 2.0);
	EXPECT_EQ(arc2->GetApparentNormal(), CVornic3DVertex(0, 1, 0));

	CVornicBsplinePath* spline = new CVornicBsplinePath();
	spline->SetControlPoints({End(0, 0, 0), End(1, 1, 0), End(2, 0, 0)}, false);
	spline->SetTangentAt(1, CVornic3DVertex(1, 0, 0));
	spline->SetClosed(true, false);
	CVornicPtr<CVornicBasicPath> readSpline = RoundTrip(spline);
	auto* spline2 = dynamic_cast<CVornicBsplinePath*>(readSpline.get());
	ASSERT_NE(spline2, nullptr);
	EXPECT_EQ(spline2->ControlPointsCount(), 3u);
	EXPECT_EQ(spline2->ControlPointAt(1)->Point(), CVornic3DVertex(1, 1, 0));
	EXPECT_EQ(spline2->GetTangentAt(1), CVornic3DVertex(1, 0, 0));
	// Only SetTangentAt was called before writing, so the applied flag it raised has to travel
	// with the record.
	EXPECT_TRUE(spline2->IsTangentAppliedAt(1));
	EXPECT_TRUE(spline2->IsClosed());

	// Before the tangents were stored, reading resets them.
	CVornicPtr<CVornicBasicPath> oldSpline = RoundTrip(spline->CreateCopy(), 11002);
	auto* spline3 = dynamic_cast<CVornicBsplinePath*>(oldSpline.get());
	ASSERT_NE(spline3, nullptr);
	// (0, 0, 1) is the reset value, unlike the (1, 0, 0) that the copy carried when it was
	// written.
	EXPECT_EQ(spline3->GetTangentAt(1), CVornic3DVertex(0, 0, 1));
	EXPECT_FALSE(spline3->IsTangentAppliedAt(1));

	CVornicCircularPath* circle = new CVornicCircularPath();
	circle->SetControlPoints({End(0, 0, 0), End(3, 4, 0)}, false);
	CVornicPtr<CVornicBasicPath> readCircle = RoundTrip(circle);
	auto* circle2 = dynamic_cast<CVornicCircularPath*>(readCircle.get());
	ASSERT_NE(circle2, nullptr);
	// The radius is worked out from the two control points, a 3-4-5 triangle, so it proves that
	// both came back.
	EXPECT_DOUBLE_EQ(circle2->Raduis(), 5.0);

	CVornicBasicPathComposite* composite = new CVornicBasicPathComposite();
	composite->PushSubPath(new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 0, 0)));
	composite->PushSubPath(new CVornicBasicPathLineSegment(End(1, 0, 0), End(4, 0, 0)));
	composite->PushSubPath(new CVornicBasicPathArc());
	composite->SetClosed(true, false);
	CVornicPtr<CVornicBasicPath> readComposite = RoundTrip(composite);
	auto* composite2 = dynamic_cast<CVornicBasicPathComposite*>(readComposite.get());
	ASSERT_NE(composite2, nullptr);
	EXPECT_EQ(composite2->GetSubPathsCount(), 3u);
	// Equal shares mean that each sub-path came back with its length and in its old order.
	EXPECT_EQ(composite2->Durations(), composite->Durations());
	EXPECT_TRUE(composite2->IsClosed());
	EXPECT_EQ(composite2->GetSubPathAt(2)->Type(), 1);
}

TEST_F(Paths, OldArchivesHoldNoPathPayload)
{
	CVornicBasicPathLineSegment line(End(0, 0, 0), End(1, 0, 0));
	MemoryArchive writer(false);
	writer.SetVersion(10999);
	// Below the version that introduced path data, writing succeeds and adds no bytes, which keeps
	// the layout of such archives unchanged.
	EXPECT_TRUE(line.ArchiveReadWrite(writer));
	EXPECT_TRUE(writer.Bytes().empty());
	CVornicBsplinePath spline;
	writer.SetVersion(10220);
	EXPECT_TRUE(spline.ArchiveReadWrite(writer));
	// The same writer is used again, so it is empty only if the spline has added nothing either.
	EXPECT_TRUE(writer.Bytes().empty());
}

TEST_F(Paths, TruncatedPathRecordsFailWithoutCrashing)
{
	CVornicBasicPathComposite* composite = new CVornicBasicPathComposite();
	composite->PushSubPath(new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 0, 0)));
	composite->PushSubPath(new CVornicBasicPathArc());
	CVornicPtr<CVornicBasicPath> out(composite);
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(out));
	const std::vector<uint8_t>& bytes = writer.Bytes();
	// A step of 7 shares no factor with 4- or 8-byte fields, so the cuts fall at varying places
	// inside values as well as between them. The first cut leaves no bytes at all.
	for (size_t cut = 0; cut < bytes.size(); cut += 7)
	{
		MemoryArchive reader(true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
		CVornicPtr<CVornicBasicPath> in;
		// Any shortened record must be reported as a failure; the offset is printed to show where
		// a wrongly accepted one was cut.
		EXPECT_FALSE(reader.ReadWrite(in)) << cut;
	}
}

TEST_F(Paths, NestedCompositesReadBackAndHugePathsStayBounded)
{
	// Builds a chain of levels + 1 composites with a single line in the innermost.
	auto nest = [](int levels) {
		CVornicBasicPathComposite* outer = new CVornicBasicPathComposite();
		CVornicBasicPathComposite* current = outer;
		for (int i = 0; i < levels; ++i)
		{
			CVornicBasicPathComposite* inner = new CVornicBasicPathComposite();
			// Each composite is added while still empty and filled afterwards. The parent's list
			// keeps it alive, so current stays valid.
			current->PushSubPath(inner);
			current = inner;
		}
		current->PushSubPath(new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 0, 0)));
		return CVornicPtr<CVornicBasicPath>(outer);
	};
	// Each row pairs a depth with whether reading it back should succeed; 9 levels make ten
	// composites inside one another.
	for (const auto& [levels, readable] : std::vector<std::pair<int, bool>>{{3, true}, {9, true}})
	{
		CVornicPtr<CVornicBasicPath> path = nest(levels);
		MemoryArchive writer(false);
		ASSERT_TRUE(writer.ReadWrite(path));
		MemoryArchive reader(true, writer.Bytes());
		CVornicPtr<CVornicBasicPath> in;
		EXPECT_EQ(reader.ReadWrite(in), readable) << levels;
		if (readable)
		{
			// The only length in the chain is the innermost line's, so 1.0 shows that every level
			// was restored.
			EXPECT_DOUBLE_EQ(in->Length(), 1.0);
		}
	}
	// A huge arc is tessellated with a bounded number of samples.
	CVornicBasicPathArc huge(CVornicMatrix(), 1e300, 0.0, 1.0);
	// At this radius the length is 1e300, and a count proportional to it would not fit any integer
	// type. Only the count is asked for, so no samples are computed.
	EXPECT_EQ(huge.OverallPointsCount(), CVornicBasicPath::kMaxSamples);
}
