/*
 * Tests the lower layers of mesh handling: maps of identical elements, the triangle view over a
 * geometry, deep copies, straight edge runs and vertex welding. The map tests fill a vector-backed
 * mesh directly, while the run tests go through Runs, which builds the vertex table and adjacency
 * that ConnectEdges needs, and Values, which strips the run numbers. Tests that need a document
 * get a fresh one from the fixture. RAD20 and MY_ZERO are settings shared by all tests, so a test
 * that changes them has to put them back.
 */
#include "VornicBasicMesh.h"
#include "VornicBasicTable.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEdge.h"
#include "VornicFaceMesh.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

using namespace Vornic;

namespace
{

// A plain vector-backed mesh for the identical-element maps.
class CTestMesh : public CVornicBasicMesh
{
public:
	void PushBackVertex(float x, float y, float z) override { v.push_back({x, y, z}); }
	void PushBackNormal(float x, float y, float z) override { n.push_back({x, y, z}); }
	void PushBackTexel(float a, float b) override { t.push_back({a, b}); }
	// Triangles play no part in the identical-element maps, so they are dropped and their count
	// stays 0.
	void PushBackTriangle(int, int, int) override {}
	void GetVertexAt(int i, float& x, float& y, float& z) override { x = v[i][0], y = v[i][1], z = v[i][2]; }
	void GetNormalAt(int i, float& x, float& y, float& z) override { x = n[i][0], y = n[i][1], z = n[i][2]; }
	void GetTexelAt(int i, float& a, float& b) override { a = t[i][0], b = t[i][1]; }
	void GetTriangleAt(int, int&, int&, int&) override {}
	int GetVertexCount() override { return static_cast<int>(v.size()); }
	int GetTrianglesCount() override { return 0; }
	// Presence follows from the content: filling t or n is what switches the texel or normal map
	// on.
	bool TexelsExist() override { return !t.empty(); }
	bool NormalsExist() override { return !n.empty(); }

	std::vector<std::array<float, 3>> v, n;
	std::vector<std::array<float, 2>> t;
};

// One input with its expected result: map holds the group number of each vertex, and firsts holds
// for each group the index of the first vertex in it.
struct MapCase
{
	const char* name;
	std::vector<std::array<float, 3>> vertices;
	std::vector<int> map;
	std::vector<int> firsts;
};

TEST(Geometry2BasicMesh, IdenticalVerticesMapGroupsExactValuesInLexicographicOrder)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Groups are numbered by sorted value, not by first appearance. In the first case (0,0,0)
	// becomes group 0 and (1,0,0) group 1, so the map is 1, 0, 1, 0 and the first members are
	// vertices 1 and 0.
	const std::vector<MapCase> cases = {
		{"duplicates", {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {1, 0, 1, 0}, {1, 0}},
		{"empty", {}, {}, {}},
		{"signed zero is one group", {{0, 0, 0}, {-0.0f, 0, 0}}, {0, 0}, {0}},
		{"last bit differs", {{1, 2, 3}, {1, 2, std::nextafter(3.0f, 4.0f)}, {1, 2, 3}}, {0, 1, 0}, {0, 1}},
		{"later coordinates order ties", {{0, 1, 5}, {0, 1, 2}, {0, 0, 9}}, {2, 1, 0}, {2, 1, 0}},
		{"NaN stays alone", {{nan, 0, 0}, {nan, 0, 0}}, {0, 1}, {0, 1}},
	};
	for (const MapCase& c : cases)
	{
		CTestMesh mesh;
		mesh.v = c.vertices;
		// Both vectors start with stale content, longer than some of the results, to show that it
		// is replaced and not appended to, even for an empty mesh.
		std::vector<int> map{42, 42, 42, 42, 42, 42}, firsts{7};
		mesh.ComputeIdenticalVerticesMap(map, firsts);
		EXPECT_EQ(map, c.map) << c.name;
		EXPECT_EQ(firsts, c.firsts) << c.name;
	}
}

TEST(Geometry2BasicMesh, NormalAndTexelMapsUseTheirOwnValuesAndSkipWhenAbsent)
{
	CTestMesh mesh;
	// The vertices are all equal, so a map built from them by mistake would put everything in one
	// group.
	mesh.v = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
	mesh.t = {{0.5f, 0.25f}, {0.5f, 0.25f}, {0.25f, 0.5f}};
	std::vector<int> map, firsts;
	mesh.ComputeIdenticalTexelsMap(map, firsts);
	// (0.25, 0.5) sorts first and is group 0, found at texel 2; the two equal texels form group 1.
	EXPECT_EQ(map, (std::vector<int>{1, 1, 0}));
	EXPECT_EQ(firsts, (std::vector<int>{2, 0}));

	// No normals: both vectors keep what they held.
	map = {9, 8};
	firsts = {5};
	mesh.ComputeIdenticalNormalsMap(map, firsts);
	EXPECT_EQ(map, (std::vector<int>{9, 8}));
	EXPECT_EQ(firsts, (std::vector<int>{5}));

	// Once normals exist, the same vectors are overwritten. (0,0,1) sorts before (0,1,0) because y
	// is compared before z.
	mesh.n = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}};
	mesh.ComputeIdenticalNormalsMap(map, firsts);
	EXPECT_EQ(map, (std::vector<int>{0, 1, 0}));
	EXPECT_EQ(firsts, (std::vector<int>{0, 1}));
}

TEST(Geometry2BasicMesh, FloatNormalizeAndTransform)
{
	float x = 0, y = 0, z = 0;
	// A zero vector has no direction; it is replaced by (0, 0.85, 0), which is not of unit length.
	CVornicBasicMesh::Normalize(x, y, z);
	EXPECT_FLOAT_EQ(x, 0.0f);
	EXPECT_FLOAT_EQ(y, 0.85f);
	EXPECT_FLOAT_EQ(z, 0.0f);
	x = 3, y = 0, z = 4;
	CVornicBasicMesh::Normalize(x, y, z);
	EXPECT_FLOAT_EQ(x, 0.6f);
	EXPECT_FLOAT_EQ(z, 0.8f);
	x = 1, y = 2, z = 3;
	CVornicBasicMesh::Transform(x, y, z, CVornicMatrix::CreateTranslation(10, 20, 30));
	EXPECT_FLOAT_EQ(x, 11.0f);
	EXPECT_FLOAT_EQ(y, 22.0f);
	EXPECT_FLOAT_EQ(z, 33.0f);
}

// Gives each test its own document and destroys it afterwards, together with resetting the active
// document, so no test leaves a destroyed document active.
class Geometry2Doc : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* m_doc = nullptr;
};

TEST_F(Geometry2Doc, FaceMeshIsAReadOnlyTriangleViewThatIgnoresBadIndices)
{
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
	g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(m_doc, true));
	g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	// Vertex i is (i, 2i, 3i), so a wrong index or a swapped axis shows up in the values.
	for (int i = 0; i < 4; ++i)
		g->VerticiesTable()->PushBack(i, 2 * i, 3 * i);
	g->VerticiesNormalsTable()->PushBack(0, 0, 1);
	g->PolygonsTable()->AddPolygon(0, 1, 2);
	CVornic3DPolygon* quad = g->PolygonsTable()->AddPolygon();
	for (int c : {0, 1, 2, 3})
		quad->AddCorner(c);

	// The list names polygons of the table: the triangle, the quad, an index past the end and a
	// negative one.
	CVornicFaceMesh mesh({0, 1, 7, -1}, g);
	EXPECT_EQ(mesh.GetVertexCount(), 4);
	// The count is the length of the list, including entries that yield no triangle, so a caller
	// must expect GetTriangleAt to leave its outputs untouched.
	EXPECT_EQ(mesh.GetTrianglesCount(), 4);
	EXPECT_FALSE(mesh.NormalsExist()); // one normal for four vertices
	EXPECT_FALSE(mesh.TexelsExist());
	float x = -1, y = -1, z = -1;
	mesh.GetVertexAt(3, x, y, z);
	EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{3, 6, 9}));
	for (int bad : {-1, 4})
	{
		// Index 4 is one past the last vertex. A bad index leaves the outputs alone, so x still
		// holds the 3 read from vertex 3.
		mesh.GetVertexAt(bad, x, y, z);
		EXPECT_EQ(x, 3.0f);
	}
	// Only normal 0 exists, so this request changes nothing either.
	mesh.GetNormalAt(1, x, y, z);
	EXPECT_EQ(x, 3.0f);
	int a = -5, b = -5, c = -5;
	mesh.GetTriangleAt(0, a, b, c);
	EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{0, 1, 2}));
	// A quad, a polygon index beyond the table, a negative one and a list index out of range.
	for (int i : {1, 2, 3, 4, -1})
	{
		// -5 cannot be a corner index here, so finding it again proves that nothing was written.
		a = b = c = -5;
		mesh.GetTriangleAt(i, a, b, c);
		EXPECT_EQ(a, -5) << i;
	}
	CVornicFaceMesh none({0}, nullptr);
	EXPECT_EQ(none.GetVertexCount(), 0);
	// Without a geometry nothing is written; a still holds the -5 of the last loop pass.
	none.GetTriangleAt(0, a, b, c);
	EXPECT_EQ(a, -5);
}

TEST_F(Geometry2Doc, DeepCopyKeepsEveryCornerOfEveryFace)
{
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
	g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	for (int i = 0; i < 6; ++i)
		g->VerticiesTable()->PushBack(i, 0, 0);
	// Three different face sizes, the last with descending corners, so that a cut to three corners
	// or a changed order is noticed.
	const std::vector<std::vector<int>> faces = {{0, 1, 2}, {0, 1, 2, 3}, {5, 4, 3, 2, 1, 0}};
	for (const std::vector<int>& face : faces)
		g->PolygonsTable()->AddPolygon(face.data(), static_cast<int>(face.size()));

	CVornicGeometry* copy = g->CreateCopy(m_doc, true);
	ASSERT_NE(copy, nullptr);
	// The copy must have a polygon table of its own; with a shared one the comparison below would
	// prove nothing.
	ASSERT_NE(copy->PolygonsTable(), g->PolygonsTable());
	ASSERT_EQ(copy->PolygonsTable()->Size(), faces.size());
	for (size_t f = 0; f < faces.size(); ++f)
	{
		const CVornic3DPolygon* p = copy->PolygonsTable()->At(static_cast<unsigned int>(f));
		std::vector<int> corners;
		for (unsigned int c = 0; c < p->NumberOfCorners(); ++c)
			corners.push_back(static_cast<int>(p->VertexIndex(c)));
		EXPECT_EQ(corners, faces[f]) << "face " << f;
		// Both ways of asking for the number of corners must agree.
		EXPECT_EQ(p->CornerCount(), faces[f].size()) << "face " << f;
	}
}

// Runs over a vertex table of the given points; edges are processed in ascending order as the
// boundary pipeline does.
VornicRunMap Runs(const std::vector<std::array<double, 3>>& points, const std::vector<VornicEdgePair>& edges)
{
	std::unique_ptr<CVornicBasicVerticesTable> table(CVornicBasicVerticesTable::Create());
	for (const auto& p : points)
		table->PushBack(new CVornic3DVertex(p[0], p[1], p[2]));
	// The adjacency has to be complete before the first ConnectEdges call: whether a run may
	// continue through a vertex depends on how many edges touch it. Each edge is therefore listed
	// under both of its ends.
	VornicVertexAdjacency adjacency;
	for (const VornicEdgePair& e : edges)
	{
		adjacency[e.first].push_back(e);
		adjacency[e.second].push_back(e);
	}
	VornicRunMap runs;
	VornicEdgeRunMap edgeRuns;
	for (const VornicEdgePair& e : VornicSegmentSet(edges.begin(), edges.end()))
		CVornicEdge::ConnectEdges(runs, edgeRuns, adjacency, table.get(), e);
	// Every edge must end up assigned to a run. The check counts on the input having no
	// duplicates.
	EXPECT_EQ(edgeRuns.size(), edges.size());
	return runs;
}

// Drops the run numbers, so that expectations say which edges belong together and not how the runs
// were numbered.
std::vector<VornicSegmentSet> Values(const VornicRunMap& runs)
{
	std::vector<VornicSegmentSet> out;
	for (const auto& [number, run] : runs)
		out.push_back(run);
	return out;
}

// In the four-edge case the points lie at x = 0, 3, 1, 4, 2. In ascending order {0, 2} and {1, 3}
// start separate runs, {1, 4} extends the second, and {2, 4} touches both, so the two runs have to
// be merged into one.
TEST(Geometry2Edges, ConnectEdgesGroupsStraightRunsOnly)
{
	// Collinear pair: one run.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {1, 2}})), (std::vector<VornicSegmentSet>{{{0, 1}, {1, 2}}}));
	// Right angle: two runs.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1}, {1, 2}})).size(), 2u);
	// A bend of 10 degrees still continues; one of 30 does not.
	const double r10 = 10 * M_PI / 180, r30 = 30 * M_PI / 180;
	// The third point is one unit from the second, in a direction turned by the given angle. The
	// limit RAD20 is 0.348 radians, just under 20 degrees, so 10 degrees pass and 30 do not.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {1 + std::cos(r10), std::sin(r10), 0}}, {{0, 1}, {1, 2}})).size(), 1u);
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {1 + std::cos(r30), std::sin(r30), 0}}, {{0, 1}, {1, 2}})).size(), 2u);
	// Folding back on itself is not straight.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}}, {{0, 1}, {1, 2}})).size(), 2u);
	// Four collinear edges whose runs meet from both sides end in a single run.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {4, 0, 0}, {2, 0, 0}}, {{0, 2}, {2, 4}, {1, 4}, {1, 3}})),
		(std::vector<VornicSegmentSet>{{{0, 2}, {2, 4}, {1, 4}, {1, 3}}}));
	// A vertex touched by three edges blocks every continuation through the edges at it.
	EXPECT_EQ(Values(Runs({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1}, {1, 2}, {1, 3}})).size(), 3u);
}

// The straight-run angle and the welding distance are settings a host may change.
TEST_F(Geometry2Doc, EdgeThresholdsAreWritableSettings)
{
	EXPECT_EQ(RAD20, 0.348f);
	EXPECT_EQ(MY_ZERO, 1e-20f);
	// Kept so that the defaults can be restored at the end; other tests in this process depend on
	// them.
	const float angle = RAD20;
	const float distance = MY_ZERO;
	// 2 radians are about 115 degrees, so a right angle now counts as straight and both edges form
	// one run.
	RAD20 = 2.0f;
	const size_t rightAngleRuns = Values(Runs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1}, {1, 2}})).size();
	// The two points below are 1e-12 apart, which is now within the welding distance; with the
	// default of 1e-20 they would stay separate.
	MY_ZERO = 1e-6f;
	CVornicVerticiesTable* in = CVornicVerticiesTable::Create(m_doc, false);
	in->PushBack(0, 0, 0);
	in->PushBack(1e-12, 0, 0);
	std::vector<CVornicPolygonsTable*> tables;
	std::unique_ptr<CVornicBasicVerticesTable> out(CVornicBasicVerticesTable::Create());
	CVornicEdge::CombineIdenticalVertices(out.get(), in, tables);
	RAD20 = angle;
	MY_ZERO = distance;
	EXPECT_EQ(rightAngleRuns, 1u);
	EXPECT_EQ(out->Size(), 1u);
}

TEST_F(Geometry2Doc, CombineIdenticalVerticesWeldsOnlyCoincidentVertices)
{
	CVornicVerticiesTable* in = CVornicVerticiesTable::Create(m_doc, false);
	for (const auto& p : std::vector<std::array<double, 3>>{{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1e-12, 0, 0}, {0, 1, 0}})
		in->PushBack(p[0], p[1], p[2]);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(m_doc);
	// The input vertices 0 to 4 end up at 3, 0, 3, 2 and 1, so this polygon becomes 3, 0, 3: its
	// first and last corners were duplicates.
	polygons->AddPolygon(0, 1, 2);
	polygons->AddPolygon(2, 3, 4);
	polygons->AddPolygon(2, 3, 99); // a corner beyond the input stays as it is
	// A null entry in the list must be passed over.
	std::vector<CVornicPolygonsTable*> tables{polygons, nullptr};
	std::unique_ptr<CVornicBasicVerticesTable> out(CVornicBasicVerticesTable::Create());
	CVornicEdge::CombineIdenticalVertices(out.get(), in, tables);
	// Welded in sorted order: (0,0,0), (0,1,0), (1e-12,0,0), (1,0,0).
	ASSERT_EQ(out->Size(), 4u);
	// x is compared first, so (0,1,0) comes before (1e-12,0,0) in spite of its larger y.
	EXPECT_EQ(out->At(1)->Y(), 1.0);
	EXPECT_EQ(out->At(2)->X(), 1e-12);
	auto corners = [&](unsigned int k) {
		const CVornic3DPolygon* p = polygons->At(k);
		return std::array<unsigned int, 3>{p->VertexIndex(0), p->VertexIndex(1), p->VertexIndex(2)};
	};
	EXPECT_EQ(corners(0), (std::array<unsigned int, 3>{3, 0, 3}));
	EXPECT_EQ(corners(1), (std::array<unsigned int, 3>{3, 2, 1}));
	// The corner out of range keeps the whole polygon from being renumbered; otherwise 2 and 3
	// would have become 3 and 2.
	EXPECT_EQ(corners(2), (std::array<unsigned int, 3>{2, 3, 99}));
}

TEST(Geometry2Edges, EdgeDescriptorKeepsItsParts)
{
	CVornicEdgeDescriptor d(3, 1, CVornicID());
	// The new values differ from both constructor arguments, so a setter without effect would be
	// noticed.
	d.setEdgeIndex(4);
	d.setEdgeLoopIndex(2);
	EXPECT_EQ(d.getEdgIndex(), 4);
	EXPECT_EQ(d.getEdgLoopIndex(), 2);
}

} // namespace
