#include "Vornic3DObject.h"
#include "VornicBasicShapeObject.h"
#include "VornicCreator.h"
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

class Mesh : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// A geometry over the given corner positions and triangles, with normals (0, 0, 1).
	CVornicGeometry* Build(const std::vector<CVornic3DVertex>& points, const std::vector<std::array<int, 3>>& triangles)
	{
		CVornicGeometry* g = CVornicGeometry::Create(m_doc);
		g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, true));
		g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(m_doc, true));
		g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
		for (const CVornic3DVertex& p : points)
		{
			g->VerticiesTable()->PushBack(p.X(), p.Y(), p.Z());
			g->VerticiesNormalsTable()->PushBack(0, 0, 1);
		}
		for (const auto& t : triangles)
			g->PolygonsTable()->AddPolygon(t[0], t[1], t[2]);
		return g;
	}

	CVornicDocument* m_doc = nullptr;
};

TEST_F(Mesh, BoxProjectionOfACubeGivesEveryFaceTheWholeSquare)
{
	CVornicGeometry* cube = CVornicGeometry::CreateBox(m_doc);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	ASSERT_TRUE(cube->ProjectBox(uv, CVornicMatrix()));
	// The cube already has four vertices per face, so no seam splits are needed.
	EXPECT_EQ(cube->VerticiesTable()->Size(), 24u);
	ASSERT_EQ(uv->Size(), 24u);
	for (int face = 0; face < 6; ++face)
	{
		std::set<std::pair<double, double>> corners;
		for (int k = 0; k < 4; ++k)
			corners.insert({uv->At(face * 4 + k)->U(), uv->At(face * 4 + k)->V()});
		EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})) << "face " << face;
	}
	// The +Z face (vertices 16-19) reads x to the right: (0.5, 0.5, 0.5) maps to (1, 1).
	EXPECT_EQ(uv->At(16)->U(), 1.0);
	EXPECT_EQ(uv->At(16)->V(), 1.0);
}

TEST_F(Mesh, BoxProjectionSplitsVerticesSharedBetweenSides)
{
	// Two triangles on +Z and +X sharing the edge at x = 0.5, z = 0.5.
	CVornicGeometry* g = Build({{0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}}, {{0, 1, 2}, {1, 0, 3}});
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	ASSERT_TRUE(g->ProjectBox(uv, CVornicMatrix()));
	// Vertex 0 reads (1, 0) on +Z and (0, 1) on +X, so it is split; vertex 1 reads (1, 1) on
	// both sides and stays shared.
	EXPECT_EQ(g->VerticiesTable()->Size(), 5u);
	EXPECT_EQ(g->VerticiesNormalsTable()->Size(), 5u);
	EXPECT_EQ(uv->Size(), 5u);
	const CVornic3DPolygon* second = g->PolygonsTable()->At(1);
	EXPECT_EQ(second->VertexIndex(0), 1u);
	EXPECT_EQ(second->VertexIndex(1), 4u);
	EXPECT_EQ(*g->VerticiesTable()->At(4), CVornic3DVertex(0.5, -0.5, 0.5));
	EXPECT_EQ(uv->At(0)->U(), 1.0);
	EXPECT_EQ(uv->At(4)->U(), 0.0);
}

TEST_F(Mesh, CylinderProjectionRepairsTheSeam)
{
	// A cylinder side of 36 segments with a doubled seam column.
	std::vector<CVornic3DVertex> side;
	std::vector<std::array<int, 3>> sideFaces;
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
	const unsigned long before = g->VerticiesTable()->Size();
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	ASSERT_TRUE(g->ProjectCylindrical(uv, CVornicMatrix(), true));
	// The side has its own seam column, so no face straddles the seam and nothing is split,
	// but the last column reads u = 1, not 0.
	EXPECT_EQ(g->VerticiesTable()->Size(), before);
	EXPECT_NEAR(uv->At(72)->U(), 1.0, 1e-6);
	EXPECT_EQ(uv->At(0)->U(), 0.0);
	EXPECT_EQ(uv->At(1)->V(), 1.0);
	// Every side face spans less than half the texture.
	for (unsigned int k = 0; k < 72; ++k)
	{
		const CVornic3DPolygon* p = g->PolygonsTable()->At(k);
		double lo = 2;
		double hi = -1;
		for (unsigned int c = 0; c < 3; ++c)
		{
			lo = std::min(lo, uv->At(p->VertexIndex(c))->U());
			hi = std::max(hi, uv->At(p->VertexIndex(c))->U());
		}
		EXPECT_LE(hi - lo, 1.0 / 36 + 1e-6) << k;
	}

	// A ring without a seam column: the faces across angle 0 get split vertices with u + 1.
	std::vector<CVornic3DVertex> ring;
	std::vector<std::array<int, 3>> faces;
	for (int k = 0; k < 8; ++k)
	{
		const double a = 2 * M_PI * k / 8;
		ring.push_back({std::cos(a), std::sin(a), -0.5});
		ring.push_back({std::cos(a), std::sin(a), 0.5});
	}
	for (int k = 0; k < 8; ++k)
	{
		const int b = 2 * k;
		const int n = 2 * ((k + 1) % 8);
		faces.push_back({b, n, n + 1});
		faces.push_back({b, n + 1, b + 1});
	}
	CVornicGeometry* closed = Build(ring, faces);
	CVornicTextureCoordinatesTable* uv2 = CVornicTextureCoordinatesTable::Create(m_doc, false);
	ASSERT_TRUE(closed->ProjectCylindrical(uv2, CVornicMatrix(), false));
	EXPECT_EQ(closed->VerticiesTable()->Size(), 18u);
	const CVornic3DPolygon* last = closed->PolygonsTable()->At(14);
	EXPECT_EQ(uv2->At(last->VertexIndex(1))->U(), 1.0);
	EXPECT_EQ(uv2->At(last->VertexIndex(0))->U(), 7.0 / 8);
}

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
			triangles.push_back({int(p->VertexIndex(0)) + 24 * copy, int(p->VertexIndex(1)) + 24 * copy, int(p->VertexIndex(2)) + 24 * copy});
		}
	}
	CVornicGeometry* pair = Build(points, triangles);
	std::vector<std::vector<int>> byVertex;
	pair->ComputeConnectedFaces(byVertex, 0, 0, 0);
	ASSERT_EQ(byVertex.size(), 1u);
	EXPECT_EQ(byVertex[0].size(), 24u);
	std::vector<std::vector<int>> byEdge;
	pair->ComputeConnectedFaces(byEdge, 5, 0, 0);
	ASSERT_EQ(byEdge.size(), 2u);
	EXPECT_EQ(byEdge[0].size(), 12u);
	EXPECT_LT(*std::max_element(byEdge[0].begin(), byEdge[0].end()), 12);
	std::vector<std::vector<int>> chunks;
	pair->ComputeConnectedFaces(chunks, 0, 10, 0);
	EXPECT_EQ(chunks.size(), 3u);

	// Breaking along edges gives two pieces, each a cube of twelve triangles.
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	object->SetGeometry(pair);
	std::vector<CVornic3DObject*> pieces;
	ASSERT_TRUE(object->Break(pieces, 5, 0, 0, m_doc));
	ASSERT_EQ(pieces.size(), 2u);
	EXPECT_EQ(pieces[1]->Geometry()->PolygonsTable()->Size(), 12u);
	EXPECT_EQ(pieces[1]->Geometry()->VerticiesTable(), pair->VerticiesTable());
	std::vector<CVornic3DObject*> none;
	CVornic3DObject* single = CVornic3DObject::Create(m_doc);
	single->SetGeometry(first);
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
	const std::vector<CVornicSceneNode*> groups = placed->Break(5, false, 0, 0, m_doc);
	ASSERT_EQ(groups.size(), 1u);
	ASSERT_NE(groups[0], nullptr);
	EXPECT_EQ(groups[0]->Parent(false), holder);
	EXPECT_EQ(groups[0]->LocalTransform(), placement);
	EXPECT_TRUE(groups[0]->Name() == CVornicString(L"Pair"));
	EXPECT_EQ(groups[0]->NodeType(), eNodeType_ASSEMBLY);
	EXPECT_EQ(holder->NodeType(), eNodeType_ASSEMBLY);
	std::vector<CVornicSceneNode*> children;
	groups[0]->Children(children, false);
	EXPECT_EQ(children.size(), 2u);
	EXPECT_EQ(placed->Parent(false), holder); // the broken object stays for the caller to remove
}

TEST_F(Mesh, NormalsSplitAtTheAngle)
{
	// Two triangles sharing an edge, folded by 90 degrees.
	auto folded = [this] { return Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}}); };
	CVornicGeometry* sharp = folded();
	ASSERT_TRUE(sharp->GenerateNormals(true, false, M_PI / 4, nullptr));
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
	EXPECT_TRUE(a->IsDeleted() && b->IsDeleted() && empty->IsDeleted());
	CVornicGeometry* g = merged->Geometry();
	EXPECT_EQ(g->VerticiesTable()->Size(), 48u);
	EXPECT_EQ(g->PolygonsTable()->Size(), 24u);
	EXPECT_EQ(g->PolygonsTable()->At(12)->VertexIndex(0), 24u);
	EXPECT_EQ(g->VerticiesTable()->At(24)->X(), 9.5);
	ASSERT_NE(merged->TextureCoordinatesTable(), nullptr);
	EXPECT_EQ(merged->TextureCoordinatesTable()->Size(), 48u);
	EXPECT_EQ(merged->TextureCoordinatesTable()->At(30)->U(), 0.0);
	EXPECT_EQ(CVornic3DObject::Merge3DObjects({}), nullptr);
	EXPECT_FALSE(merged->DoesObjectNeedToFlipNormals());
	g->VerticiesNormalsTable()->FlipNormals();
	EXPECT_TRUE(merged->DoesObjectNeedToFlipNormals());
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
	box->SetWidth(10);
	EXPECT_NEAR(box->Depth(), 5, 1e-12);
	EXPECT_NEAR(box->Width(), 10, 1e-12);

	auto* torusObject = CVornicBasicShapeObject::Create(eShapeType_TORUS, m_doc);
	auto* torus = static_cast<CVornicBasicShapeTorus*>(torusObject->BasicShape());
	torus->Generate();
	EXPECT_FALSE(torus->SetParameters({0, 0, 0}, 2, 0.5));
	EXPECT_TRUE(torus->SetParameters({0, 0, 0}, 2, 1));
	EXPECT_EQ(torus->TubeRadiusRatio(), 0.5);
	torus->SetParameters({0, 0, 0}, 2, 0.5);
	EXPECT_TRUE(torus->SetRadius(4));
	EXPECT_NEAR(torus->TubeRadius(), 0.5, 1e-12);
	torus->SetTubeRadius(50);
	EXPECT_EQ(torus->TubeRadiusRatio(), 0.999);

	auto* rounded = CVornicBasicShapeObject::Create(eShapeType_ROUNDED_BOX, m_doc);
	auto* rb = static_cast<CVornicBasicShapeRoundedBox*>(rounded->BasicShape());
	rb->SetParameters({0, 0, 0}, 1, 2, 3, 1);
	EXPECT_NEAR(rb->CornerRadius(), 0.495, 1e-12);

	// The UV sphere: 15 vertices and 20 triangles, poles on Y.
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, false));
	g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(m_doc, false));
	g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
	SphereCreator(g->VerticiesTable(), g->VerticiesNormalsTable(), g->PolygonsTable()).CreateEx(1, 4, 2);
	EXPECT_EQ(g->VerticiesTable()->Size(), 15u);
	EXPECT_EQ(g->PolygonsTable()->Size(), 20u);
	EXPECT_EQ(*g->VerticiesTable()->At(0), CVornic3DVertex(0, 1, 0));
	EXPECT_NEAR(g->VerticiesTable()->At(14)->Y(), -1, 1e-15);
}

TEST(Edges, LineStripsAndPoints)
{
	CVornicEdge edge;
	EXPECT_EQ(edge.NumberOfPoints(), 2u);
	edge.AddPoint(7);
	edge.AddPoint(9);
	edge.AddPoint(11);
	EXPECT_EQ(edge.NumberOfPoints(), 3u);
	std::vector<int> ring;
	ASSERT_TRUE(CVornicEdge::FormLineStrip(ring, {{0, 1}, {1, 2}, {0, 2}}));
	EXPECT_EQ(ring, (std::vector<int>{0, 1, 2, 0}));
	std::vector<int> star;
	EXPECT_FALSE(CVornicEdge::FormLineStrip(star, {{0, 1}, {0, 2}, {0, 3}}));
	EXPECT_TRUE(star.empty());
	std::vector<int> chain;
	ASSERT_TRUE(CVornicEdge::FormLineStrip(chain, {{3, 5}, {1, 3}}));
	EXPECT_EQ(chain, (std::vector<int>{1, 3, 5}));
}

} // namespace
