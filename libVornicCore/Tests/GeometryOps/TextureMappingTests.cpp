/*
 * Checks how texture coordinates are produced and how the other tables keep up when generation
 * duplicates vertices along a seam. A seam map leads from a source vertex to its copy, and tables
 * that run parallel to the vertices must grow to the new length and repeat the source's entry
 * there. Generation reports its results through lists filled by the call, while the objects
 * themselves receive the tables. Other tests cover shared tables and geometries, which must not
 * change for users outside the call, and the upkeep and breaking up of a geometry.
 */
#include "GeometryOpsFixture.h"

#include "VornicONTextureMapping.h"
#include "VornicTextureGenerationUtility.h"

#include <cmath>

using namespace Vornic;
using namespace GeometryOpsTest;

namespace
{
struct ForcedSideCase
{
	int side;
	int space;
	bool capped;
	ON_3dPoint point;
	ON_3dPoint expected;
};

// A unit quad in the XY plane as two triangles over four vertices.
const std::vector<CVornic3DVertex> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<std::vector<int>> kQuadTriangles = {{0, 1, 2}, {0, 2, 3}};
} // namespace

TEST(TextureMapping, ForcedBoxSide)
{
	const int single = CVornicONTextureMapping::kSingle;
	const int divided = CVornicONTextureMapping::kDivided;
	// Positions from -1 to 1 map to 0 to 1, and the result's Z is 0. Sides 4 and 5 read X
	// reversed, so 0.5 gives (1 - 0.5) / 2 = 0.25. The divided space places the sides next to each
	// other in U, in 4 strips or in 6 when capped: side 2 gives (1 + 1) / 4 = 0.5, and side 1
	// gives (3 + 0.5) / 6.
	const std::vector<ForcedSideCase> cases = {
		{6, single, false, {1, -1, 0.3}, {1, 0, 0}},
		{2, divided, false, {1, 1, 1}, {0.5, 1, 0}},
		{1, divided, true, {-1, 0, 0}, {3.5 / 6.0, 0.5, 0}},
		{4, single, false, {0.5, 1, -1}, {0.25, 0, 0}},
		{5, single, false, {0.5, -0.5, -1}, {0.25, 0.25, 0}},
		// Any other side reads (r, s) with no shift.
		{0, divided, false, {1, 1, 0}, {0.25, 1, 0}},
	};
	for (size_t i = 0; i < cases.size(); ++i)
	{
		CVornicONTextureMapping mapping;
		mapping.m_texture_space = cases[i].space;
		mapping.m_bCapped = cases[i].capped;
		ON_3dPoint result;
		mapping.EvaluateBoxMappingForcingSide(cases[i].point, ON_3dVector(0, 0, 1), &result, cases[i].side);
		EXPECT_NEAR(result.x, cases[i].expected.x, 1e-12) << "case " << i;
		EXPECT_NEAR(result.y, cases[i].expected.y, 1e-12) << "case " << i;
		EXPECT_NEAR(result.z, cases[i].expected.z, 1e-12) << "case " << i;
	}
	// The texture transform places the result.
	CVornicONTextureMapping moved;
	moved.m_uvw = ON_Xform::TranslationTransformation(10, 0, 0);
	ON_3dPoint result;
	moved.EvaluateBoxMappingForcingSide({1, -1, 0}, ON_3dVector(0, 0, 1), &result, 6);
	// The box result 1 is moved by 10 afterwards.
	EXPECT_NEAR(result.x, 11.0, 1e-12);
}

TEST_F(GeometryOps, SeamCopiesReachTheOtherObjectsTables)
{
	std::vector<CVornic3DVertex> points;
	for (int i = 0; i < 41; ++i)
		points.push_back({static_cast<double>(i), 0, 0});
	// Just three of the 41 points belong to a triangle; the rest are there so that copying can be
	// seen at high indices.
	CVornic3DObject* first = Object(points, {{0, 1, 2}});
	CVornic3DObject* second = CVornic3DObject::Create(m_doc);
	// Sharing the geometry is what links the second object's table to the first one's seam copies.
	second->SetGeometry(first->Geometry());
	std::vector<std::pair<double, double>> generatedUV;
	for (int i = 0; i < 42; ++i)
		generatedUV.push_back({i * 0.01, 0.5});
	CVornicTextureCoordinatesTable* generated = Coordinates(generatedUV, first);
	std::vector<std::pair<double, double>> otherUV;
	for (int i = 0; i < 40; ++i)
		otherUV.push_back({i * 1.0, i * 2.0});
	CVornicTextureCoordinatesTable* other = Coordinates(otherUV, second);

	std::map<unsigned int, unsigned int> none;
	// With an empty map there are no copies to follow, so the other table keeps its 40 entries
	// although the generated one has 42.
	first->Geometry()->FixTextureCoordsForGeneration(generated, none);
	EXPECT_EQ(other->Size(), 40u);

	// Vertex 40 is a copy of vertex 7. The other table first grows to 42 and then entry 40 takes
	// its own entry 7, (7, 14), so the second object keeps its own mapping across the seam.
	std::map<unsigned int, unsigned int> duplicates = {{7, 40}};
	first->Geometry()->FixTextureCoordsForGeneration(generated, duplicates);
	ASSERT_EQ(other->Size(), 42u);
	EXPECT_DOUBLE_EQ(other->At(40)->U(), 7.0);
	EXPECT_DOUBLE_EQ(other->At(40)->V(), 14.0);
	// An entry that is no copy of a vertex takes the generated coordinates.
	EXPECT_DOUBLE_EQ(other->At(41)->U(), 0.41);
	EXPECT_DOUBLE_EQ(other->At(41)->V(), 0.5);
	EXPECT_DOUBLE_EQ(generated->At(40)->U(), 0.4); // the generated table is not touched
}

TEST_F(GeometryOps, SeamCopiesReachNormalsOfGeometriesSharingThePolygons)
{
	CVornic3DObject* object = Object(kQuad, kQuadTriangles);
	CVornicGeometry* own = object->Geometry();
	// A longer table is left at its length but still copies entry 1 to entry 3.
	CVornicGeometry* longer = CVornicGeometry::Create(m_doc);
	// The shared polygon table is the link here: its corners index the normals of these geometries
	// too, so new corner indices need entries there.
	longer->SetPolygonsTable(own->PolygonsTable());
	auto* longNormals = CVornicVerticiesNormalsTable::Create(m_doc, false);
	for (int i = 0; i < 6; ++i)
		longNormals->PushBack(i, 0, 0);
	longer->SetVerticiesNormalsTable(longNormals);
	// A shorter one grows with copies of the own normals.
	CVornicGeometry* shorter = CVornicGeometry::Create(m_doc);
	shorter->SetPolygonsTable(own->PolygonsTable());
	auto* shortNormals = CVornicVerticiesNormalsTable::Create(m_doc, false);
	shortNormals->PushBack(1, 0, 0);
	shortNormals->PushBack(0, 1, 0);
	shorter->SetVerticiesNormalsTable(shortNormals);

	CVornicTextureCoordinatesTable* generated = Coordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, object);
	std::map<unsigned int, unsigned int> duplicates = {{1, 3}};
	own->FixTextureCoordsForGeneration(generated, duplicates);
	EXPECT_EQ(longNormals->Size(), 6u);
	ExpectPoint(*longNormals->At(3), 1, 0, 0);
	ASSERT_EQ(shortNormals->Size(), 4u);
	// Entry 2 is filled from the own geometry's normal, (0, 0, 1), while entry 3 is a copy of this
	// table's entry 1.
	ExpectPoint(*shortNormals->At(2), 0, 0, 1);
	ExpectPoint(*shortNormals->At(3), 0, 1, 0);
}

TEST_F(GeometryOps, GeometryUpkeep)
{
	CVornic3DObject* object = Object(kQuad, kQuadTriangles);
	CVornicGeometry* g = object->Geometry();
	g->PushBackImportedPolygonsCount(0);
	g->PushBackImportedPolygonsCount(12);
	// A count of 0 is not recorded.
	EXPECT_EQ(g->ImportedPolygonsCounts(), std::vector<uint64_t>{12});

	EXPECT_NEAR(g->BoundingBox().Max().X(), 1.0, 1e-6);
	g->VerticiesTable()->ModifyAt(1, CVornic3DVertex(4, 0, 0));
	// Changing a vertex does not refresh the stored box, so code that moves vertices has to
	// invalidate it afterwards.
	EXPECT_NEAR(g->BoundingBox().Max().X(), 1.0, 1e-6); // cached
	g->InvalidateBoundingBox();
	EXPECT_NEAR(g->BoundingBox().Max().X(), 4.0, 1e-6);

	g->MarkAsDeleted(true);
	// Marking is a flag and not a counter: after two calls a single call with false brings the
	// tables back.
	g->MarkAsDeleted(true);
	EXPECT_TRUE(g->VerticiesTable()->IsDeleted());
	EXPECT_TRUE(g->PolygonsTable()->IsDeleted());
	g->MarkAsDeleted(false);
	EXPECT_FALSE(g->VerticiesTable()->IsDeleted());
	EXPECT_FALSE(g->VerticiesNormalsTable()->IsDeleted());
	EXPECT_FALSE(g->PolygonsTable()->IsDeleted());
}

TEST_F(GeometryOps, BreakMakesOneGeometryPerConnectedSetOfTriangles)
{
	// The two squares have no vertex index in common, which makes them two sets; within a square
	// the triangles share two corners.
	CVornic3DObject* object = Object({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}},
		{{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
	CVornicGeometry* g = object->Geometry();
	std::vector<CVornicGeometry*> out;
	ASSERT_TRUE(g->Break(out, 0, 0, 30.0, m_doc));
	ASSERT_EQ(out.size(), 2u);
	for (CVornicGeometry* piece : out)
	{
		EXPECT_EQ(piece->PolygonsTable()->Size(), 2u);
		// Pieces differ in their polygons and share the vertex table, so changing a vertex through
		// one changes it for the others as well.
		EXPECT_EQ(piece->VerticiesTable(), g->VerticiesTable());
	}
	EXPECT_EQ(g->PolygonsTable()->Size(), 4u);

	CVornic3DObject* single = Object(kQuad, kQuadTriangles);
	std::vector<CVornicGeometry*> none;
	// With one connected set there is nothing to divide: the answer is false and the list stays
	// empty.
	EXPECT_FALSE(single->Geometry()->Break(none, 0, 0, 30.0, m_doc));
	EXPECT_TRUE(none.empty());
}

TEST_F(GeometryOps, GeneratedPlaneCoordinatesSpanTheBox)
{
	CVornic3DObject* object = Object({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, kQuadTriangles);
	// A null object is skipped and adds no entry to the results.
	std::vector<CVornic3DObject*> objects = {object, nullptr};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 0, vertexTables, seamMaps, generated, false, false, true, 0, 0, 1, 1, 0, true);
	ASSERT_EQ(generated.size(), 1u);
	EXPECT_TRUE(vertexTables.empty());
	CVornicTextureCoordinatesTable* t = object->TextureCoordinatesTable();
	ASSERT_EQ(t, generated[0]);
	ASSERT_EQ(t->Size(), 4u);
	// The long edge (X) is the plane's U direction: the corners map onto the unit square.
	double lo = 1e9;
	double hi = -1e9;
	for (unsigned long i = 0; i < 4; ++i)
	{
		// One range covers U and V together, so the 2 by 1 rectangle is stretched to fill the unit
		// square in both directions.
		lo = std::min({lo, t->At(i)->U(), t->At(i)->V()});
		hi = std::max({hi, t->At(i)->U(), t->At(i)->V()});
	}
	EXPECT_NEAR(lo, 0.0, 1e-6);
	EXPECT_NEAR(hi, 1.0, 1e-6);
	EXPECT_NEAR(std::fabs(t->At(1)->U() - t->At(0)->U()), 1.0, 1e-6);

	// Scale, rotation and offset act on the projection's result in that order.
	std::vector<double> before;
	for (unsigned long i = 0; i < 4; ++i)
		before.push_back(t->At(i)->U());
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 0, vertexTables, seamMaps, generated, false, false, true, 0.25f, 0, 2, 1,
		static_cast<float>(std::acos(-1.0)), true);
	for (unsigned long i = 0; i < 4; ++i)
		EXPECT_NEAR(t->At(i)->U(), -2.0 * before[i] + 0.25, 1e-5);
}

TEST_F(GeometryOps, GenerationGivesSharedTablesAndGeometriesPrivateCopies)
{
	CVornic3DObject* first = Object(kQuad, kQuadTriangles);
	CVornic3DObject* second = Object(kQuad, kQuadTriangles);
	// The value 9 serves as a mark that shows later whether the table was rewritten.
	CVornicTextureCoordinatesTable* shared = Coordinates({{9, 9}, {9, 9}, {9, 9}, {9, 9}}, first);
	second->SetTextureCoordinatesTable(shared);
	CVornic3DObject* instance = CVornic3DObject::Create(m_doc);
	// The instance is not in the list of objects, so its geometry must stay as it is; that forces
	// the first object to take a geometry of its own.
	instance->SetGeometry(first->Geometry());
	CVornicGeometry* original = first->Geometry();

	std::vector<CVornic3DObject*> objects = {first, second};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 1, vertexTables, seamMaps, generated, false, false, true, 0, 0, 1, 1, 0, true);
	ASSERT_EQ(generated.size(), 2u);
	// The first object leaves the shared table; the second is then its only user and fills it.
	EXPECT_NE(first->TextureCoordinatesTable(), shared);
	EXPECT_EQ(second->TextureCoordinatesTable(), shared);
	EXPECT_EQ(shared->NumberOfGeometriesReferencingThisTable(), 1u);
	EXPECT_NE(shared->At(0)->U(), 9.0);
	EXPECT_NE(first->Geometry(), original);
	EXPECT_EQ(instance->Geometry(), original);
	EXPECT_EQ(vertexTables.size(), 2u);
	EXPECT_EQ(seamMaps.size(), 2u);
	// The reported vertex table belongs to the new geometry and not to the one still used by the
	// instance.
	EXPECT_EQ(vertexTables[0], first->Geometry()->VerticiesTable());
}

TEST_F(GeometryOps, BakingWithoutARegularTableCopiesTheTarget)
{
	CVornic3DObject* object = Object(kQuad, kQuadTriangles);
	std::vector<CVornic3DObject*> objects = {object};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	// The first flag selects the baking table as the target. An object without a regular table
	// gets a separate copy of the result for it.
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 0, vertexTables, seamMaps, generated, true, false, true, 0, 0, 1, 1, 0, true);
	CVornicTextureCoordinatesTable* baking = object->BakingTextureCoordinatesTable();
	CVornicTextureCoordinatesTable* regular = object->TextureCoordinatesTable();
	ASSERT_NE(baking, nullptr);
	ASSERT_NE(regular, nullptr);
	EXPECT_NE(baking, regular);
	ASSERT_EQ(regular->Size(), baking->Size());
	for (unsigned long i = 0; i < baking->Size(); ++i)
		EXPECT_DOUBLE_EQ(regular->At(i)->U(), baking->At(i)->U());
	// The regular copy is not reported, so a caller that needs it has to ask the object.
	EXPECT_EQ(generated, std::vector<CVornicTextureCoordinatesTable*>{baking});
}

TEST_F(GeometryOps, UnknownGenerationTypeOnlyTransformsTheTarget)
{
	CVornic3DObject* object = Object(kQuad, kQuadTriangles);
	CVornic3DObject* hidden = Object(kQuad, kQuadTriangles);
	hidden->Hide();
	std::vector<CVornic3DObject*> objects = {object, hidden};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 7, vertexTables, seamMaps, generated, false, false, true, 1, 1, 2, 2, 0, true);
	ASSERT_EQ(generated.size(), 1u);
	// Without a projection there is nothing to fill the new table with, yet it is created and
	// reported. The hidden object is passed over and gets none.
	EXPECT_EQ(object->TextureCoordinatesTable()->Size(), 0u);
	EXPECT_EQ(hidden->TextureCoordinatesTable(), nullptr);

	CVornicTextureCoordinatesTable* existing = Coordinates({{1, 2}}, object);
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 7, vertexTables, seamMaps, generated, false, false, true, 1, 1, 2, 2, 0, true);
	// Scaling by 2 and then adding 1 takes (1, 2) to (3, 5).
	EXPECT_DOUBLE_EQ(existing->At(0)->U(), 3.0);
	EXPECT_DOUBLE_EQ(existing->At(0)->V(), 5.0);
}

TEST_F(GeometryOps, FixOtherTableFollowsTheSeamMap)
{
	CVornicTextureCoordinatesTable* generated = Coordinates({{0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}});
	CVornicTextureCoordinatesTable* other = Coordinates({{5, 6}, {7, 8}});
	VornicSeamMap none;
	// An empty map leaves the length alone, even though the generated table is longer.
	CVornicTextureGenerationUtility::FixOtherTable(other, generated, none);
	EXPECT_EQ(other->Size(), 2u);
	VornicSeamMap map = {{1, 3}};
	CVornicTextureGenerationUtility::FixOtherTable(other, generated, map);
	ASSERT_EQ(other->Size(), 4u);
	// The first added entry takes generated entry 0, not entry 2. These placeholders matter just
	// where the map names no source.
	EXPECT_DOUBLE_EQ(other->At(2)->U(), 0.1); // placeholders come from the generated table's start
	// Index 3 is a copy of index 1 and takes this table's own (7, 8) over its placeholder.
	EXPECT_DOUBLE_EQ(other->At(3)->U(), 7.0);
	EXPECT_DOUBLE_EQ(other->At(3)->V(), 8.0);
	// A null table is accepted and nothing happens.
	CVornicTextureGenerationUtility::FixOtherTable(nullptr, generated, map);
}

TEST_F(GeometryOps, CylinderGenerationReportsItsSeamCopies)
{
	// A closed tube of eight sides around Z.
	std::vector<CVornic3DVertex> points;
	const int sides = 8;
	for (int i = 0; i < sides; ++i)
	{
		// The half step keeps vertices off the X and Y axes: they lie at 22.5, 67.5 degrees and so
		// on.
		const double a = 2.0 * std::acos(-1.0) * (i + 0.5) / sides;
		// Even indices are the lower ring and odd ones the upper, so side i uses 2 * i and 2 * i +
		// 1.
		points.push_back({std::cos(a), std::sin(a), -1});
		points.push_back({std::cos(a), std::sin(a), 1});
	}
	std::vector<std::vector<int>> triangles;
	for (int i = 0; i < sides; ++i)
	{
		// Wraps round, so that the last side joins the first by index and the tube is closed
		// without duplicate points.
		const int j = (i + 1) % sides;
		triangles.push_back({2 * i, 2 * j, 2 * j + 1});
		triangles.push_back({2 * i, 2 * j + 1, 2 * i + 1});
	}
	CVornic3DObject* object = Object(points, triangles);
	CVornicTextureCoordinatesTable* baking = Coordinates(std::vector<std::pair<double, double>>(2 * sides, {0.5, 0.25}));
	object->SetBakingTextureCoordinatesTable(baking);
	std::vector<CVornic3DObject*> objects = {object};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 3, vertexTables, seamMaps, generated, false, false, false, 0, 0, 1, 1, 0, true);
	ASSERT_EQ(seamMaps.size(), 1u);
	ASSERT_FALSE(seamMaps[0].empty());
	CVornicVerticiesTable* v = object->Geometry()->VerticiesTable();
	EXPECT_EQ(vertexTables[0], v);
	// After the copies are added, the vertices, normals and both texture tables must have one
	// length, because a corner index is used in each of them.
	EXPECT_EQ(object->TextureCoordinatesTable()->Size(), v->Size());
	EXPECT_EQ(object->Geometry()->VerticiesNormalsTable()->Size(), v->Size());
	// The baking table follows: every copy carries its source's coordinate.
	ASSERT_EQ(baking->Size(), v->Size());
	for (const auto& [source, copy] : seamMaps[0])
	{
		// A copy lies in the same place as its source; it exists to hold a second texture
		// coordinate there.
		ExpectPoint(*v->At(copy), v->At(source)->X(), v->At(source)->Y(), v->At(source)->Z());
		EXPECT_DOUBLE_EQ(baking->At(copy)->V(), 0.25);
	}
}

TEST_F(GeometryOps, CommonBoxLaysObjectsSideBySide)
{
	CVornic3DObject* left = Object(kQuad, kQuadTriangles);
	CVornic3DObject* right = Object(kQuad, kQuadTriangles);
	// The two unit squares now fill X from 0 to 1 and from 1 to 2 in the world, although their
	// local points are equal.
	right->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	auto uRange = [](CVornic3DObject* object) {
		CVornicTextureCoordinatesTable* t = object->TextureCoordinatesTable();
		// The limits start beyond reach of the expected values, so the first entry replaces both.
		double lo = 1e9;
		double hi = -1e9;
		for (unsigned long i = 0; i < t->Size(); ++i)
		{
			lo = std::min(lo, t->At(i)->U());
			hi = std::max(hi, t->At(i)->U());
		}
		return std::make_pair(lo, hi);
	};
	std::vector<CVornic3DObject*> objects = {left, right};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	// The second flag measures the objects in one box. With separate boxes each would cover the
	// full U range from 0 to 1.
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, 0, vertexTables, seamMaps, generated, false, true, true, 0, 0, 1, 1, 0, true);
	// The common box spans both: each object covers its own half of the U range.
	const auto a = uRange(left);
	const auto b = uRange(right);
	EXPECT_NEAR(b.first - a.first, 0.5, 1e-6);
	EXPECT_NEAR(a.second - a.first, 0.5, 1e-6);
	EXPECT_NEAR(b.second - b.first, 0.5, 1e-6);

	// The same world box given explicitly.
	CVornicBoundingBox world;
	world.Include(CVornic3DVertex(0, 0, 0));
	world.Include(CVornic3DVertex(2, 1, 0));
	CVornicTextureGenerationUtility::GenerateTextureCoordinatesFromObject(objects, 0, vertexTables, seamMaps, generated, world, false, false, true, 0, 0,
		1, 1, 0, true);
	EXPECT_NEAR(uRange(right).first - uRange(left).first, 0.5, 1e-6);
	// Results are appended and not replaced, so two calls with two objects leave 4 entries. A
	// caller that reuses the lists has to clear them itself.
	EXPECT_EQ(generated.size(), 4u);
}
