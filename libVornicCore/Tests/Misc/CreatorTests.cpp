/*
 * Builds primitive shapes through the process-wide CVornicCreator and checks the vertex, normal,
 * polygon and texture coordinate tables that come out. The fixture gives every test a fresh
 * document, which is passed to the builders, while Make fetches the shared creator on each call.
 * Vertex and Normal copy single entries out of the tables, and ExpectWellFormed uses them to check
 * normals, index ranges and winding. Several tests pin exact indices, so a change in the order in
 * which a builder emits vertices or triangles breaks them even when the shape stays the same.
 */
#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicCreator.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Vornic;

namespace
{

// GoogleTest constructs a new fixture object for each TEST_F, so m_doc is not carried from one
// test to the next; the creator behind Make is.
class Creator : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	// The tests free no geometry or table themselves; destroying the document is the one cleanup
	// step. The active document is then reset, so the next test starts with none set.
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	static CVornicCreator& Make() { return *CVornicCreator::getInstace(); }

	CVornicDocument* m_doc = nullptr;
};

// Returns a copy, so the arithmetic in the tests cannot alter the table. The entry is dereferenced
// unchecked: i must be below the table's size.
CVornic3DVertex Vertex(CVornicGeometry* g, unsigned long i)
{
	return *g->VerticiesTable()->At(i);
}

CVornic3DVertex Normal(CVornicGeometry* g, unsigned long i)
{
	return *g->VerticiesNormalsTable()->At(i);
}

// Tables may store floats, hence the tolerances. One unit normal per vertex, every corner index in range, and every triangle that has an area
// wound counter-clockwise around the outward side its vertex normals point to.
void ExpectWellFormed(CVornicGeometry* g, const std::string& what)
{
	const unsigned long n = g->VerticiesTable()->Size();
	// A failed ASSERT returns from this helper only, so the calling test goes on with its next
	// shape. Equal sizes are needed first because one index is used for both tables below.
	ASSERT_EQ(g->VerticiesNormalsTable()->Size(), n) << what;
	for (unsigned long i = 0; i < n; ++i)
		EXPECT_NEAR(Normal(g, i).Length(), 1.0, 1e-6) << what << " normal " << i;
	for (unsigned int k = 0; k < g->PolygonsTable()->Size(); ++k)
	{
		const CVornic3DPolygon* p = g->PolygonsTable()->At(k);
		ASSERT_EQ(p->CornerCount(), 3u);
		// The range check has to come before the lookups below, which dereference whatever the
		// index selects.
		for (unsigned int c = 0; c < 3; ++c)
			ASSERT_LT(p->VertexIndex(c), n) << what;
		const CVornic3DVertex a = Vertex(g, p->VertexIndex(0));
		// Here ^ is the cross product and * the dot product. The parentheses matter, since ^ binds
		// more loosely than minus in C++.
		const CVornic3DVertex cross = (Vertex(g, p->VertexIndex(1)) - a) ^ (Vertex(g, p->VertexIndex(2)) - a);
		// The cross product's length is twice the triangle's area. Triangles collapsed to a line
		// or point, as at a sphere's pole, have no direction to compare.
		if (cross.Length() < 1e-12)
			continue;
		const CVornic3DVertex outward = Normal(g, p->VertexIndex(0)) + Normal(g, p->VertexIndex(1)) + Normal(g, p->VertexIndex(2));
		EXPECT_GT(cross * outward, 0.0) << what << " triangle " << k;
	}
}

// One row of the table below: how to build a shape and the exact table sizes it must have.
struct Shape
{
	const char* name;
	std::function<CVornicGeometry*(CVornicDocument*)> build;
	unsigned long vertices;
	uint64_t triangles;
};

TEST_F(Creator, CountsAndOrientation)
{
	// The counts follow from the grids. Cylinder: 2 cap centres plus 4 vertices on each of 36
	// rims, 146. Cone with n sides: 3n + 1 vertices and 2n triangles, n being at least 3, so 0 and
	// 2 match 3. Torus a by b: (a + 1)(b + 1) vertices and 2ab triangles, both at least 3, so (1,
	// 2) gives 16 and 18. Sphere a by b: (a + 1)(b + 1) vertices and 2(a + 1)b triangles, both at
	// least 1, so (8, 4) gives 45 and 72.
	const Shape shapes[] = {
		{"box", [](CVornicDocument* d) { return Make().CreateUnitBox(d); }, 24, 12},
		{"plane", [](CVornicDocument* d) { return Make().CreateUnitPlane(d); }, 4, 2},
		{"cylinder", [](CVornicDocument* d) { return Make().CreateUnitCylinder(d); }, 146, 144},
		{"cone 0", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 0); }, 10, 6},
		{"cone 2", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 2); }, 10, 6},
		{"cone 3", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 3); }, 10, 6},
		{"cone 4", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 4); }, 13, 8},
		{"cone 36", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 36); }, 109, 72},
		{"pyramid", [](CVornicDocument* d) { return Make().CreateUnitPyramid(d); }, 16, 6},
		{"torus 3x3", [](CVornicDocument* d) { return Make().CreateUnitTorus(0.3, d, nullptr, 1, 2); }, 16, 18},
		{"torus 8x6", [](CVornicDocument* d) { return Make().CreateUnitTorus(0.3, d, nullptr, 8, 6); }, 63, 96},
		{"rounded 1", [](CVornicDocument* d) { return Make().CreateUnitRoundedBox(1, 1, 0.1, d, nullptr, 1); }, 96, 108},
		{"rounded 0", [](CVornicDocument* d) { return Make().CreateUnitRoundedBox(1, 1, 0.1, d, nullptr, 0); }, 96, 108},
		// 2s + 2 = 8 coordinates per axis: 64 vertices and 98 triangles per face.
		{"rounded 3", [](CVornicDocument* d) { return Make().CreateUnitRoundedBox(0.6, 2, 0.2, d, nullptr, 3); }, 384, 588},
		{"sphere", [](CVornicDocument* d) { return Make().CreateUnitSphere(d, 8, 4); }, 45, 72},
		{"sphere 0", [](CVornicDocument* d) { return Make().CreateUnitSphere(d, 0, -3); }, 4, 4},
	};
	for (const Shape& shape : shapes)
	{
		CVornicGeometry* g = shape.build(m_doc);
		ASSERT_NE(g, nullptr) << shape.name;
		EXPECT_EQ(g->VerticiesTable()->Size(), shape.vertices) << shape.name;
		EXPECT_EQ(g->PolygonsTable()->Size(), shape.triangles) << shape.name;
		ExpectWellFormed(g, shape.name);
	}
}

TEST_F(Creator, BoxAndPlaneTables)
{
	// Each face owns 4 vertices and 2 triangles, so vertex 5 and triangle 2 belong to the second
	// face, vertex 14 to the fourth and vertex 16 to the fifth. The corners 6, 7, 4 pin the
	// starting corner as well as the winding.
	CVornicGeometry* box = Make().CreateUnitBox(m_doc);
	EXPECT_EQ(Vertex(box, 5), CVornic3DVertex(-0.5, 0.5, 0.5));
	EXPECT_EQ(Vertex(box, 14), CVornic3DVertex(0.5, 0.5, -0.5));
	EXPECT_EQ(Normal(box, 16), CVornic3DVertex(1, 0, 0));
	const CVornic3DPolygon* t2 = box->PolygonsTable()->At(2);
	EXPECT_EQ(t2->VertexIndex(0), 6u);
	EXPECT_EQ(t2->VertexIndex(1), 7u);
	EXPECT_EQ(t2->VertexIndex(2), 4u);

	CVornicGeometry* plane = Make().CreateUnitPlane(m_doc);
	EXPECT_EQ(Vertex(plane, 2), CVornic3DVertex(0.5, 0.5, 0));
	EXPECT_EQ(Normal(plane, 3), CVornic3DVertex(0, 0, 1));
}

TEST_F(Creator, CylinderLayout)
{
	// The first argument is the diameter and the second the height: 3 and 2 give a rim radius of
	// 1.5 and caps at z = -1 and 1. Rim i starts at index 2 + 4i.
	CVornic3DObject* object = Make().CreateCylinder(3.0, 2.0, m_doc);
	ASSERT_NE(object, nullptr);
	CVornicGeometry* g = object->Geometry();
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->VerticiesTable()->Size(), 146u);
	EXPECT_EQ(Vertex(g, 0), CVornic3DVertex(0, 0, -1));
	EXPECT_EQ(Vertex(g, 1), CVornic3DVertex(0, 0, 1));
	// Rim i = 9 (90 degrees): bottom cap, top cap, bottom side, top side.
	EXPECT_NEAR(Vertex(g, 2 + 36).Y(), 1.5, 1e-6);
	EXPECT_NEAR(Vertex(g, 2 + 36).X(), 0.0, 1e-6);
	EXPECT_EQ(Normal(g, 2 + 36), CVornic3DVertex(0, 0, -1));
	EXPECT_EQ(Vertex(g, 3 + 36).Z(), 1.0);
	EXPECT_NEAR(Normal(g, 4 + 36).Y(), 1.0, 1e-6);
	EXPECT_EQ(Normal(g, 5 + 36).Z(), 0.0);
	ExpectWellFormed(g, "cylinder object");

	// With diameter 0 every cap rim lies on its centre: the caps use the last index recorded there.
	CVornicGeometry* needle = Make().CreateCylinderGeometry(0.0, 1.0, m_doc);
	const CVornic3DPolygon* bottomCap = needle->PolygonsTable()->At(0);
	// 2 + 4 * 35 = 142 is the bottom cap slot of the last of the 36 rims. All three corners share
	// it, so the triangle has no area.
	for (unsigned int c = 0; c < 3; ++c)
		EXPECT_EQ(bottomCap->VertexIndex(c), 2u + 4 * 35);
}

TEST_F(Creator, ConePyramidAndTorusDetails)
{
	CVornicGeometry* cone = Make().CreateUnitCone(m_doc, 4);
	// One apex per side, with the side's middle normal.
	EXPECT_EQ(Vertex(cone, 9), CVornic3DVertex(0, 0, 0.5));
	// The first of four sides is centred at 45 degrees and its normal rises at 45 degrees, so X
	// and Y are both 0.7071 * 0.7071 = 0.5.
	EXPECT_NEAR(Normal(cone, 9).X(), 0.5, 1e-6);
	EXPECT_NEAR(Normal(cone, 9).Y(), 0.5, 1e-6);

	CVornicGeometry* pyramid = Make().CreateUnitPyramid(m_doc);
	// These are the components of (2, 0, 1) divided by the square root of 5.
	EXPECT_NEAR(Normal(pyramid, 4).X(), 0.8944271909999159, 1e-7);
	EXPECT_NEAR(Normal(pyramid, 4).Z(), 0.4472135954999579, 1e-7);

	struct RatioCase
	{
		double ratio;
		double tube;
	};
	// The ratio is kept within 0.001 and 0.999, and NaN ends at the lower bound. Vertex 0 lies on
	// the outer equator, at the ring radius 1 plus the tube radius. With 4 by 4 segments a ring
	// holds 5 vertices, so index 4 closes the first ring and index 20 starts the last.
	for (const RatioCase& c : {RatioCase{0.0, 0.001}, RatioCase{5.0, 0.999}, RatioCase{0.25, 0.25}, RatioCase{std::nan(""), 0.001}})
	{
		CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, true);
		CVornicGeometry* torus = Make().CreateUnitTorus(c.ratio, m_doc, uv, 4, 4);
		EXPECT_NEAR(Vertex(torus, 0).X(), 1.0 + c.tube, 1e-6) << c.ratio;
		EXPECT_EQ(uv->Size(), torus->VerticiesTable()->Size());
		// The last ring repeats the first, with u = 1.
		EXPECT_NEAR(Vertex(torus, 20).X(), Vertex(torus, 0).X(), 1e-6);
		EXPECT_EQ(uv->At(20)->U(), 1.0);
		EXPECT_EQ(uv->At(4)->V(), 1.0);
	}
}

TEST_F(Creator, RoundedBoxLimits)
{
	// Radius 0: flat normals, repeated coordinates, the box itself.
	CVornicGeometry* sharp = Make().CreateUnitRoundedBox(1, 1, 0, m_doc, nullptr, 2);
	// Two segments give 2 * 2 + 2 = 6 coordinates per axis, so the first 36 vertices are the whole
	// first face.
	for (unsigned long i = 0; i < 36; ++i)
		EXPECT_EQ(Normal(sharp, i), CVornic3DVertex(1, 0, 0)) << i;
	EXPECT_EQ(Vertex(sharp, 0), CVornic3DVertex(0.5, -0.5, -0.5));

	// A radius above the limit becomes 0.995 of the smallest half extent.
	CVornicGeometry* round = Make().CreateUnitRoundedBox(1, 1, 10, m_doc, nullptr, 1);
	// 0.995 * 0.5 = 0.4975, which leaves a rounding centre 0.0025 from the middle on each axis.
	// The corner vertex must lie exactly one radius away from it.
	const double rr = 0.4975;
	const double inner = 0.5 - rr;
	EXPECT_NEAR((Vertex(round, 0) - CVornic3DVertex(inner, -inner, -inner)).Length(), rr, 1e-6);
	ExpectWellFormed(round, "round");

	// Thin extents become 0.001 and the radius follows the thinnest one.
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, true);
	CVornicGeometry* thin = Make().CreateUnitRoundedBox(0.0001, -1, 0.3, m_doc, uv, 2);
	EXPECT_EQ(uv->Size(), thin->VerticiesTable()->Size());
	// The largest absolute coordinate is the half extent, here 0.001 / 2 = 0.0005 for both the
	// tiny and the negative argument.
	double maxY = 0;
	double maxZ = 0;
	for (unsigned long i = 0; i < thin->VerticiesTable()->Size(); ++i)
	{
		maxY = std::max(maxY, std::fabs(Vertex(thin, i).Y()));
		maxZ = std::max(maxZ, std::fabs(Vertex(thin, i).Z()));
	}
	EXPECT_NEAR(maxY, 0.0005, 1e-7);
	EXPECT_NEAR(maxZ, 0.0005, 1e-7);
	// Texture coordinates come from the flat grid: the first corner of the first face is (0, 0).
	EXPECT_EQ(uv->At(0)->U(), 0.0);
	EXPECT_EQ(uv->At(0)->V(), 0.0);
}

// A client's segment count is cut (2,048; 256 for the roundings of a box, whose faces grow with its
// square), so one call cannot ask for billions of vertices.
TEST_F(Creator, SegmentCountsAreCutToTheirBound)
{
	// The expected sizes use the cut counts in the usual formulas: 2048 + 1 columns for sphere and
	// torus, 3 * 2048 + 1 for the cone, and 2 * 256 + 2 = 514 coordinates per axis on six faces
	// for the box.
	const struct
	{
		const char* name;
		std::function<CVornicGeometry*(CVornicDocument*)> build;
		unsigned long vertices;
	} cases[] = {
		{"sphere", [](CVornicDocument* d) { return Make().CreateUnitSphere(d, 1 << 30, 1); }, 2049ul * 2},
		{"cone", [](CVornicDocument* d) { return Make().CreateUnitCone(d, 1 << 30); }, 3ul * 2048 + 1},
		{"torus", [](CVornicDocument* d) { return Make().CreateUnitTorus(0.25, d, nullptr, 1 << 30, 3); }, 2049ul * 4},
		{"rounded box", [](CVornicDocument* d) { return Make().CreateUnitRoundedBox(1, 1, 0.1, d, nullptr, 1 << 30); }, 6ul * 514 * 514},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.build(m_doc)->VerticiesTable()->Size(), c.vertices) << c.name;
}

// Setting the current instance again must leave it in place, and setting null must still let
// getInstace deliver one. The test ends on null, so tests that run later do not work with the
// replacement made here.
TEST_F(Creator, ProcessWideInstance)
{
	CVornicCreator* first = CVornicCreator::getInstace();
	EXPECT_EQ(CVornicCreator::getInstace(), first);
	CVornicCreator::SetInstance(first);
	EXPECT_EQ(CVornicCreator::getInstace(), first);
	auto* mine = new CVornicCreator();
	CVornicCreator::SetInstance(mine);
	EXPECT_EQ(CVornicCreator::getInstace(), mine);
	CVornicCreator::SetInstance(nullptr);
	EXPECT_NE(CVornicCreator::getInstace(), nullptr);
}

} // namespace
