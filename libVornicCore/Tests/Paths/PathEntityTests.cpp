/*
 * Checks path entities and the helpers around them: splitting and sampling path parameters,
 * judging normals along a path, archiving, and turning splines and circles into line paths. The
 * fixture installs its own circle and spline evaluators for the length of a test, and the entities
 * live in its document. A line path holds one basic path, often a composite of segments or arcs,
 * and composites nest. Several tests build archive records by hand, writing the parts in the order
 * the entity reads them, to reach states such as a spline that holds a circle.
 */
#include "PathTestEvaluators.h"

#include "../Foundation/MemoryArchive.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicLinePath.h"
#include "VornicSweepEvaluator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <cmath>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// Pairs a point with a vector. The default +Z suits paths drawn in the XY plane, where it is
// perpendicular to every tangent.
CVornicNormal End(double x, double y, double z, CVornic3DVertex n = CVornic3DVertex(0, 0, 1))
{
	return CVornicNormal(CVornic3DVertex(x, y, z), n);
}

class PathEntities : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		// The evaluators are members of the fixture and are installed by address, so they must be
		// uninstalled in TearDown, before the fixture object is destroyed.
		CVornicEvaluator::SetInstance(&m_circles);
		CVornicBSplineEvaluater::SetInstance(&m_deBoor);
		m_document = CVornicDocument::Create(true);
	}
	void TearDown() override
	{
		CVornicEvaluator::SetInstance(nullptr);
		CVornicBSplineEvaluater::SetInstance(nullptr);
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_document);
	}

	// Joins n points with n - 1 straight segments that share the normal +Z. Segments pass to the
	// composite and the composite to the path, so nothing is freed here.
	CVornicLinePath* Line(std::vector<CVornic3DVertex> points)
	{
		CVornicBasicPathComposite* composite = new CVornicBasicPathComposite();
		// Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty
		// list.
		for (size_t i = 0; i + 1 < points.size(); ++i)
			composite->PushSubPath(new CVornicBasicPathLineSegment(CVornicNormal(points[i], CVornic3DVertex(0, 0, 1)),
				CVornicNormal(points[i + 1], CVornic3DVertex(0, 0, 1))));
		CVornicLinePath* path = CVornicLinePath::Create(m_document);
		path->SetBasicPath(composite);
		return path;
	}

	VornicTest::CircleEvaluator m_circles;
	VornicTest::DeBoorEvaluator m_deBoor;
	CVornicDocument* m_document = nullptr;
};

} // namespace

TEST_F(PathEntities, SplittingParametersIntoPieces)
{
	struct Case
	{
		std::vector<double> parameters;
		int count;
		std::vector<std::vector<double>> pieces;
	};
	// The cuts lie at k / count. In the second row 0.5 is not among the parameters, so it is
	// inserted and ends one piece and starts the next. In the third, the missing ends 0 and 1 are
	// added. A count of 0 gives no pieces.
	const std::vector<Case> cases{
		{{0, 0.25, 0.5, 0.75, 1}, 2, {{0, 0.25, 0.5}, {0.5, 0.75, 1}}},
		{{0, 0.3, 0.6, 1}, 2, {{0, 0.3, 0.5}, {0.5, 0.6, 1}}},
		{{0.2, 0.7}, 1, {{0, 0.2, 0.7, 1}}},
		{{0, 1}, 0, {}},
	};
	for (const Case& c : cases)
	{
		std::vector<std::vector<double>> pieces;
		SplitTessellationIntervalsForObjects(c.parameters, c.count, pieces);
		EXPECT_EQ(pieces, c.pieces) << c.count;
	}
	// 49 is an awkward divisor: in doubles, 1.0 / 49 * 49 falls just short of 1. The last end must
	// still be exactly 1, and neighbours must share the identical value, so the comparisons allow
	// no tolerance.
	std::vector<double> parameters;
	for (int i = 0; i <= 98; ++i)
		parameters.push_back(i / 98.0);
	std::vector<std::vector<double>> pieces;
	SplitTessellationIntervalsForObjects(parameters, 49, pieces);
	ASSERT_EQ(pieces.size(), 49u);
	EXPECT_EQ(pieces.back().back(), 1.0);
	for (size_t i = 1; i < pieces.size(); ++i)
		EXPECT_EQ(pieces[i].front(), pieces[i - 1].back());
}

TEST_F(PathEntities, TextureIntervalsFollowTheTessellation)
{
	CVornicBasicPathLineSegment line(End(0, 0, 0), End(1, 0, 0));
	std::vector<double> out;
	SampleTextureIntervalsForPath(&line, out);
	EXPECT_EQ(out, (std::vector<double>{0, 1}));

	// An arc of 20 degrees has 4 tessellation parameters.
	CVornicBasicPathArc arc(CVornicMatrix(), 1.0, 0.0, 20.0 * 3.141592653589793 / 180.0 + 1e-12);
	// The list is emptied before it is used again, so values from the line cannot be counted with
	// those of the arc.
	out.clear();
	SampleTextureIntervalsForPath(&arc, out);
	// Four parameters make three equal steps, which puts the second one at 1/3.
	ASSERT_EQ(out.size(), 4u);
	EXPECT_NEAR(out[1], 1.0 / 3.0, 1e-15);
	EXPECT_EQ(out.back(), 1.0);

	CVornicBasicPathComposite composite;
	composite.PushSubPath(new CVornicBasicPathLineSegment(End(0, 0, 0), End(2, 0, 0)));
	composite.PushSubPath(new CVornicBasicPathLineSegment(End(2, 0, 0), End(5, 0, 0)));
	out.clear();
	SampleTextureIntervalsForCompositePath(&composite, out);
	// Two segments give three values, as their joint is listed once. It lies at its share of the
	// length, 2 / (2 + 3) = 0.4, not at half the number of segments.
	ASSERT_EQ(out.size(), 3u);
	EXPECT_DOUBLE_EQ(out[1], 0.4);
	EXPECT_DOUBLE_EQ(out[2], 1.0);
}

TEST_F(PathEntities, NormalConsistency)
{
	// A straight path keeps its normal.
	CVornicLinePath* straight = Line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
	EXPECT_TRUE(CVornicSweepEvaluator::IsConsistentNormal(straight));
	// The normal of the second segment turns over.
	CVornicBasicPathComposite* turning = new CVornicBasicPathComposite();
	turning->PushSubPath(new CVornicBasicPathLineSegment(End(0, 0, 0), End(1, 0, 0)));
	// The points stay on one straight line and only the normal changes, from +Z to -Z at x = 1, so
	// the failure can come from nothing but the flip.
	turning->PushSubPath(new CVornicBasicPathLineSegment(End(1, 0, 0, {0, 0, -1}), End(2, 0, 0, {0, 0, -1})));
	turning->PushSubPath(new CVornicBasicPathLineSegment(End(2, 0, 0, {0, 0, -1}), End(3, 0, 0, {0, 0, -1})));
	CVornicLinePath* flipped = CVornicLinePath::Create(m_document);
	flipped->SetBasicPath(turning);
	EXPECT_FALSE(CVornicSweepEvaluator::IsConsistentNormal(flipped));
	// A normal along the tangent cannot orient anything.
	CVornicBasicPathComposite* along = new CVornicBasicPathComposite();
	// The tangent runs along +X as well, so its cross product with the normal is zero and leaves
	// no sideways direction.
	for (int i = 0; i < 3; ++i)
		along->PushSubPath(new CVornicBasicPathLineSegment(End(i, 0, 0, {1, 0, 0}), End(i + 1, 0, 0, {1, 0, 0})));
	CVornicLinePath* tangential = CVornicLinePath::Create(m_document);
	tangential->SetBasicPath(along);
	EXPECT_FALSE(CVornicSweepEvaluator::IsConsistentNormal(tangential));
}

TEST_F(PathEntities, LinePathHoldsListsCopiesAndArchivesItsPath)
{
	CVornicLinePath* path = Line({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
	EXPECT_EQ(path->EntityType(), 1 << 26);
	EXPECT_EQ(path->EntityTypeName(), CVornicString(L"PATH"));
	CVornicBasicPath* held = path->BasicPath();
	// The variable held is a bare pointer, so the call with null must not free the path behind it.
	// Setting the same path again must leave one reference, not two.
	path->SetBasicPath(nullptr);
	path->SetBasicPath(held);
	EXPECT_EQ(path->BasicPath(), held);
	EXPECT_EQ(held->ReferenceCount(), 1);
	EXPECT_TRUE(path->IsPlanar());

	std::vector<CVornicBoundingBox> boxes;
	path->ListBoundingBoxes(boxes, 0);
	// Non-renderable geometry of a line path starts hidden; an empty listing is then correct.
	if (!path->IsNonRenderableGeometryHidden())
	{
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_NEAR(boxes[0].Max().Y(), 2, 1e-12);
	}
	boxes.clear();
	// Passing the path's own type bit as the second argument keeps it out of the listing.
	path->ListBoundingBoxes(boxes, 1 << 26);
	EXPECT_TRUE(boxes.empty());

	// The first three points fix the plane z = 0, and the fourth lies one unit above it.
	CVornicLinePath* helix = Line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}});
	EXPECT_FALSE(helix->IsPlanar());
	// A tenth of a thousandth off the plane is already too far.
	EXPECT_FALSE(Line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-4}})->IsPlanar());

	path->SetName(CVornicString(L"rail"));
	CVornicLinePath* copy = path->CreateDirectCopy(m_document, false);
	ASSERT_NE(copy->BasicPath(), nullptr);
	// The copy gets its own basic path object, so changing one does not change the other. The
	// length is 1 + 2 = 3.
	EXPECT_NE(copy->BasicPath(), path->BasicPath());
	EXPECT_DOUBLE_EQ(copy->BasicPath()->Length(), 3.0);
	EXPECT_EQ(copy->Name(), CVornicString(L"rail"));

	CVornicLinePath* circular = CVornicLinePath::CreateCircularPath(m_document);
	circular->SetBasicPath(new CVornicBasicPathArc());
	MemoryArchive writer(false);
	ASSERT_TRUE(circular->ArchiveReadWrite(writer));
	// The reading entity is made as an ordinary line path, so its circular flag afterwards can
	// only come from the record.
	CVornicLinePath* read = CVornicLinePath::Create(m_document);
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ArchiveReadWrite(reader));
	EXPECT_TRUE(read->IsCircular());
	ASSERT_NE(read->BasicPath(), nullptr);
	EXPECT_EQ(read->BasicPath()->Type(), 1);

	MemoryArchive old(false);
	// At this version the path reports success and writes nothing.
	old.SetVersion(10999);
	EXPECT_TRUE(path->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());
}

// Composite paths nest through their records: a record nested deeper than the reader's bound fails
// the read, one within it comes back. (A writer cannot make such a record: each level carries the
// structure of the one inside, so the bytes double with every level; the records are spliced here
// from the writer's records of an empty composite and of one holding an empty composite.)
TEST_F(PathEntities, CompositesNestedPastTheBoundFailTheRead)
{
	// Returns the bytes of an empty composite, or of one that holds an empty composite. The
	// splicing below takes its building blocks from these two records.
	auto written = [](bool holdsOne) {
		CVornicBasicPathComposite composite;
		if (holdsOne)
			composite.PushSubPath(new CVornicBasicPathComposite());
		MemoryArchive writer(false);
		EXPECT_TRUE(composite.ArchiveReadWrite(writer));
		return writer.Bytes();
	};
	const std::vector<uint8_t> empty = written(false);
	const std::vector<uint8_t> one = written(true);
	// empty = head, count 0, tail; one = head, count 1, the pointer record's head, empty, tail.
	const uint8_t zero[4] = {0, 0, 0, 0};
	// Looks for the count field as the first run of four zero bytes. This relies on the head
	// before it having no such run; a changed record layout would have to keep to that.
	size_t at = 0;
	while (at + 4 <= empty.size() && std::memcmp(empty.data() + at, zero, 4) != 0)
		++at;
	ASSERT_LE(at + 4, empty.size());
	const std::vector<uint8_t> head(empty.begin(), empty.begin() + static_cast<std::ptrdiff_t>(at));
	const std::vector<uint8_t> tail(empty.begin() + static_cast<std::ptrdiff_t>(at + 4), empty.end());
	ASSERT_GT(one.size(), empty.size() + 4);
	// Takes what is left of the larger record once the head and count are cut from the front, and
	// the inner record and the outer tail from the back.
	const std::vector<uint8_t> pointer(one.begin() + static_cast<std::ptrdiff_t>(at + 4), one.end() - static_cast<std::ptrdiff_t>(empty.size() + tail.size()));
	// Depth 1 is the empty composite itself; each further level wraps the record so far in a head,
	// a count of 1, the pointer part and a tail.
	auto nested = [&](int depth) {
		std::vector<uint8_t> record = empty;
		for (int level = 1; level < depth; ++level)
		{
			std::vector<uint8_t> outer = head;
			// The count 1 as four bytes, lowest byte first.
			const uint8_t count[4] = {1, 0, 0, 0};
			outer.insert(outer.end(), count, count + 4);
			outer.insert(outer.end(), pointer.begin(), pointer.end());
			outer.insert(outer.end(), record.begin(), record.end());
			outer.insert(outer.end(), tail.begin(), tail.end());
			record.swap(outer);
		}
		return record;
	};
	{
		// Depth 2 rebuilds the record of a composite holding an empty one, so this checks the
		// splicing before the deep records depend on it.
		MemoryArchive reader(true, nested(2));
		CVornicBasicPathComposite read;
		ASSERT_TRUE(read.ArchiveReadWrite(reader));
		EXPECT_EQ(read.GetSubPathsCount(), 1u);
	}
	// The bound is inclusive: a record exactly kMaxNesting deep is read, and one eight levels
	// deeper is refused.
	for (int depth : {CVornicBasicPathComposite::kMaxNesting, CVornicBasicPathComposite::kMaxNesting + 8})
	{
		MemoryArchive reader(true, nested(depth));
		CVornicBasicPathComposite read;
		EXPECT_EQ(read.ArchiveReadWrite(reader), depth <= CVornicBasicPathComposite::kMaxNesting) << depth;
	}
}

TEST_F(PathEntities, BsplineEntityArchivesAndBecomesALinePath)
{
	CVornicBSpline* spline = CVornicBSpline::Create(m_document);
	EXPECT_EQ(spline->EntityTypeName(), CVornicString(L"BSPLINE"));
	spline->BasicPath()->SetControlPoints({End(0, 0, 0), End(1, 1, 0), End(2, 0, 0), End(3, 1, 0)}, false);
	spline->BasicPath()->SetClosed(true, false);
	std::vector<CVornicBoundingBox> boxes;
	spline->ListBoundingBoxes(boxes, 0);
	EXPECT_TRUE(boxes.empty());
	EXPECT_EQ(spline->DataMembersCount(), 0);

	// Reader and writer must be set to the same version before use, since the layout depends on
	// it. Both versions have to bring back the points, the closed flag and the tangents.
	for (unsigned int version : {13066u, 10100u})
	{
		MemoryArchive writer(false);
		writer.SetVersion(version);
		ASSERT_TRUE(spline->ArchiveReadWrite(writer));
		CVornicBSpline* read = CVornicBSpline::Create(m_document);
		MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(version);
		ASSERT_TRUE(read->ArchiveReadWrite(reader)) << version;
		EXPECT_EQ(read->ControlPointsCount(), 4u);
		EXPECT_TRUE(read->IsClosed());
		// The vector paired with a control point comes back as its tangent, here the default +Z of
		// End.
		EXPECT_EQ(read->BasicPath()->GetTangentAt(2), CVornic3DVertex(0, 0, 1));
		// A legacy record cut short leaves the path alone.
		if (version == 10100)
		{
			std::vector<uint8_t> cut(writer.Bytes().begin(), writer.Bytes().end() - 60);
			CVornicBSpline* partial = CVornicBSpline::Create(m_document);
			MemoryArchive shortReader(true, cut);
			shortReader.SetVersion(version);
			EXPECT_FALSE(partial->ArchiveReadWrite(shortReader));
			// The spline was new and had no points, so a count of 0 shows that nothing from the
			// broken record was kept.
			EXPECT_EQ(partial->ControlPointsCount(), 0u);
		}
	}

	CVornicLinePath* line = CVornicLinePath::CreateFromBSpline(spline, m_document);
	ASSERT_NE(line, nullptr);
	EXPECT_FALSE(line->IsCircular());
	auto* composite = dynamic_cast<CVornicBasicPathComposite*>(line->BasicPath());
	ASSERT_NE(composite, nullptr);
	// The composite holds the spline's own path object, not a copy, so a later change to the
	// spline's path shows in the line path too.
	EXPECT_EQ(composite->GetSubPathAt(0), spline->BasicPath());
	EXPECT_TRUE(composite->IsClosed());

	// A circle becomes one full arc in the circle's plane: give the entity a circular path
	// through its own record (the scene-node part, then the path record).
	CVornicBSpline* round = CVornicBSpline::Create(m_document);
	CVornicCircularPath* circle = new CVornicCircularPath();
	circle->SetControlPoints({End(1, 1, 0, {0, 0, 1}), End(3, 1, 0)}, false);
	// The holder takes a reference to the circle and is also the form in which the archive writes
	// a pointer.
	CVornicPtr<CVornicBsplinePath> holder(circle);
	MemoryArchive writer(false);
	// The qualified call skips the spline's own override and writes just the base part. The path
	// record must follow it directly, because the spline reads the two in this order.
	ASSERT_TRUE(round->CVornicArchivable::ArchiveReadWrite(writer));
	ASSERT_TRUE(writer.ReadWrite(holder));
	MemoryArchive reader(true, writer.Bytes());
	// The spline reads the handmade record over itself, which swaps its path for a circle.
	ASSERT_TRUE(round->ArchiveReadWrite(reader));
	ASSERT_NE(dynamic_cast<CVornicCircularPath*>(round->BasicPath()), nullptr);
	round->SetName(CVornicString(L"ring"));

	CVornicLinePath* ring = CVornicLinePath::CreateFromBSpline(round, m_document);
	EXPECT_TRUE(ring->IsCircular());
	EXPECT_EQ(ring->Name(), CVornicString(L"ring"));
	auto* ringComposite = dynamic_cast<CVornicBasicPathComposite*>(ring->BasicPath());
	ASSERT_NE(ringComposite, nullptr);
	ASSERT_EQ(ringComposite->GetSubPathsCount(), 1u);
	auto* arc = dynamic_cast<CVornicBasicPathArc*>(ringComposite->GetSubPathAt(0));
	ASSERT_NE(arc, nullptr);
	// The first control point is the centre (1, 1, 0) and the second, (3, 1, 0), lies on the
	// circle, so the radius is 2. The full turn then has the length 2 * pi * 2 = 4 * pi, checked
	// at the end.
	EXPECT_DOUBLE_EQ(arc->Radius(), 2.0);
	EXPECT_DOUBLE_EQ(arc->Angle2(), 6.283185307179586);
	EXPECT_EQ(arc->Center(), CVornic3DVertex(1, 1, 0));
	EXPECT_EQ(arc->GetPlaneNormal(), CVornic3DVertex(0, 0, 1));
	// The arc starts at the circle's second control point.
	const CVornic3DVertex start = ring->BasicPath()->Evaluate(0.0, false);
	EXPECT_NEAR(start.X(), 3.0, 1e-12);
	EXPECT_NEAR(start.Y(), 1.0, 1e-12);
	EXPECT_NEAR(ring->BasicPath()->Length(), 4 * 3.141592653589793, 1e-12);
}

// A circle read with fewer than two control points, or with its second point on its centre, has no
// direction to start its arc in: the documents container still turns it into a line path, a circle
// of radius 0 starting along its plane's x axis, in the circle's plane.
TEST_F(PathEntities, ACircleWithoutAPointOnItBecomesALinePathOfRadiusZero)
{
	// One point gives a centre but no radius, no points give neither, and two equal points give a
	// distance of 0.
	const std::vector<std::vector<CVornicNormal>> kinds = {
		{End(1, 2, 3, {0, 0, 1})}, {}, {End(1, 2, 3, {0, 0, 1}), End(1, 2, 3)}};
	for (const std::vector<CVornicNormal>& points : kinds)
	{
		// Names the failing case by its number of points, since the checks are the same for the
		// three.
		SCOPED_TRACE(points.size());
		// Each case gets its own document, because the replacement below works on a whole document
		// and would otherwise also meet the splines of earlier rounds.
		CVornicDocument* document = CVornicDocument::Create(true);
		// This spline only lends its base part to the record; the one under test is the second,
		// which reads it.
		CVornicBSpline* spline = CVornicBSpline::Create(document);
		CVornicCircularPath* circle = new CVornicCircularPath();
		circle->SetControlPoints(points, false);
		CVornicPtr<CVornicBsplinePath> holder(circle);
		MemoryArchive writer(false);
		ASSERT_TRUE(spline->CVornicArchivable::ArchiveReadWrite(writer));
		ASSERT_TRUE(writer.ReadWrite(holder));
		CVornicBSpline* read = CVornicBSpline::Create(document);
		MemoryArchive reader(true, writer.Bytes());
		ASSERT_TRUE(read->ArchiveReadWrite(reader));
		ASSERT_NE(dynamic_cast<CVornicCircularPath*>(read->BasicPath()), nullptr);

		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		container->ReplaceBSplineWithLinePathInDocument(document);
		// The container remembers which line path took the place of which spline, so the new
		// entity is found through the old one's ID.
		CVornicEntity* made = document->EntityAt(eEntityType_LINE_PATH, container->GetLinePathIDFor(read->ID()).Index());
		auto* line = dynamic_cast<CVornicLinePath*>(made);
		ASSERT_NE(line, nullptr);
		EXPECT_TRUE(line->IsCircular());
		auto* composite = dynamic_cast<CVornicBasicPathComposite*>(line->BasicPath());
		ASSERT_NE(composite, nullptr);
		auto* arc = dynamic_cast<CVornicBasicPathArc*>(composite->GetSubPathAt(0));
		ASSERT_NE(arc, nullptr);
		EXPECT_EQ(arc->Radius(), 0.0);
		EXPECT_EQ(arc->GetPlaneNormal(), CVornic3DVertex(0, 0, 1));
		// The centre is the first control point where there is one, and the origin where there is
		// none.
		EXPECT_EQ(arc->Center(), points.empty() ? CVornic3DVertex(0, 0, 0) : CVornic3DVertex(1, 2, 3));
		container->DestroyDocument(document);
	}
}

TEST_F(PathEntities, DocumentCreatesDefaultPathEntities)
{
	// Index 0 of each of these types is filled as soon as the document is created, before a test
	// adds anything.
	EXPECT_NE(m_document->EntityAt(eEntityType_LINE_PATH, 0), nullptr);
	EXPECT_NE(m_document->EntityAt(eEntityType_BSPLINE, 0), nullptr);
	EXPECT_NE(m_document->EntityAt(eEntityType_ANNOTATION, 0), nullptr);
}
