#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicGeometry.h"
#include "VornicMesh.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicSkeletonJoint.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace Vornic;

namespace
{

class MeshBridge : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// Two triangles (0,1,2) and (3,4,5) over a unit square whose shared edge is stored twice;
	// seamV gives the second copies of the seam a different texture coordinate.
	static void TwoTriangles(ON_Mesh& mesh, float seamV)
	{
		mesh.m_V = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
		mesh.m_N.assign(6, ON_3fPoint{0, 0, 1});
		mesh.m_T = {{0, 0}, {1, 0}, {1, 1}, {0, seamV}, {1, 1 + seamV}, {0, 1}};
		mesh.m_F.resize(2);
		mesh.m_F[0].vi[0] = 0, mesh.m_F[0].vi[1] = 1, mesh.m_F[0].vi[2] = 2, mesh.m_F[0].vi[3] = 2;
		mesh.m_F[1].vi[0] = 3, mesh.m_F[1].vi[1] = 4, mesh.m_F[1].vi[2] = 5, mesh.m_F[1].vi[3] = 5;
	}

	// The same two triangles as document tables (positions and normals), the seam stored twice.
	struct FTwoTriangleTables
	{
		CVornicVerticiesTable* vertices;
		CVornicVerticiesNormalsTable* normals;
		CVornicPolygonsTable* polygons;
	};
	FTwoTriangleTables TwoTriangleTables() const
	{
		FTwoTriangleTables tables{CVornicVerticiesTable::Create(m_doc, true), CVornicVerticiesNormalsTable::Create(m_doc, true), CVornicPolygonsTable::Create(m_doc)};
		const double points[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
		for (const auto& p : points)
		{
			tables.vertices->PushBack(p[0], p[1], p[2]);
			tables.normals->PushBack(0, 0, 1);
		}
		tables.polygons->AddPolygon(0, 1, 2);
		tables.polygons->AddPolygon(3, 4, 5);
		return tables;
	}

	CVornicDocument* m_doc = nullptr;
};

TEST_F(MeshBridge, IdenticalWeldingRespectsAttributesUnlessIgnored)
{
	std::map<int, int> faceMap;
	CVornicMesh equal;
	TwoTriangles(*equal.Mesh(), 0.0f);
	EXPECT_TRUE(equal.CombineIdenticalVertices(false, false, faceMap));
	EXPECT_EQ(equal.Mesh()->m_V.size(), 4u);
	EXPECT_EQ(equal.Mesh()->m_F.size(), 2u);
	EXPECT_EQ(equal.Mesh()->m_T.size(), 4u);
	// Faces still name the same positions.
	const ON_MeshFace& second = equal.Mesh()->m_F[1];
	EXPECT_EQ(equal.Mesh()->m_V[second.vi[2]].y, 1.0f);
	EXPECT_EQ(equal.Mesh()->m_V[second.vi[2]].x, 0.0f);
	// No face collapsed: the map lists both faces in place.
	EXPECT_EQ(faceMap, (std::map<int, int>{{0, 0}, {1, 1}}));

	CVornicMesh seam;
	TwoTriangles(*seam.Mesh(), 0.5f);
	EXPECT_FALSE(seam.CombineIdenticalVertices(false, false, faceMap));
	EXPECT_EQ(seam.Mesh()->m_V.size(), 6u);
	EXPECT_TRUE(seam.CombineIdenticalVertices(false, true, faceMap));
	EXPECT_EQ(seam.Mesh()->m_V.size(), 4u);
	EXPECT_TRUE(seam.Mesh()->m_T.empty());
}

// A different normal keeps a vertex apart; with normals ignored the group keeps their unit sum.
TEST_F(MeshBridge, NormalsKeepVerticesApartUnlessIgnored)
{
	std::map<int, int> faceMap;
	CVornicMesh kept;
	TwoTriangles(*kept.Mesh(), 0.0f);
	kept.Mesh()->m_N[3] = ON_3fVector{1, 0, 0}; // the second copy of (0, 0, 0)
	EXPECT_TRUE(kept.CombineIdenticalVertices(false, false, faceMap));
	EXPECT_EQ(kept.Mesh()->m_V.size(), 5u);

	CVornicMesh summed;
	TwoTriangles(*summed.Mesh(), 0.0f);
	summed.Mesh()->m_N[3] = ON_3fVector{1, 0, 0};
	EXPECT_TRUE(summed.CombineIdenticalVertices(true, false, faceMap));
	ASSERT_EQ(summed.Mesh()->m_V.size(), 4u);
	const ON_3fVector& n = summed.Mesh()->m_N[static_cast<size_t>(summed.Mesh()->m_F[0].vi[0])];
	EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
	EXPECT_EQ(n.y, 0.0f);
	EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-6);
}

// Vertices weld only when every coordinate agrees: a copy moved along one axis alone stays apart.
TEST_F(MeshBridge, VerticesApartAlongOneAxisNeverWeld)
{
	for (int axis = 0; axis < 3; ++axis)
	{
		CVornicMesh mesh;
		TwoTriangles(*mesh.Mesh(), 0.0f);
		ON_3fPoint& moved = mesh.Mesh()->m_V[4]; // the second copy of (1, 1, 0)
		(axis == 0 ? moved.x : axis == 1 ? moved.y : moved.z) += 0.25f;
		std::map<int, int> faceMap;
		mesh.CombineIdenticalVertices(false, false, faceMap);
		EXPECT_EQ(mesh.Mesh()->m_V.size(), 5u) << "axis " << axis;
	}
}

TEST_F(MeshBridge, FacesThatCollapseAreRemovedWhateverTheStorage)
{
	// A triangle whose two corners coincide, in meshes with and without spare position storage.
	for (const size_t room : {size_t(100), size_t(0)})
	{
		CVornicMesh mesh;
		mesh.Mesh()->m_V = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
		mesh.Mesh()->m_V.reserve(room);
		mesh.Mesh()->m_F.resize(2);
		mesh.Mesh()->m_F[0].vi[0] = 0, mesh.Mesh()->m_F[0].vi[1] = 1, mesh.Mesh()->m_F[0].vi[2] = 2, mesh.Mesh()->m_F[0].vi[3] = 2;
		mesh.Mesh()->m_F[1].vi[0] = 0, mesh.Mesh()->m_F[1].vi[1] = 2, mesh.Mesh()->m_F[1].vi[2] = 3, mesh.Mesh()->m_F[1].vi[3] = 3;
		std::map<int, int> faceMap;
		ASSERT_TRUE(mesh.CombineIdenticalVertices(true, true, faceMap)) << room;
		ASSERT_EQ(mesh.Mesh()->m_F.size(), 1u) << room;
		EXPECT_EQ(faceMap, (std::map<int, int>{{0, 1}})) << room;
	}
}

TEST_F(MeshBridge, CoincidentWeldingWorksInBandsAlongX)
{
	CVornicMesh mesh;
	ON_Mesh& m = *mesh.Mesh();
	// Sorted by x descending: 0.505, 0.5 | 0.0115, 0.003 | 0.0. The point at 0.0 is only 0.003 from
	// the one at 0.003 but 0.0115 below the start of that band, so it never joins it.
	m.m_V = {{0.5f, 0, 0}, {0.505f, 0, 0}, {0.0f, 0, 0}, {0.0115f, 0.0f, 0.0f}, {0.0030f, 0.0f, 0.0f}};
	m.m_N = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
	m.m_T.assign(5, ON_2fPoint{0.25f, 0.25f});
	m.m_F.resize(1);
	m.m_F[0].vi[0] = 0, m.m_F[0].vi[1] = 1, m.m_F[0].vi[2] = 2, m.m_F[0].vi[3] = 2;
	ASSERT_TRUE(mesh.CombineCoincidentVertices(CVornic3DVertex(0.01, 0.01, 0.01), 0.0));
	EXPECT_EQ(m.m_V.size(), 3u);
	EXPECT_TRUE(m.m_T.empty());
	const ON_MeshFace& face = m.m_F[0];
	EXPECT_EQ(face.vi[0], face.vi[1]);
	const ON_3fPoint n = m.m_N[face.vi[0]];
	EXPECT_NEAR(n.x, 1.0 / std::sqrt(2.0), 1e-6);
	EXPECT_NEAR(n.y, 1.0 / std::sqrt(2.0), 1e-6);
	EXPECT_NE(face.vi[2], face.vi[0]);

	CVornicMesh apart;
	apart.Mesh()->m_V = {{0, 0, 0}, {1, 0, 0}};
	EXPECT_FALSE(apart.CombineCoincidentVertices(CVornic3DVertex(0.01, 0.01, 0.01), 0.0));
}

TEST_F(MeshBridge, LoadMeshSplitsQuadsAndComputesMissingNormals)
{
	CVornicMesh mesh;
	mesh.Mesh()->m_V = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	mesh.Mesh()->m_F.resize(1);
	ON_MeshFace& quad = mesh.Mesh()->m_F[0];
	quad.vi[0] = 0, quad.vi[1] = 1, quad.vi[2] = 2, quad.vi[3] = 3;
	CVornic3DObject* object = mesh.LoadMesh(nullptr, nullptr, nullptr);
	ASSERT_NE(object, nullptr);
	CVornicGeometry* geometry = object->Geometry();
	ASSERT_NE(geometry, nullptr);
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	ASSERT_EQ(polygons->Size(), 2u);
	EXPECT_EQ(polygons->At(1)->VertexIndex(0), 0u);
	EXPECT_EQ(polygons->At(1)->VertexIndex(1), 2u);
	EXPECT_EQ(polygons->At(1)->VertexIndex(2), 3u);
	ASSERT_NE(geometry->VerticiesNormalsTable(), nullptr);
	ASSERT_EQ(geometry->VerticiesNormalsTable()->Size(), 4u);
	EXPECT_DOUBLE_EQ(geometry->VerticiesNormalsTable()->At(2)->Z(), 1.0);
	EXPECT_TRUE(mesh.Mesh()->m_N.empty()); // the mesh itself is unchanged
	EXPECT_EQ(object->TextureCoordinatesTable(), nullptr);

	CVornicMesh empty;
	EXPECT_EQ(empty.LoadMesh(nullptr, nullptr, nullptr), nullptr);
	MeshTableCollection untouched;
	empty.ExteractFromVornicMesh(untouched, m_doc);
	EXPECT_EQ(untouched.vertices, nullptr);
}

TEST_F(MeshBridge, WeldingInPlaceRenumbersPolygonsAndLines)
{
	const FTwoTriangleTables tables = TwoTriangleTables();
	CVornicVerticiesTable* vertices = tables.vertices;
	CVornicVerticiesNormalsTable* normals = tables.normals;
	CVornicPolygonsTable* polygons = tables.polygons;
	CVornicMesh::CombineIdenticalVerticesInPlace(vertices, normals, polygons, nullptr, false, nullptr);
	// The second triangle now uses the first copies of the shared corners; the tables keep their
	// duplicates.
	EXPECT_EQ(polygons->At(1)->VertexIndex(0), 0u);
	EXPECT_EQ(polygons->At(1)->VertexIndex(1), 2u);
	EXPECT_EQ(polygons->At(1)->VertexIndex(2), 5u);
	EXPECT_EQ(vertices->Size(), 6u);

	CVornicVerticiesTable* linePoints = CVornicVerticiesTable::Create(m_doc, true);
	for (const double x : {0.0, 1.0, 1.0, 2.0})
		linePoints->PushBack(x, 0, 0);
	CVornicPolyLinesTable* lines = CVornicPolyLinesTable::Create(m_doc);
	lines->PushBackLine(0, 1);
	lines->PushBackLine(2, 3);
	CVornicMesh::CombineIdenticalVerticesInPlace(linePoints, lines);
	int first = -1;
	int last = -1;
	lines->GetLineAt(1, first, last);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(last, 3);
	lines->GetLineAt(0, first, last);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(last, 1);
}

TEST_F(MeshBridge, WeldingInPlaceMovesTheRigToARebuiltTableAndDiscardsTheOldOne)
{
	const FTwoTriangleTables tables = TwoTriangleTables();
	CVornicVerticiesTable* vertices = tables.vertices;
	CVornicVerticiesNormalsTable* normals = tables.normals;
	CVornicPolygonsTable* polygons = tables.polygons;
	if (m_doc->TableSize(eEntityType_SKELETON_JOINT) == 0)
		CVornicSkeletonJoint::Create(m_doc);
	CVornicSkeletonJoint* joint = CVornicSkeletonJoint::Create(m_doc);
	CVornicGeometry* geometry = CVornicGeometry::Create(m_doc);
	CVornicRigGeometryTable* old = CVornicRigGeometryTable::Create(m_doc);
	old->SetSkeletonJointData(joint, {{0, 0.1}, {1, 0.2}, {2, 0.3}, {3, 0.4}, {4, 0.5}, {5, 0.6}});
	old->SetNonBakedVerticesTable(vertices);
	old->SetNonBakedVerticesNormalsTable(normals);
	geometry->SetRigGeometryTable(old);
	auto liveRigTables = [this]() {
		int count = 0;
		for (const auto& proxy : m_doc->GeneralEntityProxies())
			count += dynamic_cast<CVornicRigGeometryTable*>(proxy->Entity()) != nullptr ? 1 : 0;
		return count;
	};
	ASSERT_EQ(liveRigTables(), 1);
	// The old table's proxy, held as any reference to the table holds it.
	CVornicPtr<CVornicGeneralEntityProxy> oldProxy;
	for (const auto& proxy : m_doc->GeneralEntityProxies())
		if (proxy->Entity() == old)
			oldProxy = proxy;
	ASSERT_NE(oldProxy.get(), nullptr);

	CVornicMesh::CombineIdenticalVerticesInPlace(vertices, normals, polygons, nullptr, false, old);
	CVornicRigGeometryTable* rebuilt = geometry->RigGeometryTable();
	ASSERT_NE(rebuilt, nullptr);
	// Only the vertices the renumbered polygons use keep their weights; the unskinned tables carry over.
	std::map<unsigned int, double> weights;
	for (const auto& [vertex, byJoint] : rebuilt->WeightsByVertex())
		weights[vertex] = byJoint.at(joint->ID());
	EXPECT_EQ(weights, (std::map<unsigned int, double>{{0, 0.1}, {1, 0.2}, {2, 0.3}, {5, 0.6}}));
	EXPECT_EQ(rebuilt->GetNonBakedVerticesTable(), vertices);
	EXPECT_EQ(rebuilt->GetNonBakedVerticesNormalsTable(), normals);
	// The old table is gone from the document: no reference reaches it and it is not stored again.
	EXPECT_EQ(oldProxy->Entity(), nullptr);
	EXPECT_EQ(liveRigTables(), 1);
}

} // namespace

TEST(MeshBridgeNaN, VerticesWithoutAPositionNeverMerge)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	CVornicMesh mesh;
	mesh.Mesh()->m_V = {{0, 0, 0}, {nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {1, nan, 0}};
	std::map<int, int> faceMap;
	ASSERT_TRUE(mesh.CombineIdenticalVertices(true, true, faceMap));
	// Only the two equal numbers merge, and vertices without a position come after the others.
	ASSERT_EQ(mesh.Mesh()->m_V.size(), 4u);
	EXPECT_FALSE(std::isnan(mesh.Mesh()->m_V[0].x) || std::isnan(mesh.Mesh()->m_V[0].y));
	for (size_t v = 1; v < 4; ++v)
		EXPECT_TRUE(std::isnan(mesh.Mesh()->m_V[v].x) || std::isnan(mesh.Mesh()->m_V[v].y)) << v;
}

// The comparison is a total order over every attribute it compares: a vertex with a NaN normal,
// texture coordinate or curvature merges with no other vertex, and the others still merge.
TEST(MeshBridgeNaN, VerticesWithANaNAttributeNeverMerge)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	enum class Attribute
	{
		Normal,
		Texture,
		Curvature,
	};
	for (const Attribute attribute : {Attribute::Normal, Attribute::Texture, Attribute::Curvature})
	{
		SCOPED_TRACE(static_cast<int>(attribute));
		CVornicMesh mesh;
		ON_Mesh& m = *mesh.Mesh();
		// Five vertices at one position: 0, 2 and 4 are equal; 1 and 3 each have a NaN component
		// that sits between them in index order.
		m.m_V.assign(5, ON_3fPoint{0, 0, 0});
		m.m_N.assign(5, ON_3fPoint{0, 0, 1});
		m.m_T.assign(5, ON_2fPoint{0.5f, 0.5f});
		m.m_K.assign(5, ON_SurfaceCurvature{1, 2});
		for (int v : {1, 3})
			switch (attribute)
			{
			case Attribute::Normal: m.m_N[v].y = nan; break;
			case Attribute::Texture: m.m_T[v].x = nan; break;
			case Attribute::Curvature: m.m_K[v].k2 = nan; break;
			}
		std::map<int, int> faceMap;
		ASSERT_TRUE(mesh.CombineIdenticalVertices(false, false, faceMap));
		ASSERT_EQ(m.m_V.size(), 3u);
		// The merged vertex comes first, then the two that keep their NaN.
		EXPECT_FALSE(std::isnan(m.m_N[0].y) || std::isnan(m.m_T[0].x) || std::isnan(m.m_K[0].k2));
		for (size_t v = 1; v < 3; ++v)
			EXPECT_TRUE(std::isnan(m.m_N[v].y) || std::isnan(m.m_T[v].x) || std::isnan(m.m_K[v].k2)) << v;
	}
}
