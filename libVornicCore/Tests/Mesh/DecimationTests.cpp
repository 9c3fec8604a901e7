/*
 * Exercises mesh decimation at two levels: MeshDecimator on plain arrays, and
 * CVornicMeshDecimation and CVornicMeshRef on document tables and objects. Most inputs are square
 * grids from Grid, whose vertex and triangle counts are easy to work out by hand. The array tests
 * initialize a decimator, run it towards vertex and triangle targets under an error bound, then
 * size the output arrays from the surviving counts before fetching the mesh. The table form takes
 * the fraction to remove and writes new tables, while the object form takes the fraction to keep
 * and changes the object it is given.
 */
#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMeshDecimation.h"
#include "VornicMeshRef.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace Vornic;
using VornicMeshDecimation::MeshDecimator;
using Vec3f = VornicMeshDecimation::Vec3<float>;
using Vec2f = VornicMeshDecimation::Vec2<float>;
using Vec3i = VornicMeshDecimation::Vec3<int>;

namespace
{

// A flat n x n grid of unit squares in the z = 0 plane, two triangles per square.
void Grid(int n, std::vector<Vec3f>& positions, std::vector<Vec3i>& triangles)
{
	// n counts vertices along a side, so there are n - 1 squares per side. Vertices go row by row,
	// which puts (x, y) at index y * n + x; Grid(10) gives 100 vertices and 162 triangles.
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x)
			positions.emplace_back(float(x), float(y), 0.0f);
	for (int y = 0; y + 1 < n; ++y)
		for (int x = 0; x + 1 < n; ++x)
		{
			// Both triangles share the diagonal from a to a + n + 1 and wind the same way. With n
			// = 3 and a = 1 they are (1, 2, 5) and (1, 5, 4).
			const int a = y * n + x;
			triangles.emplace_back(a, a + 1, a + n + 1);
			triangles.emplace_back(a, a + n + 1, a + n);
		}
}

// The callback is a plain function pointer and can carry no state, so it records into this global.
// Tests that use it must clear it first, or they would read values left by an earlier test.
std::vector<double> g_progress;
void RecordProgress(double value)
{
	g_progress.push_back(value);
}

class Decimation : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		// Destroying the document comes first; the active document is then reset so that the next
		// test does not start with this one.
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// A 3D object of the document over an n x n grid, with normals and texels when asked.
	CVornic3DObject* GridObject(int n, bool normals, bool texels)
	{
		std::vector<Vec3f> positions;
		std::vector<Vec3i> triangles;
		Grid(n, positions, triangles);
		CVornic3DObject* object = CVornic3DObject::Create(m_doc);
		CVornicGeometry* geometry = CVornicGeometry::Create(m_doc);
		geometry->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
		geometry->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
		object->SetGeometry(geometry);
		// The geometry and its vertex and polygon tables have to be in place before the builder is
		// made, because the pushes below go into them. The builder adds the normal and texel
		// tables itself, so they exist but stay empty when not asked for.
		CVornicMeshRef builder(object);
		for (const Vec3f& p : positions)
		{
			builder.PushBackVertex(p.x, p.y, p.z);
			if (normals)
				builder.PushBackNormal(0, 0, 1);
			// Dividing by n - 1 spreads the texels over 0 to 1: with n = 10 the last column gets 9
			// / 9 = 1. This needs n to be at least 2.
			if (texels)
				builder.PushBackTexel(p.x / float(n - 1), p.y / float(n - 1));
		}
		for (const Vec3i& t : triangles)
			builder.PushBackTriangle(t.x, t.y, t.z);
		return object;
	}

	// Vertex and polygon tables of the document over an n x n grid (also given as arrays).
	TableCollection GridTables(int n, std::vector<Vec3f>& positions, std::vector<Vec3i>& triangles)
	{
		Grid(n, positions, triangles);
		TableCollection tables;
		tables.vertices = CVornicVerticiesTable::Create(m_doc, true);
		tables.polygons = CVornicPolygonsTable::Create(m_doc);
		for (const Vec3f& p : positions)
			tables.vertices->PushBack(p.x, p.y, p.z);
		for (const Vec3i& t : triangles)
			tables.polygons->AddPolygon(t.x, t.y, t.z);
		return tables;
	}

	// A 3D object over an n x n grid of vertices with one quad per square, and texels.
	CVornic3DObject* QuadGridObject(int n)
	{
		CVornic3DObject* object = GridObject(n, false, true);
		CVornicPolygonsTable* quads = CVornicPolygonsTable::Create(m_doc);
		for (int y = 0; y + 1 < n; ++y)
			for (int x = 0; x + 1 < n; ++x)
			{
				const int a = y * n + x;
				// The corners go round the square, so the fourth is a + n: with n = 10 and a = 0
				// the quad is 0, 1, 11, 10.
				const int quad[4] = {a, a + 1, a + n + 1, a + n};
				quads->AddPolygon(quad, 4);
			}
		// Swapping just the polygon table keeps the vertices and texels that GridObject made, so
		// the quads index the same points.
		object->Geometry()->SetPolygonsTable(quads);
		return object;
	}

	CVornicDocument* m_doc = nullptr;
};

// Each of the 6 edges has a triangle on both sides, so none is a boundary edge and IsBoundaryEdge
// answers -1. Although the targets are zero, no collapse is made and Decimate still returns true:
// its result does not say that the targets were met.
TEST(MeshDecimator, ClosedTetrahedronIsLeftAlone)
{
	std::vector<Vec3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	std::vector<Vec3i> triangles = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
	MeshDecimator decimator;
	decimator.Initialize(4, 4, positions.data(), triangles.data(), nullptr, nullptr);
	EXPECT_EQ(decimator.GetNEdges(), 6u);
	EXPECT_EQ(decimator.IsBoundaryEdge(0, 1), -1);
	EXPECT_TRUE(decimator.Decimate(0, 0, 1.0));
	EXPECT_EQ(decimator.GetNVertices(), 4u);
	EXPECT_EQ(decimator.GetNTriangles(), 4u);
}

TEST(MeshDecimator, FlatGridKeepsItsOutlineAndReportsProgress)
{
	std::vector<Vec3f> positions;
	std::vector<Vec3i> triangles;
	Grid(10, positions, triangles);
	MeshDecimator decimator;
	decimator.Initialize(static_cast<unsigned long>(positions.size()), static_cast<unsigned long>(triangles.size()), positions.data(),
		triangles.data(), nullptr, nullptr);
	// In a 10 x 10 grid, index 0 is a corner and index 11 is (1, 1), the first vertex inside the
	// outline.
	EXPECT_TRUE(decimator.IsBoundaryVertex(0));
	EXPECT_FALSE(decimator.IsBoundaryVertex(11));
	g_progress.clear();
	decimator.setCallBack(&RecordProgress);
	decimator.Decimate(0, 0, 1.0);
	ASSERT_LT(decimator.GetNVertices(), positions.size());
	ASSERT_GT(decimator.GetNTriangles(), 0u);

	// The survivor counts are final only after Decimate, and GetMeshData fills arrays that the
	// caller has already sized from them.
	std::vector<Vec3f> out(decimator.GetNVertices());
	std::vector<Vec3i> outTriangles(decimator.GetNTriangles());
	decimator.GetMeshData(out.data(), outTriangles.data(), nullptr, nullptr);
	// The boundary planes hold the outline: every survivor stays flat and inside the square, and the
	// four corners survive.
	int corners = 0;
	for (const Vec3f& p : out)
	{
		EXPECT_NEAR(p.z, 0.0f, 1e-4f);
		EXPECT_GE(p.x, -1e-3f);
		EXPECT_LE(p.x, 9.0f + 1e-3f);
		EXPECT_GE(p.y, -1e-3f);
		EXPECT_LE(p.y, 9.0f + 1e-3f);
		// A corner has both coordinates at 0 or 9 within 1e-3. A point such as (9, 4.5) passes in
		// x alone and is not counted.
		const bool atX = std::fabs(p.x) < 1e-3f || std::fabs(p.x - 9.0f) < 1e-3f;
		const bool atY = std::fabs(p.y) < 1e-3f || std::fabs(p.y - 9.0f) < 1e-3f;
		corners += atX && atY ? 1 : 0;
	}
	EXPECT_EQ(corners, 4);
	// Corners are renumbered from 0 over the survivors.
	for (const Vec3i& t : outTriangles)
		for (int k = 0; k < 3; ++k)
		{
			EXPECT_GE(t[k], 0);
			EXPECT_LT(t[k], static_cast<int>(out.size()));
		}
	// Progress comes before collapses: above 0, growing by more than 1 each time, below 100.
	ASSERT_FALSE(g_progress.empty());
	for (size_t i = 0; i < g_progress.size(); ++i)
	{
		EXPECT_GE(g_progress[i], 0.0);
		EXPECT_LT(g_progress[i], 100.0);
		if (i > 0)
		{
			// The step is checked between neighbours, so the first value has nothing to be
			// compared with.
			EXPECT_GT(g_progress[i] - g_progress[i - 1], 1.0);
		}
	}
}

// Grids whose collapses tie on cost (a flat grid: every cost is zero and no position can be solved
// for, so ties go by edge index and survivors sit at midpoints), or whose heights make distinct
// costs, with and without normals and texels: the results are pinned, so that a faster decimator
// must make the same collapses in the same order.
TEST(MeshDecimator, ErrorBoundStopsBeforeTheTargets)
{
	std::vector<Vec3f> positions;
	std::vector<Vec3i> triangles;
	Grid(12, positions, triangles);
	for (size_t i = 0; i < positions.size(); ++i)
	{
		const int x = int(i) % 12, y = int(i) / 12;
		// The remainder gives heights from 0 to 1.8 in steps of 0.3. At x = 1, y = 1 the sum is 3
		// + 5 + 1 = 9, which leaves 2 and a height of 0.6.
		positions[i].z = float((x * x * 3 + y * y * 5 + x * y) % 7) * 0.3f;
	}
	const auto remaining = [&](double bound) {
		// The decimator works in the arrays it is given.
		std::vector<Vec3f> points = positions;
		std::vector<Vec3i> faces = triangles;
		MeshDecimator decimator;
		decimator.Initialize(static_cast<unsigned long>(points.size()), static_cast<unsigned long>(faces.size()), points.data(), faces.data(),
			nullptr, nullptr);
		// The vertex target of 0 is out of reach, so the run ends at the triangle target or at the
		// bound. The grid has 242 triangles: the loose bound must get down to 60 or fewer, the
		// tight one must keep more than 121.
		decimator.Decimate(0, static_cast<unsigned long>(triangles.size()) / 4, bound);
		return decimator.GetNTriangles();
	};
	// A bumpy surface: a loose bound reaches the target, a tight one stops long before it.
	EXPECT_LE(remaining(1.0), triangles.size() / 4);
	EXPECT_GT(remaining(1e-4), triangles.size() / 2);
}

// Compares vertex count, triangle count and a hash of the whole output with recorded values. The
// triangle counts equal the targets: 242 / 4 = 60 for the 12 grids and 450 / 3 = 150 for the 16
// grid. The counts alone would miss a different choice or order of collapses, which the hash is
// there to catch.
TEST(MeshDecimator, TiedAndBumpyGridResultsArePinned)
{
	struct Case
	{
		int n;
		bool bumpy;
		bool attributes;
		unsigned long divisor; // keep at most triangles / divisor
		unsigned long vertices;
		unsigned long triangles;
		uint64_t hash;
	};
	const Case cases[] = {
		{12, false, false, 4, 41, 60, 0xb41ba88d9b4a5df6ull},
		{12, true, false, 4, 51, 60, 0x308437f86937de9dull},
		{12, true, true, 4, 51, 60, 0x16e61c043c341204ull},
		{16, false, true, 3, 90, 150, 0x83a272e27b3370daull},
	};
	for (const Case& c : cases)
	{
		std::vector<Vec3f> positions;
		std::vector<Vec3f> normals;
		std::vector<Vec2f> texels;
		std::vector<Vec3i> triangles;
		Grid(c.n, positions, triangles);
		for (size_t i = 0; i < positions.size(); ++i)
		{
			const int x = int(i) % c.n, y = int(i) / c.n;
			// Bumpy heights run from 0 to 1 in steps of 0.25: x = 1, y = 0 gives 7 % 5 = 2 and a
			// height of 0.5. Flat cases keep z at 0, so their costs tie.
			if (c.bumpy)
				positions[i].z = float((x * 7 + y * 13) % 5) * 0.25f;
			// The normals and texels vary across the grid, so averaging them in a different order
			// would change the output bytes. These normals are not of unit length.
			normals.emplace_back(0.0f, float(x % 3) * 0.1f, 1.0f);
			texels.emplace_back(float(x) / float(c.n), float(y) / float(c.n));
		}
		MeshDecimator decimator;
		decimator.Initialize(static_cast<unsigned long>(positions.size()), static_cast<unsigned long>(triangles.size()), positions.data(),
			triangles.data(), c.attributes ? normals.data() : nullptr, c.attributes ? texels.data() : nullptr);
		decimator.Decimate(0, static_cast<unsigned long>(triangles.size()) / c.divisor, 1.0);
		const size_t live = decimator.GetNVertices();
		std::vector<Vec3f> outPositions(live);
		// Without attributes these arrays stay empty: null goes to GetMeshData in their place and
		// they add no bytes to the hash.
		std::vector<Vec3f> outNormals(c.attributes ? live : 0);
		std::vector<Vec2f> outTexels(c.attributes ? live : 0);
		std::vector<Vec3i> outTriangles(decimator.GetNTriangles());
		decimator.GetMeshData(outPositions.data(), outTriangles.data(), c.attributes ? outNormals.data() : nullptr,
			c.attributes ? outTexels.data() : nullptr);
		// FNV-1a over the bytes of the positions, triangles, normals and texels.
		uint64_t hash = 14695981039346656037ull;
		// Raw bytes are hashed, so the match must be exact to the bit: even 0 and -0 would give
		// different hashes. The order of the add calls below is part of the recorded values as
		// well.
		const auto add = [&hash](const void* data, size_t size) {
			for (size_t i = 0; i < size; ++i)
			{
				hash ^= static_cast<const unsigned char*>(data)[i];
				hash *= 1099511628211ull;
			}
		};
		add(outPositions.data(), outPositions.size() * sizeof(Vec3f));
		add(outTriangles.data(), outTriangles.size() * sizeof(Vec3i));
		add(outNormals.data(), outNormals.size() * sizeof(Vec3f));
		add(outTexels.data(), outTexels.size() * sizeof(Vec2f));
		EXPECT_EQ(decimator.GetNVertices(), c.vertices) << c.n << (c.bumpy ? " bumpy" : " flat");
		EXPECT_EQ(decimator.GetNTriangles(), c.triangles) << c.n << (c.bumpy ? " bumpy" : " flat");
		EXPECT_EQ(hash, c.hash) << c.n << (c.bumpy ? " bumpy" : " flat") << (c.attributes ? " with attributes" : "");
	}
}

// Vertex 0 alone differs from the rest in normal and texel, so a collapse that involves it leaves
// a recognizable mean. Texels (0, 1) and (0.5, 0.5) average to (0.25, 0.75); normals (1, 0, 0) and
// (0, 0, 1) add up to (1, 0, 1), which has components 1 / sqrt(2) at unit length.
TEST(MeshDecimator, SurvivorsTakeTheAverageNormalAndTexel)
{
	// A fan around vertex 0 of six triangles; the collapse of one interior edge averages the two
	// ends' attributes.
	std::vector<Vec3f> positions = {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.9f, 0}, {-0.5f, 0.9f, 0}, {-1, 0, 0}, {-0.5f, -0.9f, 0},
		{0.5f, -0.9f, 0}};
	std::vector<Vec3i> triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}};
	std::vector<Vec3f> normals(7, Vec3f(0, 0, 1));
	normals[0] = Vec3f(1, 0, 0);
	std::vector<Vec2f> texels(7, Vec2f(0.5f, 0.5f));
	texels[0] = Vec2f(0.0f, 1.0f);
	MeshDecimator decimator;
	decimator.Initialize(7, 6, positions.data(), triangles.data(), normals.data(), texels.data());
	// A target of 6 out of 7 vertices allows one collapse. Reaching it ends the run even though
	// the triangle target of 0 is not met, and the huge bound keeps the cost from stopping it
	// sooner.
	decimator.Decimate(6, 0, 1e30);
	ASSERT_EQ(decimator.GetNVertices(), 6u);
	std::vector<Vec3f> out(6), outNormals(6);
	std::vector<Vec2f> outTexels(6);
	std::vector<Vec3i> outTriangles(decimator.GetNTriangles());
	decimator.GetMeshData(out.data(), outTriangles.data(), outNormals.data(), outTexels.data());
	// Exactly one survivor carries the averaged values.
	int averaged = 0;
	for (size_t v = 0; v < out.size(); ++v)
		if (std::fabs(outTexels[v].x - 0.25f) < 1e-6f && std::fabs(outTexels[v].y - 0.75f) < 1e-6f)
		{
			++averaged;
			EXPECT_NEAR(outNormals[v].x, 1.0 / std::sqrt(2.0), 1e-6);
			EXPECT_NEAR(outNormals[v].z, 1.0 / std::sqrt(2.0), 1e-6);
		}
	// Zero would mean that the collapse joined two rim vertices, whose attributes are all alike.
	EXPECT_EQ(averaged, 1);
}

TEST_F(Decimation, TableFormTargetsAndNewTables)
{
	std::vector<Vec3f> positions;
	std::vector<Vec3i> triangles;
	const TableCollection in = GridTables(25, positions, triangles); // 625 vertices, 1152 triangles
	g_progress.clear();
	CVornicMeshDecimation* decimation = CVornicMeshDecimation::MeshReduction(in, 0.25, &RecordProgress);
	// The ratio 0.25 is the share to remove, and fractions are dropped: 625 * 0.75 = 468.75
	// becomes 468, and 1152 * 0.75 is 864. The same ratio also serves as the error bound.
	EXPECT_EQ(decimation->TargetVertexCount(), 468);
	EXPECT_EQ(decimation->TargetTriangleCount(), 864);
	EXPECT_DOUBLE_EQ(decimation->ErrorBound(), 0.25);
	ASSERT_TRUE(decimation->Decimate());

	TableCollection out;
	CVornicVerticiesNormalsTable* callersNormals = CVornicVerticiesNormalsTable::Create(m_doc, true);
	// This slot is filled beforehand to tell a slot left alone from one that is reset to null.
	out.normals = callersNormals;
	decimation->CreateAndFillSimplifiedTables(out, m_doc);
	// The caller owns the decimation object. The tables it wrote to out remain usable after it is
	// deleted.
	delete decimation;
	ASSERT_NE(out.vertices, nullptr);
	EXPECT_NE(out.vertices, in.vertices);
	EXPECT_LT(out.vertices->Size(), positions.size());
	EXPECT_GE(out.vertices->Size(), 468u);
	EXPECT_GT(out.polygons->Size(), 0u);
	// No normals or texels in the input: the caller's slots stay as they were.
	EXPECT_EQ(out.normals, callersNormals);
	EXPECT_EQ(out.textureCoordinates, nullptr);
	// The input tables are not changed.
	EXPECT_EQ(in.vertices->Size(), positions.size());
	EXPECT_EQ(in.polygons->Size(), triangles.size());
	for (double p : g_progress)
	{
		EXPECT_GE(p, 0.0);
		EXPECT_LE(p, 100.0);
	}
}

TEST_F(Decimation, ObjectFormReplacesTheObjectsTables)
{
	CVornic3DObject* object = GridObject(10, true, true);
	CVornicGeometry* geometry = object->Geometry();
	// The old table pointers are kept for comparison and are not read after the reduction, when
	// the object no longer uses those tables.
	CVornicVerticiesTable* oldVertices = geometry->VerticiesTable();
	CVornicTextureCoordinatesTable* oldTexels = object->TextureCoordinatesTable();
	ASSERT_EQ(oldVertices->Size(), 100u);
	ASSERT_EQ(CVornicMeshDecimation::MeshReduction(object, 0.5), object);
	// No other object uses this geometry, so it is kept and just its tables are replaced.
	EXPECT_EQ(object->Geometry(), geometry);
	EXPECT_NE(geometry->VerticiesTable(), oldVertices);
	EXPECT_NE(object->TextureCoordinatesTable(), oldTexels);
	const unsigned long kept = geometry->VerticiesTable()->Size();
	EXPECT_LT(kept, 100u);
	// Keeping half of 100 vertices makes 50 the lower limit. Normals and texels must shrink with
	// the vertices, since all three are matched by index.
	EXPECT_GE(kept, 50u);
	EXPECT_EQ(geometry->VerticiesNormalsTable()->Size(), kept);
	EXPECT_EQ(object->TextureCoordinatesTable()->Size(), kept);

	// Without texels the object gets an empty texture-coordinate table.
	CVornic3DObject* plain = GridObject(6, false, false);
	CVornicMeshDecimation::MeshReduction(plain, 0.5);
	EXPECT_EQ(plain->TextureCoordinatesTable()->Size(), 0u);
	// Missing normals likewise give an empty table and not a null one.
	EXPECT_EQ(plain->Geometry()->VerticiesNormalsTable()->Size(), 0u);
}

TEST_F(Decimation, MeshBuilderCompletesAndReadsTables)
{
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	CVornicGeometry* geometry = CVornicGeometry::Create(m_doc);
	geometry->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
	geometry->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	object->SetGeometry(geometry);
	CVornicMeshRef builder(object);
	// The geometry had no normal table and the object no texel table, so constructing the builder
	// is what adds both.
	ASSERT_NE(geometry->VerticiesNormalsTable(), nullptr);
	ASSERT_NE(object->TextureCoordinatesTable(), nullptr);
	// Both counts are zero here, yet an empty table does not count as having normals or texels.
	EXPECT_FALSE(builder.NormalsExist());
	EXPECT_FALSE(builder.TexelsExist());

	for (int i = 0; i < 3; ++i)
		builder.PushBackVertex(float(i), 0, 0);
	builder.PushBackNormal(0, 0, 1);
	builder.PushBackNormal(0, 0, 1);
	// Normals exist once there is one for each vertex: two for three vertices is not enough, and
	// the third completes them.
	EXPECT_FALSE(builder.NormalsExist());
	builder.PushBackNormal(0, 0, 1);
	EXPECT_TRUE(builder.NormalsExist());

	float x = 7, y = 7, z = 7;
	// The indices -1 and 3 lie just outside the range 0 to 2. Such a call leaves the outputs
	// alone, so x keeps its 7.
	builder.GetVertexAt(-1, x, y, z);
	builder.GetVertexAt(builder.GetVertexCount(), x, y, z);
	EXPECT_EQ(x, 7.0f);
	builder.GetVertexAt(2, x, y, z);
	EXPECT_EQ(x, 2.0f);

	int quad[4] = {0, 1, 2, 0};
	// A polygon of four corners is put in directly. GetTriangleAt leaves its outputs at -5 for it,
	// while GetTrianglesCount still counts it, so callers cannot take every counted entry to be a
	// triangle.
	geometry->PolygonsTable()->Polygons().push_back(new CVornic3DPolygon(quad, 4));
	int a = -5, b = -5, c = -5;
	builder.GetTriangleAt(0, a, b, c);
	EXPECT_EQ(a, -5);
	EXPECT_EQ(builder.GetTrianglesCount(), 1);

	CVornic3DObject* target = CVornic3DObject::Create(m_doc);
	builder.AssignTablesTo3DObject(target);
	CVornicGeometry* first = target->Geometry();
	// Assigning again gives the target a new geometry that refers to the same tables; the vertices
	// are shared, not copied.
	builder.AssignTablesTo3DObject(target);
	EXPECT_NE(target->Geometry(), first);
	EXPECT_EQ(target->Geometry()->VerticiesTable(), first->VerticiesTable());
	EXPECT_EQ(target->TextureCoordinatesTable(), object->TextureCoordinatesTable());
	// A null target must be accepted.
	builder.AssignTablesTo3DObject(nullptr);
}

TEST_F(Decimation, QuadsAndLargerPolygonsAreSplitIntoTriangles)
{
	// 10 x 10 vertices, 81 quads: every face takes part as two triangles.
	CVornic3DObject* object = QuadGridObject(10);
	ASSERT_EQ(object->Geometry()->PolygonsTable()->Size(), 81u);
	ASSERT_EQ(CVornicMeshDecimation::MeshReduction(object, 0.5), object);
	CVornicPolygonsTable* kept = object->Geometry()->PolygonsTable();
	EXPECT_GE(kept->Size(), 81u); // half of the 162 triangles
	EXPECT_LT(kept->Size(), 162u);
	// Splitting the quads adds no vertices, so there is still one texel for each.
	EXPECT_EQ(object->TextureCoordinatesTable()->Size(), object->Geometry()->VerticiesTable()->Size());

	// The table form, with a pentagon, a two-corner polygon and a corner that names no vertex.
	TableCollection in;
	in.vertices = CVornicVerticiesTable::Create(m_doc, true);
	in.polygons = CVornicPolygonsTable::Create(m_doc);
	// The step of 1.2566 radians is close to a fifth of a turn, so the points form a regular
	// pentagon.
	for (int i = 0; i < 5; ++i)
		in.vertices->PushBack(std::cos(i * 1.2566), std::sin(i * 1.2566), 0);
	const int pentagon[5] = {0, 1, 2, 3, 4};
	in.polygons->AddPolygon(pentagon, 5);
	const int two[2] = {0, 1};
	in.polygons->AddPolygon(two, 2);
	const int outside[4] = {0, 1, 2, 99};
	// Corner 99 is beyond the five vertices, and the whole polygon is dropped, not just that
	// corner. Keeping the valid part (0, 1, 2) would raise the triangle target to 4.
	in.polygons->AddPolygon(outside, 4);
	// A ratio of 0 removes nothing, so the output shows the split by itself. A polygon with k
	// corners becomes k - 2 triangles around its first corner: the pentagon gives 3 and the
	// two-corner polygon none.
	CVornicMeshDecimation* decimation = CVornicMeshDecimation::MeshReduction(in, 0.0, nullptr);
	ASSERT_NE(decimation, nullptr);
	EXPECT_EQ(decimation->TargetTriangleCount(), 3); // the pentagon's fan only
	ASSERT_TRUE(decimation->Decimate());
	TableCollection out;
	decimation->CreateAndFillSimplifiedTables(out, m_doc);
	delete decimation;
	ASSERT_EQ(out.polygons->Size(), 3u);
	const unsigned int fan[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
	for (unsigned int t = 0; t < 3; ++t)
		for (unsigned int c = 0; c < 3; ++c)
			EXPECT_EQ(out.polygons->At(t)->VertexIndex(c), fan[t][c]);
}

TEST_F(Decimation, ASharedGeometryIsMadePrivateFirst)
{
	// Two objects show one geometry, each with its own texels: decimating one leaves the other's
	// geometry, tables and texels as they were.
	CVornic3DObject* decimated = GridObject(8, false, true);
	CVornicGeometry* shared = decimated->Geometry();
	CVornic3DObject* other = CVornic3DObject::Create(m_doc);
	other->SetGeometry(shared);
	CVornicTextureCoordinatesTable* otherTexels = CVornicTextureCoordinatesTable::Create(m_doc, true);
	// One texel for each of the 8 x 8 vertices, with values unlike the grid's own.
	for (int i = 0; i < 64; ++i)
		otherTexels->PushBack(i / 64.0, 0.5);
	other->SetTextureCoordinatesTable(otherTexels);
	CVornicVerticiesTable* sharedVertices = shared->VerticiesTable();

	ASSERT_EQ(CVornicMeshDecimation::MeshReduction(decimated, 0.5), decimated);
	EXPECT_NE(decimated->Geometry(), shared);
	EXPECT_LT(decimated->Geometry()->VerticiesTable()->Size(), 64u);
	EXPECT_EQ(other->Geometry(), shared);
	EXPECT_EQ(shared->VerticiesTable(), sharedVertices);
	EXPECT_EQ(shared->VerticiesTable()->Size(), 64u);
	EXPECT_EQ(other->TextureCoordinatesTable(), otherTexels);
	EXPECT_EQ(otherTexels->Size(), shared->VerticiesTable()->Size());
	// The geometry lists the objects that show it. The decimated object must have left that list
	// when it got its own geometry, leaving other alone in it.
	EXPECT_EQ(shared->ObjectsReferencingThisGeometry(), (std::vector<CVornic3DObject*>{other}));
}

TEST_F(Decimation, RatiosAreClampedAndNaNIsRefused)
{
	std::vector<Vec3f> positions;
	std::vector<Vec3i> triangles;
	const TableCollection in = GridTables(5, positions, triangles); // 25 vertices, 32 triangles
	struct Case
	{
		double ratio;
		int vertices;
		int triangles;
		double bound;
	};
	// Ratios are limited to 0 to 1 before use: -0.5 acts as 0 and keeps all 25 vertices and 32
	// triangles, while 1.5 and 1e300 act as 1 and give targets of 0. At 0.5 the 12.5 vertices
	// become 12.
	const Case cases[] = {{-0.5, 25, 32, 0.0}, {0.5, 12, 16, 0.5}, {1.5, 0, 0, 1.0}, {1e300, 0, 0, 1.0}};
	for (const Case& c : cases)
	{
		std::unique_ptr<CVornicMeshDecimation> decimation(CVornicMeshDecimation::MeshReduction(in, c.ratio, nullptr));
		ASSERT_NE(decimation, nullptr) << c.ratio;
		EXPECT_EQ(decimation->TargetVertexCount(), c.vertices) << c.ratio;
		EXPECT_EQ(decimation->TargetTriangleCount(), c.triangles) << c.ratio;
		EXPECT_EQ(decimation->ErrorBound(), c.bound) << c.ratio;
	}
	// Comparisons with NaN are false, so limiting to a range cannot be relied on to make it
	// usable. Both forms answer null instead.
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(CVornicMeshDecimation::MeshReduction(in, nan, nullptr), nullptr);

	// The object form: NaN changes nothing; a fraction above 1 keeps everything.
	CVornic3DObject* object = GridObject(6, false, false);
	CVornicVerticiesTable* vertices = object->Geometry()->VerticiesTable();
	EXPECT_EQ(CVornicMeshDecimation::MeshReduction(object, nan), nullptr);
	EXPECT_EQ(object->Geometry()->VerticiesTable(), vertices);
	// Here the number is the fraction to keep, so 7.0 acts as 1 and all 36 vertices and 5 * 5 * 2
	// = 50 triangles stay. In the table form a ratio above 1 has the opposite effect and sets both
	// targets to 0.
	ASSERT_EQ(CVornicMeshDecimation::MeshReduction(object, 7.0), object);
	EXPECT_EQ(object->Geometry()->VerticiesTable()->Size(), 36u);
	EXPECT_EQ(object->Geometry()->PolygonsTable()->Size(), 50u);
}

} // namespace
