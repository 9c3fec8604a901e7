/*
 * Checks two jobs of 3D objects: deriving outline edges from their faces, and making vertex
 * normals agree with the winding of the triangles. Build makes a geometry and Show puts it into an
 * object; calling Show twice with one geometry gives the shared use that several tests depend on.
 * FillExternalEdges leaves its result in the object's 2D geometry, which Loops flattens for
 * comparison. DoesObjectNeedToFlipNormals answers for a single object, while
 * GuaranteeCorrectNormals walks the given nodes, corrects the normals and returns the tables
 * concerned.
 */
#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicFaceMesh.h"
#include "VornicGeometry.h"
#include "VornicLoops.h"
#include "VornicMatrix.h"
#include "VornicMorphingTable.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace Vornic;

namespace
{

class Geometry2Objects : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// A geometry over the points and triangles, every normal the given one.
	CVornicGeometry* Build(const std::vector<std::array<double, 3>>& points, const std::vector<std::array<int, 3>>& triangles,
		std::array<double, 3> normal = {0, 0, 1}, CVornicDocument* doc = nullptr)
	{
		// The geometry and all its tables are created in the same document, by default that of the
		// fixture.
		doc = doc != nullptr ? doc : m_doc;
		CVornicGeometry* g = CVornicGeometry::Create(doc);
		g->SetVerticiesTable(CVornicVerticiesTable::Create(doc, true));
		g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(doc, true));
		g->SetPolygonsTable(CVornicPolygonsTable::Create(doc));
		for (const auto& p : points)
		{
			g->VerticiesTable()->PushBack(p[0], p[1], p[2]);
			// One normal for each vertex keeps the two tables in step, so an index means the same
			// in both.
			g->VerticiesNormalsTable()->PushBack(normal[0], normal[1], normal[2]);
		}
		for (const auto& t : triangles)
			g->PolygonsTable()->AddPolygon(t[0], t[1], t[2]);
		return g;
	}

	CVornic3DObject* Show(CVornicGeometry* g, CVornicDocument* doc = nullptr)
	{
		CVornic3DObject* object = CVornic3DObject::Create(doc != nullptr ? doc : m_doc);
		object->SetGeometry(g);
		return object;
	}

	// Loops of the object's 2D geometry as point lists per edge.
	static std::vector<std::vector<std::vector<unsigned int>>> Loops(CVornic3DObject* object)
	{
		// The levels are loop, edge, then vertex index along the edge. An empty result means that
		// there is no 2D geometry or that it does not consist of loops.
		std::vector<std::vector<std::vector<unsigned int>>> out;
		CVornic2DGeometry* flat = object->Get2DGeometry();
		auto* loops = flat != nullptr ? dynamic_cast<CVornicLoops*>(flat->GetBasic2DGeometry()) : nullptr;
		if (loops == nullptr)
			return out;
		std::vector<CVornicLoop*> list;
		loops->LoopsTable(list);
		for (CVornicLoop* loop : list)
		{
			out.emplace_back();
			for (size_t e = 0; e < loop->NumberOfEdges(); ++e)
			{
				std::vector<unsigned int> points;
				for (unsigned int i = 0; i < loop->EdgeAt(e)->PointCount(); ++i)
					points.push_back(loop->EdgeAt(e)->VertexIndex(i));
				out.back().push_back(points);
			}
		}
		return out;
	}

	CVornicDocument* m_doc = nullptr;
};

TEST_F(Geometry2Objects, ExternalEdgesLeaveOutSharedEdges)
{
	// A square cut along the diagonal 0-2, the one edge both triangles have.
	CVornicGeometry* g = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
	CVornicFaceMesh mesh({0, 1}, g);
	std::vector<VornicEdgePair> all;
	// Maps each vertex to itself, so nothing is welded.
	std::vector<int> identity{0, 1, 2, 3};
	CVornic3DObject::GenerateEdges(all, &mesh, identity);
	ASSERT_EQ(all.size(), 6u);
	std::vector<VornicEdgePair> external;
	VornicVertexAdjacency adjacency;
	CVornic3DObject::ExtractExternaledges(external, all, adjacency);
	// Each triangle gives three edges. 0-2 occurs twice and is left out, and the other four come
	// back sorted, each with its smaller index first.
	EXPECT_EQ(external, (std::vector<VornicEdgePair>{{0, 1}, {0, 3}, {1, 2}, {2, 3}}));
	// The adjacency holds external edges only, so the diagonal is missing here as well.
	EXPECT_EQ(adjacency[0], (std::vector<VornicEdgePair>{{0, 1}, {0, 3}}));
	EXPECT_EQ(adjacency[2], (std::vector<VornicEdgePair>{{1, 2}, {2, 3}}));
	// A map that does not cover the corners leaves them as they are; a map that welds 3 onto 0
	// makes the second triangle degenerate.
	all.clear();
	std::vector<int> weld{0, 1, 2, 0};
	CVornic3DObject::GenerateEdges(all, &mesh, weld);
	EXPECT_EQ(all[3], VornicEdgePair(0, 2));
	// The edge between 0 and 3 has collapsed to a point; such edges stay in the list at this
	// stage.
	EXPECT_EQ(all[4], VornicEdgePair(0, 0));
	// A null mesh adds nothing and does not clear the list either.
	CVornic3DObject::GenerateEdges(all, nullptr, weld);
	EXPECT_EQ(all.size(), 6u);
	// The order is strict, as sorting requires: an edge is not less than itself. The first index
	// decides, so {1, 5} comes before {2, 0}.
	EXPECT_FALSE(FillExternalEdges_CompareEdges({1, 5}, {1, 5}));
	EXPECT_TRUE(FillExternalEdges_CompareEdges({1, 5}, {2, 0}));
}

TEST_F(Geometry2Objects, FillExternalEdgesOfATriangleAndOfAStripWithStraightSides)
{
	CVornic3DObject* triangle = Show(Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
	triangle->FillExternalEdges();
	EXPECT_TRUE(triangle->HasObjectBeenProcessedForEdgeGeneration());
	// Every corner turns: three runs of one edge each.
	using L = std::vector<std::vector<std::vector<unsigned int>>>;
	EXPECT_EQ(Loops(triangle), (L{{{0, 1}, {0, 2}, {1, 2}}}));

	// A 2 x 1 strip of four triangles with duplicated vertices along the middle: the duplicates
	// weld, the long sides become chains of three points.
	CVornicGeometry* strip = Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 0, 0}, {1, 1, 0}},
		{{0, 1, 4}, {0, 4, 3}, {6, 2, 5}, {6, 5, 7}});
	// Vertices 6 and 7 repeat 1 and 4. Only after welding do the two halves share the middle edge;
	// by index alone it would count as an outline edge of both.
	CVornic3DObject* a = Show(strip);
	CVornic3DObject* b = Show(strip);
	a->FillExternalEdges();
	// Only a was processed, but b shows the same geometry, so the result holds for both and the 2D
	// geometry is shared.
	EXPECT_TRUE(b->HasObjectBeenProcessedForEdgeGeneration());
	ASSERT_NE(b->Get2DGeometry(), nullptr);
	EXPECT_EQ(a->Get2DGeometry(), b->Get2DGeometry());
	auto* loops = dynamic_cast<CVornicLoops*>(a->Get2DGeometry()->GetBasic2DGeometry());
	ASSERT_NE(loops, nullptr);
	// Welded in sorted order: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
	ASSERT_EQ(loops->VerticiesTable()->Size(), 6u);
	EXPECT_EQ(loops->VerticiesTable()->At(4)->X(), 2.0);
	// The indices refer to the welded table, not to the input. The sides along x run 0, 2, 4 and
	// 1, 3, 5; the short sides 0-1 and 4-5 turn at a corner and stay separate edges.
	EXPECT_EQ(Loops(a), (L{{{0, 1}, {0, 2, 4}, {1, 3, 5}, {4, 5}}}));
}

TEST_F(Geometry2Objects, FillExternalEdgesOfACubeGivesOneSquareLoopPerFace)
{
	CVornic3DObject* cube = Show(CVornicGeometry::CreateBox(m_doc));
	cube->FillExternalEdges();
	const auto loops = Loops(cube);
	// Every edge of the cube belongs to two faces and still appears in the loops of both, as edges
	// cancel out only within one face.
	ASSERT_EQ(loops.size(), 6u);
	for (const auto& loop : loops)
	{
		ASSERT_EQ(loop.size(), 4u);
		for (const auto& edge : loop)
			EXPECT_EQ(edge.size(), 2u);
	}
	auto* shape = dynamic_cast<CVornicLoops*>(cube->Get2DGeometry()->GetBasic2DGeometry());
	// The six loops use one vertex table, in which the corners of neighbouring faces are welded to
	// eight.
	EXPECT_EQ(shape->VerticiesTable()->Size(), 8u);
}

TEST_F(Geometry2Objects, FillExternalEdgesWithoutFacesMakesNothing)
{
	CVornic3DObject* bare = Show(Build({{0, 0, 0}}, {}));
	bare->FillExternalEdges();
	EXPECT_EQ(bare->Get2DGeometry(), nullptr);
	// An object without any geometry is left alone and is not marked as processed.
	CVornic3DObject* none = CVornic3DObject::Create(m_doc);
	none->FillExternalEdges();
	EXPECT_FALSE(none->HasObjectBeenProcessedForEdgeGeneration());

	// Morphing geometry changes shape at run time: no fixed outline is made for it.
	CVornicGeometry* triangle = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	CVornic3DObject* morphing = Show(triangle);
	CVornicMorphingTable* table = CVornicMorphingTable::Create(m_doc);
	table->AddMorphGeometry(Build({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}}), 0.5);
	// The table has to be attached before the call, since its presence is what keeps the outline
	// from being made.
	morphing->SetMorphingTable(table);
	morphing->FillExternalEdges();
	EXPECT_EQ(morphing->Get2DGeometry(), nullptr);
	EXPECT_FALSE(morphing->HasObjectBeenProcessedForEdgeGeneration());
	// Having a morphing table does not make an object flex.
	EXPECT_FALSE(morphing->isFlex());
}

TEST_F(Geometry2Objects, FlipCheckSkipsDegenerateTrianglesButKeepsTheirNormals)
{
	// The first triangle is degenerate with normals (0,0,-1); the second winds towards +z and
	// its normals lean to +x but still point to +z. On its own it would keep its normals; the
	// carried sum of the first triangle's normals turns the answer round.
	CVornicGeometry* g = Build({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
	// Build gives all vertices the same normal, so they are set one by one: 0 to 2 belong to the
	// degenerate triangle, 3 to 5 to the real one.
	for (unsigned long i = 0; i < 6; ++i)
		g->VerticiesNormalsTable()->ModifyAt(i, i < 3 ? CVornic3DVertex(0, 0, -1) : CVornic3DVertex(1, 0, 0.2));
	// The z of the result is (-1 + 3 * 0.196) / 3, about -0.137, while the winding of the second
	// triangle points to +z.
	CVornic3DObject* object = Show(g);
	// A = ((0,0,-1) + 3 (0.98,0,0.196)) / 3: its z is below zero.
	EXPECT_TRUE(object->DoesObjectNeedToFlipNormals());
	// The second triangle alone has a mean z of +0.196, which agrees with its winding.
	CVornicGeometry* second = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {1, 0, 0.2});
	EXPECT_FALSE(Show(second)->DoesObjectNeedToFlipNormals());
	// With only the degenerate triangle the answer falls back to the zero face normal.
	CVornicGeometry* flat = Build({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
	EXPECT_FALSE(Show(flat)->DoesObjectNeedToFlipNormals());
	// Normals against the winding, and a mirroring parent that turns the winding round.
	CVornicGeometry* against = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 0, -1});
	CVornic3DObject* child = Show(against);
	EXPECT_TRUE(child->DoesObjectNeedToFlipNormals());
	CVornic3DObject* parent = CVornic3DObject::Create(m_doc);
	// A scale of -1 on one axis reverses the winding as seen in the world. The object's own matrix
	// is unchanged, so the answer can only turn round if the parent's matrix is taken into
	// account.
	parent->SetLocalMatrix(CVornicMatrix::CreateScalling(-1, 1, 1));
	child->SetParent(parent);
	EXPECT_FALSE(child->DoesObjectNeedToFlipNormals());
}

TEST_F(Geometry2Objects, GuaranteeCorrectNormalsSplitsASharedTableBetweenMirroredObjects)
{
	// The normals suit the plain object and are wrong for the mirrored one, so no single table can
	// serve both.
	CVornicGeometry* g = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	CVornicVerticiesNormalsTable* old = g->VerticiesNormalsTable();
	CVornic3DObject* plain = Show(g);
	CVornic3DObject* mirrored = Show(g);
	CVornic3DObject* parent = CVornic3DObject::Create(m_doc);
	parent->SetLocalMatrix(CVornicMatrix::CreateScalling(-1, 1, 1));
	mirrored->SetParent(parent);
	// The mirrored object is not listed and has to be reached through its parent; the null entry
	// must be skipped.
	std::vector<CVornicSceneNode*> nodes{parent, nullptr, plain};
	const std::vector<CVornicVerticiesNormalsTable*> changed = CVornic3DObject::GuaranteeCorrectNormals(nodes);
	ASSERT_EQ(changed.size(), 2u);
	// The old table is reported along with the new one, although its own values stay as they were.
	EXPECT_EQ(changed[0], old);
	EXPECT_EQ(mirrored->Geometry(), g);
	// The object that needs the flip keeps the geometry, which receives a new flipped table. The
	// plain object moves to a new geometry that takes over the old normals and still shares
	// vertices and polygons.
	EXPECT_EQ(g->VerticiesNormalsTable(), changed[1]);
	EXPECT_EQ(changed[1]->At(0)->Z(), -1.0);
	ASSERT_NE(plain->Geometry(), g);
	EXPECT_EQ(plain->Geometry()->VerticiesNormalsTable(), old);
	EXPECT_EQ(plain->Geometry()->VerticiesTable(), g->VerticiesTable());
	EXPECT_EQ(plain->Geometry()->PolygonsTable(), g->PolygonsTable());
	EXPECT_EQ(old->At(0)->Z(), 1.0);
	// After the split neither object asks for a flip any more.
	EXPECT_FALSE(plain->DoesObjectNeedToFlipNormals());
	EXPECT_FALSE(mirrored->DoesObjectNeedToFlipNormals());

	// Every user needs the flip: the table is flipped in place.
	CVornicGeometry* alone = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 0, -1});
	// With a single user there is nothing to split, so the table keeps its identity and only its
	// values change.
	std::vector<CVornicSceneNode*> single{Show(alone)};
	EXPECT_EQ(CVornic3DObject::GuaranteeCorrectNormals(single), (std::vector<CVornicVerticiesNormalsTable*>{alone->VerticiesNormalsTable()}));
	EXPECT_EQ(alone->VerticiesNormalsTable()->At(2)->Z(), 1.0);
}

TEST_F(Geometry2Objects, GuaranteeCorrectNormalsReachesPlacedDocuments)
{
	CVornicDocument* placed = CVornicDocument::Create(true);
	CVornicGeometry* inside = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 0, -1}, placed);
	// The object belongs to the placed document, where the walk has to find it, so the returned
	// pointer is not needed.
	Show(inside, placed);
	CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(m_doc);
	ASSERT_TRUE(instance->SetDefinitionDocument(placed));
	CVornic3DObject* group = CVornic3DObject::Create(m_doc);
	// The path to the normals leads from the group to the instance and on into the document it
	// places; only the group is passed in.
	instance->SetParent(group);
	std::vector<CVornicSceneNode*> nodes{group};
	EXPECT_EQ(CVornic3DObject::GuaranteeCorrectNormals(nodes), (std::vector<CVornicVerticiesNormalsTable*>{inside->VerticiesNormalsTable()}));
	EXPECT_EQ(inside->VerticiesNormalsTable()->At(0)->Z(), 1.0);
	// The fixture destroys only its own document. This one goes last, because the checks above
	// still read its geometry.
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(placed);
}

} // namespace
