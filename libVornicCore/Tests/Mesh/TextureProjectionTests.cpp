/*
 * Projects texture coordinates onto small meshes and compares the results with values worked out
 * by hand. A test builds a geometry, hands it a separate coordinate table and then reads vertices,
 * normals and coordinates, which share one index and must stay the same length. Where a triangle's
 * corners would land on different box sides or across the cylinder's seam, the projection copies
 * vertices and redirects the polygon to the copies. Indexes are therefore read through the
 * polygons after the call. A split map, where one is passed, reports which source vertex a copy
 * came from.
 */
#include "MeshFixture.h"

#include "Vornic3DPolygon.h"
#include "VornicBoundingBox.h"
#include "VornicONTextureMapping.h"
#include "VornicRigGeometryTable.h"
#include "VornicSkeletonJoint.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

using namespace Vornic;

namespace
{

using MeshTest::Mesh;
using SplitMap = std::map<unsigned int, unsigned int>;

const CVornic3DVertex kUp(0, 0, 1);
const CVornic3DVertex kAlongX(1, 0, 0);

// A capped box projection over the box, normal along z and x as the plane's x direction.
void BoxProjection(CVornicGeometry* g, CVornicTextureCoordinatesTable* uv, CVornicBoundingBox box, bool capped = true, SplitMap* split = nullptr)
{
	// The box arrives by value, so callers may pass a const or a temporary one. With a null split
	// the mesh is repaired just the same, but the copies are not reported.
	g->CreateTextureCoordinatesBox(uv, box, capped, nullptr, kUp, kAlongX, split);
}

// A pair compares exactly and can be ordered in a std::set. Values that need a tolerance are read
// from the table directly instead.
std::pair<double, double> UV(CVornicTextureCoordinatesTable* uv, unsigned long i)
{
	return {uv->At(i)->U(), uv->At(i)->V()};
}

// The cube's corners with normals along the diagonals, so that each corner is mapped on the x
// side of its half.
std::vector<CVornic3DVertex> DiagonalNormals()
{
	// A corner's position doubles as its direction from the origin, which works because the cube
	// is centred there. For example (0.5, 0.5, 0.5) becomes about (0.577, 0.577, 0.577), which
	// favours no axis.
	std::vector<CVornic3DVertex> normals = MeshTest::Mesh::CubeCorners();
	for (CVornic3DVertex& n : normals)
		n.Normalize();
	return normals;
}

TEST_F(Mesh, BoxProjectionGivesEveryFaceOfABoxTheWholeSquare)
{
	CVornicGeometry* cube = CVornicGeometry::CreateBox(m_doc);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(cube, uv, CVornicBoundingBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
	// The box has four vertices per face with the face's normal, so no corner needs a copy.
	EXPECT_EQ(cube->VerticiesTable()->Size(), 24u);
	ASSERT_EQ(uv->Size(), 24u);
	for (int face = 0; face < 6; ++face)
	{
		// Duplicates collapse in a set, so equality with the four pairs means that the four
		// vertices hit four different corners of the square. Face 4, for example, reads entries 16
		// to 19.
		std::set<std::pair<double, double>> corners;
		for (int k = 0; k < 4; ++k)
			corners.insert(UV(uv, face * 4 + k));
		EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})) << "face " << face;
	}
	// The +Z face (vertices 16-19) reads x to the right: (0.5, 0.5, 0.5) maps to (1, 1).
	EXPECT_EQ(UV(uv, 16), std::make_pair(1.0, 1.0));
}

// A geometry that lacks one of its vertex, normal and polygon tables projects an empty mesh: every
// projection leaves the texture table empty.
TEST_F(Mesh, ProjectionsWithoutAllThreeTablesEmptyTheTextureTable)
{
	const CVornicBoundingBox box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
	// The plane appears twice because it has two overloads, one that takes a bounding box and one
	// that takes explicit numbers.
	const std::function<void(CVornicGeometry*, CVornicTextureCoordinatesTable*)> projections[] = {
		[&](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv) { BoxProjection(g, uv, box); },
		[&](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv) {
			// The captured box is const, so the call gets a modifiable copy, fresh for this run.
			CVornicBoundingBox b = box;
			g->CreateTextureCoordinatesPlane(uv, b, nullptr, kUp, kAlongX);
		},
		[&](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv) { g->CreateTextureCoordinatesPlane(uv, nullptr, 1, 1, {0, 0, 0}, kUp, kAlongX); },
		[&](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv) { g->CreateTextureCoordinatesSphere(uv, {0, 0, 0}, 1, nullptr, nullptr, kAlongX, {0, 1, 0}); },
		[&](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv) {
			g->CreateTextureCoordinatesCylinder(uv, {0, 0, 0}, 1, 1, true, nullptr, nullptr, kAlongX, {0, 1, 0});
		},
	};
	// Three missing tables times five projections give 15 runs. Each run needs its own cube
	// because the previous one has lost a table.
	for (int missing = 0; missing < 3; ++missing)
		for (size_t p = 0; p < std::size(projections); ++p)
		{
			CVornicGeometry* cube = CVornicGeometry::CreateBox(m_doc);
			if (missing == 0)
				cube->SetVerticiesTable(nullptr);
			else if (missing == 1)
				cube->SetVerticiesNormalsTable(nullptr);
			else
				cube->SetPolygonsTable(nullptr);
			CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
			// The stale entries give the check its meaning: a table that started empty would also
			// end with size 0 if the projection never touched it.
			for (int i = 0; i < 5; ++i)
				uv->PushBack(new CVornicTextureCoordinate(0.25, 0.75));
			projections[p](cube, uv);
			EXPECT_EQ(uv->Size(), 0u) << "missing table " << missing << ", projection " << p;
		}
}

TEST_F(Mesh, BoxRepairMapsAPolygonOnTheSideOfItsLowestCorner)
{
	// Corners whose normals choose sides 2 (x = +1), 4 (y = +1) and 6 (z = +1).
	const CVornicBoundingBox box({-1, -1, -1}, {1, 1, 1});
	CVornicGeometry* g = Build({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	SplitMap split;
	BoxProjection(g, uv, box, true, &split);
	// Side 2 reads (y, z): the two stray corners get copies mapped there.
	ASSERT_EQ(g->VerticiesTable()->Size(), 5u);
	ASSERT_EQ(uv->Size(), 5u);
	EXPECT_EQ(g->VerticiesNormalsTable()->Size(), 5u);
	const CVornic3DPolygon* p = g->PolygonsTable()->At(0);
	// Corner 0 already lies on the lowest side and keeps its index. The other two are redirected
	// to 3 and 4, the first indexes after the original three.
	EXPECT_EQ(p->VertexIndex(0), 0u);
	EXPECT_EQ(p->VertexIndex(1), 3u);
	EXPECT_EQ(p->VertexIndex(2), 4u);
	// With a box from -1 to 1 a position c maps to (c + 1) / 2. Corner (0, 1, 0) read as (y, z)
	// gives (1, 0.5), and (0, 0, 1) gives (0.5, 1).
	EXPECT_EQ(UV(uv, 0), std::make_pair(0.5, 0.5));
	EXPECT_EQ(UV(uv, 3), std::make_pair(1.0, 0.5));
	EXPECT_EQ(UV(uv, 4), std::make_pair(0.5, 1.0));
	// Keys are the source vertices and values their copies. Sources 1 and 2 stay in the tables
	// although the triangle has stopped using them, hence 3 + 2 = 5 vertices.
	EXPECT_EQ(split, (SplitMap{{1, 3}, {2, 4}}));
	// A copy takes over its source's position and normal, so the shape and its shading stay as
	// they were.
	EXPECT_EQ(*g->VerticiesTable()->At(3), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(*g->VerticiesNormalsTable()->At(4), CVornic3DVertex(0, 0, 1));

	// A later corner with a lower side wins: the same triangle starting on side 4.
	CVornicGeometry* later = Build({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
	CVornicTextureCoordinatesTable* uv2 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(later, uv2, box);
	const CVornic3DPolygon* q = later->PolygonsTable()->At(0);
	// Side 2 now belongs to corner 1, which keeps its index. Corner 0 is replaced by a copy whose
	// position (0, 1, 0), read as (y, z), gives (1, 0.5).
	EXPECT_EQ(q->VertexIndex(1), 1u);
	EXPECT_EQ(UV(uv2, q->VertexIndex(0)), std::make_pair(1.0, 0.5));
}

TEST_F(Mesh, BoxRepairTakesUnusedVertexSlotsFirst)
{
	// The triangle of the previous case with three vertices that nothing uses after it.
	CVornicGeometry* g = Build({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 7, 7}, {8, 8, 8}, {9, 9, 9}}, {{0, 1, 2}},
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
	std::vector<unsigned long> unused;
	// This has to be read before the projection, because the repair fills two of these slots.
	g->ListUnUsedIndexes(unused);
	EXPECT_EQ(unused, (std::vector<unsigned long>{3, 4, 5}));
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(g, uv, CVornicBoundingBox({-1, -1, -1}, {1, 1, 1}));
	// The copies go to the lowest free slots; the tables do not grow.
	EXPECT_EQ(g->VerticiesTable()->Size(), 6u);
	const CVornic3DPolygon* p = g->PolygonsTable()->At(0);
	EXPECT_EQ(p->VertexIndex(1), 3u);
	EXPECT_EQ(p->VertexIndex(2), 4u);
	// The old point (7, 7, 7) is overwritten by the copy of vertex 1. Two copies were needed, so
	// slot 5 keeps its point.
	EXPECT_EQ(*g->VerticiesTable()->At(3), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(UV(uv, 3), std::make_pair(1.0, 0.5));
	EXPECT_EQ(*g->VerticiesTable()->At(5), CVornic3DVertex(9, 9, 9));
}

TEST_F(Mesh, BoxProjectionOfASharedCubeMapsEveryTriangleOnOneSide)
{
	CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles(), DiagonalNormals());
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	const CVornicBoundingBox box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
	BoxProjection(cube, uv, box);
	// Triangles of different faces share the eight corners, and a vertex holds a single
	// coordinate, so mapping them on different sides needs extra vertices.
	EXPECT_GT(cube->VerticiesTable()->Size(), 8u);
	ASSERT_EQ(uv->Size(), cube->VerticiesTable()->Size());
	// This second mapping has the same centre, axes and extents and serves as the reference. It is
	// evaluated for one forced side at a time, so the test does not presuppose which side the
	// projection chose.
	CVornicONTextureMapping mapping;
	const double half[2] = {-0.5, 0.5};
	mapping.SetBoxMapping(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), half, half, half, true);
	for (unsigned int k = 0; k < 12; ++k)
	{
		const CVornic3DPolygon* p = cube->PolygonsTable()->At(k);
		int sides = 0;
		for (int side = 1; side <= 6; ++side)
		{
			// The three corners must agree with the same side; one corner that was mapped
			// elsewhere clears the flag.
			bool all = true;
			for (unsigned int c = 0; c < 3; ++c)
			{
				// The position is looked up through the repaired polygon, so a copy is compared
				// using its own position and coordinate.
				const CVornic3DVertex v = *cube->VerticiesTable()->At(p->VertexIndex(c));
				ON_3dPoint expected;
				mapping.EvaluateBoxMappingForcingSide(ON_3dPoint(v.X(), v.Y(), v.Z()), ON_3dVector(), &expected, side);
				all = all && std::fabs(uv->At(p->VertexIndex(c))->U() - expected.x) < 1e-6 &&
					std::fabs(uv->At(p->VertexIndex(c))->V() - expected.y) < 1e-6;
			}
			sides += all ? 1 : 0;
		}
		// Which side matches does not matter, and a second match by coincidence is accepted.
		EXPECT_GE(sides, 1) << "triangle " << k;
	}
}

TEST_F(Mesh, BoxCopiesOfARiggedMeshCarryTheSkinWeights)
{
	CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles(), DiagonalNormals());
	CVornicRigGeometryTable* rig = CVornicRigGeometryTable::Create(m_doc);
	cube->SetRigGeometryTable(rig);
	CVornicSkeletonJoint* hip = CVornicSkeletonJoint::Create(m_doc);
	CVornicSkeletonJoint* knee = CVornicSkeletonJoint::Create(m_doc);
	for (unsigned int i = 0; i < 8; ++i)
	{
		// Vertex i gets 0.1 * (i + 1) and the complement to 1: 0.1 and 0.9 for vertex 0, 0.8 and
		// 0.2 for vertex 7. No two vertices share a pair, so weights taken from the wrong source
		// would show.
		rig->SetSkeletonJointData(hip, i, 0.1 * (i + 1));
		rig->SetSkeletonJointData(knee, i, 1.0 - 0.1 * (i + 1));
	}
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	SplitMap split;
	BoxProjection(cube, uv, CVornicBoundingBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), true, &split);
	// An empty map would let the loop below pass without checking anything.
	ASSERT_FALSE(split.empty());
	// The weights need an entry for each copy too; a vertex without weights would not follow the
	// joints.
	EXPECT_EQ(rig->WeightsByVertex().size(), cube->VerticiesTable()->Size());
	for (const auto& [source, copy] : split)
		EXPECT_EQ(rig->GetSkeletonJointWeight(copy), rig->GetSkeletonJointWeight(source)) << copy;
}

TEST_F(Mesh, RepairOfSharedTablesLeavesTheOtherGeometryUnchanged)
{
	CVornicGeometry* cube = Build(CubeCorners(), CubeTriangles(), DiagonalNormals());
	CVornicGeometry* other = CVornicGeometry::Create(m_doc);
	// The second geometry points at the same three table objects, so a repair done in place would
	// change both geometries.
	other->SetVerticiesTable(cube->VerticiesTable());
	other->SetVerticiesNormalsTable(cube->VerticiesNormalsTable());
	other->SetPolygonsTable(cube->PolygonsTable());
	// The indexes are saved as plain numbers, because the polygon objects themselves could be
	// altered by the projection.
	std::vector<std::vector<unsigned int>> before;
	for (unsigned int k = 0; k < 12; ++k)
		before.push_back({other->PolygonsTable()->At(k)->VertexIndex(0), other->PolygonsTable()->At(k)->VertexIndex(1),
			other->PolygonsTable()->At(k)->VertexIndex(2)});

	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(cube, uv, CVornicBoundingBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
	// The projected geometry must move to private tables before it changes them, while the other
	// one keeps the originals.
	EXPECT_NE(cube->VerticiesTable(), other->VerticiesTable());
	EXPECT_NE(cube->VerticiesNormalsTable(), other->VerticiesNormalsTable());
	EXPECT_NE(cube->PolygonsTable(), other->PolygonsTable());
	EXPECT_GT(cube->VerticiesTable()->Size(), 8u);
	EXPECT_EQ(other->VerticiesTable()->Size(), 8u);
	EXPECT_EQ(other->VerticiesNormalsTable()->Size(), 8u);
	ASSERT_EQ(other->PolygonsTable()->Size(), 12u);
	for (unsigned int k = 0; k < 12; ++k)
		for (unsigned int c = 0; c < 3; ++c)
			EXPECT_EQ(other->PolygonsTable()->At(k)->VertexIndex(c), before[k][c]) << k;
	// The cube has let go of the shared table, which leaves one user.
	EXPECT_EQ(other->VerticiesTable()->NumberOfGeometriesReferencingThisTable(), 1u);

	// A quad keeps all four corners in the private copy.
	CVornicGeometry* quadOwner = Build({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}, {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
	int quad[4] = {0, 1, 2, 3};
	quadOwner->PolygonsTable()->AddPolygon(quad, 4);
	CVornicGeometry* sharer = CVornicGeometry::Create(m_doc);
	sharer->SetPolygonsTable(quadOwner->PolygonsTable());
	CVornicTextureCoordinatesTable* uv2 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(quadOwner, uv2, CVornicBoundingBox({-1, -1, -1}, {1, 1, 1}));
	EXPECT_NE(quadOwner->PolygonsTable(), sharer->PolygonsTable());
	EXPECT_EQ(quadOwner->PolygonsTable()->At(0)->NumberOfCorners(), 4u);
}

TEST_F(Mesh, BoxCapsAreMappedOnlyWhenCapped)
{
	// A triangle of the top face, every normal up.
	const std::vector<CVornic3DVertex> top = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}};
	const CVornicBoundingBox box({-1, -1, -1}, {1, 1, 1});
	CVornicGeometry* capped = Build(top, {{0, 1, 2}});
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(capped, uv, box, true);
	ASSERT_EQ(uv->Size(), 3u);
	// The top cap reads (x, y), so (-1, -1) gives (0, 0) and (1, -1) gives (1, 0). The corners
	// agree on the side, so no copies are made.
	EXPECT_EQ(UV(uv, 0), std::make_pair(0.0, 0.0));
	EXPECT_EQ(UV(uv, 1), std::make_pair(1.0, 0.0));
	EXPECT_EQ(UV(uv, 2), std::make_pair(1.0, 1.0));

	// Without caps the corners fall on the x sides (by their places) and the triangle is mapped
	// on side 1, that of its first corner.
	CVornicGeometry* open = Build(top, {{0, 1, 2}});
	CVornicTextureCoordinatesTable* uv2 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	BoxProjection(open, uv2, box, false);
	// Corner 0 at x = -1 falls on side 1 and the other two at x = 1 on side 2. Those two get
	// copies: 3 + 2 = 5.
	EXPECT_EQ(open->VerticiesTable()->Size(), 5u);
	const CVornic3DPolygon* p = open->PolygonsTable()->At(0);
	// Side 1 runs against y: y = -1 gives U = 1 and y = 1 gives U = 0. The height z = 1 gives V =
	// 1 for all three.
	EXPECT_EQ(UV(uv2, p->VertexIndex(0)), std::make_pair(1.0, 1.0));
	EXPECT_EQ(UV(uv2, p->VertexIndex(1)), std::make_pair(1.0, 1.0));
	EXPECT_EQ(UV(uv2, p->VertexIndex(2)), std::make_pair(0.0, 1.0));
}

// A ring of eight sides around z without a seam column: the two faces across angle 0 straddle
// the seam.
std::vector<CVornic3DVertex> RingPoints()
{
	std::vector<CVornic3DVertex> ring;
	for (int k = 0; k < 8; ++k)
	{
		const double a = 2 * M_PI * k / 8;
		// Column k owns vertex 2k at the bottom and 2k + 1 at the top; the face lists and the
		// index checks rely on this order.
		ring.push_back({std::cos(a), std::sin(a), -0.5});
		ring.push_back({std::cos(a), std::sin(a), 0.5});
	}
	return ring;
}

std::vector<std::array<int, 3>> RingFaces()
{
	std::vector<std::array<int, 3>> faces;
	for (int k = 0; k < 8; ++k)
	{
		const int b = 2 * k;
		// The modulo closes the ring: for k = 7, b is 14 and n is 0, so faces 14 and 15 are the
		// two that cross the seam.
		const int n = 2 * ((k + 1) % 8);
		faces.push_back({b, n, n + 1});
		faces.push_back({b, n + 1, b + 1});
	}
	return faces;
}

TEST_F(Mesh, CylinderProjectionRepairsTheSeam)
{
	auto cylinder = [](CVornicGeometry* g, CVornicTextureCoordinatesTable* uv, SplitMap* split) {
		g->CreateTextureCoordinatesCylinder(uv, {0, 0, 0}, 1, 1, false, nullptr, split, kAlongX, {0, 1, 0});
	};
	// A side of 36 segments with a doubled seam column: nothing straddles the seam.
	std::vector<CVornic3DVertex> side;
	std::vector<std::array<int, 3>> sideFaces;
	// The loop includes 36, which gives 37 columns and 74 vertices. The last column repeats the
	// first one's place but has vertices of its own, so it can carry U near 1 while column 0
	// carries 0.
	for (int k = 0; k <= 36; ++k)
	{
		const double a = 2 * M_PI * k / 36;
		side.push_back({std::cos(a), std::sin(a), -0.5});
		side.push_back({std::cos(a), std::sin(a), 0.5});
	}
	for (int k = 0; k < 36; ++k)
	{
		sideFaces.push_back({2 * k, 2 * k + 2, 2 * k + 3});
		sideFaces.push_back({2 * k, 2 * k + 3, 2 * k + 1});
	}
	CVornicGeometry* g = Build(side, sideFaces);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	cylinder(g, uv, nullptr);
	EXPECT_EQ(g->VerticiesTable()->Size(), 74u);
	EXPECT_EQ(uv->At(0)->U(), 0.0);
	EXPECT_EQ(uv->At(1)->V(), 1.0);
	// Vertex 36 is the bottom of column 18, half way round. The sine of the rounded pi is not
	// exactly zero, hence the tolerance.
	EXPECT_NEAR(uv->At(36)->U(), 0.5, 1e-6);

	// The closed ring: the corners on the low side of the seam get copies with U + 1, a copy per
	// crossing edge.
	CVornicGeometry* closed = Build(RingPoints(), RingFaces());
	CVornicTextureCoordinatesTable* uv2 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	SplitMap split;
	cylinder(closed, uv2, &split);
	// The two seam faces have two crossing edges each, so 16 vertices become 16 + 4 = 20, and the
	// three tables grow together.
	EXPECT_EQ(closed->VerticiesTable()->Size(), 20u);
	EXPECT_EQ(closed->VerticiesNormalsTable()->Size(), 20u);
	EXPECT_EQ(uv2->Size(), 20u);
	for (unsigned int k = 0; k < 16; ++k)
	{
		const CVornic3DPolygon* p = closed->PolygonsTable()->At(k);
		// Both bounds start outside the range of U, so the first corner replaces them. An
		// unrepaired seam face would span 0 to 7/8, a repaired one spans 7/8 to 1.
		double lo = 2;
		double hi = -1;
		for (unsigned int c = 0; c < 3; ++c)
		{
			lo = std::min(lo, uv2->At(p->VertexIndex(c))->U());
			hi = std::max(hi, uv2->At(p->VertexIndex(c))->U());
		}
		EXPECT_LE(hi - lo, 1.0 / 8 + 1e-6) << k;
	}
	// This face was built as {14, 0, 1}. Vertex 14 stays at 7/8, and vertex 0 is replaced by a
	// copy at 0 + 1 = 1.
	const CVornic3DPolygon* last = closed->PolygonsTable()->At(14);
	EXPECT_EQ(uv2->At(last->VertexIndex(1))->U(), 1.0);
	EXPECT_EQ(uv2->At(last->VertexIndex(0))->U(), 7.0 / 8);
	// There are four copies but two entries, because the map holds one entry per source and the
	// sources are vertices 0 and 1.
	EXPECT_EQ(split.size(), 2u);

	// Unused vertex slots are taken before the tables grow, the highest first.
	std::vector<CVornic3DVertex> spare = RingPoints();
	spare.push_back({5, 5, 5});
	spare.push_back({6, 6, 6});
	CVornicGeometry* reusing = Build(spare, RingFaces());
	CVornicTextureCoordinatesTable* uv3 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	cylinder(reusing, uv3, nullptr);
	// Four copies are needed and two slots are free, so 18 vertices grow to 20. Slot 17 goes first
	// and then 16, the opposite of the box repair, which starts at the lowest.
	EXPECT_EQ(reusing->VerticiesTable()->Size(), 20u);
	EXPECT_EQ(reusing->PolygonsTable()->At(14)->VertexIndex(1), 17u);
	EXPECT_EQ(reusing->PolygonsTable()->At(14)->VertexIndex(2), 16u);
	EXPECT_EQ(*reusing->VerticiesTable()->At(17), *reusing->VerticiesTable()->At(0));
}

TEST_F(Mesh, SurfaceProjectionKeepsTheCoordinatesAndFollowsTheVertices)
{
	CVornicGeometry* g = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	uv->PushBack(0.25, 0.75);
	uv->PushBack(0.5, 0.125);
	// Four vertices meet two coordinates. The existing entries stay as they are, and the table is
	// filled up with (0, 0) to the number of vertices.
	g->CreateTextureCoordinatesSurface(uv, nullptr);
	ASSERT_EQ(uv->Size(), 4u);
	EXPECT_EQ(UV(uv, 0), std::make_pair(0.25, 0.75));
	EXPECT_EQ(UV(uv, 1), std::make_pair(0.5, 0.125));
	EXPECT_EQ(UV(uv, 3), std::make_pair(0.0, 0.0));
}

} // namespace
