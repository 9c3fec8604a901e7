#include "MeshFixture.h"

#include "Vornic3DPolygon.h"
#include "VornicMatrix.h"
#include "VornicMeshBridge.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"

#include <cmath>

using namespace Vornic;

namespace
{

using MeshTest::Mesh;

TEST_F(Mesh, SmoothNormalsOfASharedCubePointOutwards)
{
	const std::vector<CVornic3DVertex> up(8, CVornic3DVertex(0, 1, 0));
	CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles(), up);
	ASSERT_TRUE(cube->GenerateNormals(true, false, M_PI / 2, nullptr));
	ASSERT_EQ(cube->VerticiesTable()->Size(), 8u);
	ASSERT_EQ(cube->VerticiesNormalsTable()->Size(), 8u);
	for (unsigned long i = 0; i < 8; ++i)
	{
		const CVornic3DVertex n = *cube->VerticiesNormalsTable()->At(i);
		const CVornic3DVertex p = *cube->VerticiesTable()->At(i);
		EXPECT_NEAR(n.Length(), 1.0, 1e-6) << i;
		// Every component points the way of the corner (away from the centre).
		EXPECT_GT(n.X() * p.X(), 0.0) << i;
		EXPECT_GT(n.Y() * p.Y(), 0.0) << i;
		EXPECT_GT(n.Z() * p.Z(), 0.0) << i;
	}
	// The unit sum of the unit normals of the triangles around each corner, as computed apart
	// from the library: a corner that two triangles of a side share leans towards that side.
	const double a = 1 / std::sqrt(3.0);
	const double b = std::sqrt(2.0 / 3.0);
	const double c = 1 / std::sqrt(6.0);
	const CVornic3DVertex expected[8] = {{-a, -a, -a}, {b, -c, -c}, {-c, b, -c}, {c, c, -b}, {-c, -c, b}, {c, -b, c}, {-b, c, c}, {a, a, a}};
	for (unsigned long i = 0; i < 8; ++i)
		EXPECT_NEAR((*cube->VerticiesNormalsTable()->At(i) - expected[i]).Length(), 0.0, 1e-6) << i;
	// Nothing changes without force once the table matches.
	EXPECT_FALSE(cube->GenerateNormals(false, false, M_PI / 2, nullptr));

	// A geometry without polygons only gets an empty normal table.
	CVornicGeometry* lines = CVornicGeometry::Create(m_doc);
	lines->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
	lines->VerticiesTable()->PushBack(0, 0, 0);
	EXPECT_FALSE(lines->GenerateNormals(true, false, M_PI / 2, nullptr));
	ASSERT_NE(lines->VerticiesNormalsTable(), nullptr);
	EXPECT_EQ(lines->VerticiesNormalsTable()->Size(), 0u);
}

TEST_F(Mesh, SplitNormalsOfASharedCubeFollowTheFaces)
{
	// At a quarter turn and at a right angle alike, perpendicular faces never share a corner.
	for (const double angle : {M_PI / 4, M_PI / 2})
	{
		CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles());
		ASSERT_TRUE(cube->GenerateNormals(true, true, angle, nullptr));
		ASSERT_EQ(cube->VerticiesTable()->Size(), 24u) << angle;
		ASSERT_EQ(cube->VerticiesNormalsTable()->Size(), 24u) << angle;
		for (unsigned int k = 0; k < 12; ++k)
		{
			const CVornic3DPolygon* p = cube->PolygonsTable()->At(k);
			const CVornic3DVertex a = *cube->VerticiesTable()->At(p->VertexIndex(0));
			CVornic3DVertex face = (*cube->VerticiesTable()->At(p->VertexIndex(1)) - a) ^ (*cube->VerticiesTable()->At(p->VertexIndex(2)) - a);
			face.Normalize();
			for (unsigned int c = 0; c < 3; ++c)
			{
				const CVornic3DVertex n = *cube->VerticiesNormalsTable()->At(p->VertexIndex(c));
				EXPECT_NEAR((n - face).Length(), 0.0, 1e-6) << "angle " << angle << " face " << k << " corner " << c;
			}
		}
	}
}

TEST_F(Mesh, SmoothNormalsNeverShareVerticesWithDifferentTextureCoordinates)
{
	// Two faces folded at a right angle along x, the edge's two vertices stored twice with the
	// same position and normal.
	auto folded = [this] {
		return Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}, {4, 3, 5}});
	};
	// Without texture coordinates the copies merge: the edge gets the bisector.
	CVornicGeometry* merged = folded();
	ASSERT_TRUE(merged->GenerateNormals(true, false, M_PI / 2, nullptr));
	EXPECT_NEAR(merged->VerticiesNormalsTable()->At(0)->Y(), std::sqrt(0.5), 1e-6);
	EXPECT_NEAR(merged->VerticiesNormalsTable()->At(3)->Y(), std::sqrt(0.5), 1e-6);

	// With different texture coordinates each face keeps its own normal.
	CVornicGeometry* textured = folded();
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {0, 1}, {0, 0.5}, {1, 0.5}, {0, 1}})
		uv->PushBack(u, v);
	ASSERT_TRUE(textured->GenerateNormals(true, false, M_PI / 2, uv));
	EXPECT_EQ(textured->VerticiesTable()->Size(), 6u);
	EXPECT_EQ(*textured->VerticiesNormalsTable()->At(0), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(*textured->VerticiesNormalsTable()->At(3), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(uv->Size(), 6u);
}

TEST_F(Mesh, SplitCopiesCarryTheirTextureCoordinates)
{
	CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles());
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	for (int i = 0; i < 8; ++i)
		uv->PushBack(i * 0.1, 0.5);
	ASSERT_TRUE(cube->GenerateNormals(true, true, M_PI / 4, uv));
	ASSERT_EQ(uv->Size(), cube->VerticiesTable()->Size());
	EXPECT_EQ(uv->Size(), 24u);
	// A copy sits where its source does and reads the source's coordinate.
	for (unsigned long i = 8; i < 24; ++i)
	{
		const CVornic3DVertex p = *cube->VerticiesTable()->At(i);
		const int source = (p.X() > 0 ? 1 : 0) | (p.Y() > 0 ? 2 : 0) | (p.Z() > 0 ? 4 : 0);
		EXPECT_DOUBLE_EQ(uv->At(i)->U(), uv->At(static_cast<unsigned long>(source))->U()) << i;
	}
}

TEST_F(Mesh, SplitRuleVisitsThreeCornersOfAQuad)
{
	// A quad and a triangle folded down from its edge 1-2.
	CVornicGeometry* g = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.5, -1}}, {});
	int quad[4] = {0, 1, 2, 3};
	g->PolygonsTable()->AddPolygon(quad, 4);
	g->PolygonsTable()->AddPolygon(2, 1, 4);
	ASSERT_TRUE(g->GenerateNormals(true, true, M_PI / 4, nullptr));
	// The triangle turns by 90 degrees from the quad: it gets copies of 1 and 2; the quad's
	// fourth corner is not visited and takes the normal at its third corner.
	EXPECT_EQ(g->VerticiesTable()->Size(), 7u);
	const CVornic3DPolygon* q = g->PolygonsTable()->At(0);
	EXPECT_EQ(q->VertexIndex(2), 2u);
	EXPECT_EQ(*g->VerticiesNormalsTable()->At(3), *g->VerticiesNormalsTable()->At(2));
}

TEST_F(Mesh, NormalsSplitAtTheAngle)
{
	// Two triangles sharing an edge, folded by 90 degrees.
	auto folded = [this] { return Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}}); };
	CVornicGeometry* sharp = folded();
	ASSERT_TRUE(sharp->GenerateNormals(true, true, M_PI / 4, nullptr));
	// The two shared vertices are split; the normals are the face normals.
	EXPECT_EQ(sharp->VerticiesTable()->Size(), 6u);
	EXPECT_EQ(sharp->VerticiesNormalsTable()->Size(), 6u);
	EXPECT_EQ(*sharp->VerticiesNormalsTable()->At(0), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(*sharp->VerticiesNormalsTable()->At(4), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(*sharp->VerticiesNormalsTable()->At(3), CVornic3DVertex(0, 1, 0));

	CVornicGeometry* smooth = folded();
	ASSERT_TRUE(smooth->GenerateNormals(true, false, M_PI / 2 + 0.01, nullptr));
	EXPECT_EQ(smooth->VerticiesTable()->Size(), 4u);
	// Equal areas: the shared vertices get the bisector.
	const CVornic3DVertex n = *smooth->VerticiesNormalsTable()->At(0);
	EXPECT_NEAR(n.Y(), std::sqrt(0.5), 1e-7);
	EXPECT_NEAR(n.Z(), std::sqrt(0.5), 1e-7);
	EXPECT_FALSE(smooth->GenerateNormals(false, false, M_PI, nullptr));
}

} // namespace

namespace
{
TEST_F(Mesh, FlatnessWithinAnAngle)
{
	const std::vector<CVornic3DVertex> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	CVornicGeometry* flat = Build(square, {{0, 1, 2}, {0, 2, 3}});
	CVornic3DVertex normal;
	CVornic3DVertex point(9, 9, 9);
	ASSERT_TRUE(flat->IsPlane(1, &normal, &point));
	EXPECT_EQ(normal, CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(point, CVornic3DVertex(0, 0, 0));
	std::vector<CVornic3DVertex> perPolygon;
	flat->ComputePolygonsNormals(perPolygon);
	EXPECT_EQ(perPolygon.size(), 2u);

	// Folded by 90 degrees: not flat within 30 degrees; within 100 only the mean counts, and
	// both normals lie 45 degrees from it.
	CVornicGeometry* folded = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}, {4, 3, 5}},
		{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
	EXPECT_FALSE(folded->IsPlane(30, nullptr, nullptr));
	perPolygon.clear();
	folded->ComputePolygonsNormals(perPolygon);
	ASSERT_EQ(perPolygon.size(), 2u);
	EXPECT_NEAR(perPolygon[1].Length(), 1.0, 1e-12);
	EXPECT_TRUE(folded->IsPlane(100, nullptr, nullptr));

	// Without polygons nothing is flat.
	CVornicGeometry* empty = Build(square, {});
	EXPECT_FALSE(empty->IsPlane(10, &normal, nullptr));

	// A first corner beyond the vertex table names no point.
	CVornicGeometry* dangling = Build(square, {{7, 1, 2}});
	EXPECT_TRUE(dangling->IsPlane(10, nullptr, nullptr));
	point = CVornic3DVertex(9, 9, 9);
	EXPECT_FALSE(dangling->IsPlane(10, nullptr, &point));
	EXPECT_EQ(point, CVornic3DVertex(9, 9, 9));
}

TEST_F(Mesh, UnusedIndexesCountEveryGeometryOnTheVertexTable)
{
	std::vector<CVornic3DVertex> points;
	for (int i = 0; i < 10; ++i)
		points.push_back({double(i), 0, 0});
	CVornicGeometry* g = Build(points, {{0, 1, 2}, {3, 4, 5}, {5, 6, 7}});
	std::vector<unsigned long> unused;
	g->ListUnUsedIndexes(unused);
	EXPECT_EQ(unused, (std::vector<unsigned long>{8, 9}));
	CVornicGeometry* sharer = CVornicGeometry::Create(m_doc);
	sharer->SetVerticiesTable(g->VerticiesTable());
	sharer->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	sharer->PolygonsTable()->AddPolygon(9, 0, 1);
	g->ListUnUsedIndexes(unused);
	EXPECT_EQ(unused, (std::vector<unsigned long>{8}));

	// The first vertex is a vertex like any other.
	CVornicGeometry* skipsFirst = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3}});
	skipsFirst->ListUnUsedIndexes(unused);
	EXPECT_EQ(unused, (std::vector<unsigned long>{0}));
}
} // namespace

namespace
{
TEST_F(Mesh, ConnectedFacesOfABoxByMode)
{
	// The box has four vertices and one normal per side.
	CVornicGeometry* box = CVornicGeometry::CreateBox(m_doc);
	auto sizes = [](const std::vector<std::vector<int>>& groups) {
		std::vector<size_t> out;
		for (const auto& g : groups)
			out.push_back(g.size());
		return out;
	};
	std::vector<std::vector<int>> groups;
	// Vertices with different normals stay apart: one group per side, with and without the angle.
	box->ComputeConnectedFaces(groups, 2, 0, 30);
	EXPECT_EQ(sizes(groups), std::vector<size_t>(6, 2));
	groups.clear();
	box->ComputeConnectedFaces(groups, 3, 0, 30);
	EXPECT_EQ(sizes(groups), std::vector<size_t>(6, 2));
	// By position alone the box is one piece; a limit cuts it into chunks.
	groups.clear();
	box->ComputeConnectedFaces(groups, 0, 0, 0);
	EXPECT_EQ(sizes(groups), std::vector<size_t>{12});
	groups.clear();
	box->ComputeConnectedFaces(groups, 0, 5, 0);
	EXPECT_EQ(sizes(groups), (std::vector<size_t>{5, 5, 2}));
	groups.clear();
	box->ComputeConnectedFaces(groups, 4, 0, 0);
	ASSERT_EQ(groups.size(), 1u);
	EXPECT_EQ(groups[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

	// The groups name the geometry's polygons, also when a polygon the faces leave out (here one
	// of five corners) comes first.
	std::vector<CVornic3DVertex> points;
	for (int i = 0; i < 6; ++i)
		points.push_back({double(i), double(i % 2), double(i / 3)});
	CVornicGeometry* mixed = Build(points, {});
	const int five[] = {0, 1, 2, 3, 4};
	mixed->PolygonsTable()->AddPolygon(five, 5);
	mixed->PolygonsTable()->AddPolygon(0, 1, 2);
	mixed->PolygonsTable()->AddPolygon(3, 4, 5);
	groups.clear();
	mixed->ComputeConnectedFaces(groups, 0, 0, 0);
	EXPECT_EQ(groups, (std::vector<std::vector<int>>{{1}, {2}}));
}
} // namespace

namespace
{
TEST_F(Mesh, BridgeFunctionsBetweenTablesAndAFloatMesh)
{
	CVornicGeometry* g = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
	int quad[4] = {0, 1, 2, 3};
	g->PolygonsTable()->AddPolygon(quad, 4);
	ON_Mesh mesh;
	FillIntoONMesh(mesh, g->VerticiesTable(), g->VerticiesNormalsTable(), g->PolygonsTable(), nullptr);
	ASSERT_EQ(mesh.m_V.size(), 4u);
	ASSERT_EQ(mesh.m_F.size(), 3u);
	EXPECT_EQ(mesh.m_F[0].vi[3], mesh.m_F[0].vi[2]);
	EXPECT_EQ(mesh.m_F[2].vi[3], 3);
	// Without the normal table nothing is copied.
	ON_Mesh none;
	FillIntoONMesh(none, g->VerticiesTable(), nullptr, g->PolygonsTable(), nullptr);
	EXPECT_TRUE(none.m_V.empty());

	// Normals go back by polygon corners; the last corner naming a vertex wins.
	mesh.m_N.assign(4, ON_3fVector{0, 1, 0});
	mesh.m_N[3] = ON_3fVector{1, 0, 0};
	LoadNormalsFromON(mesh, g->PolygonsTable(), g->VerticiesNormalsTable());
	EXPECT_EQ(*g->VerticiesNormalsTable()->At(3), CVornic3DVertex(1, 0, 0));
	EXPECT_EQ(*g->VerticiesNormalsTable()->At(0), CVornic3DVertex(0, 1, 0));

	ResizeTable(g->VerticiesNormalsTable(), 6);
	EXPECT_EQ(*g->VerticiesNormalsTable()->At(5), CVornic3DVertex(0, 1, 0));
	ResizeTable(g->VerticiesNormalsTable(), 0);
	EXPECT_EQ(g->VerticiesNormalsTable()->Size(), 0u);

	ON_Xform xform = ON_Xform::TranslationTransformation(1, 2, 3);
	EXPECT_EQ(LoadMatrix(nullptr, xform), nullptr);
	EXPECT_EQ(xform[0][3], 1.0);
	const CVornicMatrix scale = CVornicMatrix::CreateScalling(2, 3, 4);
	ASSERT_EQ(LoadMatrix(&scale, xform), &xform);
	EXPECT_EQ(xform[1][1], 3.0);
	EXPECT_EQ(xform[0][3], 0.0);
}
} // namespace
