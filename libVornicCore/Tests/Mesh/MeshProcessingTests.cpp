/*
 * Checks how meshes are broken into connected pieces, merged into one object and resized through
 * shape parameters, and how loose segments are chained into line strips. The Mesh tests create
 * their objects in the fixture's document, which is made before each test and destroyed after it,
 * so the tests free nothing themselves. Many expected numbers rest on the box geometry having 24
 * vertices and 12 triangles. Merged tables hold the inputs in list order, so index arithmetic
 * tells which object an entry came from. Comparing pointers tells shared tables and placements
 * from separate ones.
 */
#include "MeshFixture.h"

#include "Vornic3DObject.h"
#include "VornicBasicShapeObject.h"
#include "VornicCreator.h"
#include "VornicDecal.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEdge.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <set>

using namespace Vornic;

namespace
{

using MeshTest::Mesh;

// Covers the grouping of faces first and then both forms of Break, which rely on the same mode
// numbers: 0 joins faces that meet at a position, 5 only those that meet along an edge.
TEST_F(Mesh, ConnectedFacesOfTwoCubesTouchingAtACorner)
{
	// Two cubes with separate vertex tables entries; the corner (0.5, 0.5, 0.5) of the first is
	// the corner (-0.5, -0.5, -0.5) of the second moved by (1, 1, 1).
	CVornicGeometry* first = CVornicGeometry::CreateBox(m_doc);
	std::vector<CVornic3DVertex> points;
	std::vector<std::array<int, 3>> triangles;
	for (int copy = 0; copy < 2; ++copy)
	{
		for (unsigned long i = 0; i < 24; ++i)
		{
			const CVornic3DVertex v = *first->VerticiesTable()->At(i);
			points.push_back(copy == 0 ? v : v + CVornic3DVertex(1, 1, 1));
		}
		for (unsigned int k = 0; k < 12; ++k)
		{
			const CVornic3DPolygon* p = first->PolygonsTable()->At(k);
			// The second cube's vertices start at 24, so its indexes must be shifted by that much;
			// corner 3 of the copy becomes 27. Without the shift both sets of triangles would lie
			// on the first cube.
			triangles.push_back({int(p->VertexIndex(0)) + 24 * copy, int(p->VertexIndex(1)) + 24 * copy, int(p->VertexIndex(2)) + 24 * copy});
		}
	}
	CVornicGeometry* pair = Build(points, triangles);
	std::vector<std::vector<int>> byVertex;
	// Mode 0 compares positions, not indexes: the cubes share no vertex entry, yet one common
	// corner position joins all 24 triangles.
	pair->ComputeConnectedFaces(byVertex, 0, 0, 0);
	ASSERT_EQ(byVertex.size(), 1u);
	EXPECT_EQ(byVertex[0].size(), 24u);
	std::vector<std::vector<int>> byEdge;
	// One common point is not a common edge, so the cubes separate. The sides of a cube still hold
	// together although each has vertices of its own.
	pair->ComputeConnectedFaces(byEdge, 5, 0, 0);
	ASSERT_EQ(byEdge.size(), 2u);
	EXPECT_EQ(byEdge[0].size(), 12u);
	// Groups hold polygon indexes, and the first cube owns 0 to 11, so a largest index below 12
	// shows that the first group has nothing of the second cube.
	EXPECT_LT(*std::max_element(byEdge[0].begin(), byEdge[0].end()), 12);
	std::vector<std::vector<int>> chunks;
	// The third argument limits the size of a group: 24 connected triangles with a limit of 10
	// come out as three groups.
	pair->ComputeConnectedFaces(chunks, 0, 10, 0);
	EXPECT_EQ(chunks.size(), 3u);

	// Breaking along edges gives two pieces, each a cube of twelve triangles, each with the
	// object's decal on a placement of its own.
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	object->SetGeometry(pair);
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	object->SetDecal(decal);
	std::vector<CVornic3DObject*> pieces;
	ASSERT_TRUE(object->Break(pieces, 5, 0, 0, m_doc));
	ASSERT_EQ(pieces.size(), 2u);
	EXPECT_EQ(pieces[1]->Geometry()->PolygonsTable()->Size(), 12u);
	// A piece gets its own polygon table but keeps the source's whole vertex table, 48 entries for
	// 12 triangles here. A change to that table therefore reaches the source and all its pieces.
	EXPECT_EQ(pieces[1]->Geometry()->VerticiesTable(), pair->VerticiesTable());
	for (CVornic3DObject* piece : pieces)
	{
		EXPECT_EQ(piece->Decal(0), decal);
		ASSERT_NE(piece->DecalTransform(decal), nullptr);
		EXPECT_NE(piece->DecalTransform(decal), object->DecalTransform(decal));
		ASSERT_NE(piece->DecalTextureCoordinatesTable(decal), nullptr);
		// The table for the decal's coordinates exists but is empty, so its size has to be checked
		// before it is indexed by vertex.
		EXPECT_EQ(piece->DecalTextureCoordinatesTable(decal)->Size(), 0u);
	}
	std::vector<CVornic3DObject*> none;
	CVornic3DObject* single = CVornic3DObject::Create(m_doc);
	single->SetGeometry(first);
	// A box is one connected piece in mode 0, so there is nothing to break: the call returns false
	// and adds no pieces.
	EXPECT_FALSE(single->Break(none, 0, 0, 0, m_doc));
	EXPECT_TRUE(none.empty());
	EXPECT_TRUE(single->Break(0, true, 0, 0, m_doc).empty());

	// With group nodes: the pieces gather under one group that takes the object's place, name and
	// placement; its parent becomes an assembly.
	CVornicTransformNode* holder = CVornicTransformNode::Create(m_doc);
	CVornic3DObject* placed = CVornic3DObject::Create(m_doc);
	placed->SetGeometry(pair);
	placed->SetParent(holder);
	placed->SetName(CVornicString(L"Pair"));
	CVornicTransform* placement = CVornicTransform::Create(m_doc);
	placed->SetLocalTransform(placement);
	// The result is the one group node, not the two pieces; those are found as its children.
	const std::vector<CVornicSceneNode*> groups = placed->Break(5, false, 0, 0, m_doc);
	ASSERT_EQ(groups.size(), 1u);
	ASSERT_NE(groups[0], nullptr);
	EXPECT_EQ(groups[0]->Parent(false), holder);
	// The group holds the very same transform object, not one with equal values.
	EXPECT_EQ(groups[0]->LocalTransform(), placement);
	EXPECT_TRUE(groups[0]->Name() == CVornicString(L"Pair"));
	EXPECT_EQ(groups[0]->NodeType(), eNodeType_ASSEMBLY);
	EXPECT_EQ(holder->NodeType(), eNodeType_ASSEMBLY);
	std::vector<CVornicSceneNode*> children;
	groups[0]->Children(children, false);
	EXPECT_EQ(children.size(), 2u);
	EXPECT_EQ(placed->Parent(false), holder); // the broken object stays for the caller to remove
}

TEST_F(Mesh, MergeConcatenatesAndTransforms)
{
	CVornic3DObject* a = CVornic3DObject::Create(m_doc);
	a->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, true);
	for (int i = 0; i < 24; ++i)
		uv->PushBack(0.5, 0.25);
	a->SetTextureCoordinatesTable(uv);
	CVornic3DObject* b = CVornic3DObject::Create(m_doc);
	b->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	b->SetLocalMatrix(CVornicMatrix::CreateTranslation(10, 0, 0));
	CVornic3DObject* empty = CVornic3DObject::Create(m_doc);
	CVornic3DObject* merged = CVornic3DObject::Merge3DObjects({a, empty, b});
	ASSERT_NE(merged, nullptr);
	// Merging uses up its inputs: all three are marked deleted, even the one without geometry that
	// added nothing.
	EXPECT_TRUE(a->IsDeleted() && b->IsDeleted() && empty->IsDeleted());
	CVornicGeometry* g = merged->Geometry();
	EXPECT_EQ(g->VerticiesTable()->Size(), 48u);
	EXPECT_EQ(g->PolygonsTable()->Size(), 24u);
	// Polygon 12 is the first one of b. Its indexes are raised by the 24 vertices of a, so index 0
	// becomes 24.
	EXPECT_EQ(g->PolygonsTable()->At(12)->VertexIndex(0), 24u);
	// The placement is worked into the vertices: -0.5 moved by 10 gives 9.5, which a double holds
	// exactly.
	EXPECT_EQ(g->VerticiesTable()->At(24)->X(), 9.5);
	ASSERT_NE(merged->TextureCoordinatesTable(), nullptr);
	EXPECT_EQ(merged->TextureCoordinatesTable()->Size(), 48u);
	// Vertex 30 comes from b, which has no texture coordinates, so it reads the filler 0 and not
	// the 0.5 of a.
	EXPECT_EQ(merged->TextureCoordinatesTable()->At(30)->U(), 0.0);
	EXPECT_EQ(CVornic3DObject::Merge3DObjects({}), nullptr);
	EXPECT_FALSE(merged->DoesObjectNeedToFlipNormals());
	// Only the normals turn round while the winding of the triangles stays, so the two now
	// disagree.
	g->VerticiesNormalsTable()->FlipNormals();
	EXPECT_TRUE(merged->DoesObjectNeedToFlipNormals());
}

// Coordinate i of every merged table belongs to vertex i: an object whose table is empty, short or
// missing takes (0, 0) or (0, 0, 1) for its vertices, so the objects after it keep their own.
TEST_F(Mesh, MergedTablesStayAlignedWithTheVertices)
{
	auto triangle = [this](double x) {
		CVornic3DObject* o = CVornic3DObject::Create(m_doc);
		o->SetGeometry(Build({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}, {{0, 1, 2}}));
		return o;
	};
	auto table = [this](std::vector<double> us) {
		CVornicTextureCoordinatesTable* t = CVornicTextureCoordinatesTable::Create(m_doc, true);
		for (double u : us)
			t->PushBack(u, u);
		return t;
	};
	CVornic3DObject* a = triangle(0);
	CVornic3DObject* emptyTable = triangle(2);
	CVornic3DObject* shortTables = triangle(4);
	CVornic3DObject* c = triangle(6);
	a->SetTextureCoordinatesTable(table({0.1, 0.2, 0.3}));
	a->SetBakingTextureCoordinatesTable(table({0.4, 0.5, 0.6}));
	emptyTable->SetTextureCoordinatesTable(table({}));
	shortTables->SetTextureCoordinatesTable(table({0.9}));
	// Two of the three normals go, and the one left is set to (1, 0, 0) so that it can be told
	// from the filler (0, 0, 1).
	shortTables->Geometry()->VerticiesNormalsTable()->RemoveLast();
	shortTables->Geometry()->VerticiesNormalsTable()->RemoveLast();
	shortTables->Geometry()->VerticiesNormalsTable()->ModifyAt(0, CVornic3DVertex(1, 0, 0));
	c->SetTextureCoordinatesTable(table({0.7, 0.7, 0.7}));
	c->SetBakingTextureCoordinatesTable(table({0.8, 0.8, 0.8}));
	CVornic3DObject* merged = CVornic3DObject::Merge3DObjects({a, emptyTable, shortTables, c});
	ASSERT_NE(merged, nullptr);
	ASSERT_EQ(merged->Geometry()->VerticiesTable()->Size(), 12u);
	// Three entries per object in merge order: a at 0 to 2, the empty table at 3 to 5, the short
	// one at 6 to 8, c at 9 to 11. The short table keeps its 0.9 at 6 and is filled up at 7 and 8.
	const std::vector<double> texture = {0.1, 0.2, 0.3, 0, 0, 0, 0.9, 0, 0, 0.7, 0.7, 0.7};
	const std::vector<double> baking = {0.4, 0.5, 0.6, 0, 0, 0, 0, 0, 0, 0.8, 0.8, 0.8};
	ASSERT_EQ(merged->TextureCoordinatesTable()->Size(), 12u);
	ASSERT_EQ(merged->BakingTextureCoordinatesTable()->Size(), 12u);
	for (unsigned long i = 0; i < 12; ++i)
	{
		EXPECT_NEAR(merged->TextureCoordinatesTable()->At(i)->U(), texture[i], 1e-6) << i;
		EXPECT_NEAR(merged->BakingTextureCoordinatesTable()->At(i)->U(), baking[i], 1e-6) << i;
	}
	CVornicVerticiesNormalsTable* normals = merged->Geometry()->VerticiesNormalsTable();
	ASSERT_EQ(normals->Size(), 12u);
	EXPECT_EQ(*normals->At(6), CVornic3DVertex(1, 0, 0));
	EXPECT_EQ(*normals->At(7), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(*normals->At(9), CVornic3DVertex(0, 0, 1));

	// Without a later textured object the baking table ends with the last object that had one.
	CVornic3DObject* d = triangle(8);
	d->SetBakingTextureCoordinatesTable(table({0.5, 0.5, 0.5}));
	CVornic3DObject* alone = CVornic3DObject::Merge3DObjects({d, triangle(10)});
	// The merged object has six vertices but only three baking coordinates, so a vertex index may
	// lie beyond the end of this table.
	EXPECT_EQ(alone->BakingTextureCoordinatesTable()->Size(), 3u);
}

// Normals follow the transpose of the inverse placement as directions: a translation leaves them
// alone, a scale divides them (they are not made unit length again).
TEST_F(Mesh, MergedNormalsFollowTheInverseTransposeAsDirections)
{
	struct Case
	{
		const char* name;
		CVornicMatrix placement;
		CVornic3DVertex normal;
		CVornic3DVertex expected;
	};
	// A scale of 2 along x turns the normal (1, 0, 0) into (0.5, 0, 0). For a pure rotation the
	// inverse transpose is the rotation itself, so a quarter turn around z takes x to y.
	const Case cases[] = {
		{"translated", CVornicMatrix::CreateTranslation(100, 0, 0), {1, 0, 0}, {1, 0, 0}},
		{"translated along the normal", CVornicMatrix::CreateTranslation(0, 0, -50), {0, 0, 1}, {0, 0, 1}},
		{"scaled and moved", CVornicMatrix::CreateTranslation(3, 4, 5) * CVornicMatrix::CreateScalling(2, 1, 1), {1, 0, 0}, {0.5, 0, 0}},
		{"turned and moved", CVornicMatrix::CreateTranslation(-7, 0, 2) * CVornicMatrix::CreateRotaionAroundZ(3.141592653589793 / 2), {1, 0, 0},
			{0, 1, 0}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CVornic3DObject* object = CVornic3DObject::Create(m_doc);
		object->SetGeometry(Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {c.normal, c.normal, c.normal}));
		object->SetLocalMatrix(c.placement);
		CVornic3DObject* merged = CVornic3DObject::Merge3DObjects({object});
		ASSERT_NE(merged, nullptr);
		CVornicVerticiesNormalsTable* normals = merged->Geometry()->VerticiesNormalsTable();
		ASSERT_EQ(normals->Size(), 3u);
		for (unsigned long i = 0; i < 3; ++i)
		{
			// The comparison needs a tolerance because the cosine of the rounded quarter turn is
			// not exactly zero.
			EXPECT_NEAR(normals->At(i)->X(), c.expected.X(), 1e-12) << i;
			EXPECT_NEAR(normals->At(i)->Y(), c.expected.Y(), 1e-12) << i;
			EXPECT_NEAR(normals->At(i)->Z(), c.expected.Z(), 1e-12) << i;
		}
	}
}

// A mirrored object keeps its front: its triangles are wound the other way round in the merged
// geometry, so that they still face the way their normals point.
TEST_F(Mesh, MergedMirroredObjectsKeepTheirFront)
{
	CVornic3DObject* plain = CVornic3DObject::Create(m_doc);
	plain->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	CVornic3DObject* mirrored = CVornic3DObject::Create(m_doc);
	mirrored->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	// The mirror applies first and the move second, which centres the box on x = 5. The other
	// order would put it at -5 and break the centre used below.
	mirrored->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0, 0) * CVornicMatrix::CreateScalling(-1, 1, 1));
	CVornic3DObject* merged = CVornic3DObject::Merge3DObjects({plain, mirrored});
	ASSERT_NE(merged, nullptr);
	CVornicGeometry* g = merged->Geometry();
	ASSERT_EQ(g->PolygonsTable()->Size(), 24u);
	for (unsigned int i = 0; i < 24; ++i)
	{
		const CVornic3DPolygon* p = g->PolygonsTable()->At(i);
		const CVornic3DVertex a = *g->VerticiesTable()->At(p->VertexIndex(0));
		const CVornic3DVertex b = *g->VerticiesTable()->At(p->VertexIndex(1));
		const CVornic3DVertex c = *g->VerticiesTable()->At(p->VertexIndex(2));
		const CVornic3DVertex centre(i < 12 ? 0 : 5, 0, 0);
		// The vector from the box's centre to the triangle's centroid points outwards for every
		// side of a box, so the sign of a dot product with it tells front from back.
		const CVornic3DVertex outward = (a + b + c) * (1.0 / 3.0) - centre;
		// Here ^ is the cross product and * the dot product. A mirror reverses the winding, so
		// without swapped corners triangles 12 to 23 would give a negative value.
		EXPECT_GT(((b - a) ^ (c - a)) * outward, 0) << "triangle " << i;
		EXPECT_GT(*g->VerticiesNormalsTable()->At(p->VertexIndex(0)) * outward, 0) << "triangle " << i;
	}
}

TEST_F(Mesh, ParametricShapesScaleTheirUnitPrimitive)
{
	auto* object = CVornicBasicShapeObject::Create(eShapeType_BOX, m_doc);
	auto* box = static_cast<CVornicBasicShapeBox*>(object->BasicShape());
	box->Generate();
	box->SetParameters({1, 2, 3}, 4, 5, 6);
	CVornic3DVertex position;
	double w, d, h;
	box->GetParameters(position, w, d, h);
	EXPECT_NEAR(w, 4, 1e-12);
	EXPECT_NEAR(d, 5, 1e-12);
	EXPECT_NEAR(h, 6, 1e-12);
	EXPECT_EQ(position, CVornic3DVertex(1, 2, 3));
	// Changing one dimension must leave the others as they were.
	box->SetWidth(10);
	EXPECT_NEAR(box->Depth(), 5, 1e-12);
	EXPECT_NEAR(box->Width(), 10, 1e-12);

	// A sheared placement keeps the direction of the object's x axis; the other axes follow it.
	object->SetLocalMatrix(CVornicMatrix::CreateShearingXZ(0.5));
	box->SetParameters({0, 0, 0}, 4, 5, 6);
	const CVornicMatrix world = object->LocalToWorldMatrix(true);
	// The width 4 and height 6 stand on the diagonal again: setting the parameters replaces the
	// sheared axes with perpendicular ones.
	EXPECT_NEAR(world.M(0, 0), 4, 1e-12);
	EXPECT_NEAR(world.M(2, 0), 0, 1e-12);
	EXPECT_NEAR(world.M(2, 2), 6, 1e-12);

	auto* torusObject = CVornicBasicShapeObject::Create(eShapeType_TORUS, m_doc);
	auto* torus = static_cast<CVornicBasicShapeTorus*>(torusObject->BasicShape());
	torus->Generate();
	EXPECT_FALSE(torus->SetParameters({0, 0, 0}, 2, 0.5));
	// The tube radius 1 over the radius 2 gives the ratio 0.5.
	EXPECT_TRUE(torus->SetParameters({0, 0, 0}, 2, 1));
	EXPECT_EQ(torus->TubeRadiusRatio(), 0.5);
	torus->SetParameters({0, 0, 0}, 2, 0.5);
	// The tube keeps its radius of 0.5 while the torus doubles from 2 to 4, so the ratio has to
	// drop from 0.25 to 0.125.
	EXPECT_TRUE(torus->SetRadius(4));
	EXPECT_NEAR(torus->TubeRadius(), 0.5, 1e-12);
	// 50 over the radius 4 would be a ratio of 12.5; it is held at 0.999, which keeps the tube
	// thinner than the torus radius.
	torus->SetTubeRadius(50);
	EXPECT_EQ(torus->TubeRadiusRatio(), 0.999);

	auto* rounded = CVornicBasicShapeObject::Create(eShapeType_ROUNDED_BOX, m_doc);
	auto* rb = static_cast<CVornicBasicShapeRoundedBox*>(rounded->BasicShape());
	rb->SetParameters({0, 0, 0}, 1, 2, 3, 1);
	// The requested radius 1 does not fit a box whose shortest side is 1. It is cut to 0.495, just
	// under half of that side.
	EXPECT_NEAR(rb->CornerRadius(), 0.495, 1e-12);

	// The UV sphere: 15 vertices and 20 triangles, poles on Y.
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, false));
	g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(m_doc, false));
	g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	SphereCreator(g->VerticiesTable(), g->VerticiesNormalsTable(), g->PolygonsTable()).CreateEx(1, 4, 2);
	// 15 is (4 + 1) * (2 + 1), so the arguments 4 and 2 are not themselves the numbers of
	// vertices. Index 0 is the pole at Y = 1 and index 14 the one at Y = -1.
	EXPECT_EQ(g->VerticiesTable()->Size(), 15u);
	EXPECT_EQ(g->PolygonsTable()->Size(), 20u);
	EXPECT_EQ(*g->VerticiesTable()->At(0), CVornic3DVertex(0, 1, 0));
	EXPECT_NEAR(g->VerticiesTable()->At(14)->Y(), -1, 1e-15);
}

// Edges need no document, so this test does without the fixture.
TEST(Edges, LineStripsAndPoints)
{
	CVornicEdge edge;
	// A new edge already counts two points, but added points do not come on top of them: three
	// additions give 3, not 5.
	EXPECT_EQ(edge.NumberOfPoints(), 2u);
	edge.AddPoint(7);
	edge.AddPoint(9);
	edge.AddPoint(11);
	EXPECT_EQ(edge.NumberOfPoints(), 3u);
	std::vector<int> ring;
	// Segments may be walked backwards: {0, 2} closes the ring from 2 to 0, and a closed strip
	// repeats its first point at the end.
	ASSERT_TRUE(CVornicEdge::FormLineStrip(ring, {{0, 1}, {1, 2}, {0, 2}}));
	EXPECT_EQ(ring, (std::vector<int>{0, 1, 2, 0}));
	std::vector<int> star;
	// Three segments meet at point 0, so no single strip can use them all; the call fails and
	// leaves the output empty.
	EXPECT_FALSE(CVornicEdge::FormLineStrip(star, {{0, 1}, {0, 2}, {0, 3}}));
	EXPECT_TRUE(star.empty());
	std::vector<int> chain;
	// The order of the segments does not matter: {1, 3} goes in front of {3, 5}, and the strip
	// starts at the free end 1.
	ASSERT_TRUE(CVornicEdge::FormLineStrip(chain, {{3, 5}, {1, 3}}));
	EXPECT_EQ(chain, (std::vector<int>{1, 3, 5}));
}

} // namespace
