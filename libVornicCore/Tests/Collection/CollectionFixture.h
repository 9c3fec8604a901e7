/*
 * Provides the fixture and helpers with which the collection tests build small scenes. Each test
 * gets a fresh document, and the helpers create geometries, objects and group nodes in it unless
 * another document is passed. The helpers return plain pointers that the test does not free:
 * TearDown destroys the documents made through the fixture.
 */
#pragma once

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VornicTest
{

// Every element within 1e-9.
inline bool SameMatrix(const Vornic::CVornicMatrix& a, const Vornic::CVornicMatrix& b)
{
	// The tolerance is absolute, so large entries are held to the same 1e-9 as small ones.
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (std::abs(a.M(row, column) - b.M(row, column)) > 1e-9)
				return false;
	return true;
}

// A fresh initialized document per test, destroyed afterwards.
class DocumentTest : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = Vornic::CVornicDocument::Create(true); }
	void TearDown() override
	{
		// Extra documents go first and the main one after them. The active document is cleared
		// last, so that the next test does not start with a pointer to a destroyed one.
		for (Vornic::CVornicDocument* extra : m_extra)
			Vornic::CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(extra);
		Vornic::CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		Vornic::CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// The document is noted in m_extra for TearDown, so a test must not destroy it itself.
	Vornic::CVornicDocument* NewDocument()
	{
		m_extra.push_back(Vornic::CVornicDocument::Create(true));
		return m_extra.back();
	}

	// A geometry with the given vertices and triangles (and a normal per vertex) in the document.
	static Vornic::CVornicGeometry* MakeGeometry(Vornic::CVornicDocument* doc, const std::vector<Vornic::CVornic3DVertex>& vertices,
		const std::vector<std::vector<int>>& polygons)
	{
		using namespace Vornic;
		// The geometry and its tables are created in the same document. Being static, the function
		// cannot fall back on m_doc, so the caller has to name the document.
		CVornicGeometry* geometry = CVornicGeometry::Create(doc);
		CVornicVerticiesTable* vt = CVornicVerticiesTable::Create(doc, false);
		CVornicVerticiesNormalsTable* nt = CVornicVerticiesNormalsTable::Create(doc, false);
		CVornicPolygonsTable* pt = CVornicPolygonsTable::Create(doc);
		for (const CVornic3DVertex& v : vertices)
		{
			vt->PushBack(v.X(), v.Y(), v.Z());
			// The normal is +Z whatever the shape, which fits faces lying in the XY plane.
			nt->PushBack(0, 0, 1);
		}
		for (const std::vector<int>& corners : polygons)
		{
			// Corners are positions in the vertices list and are not checked against its size
			// here.
			CVornic3DPolygon* polygon = pt->AddPolygon();
			for (int c : corners)
				polygon->AddCorner(c);
		}
		geometry->SetVerticiesTable(vt);
		geometry->SetVerticiesNormalsTable(nt);
		geometry->SetPolygonsTable(pt);
		return geometry;
	}

	// One triangle over three vertices.
	Vornic::CVornicGeometry* Triangle(Vornic::CVornicDocument* doc = nullptr)
	{
		// The corners run counterclockwise seen from +Z, which agrees with the normals (0, 0, 1).
		return MakeGeometry(doc ? doc : m_doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	}

	// A null geometry is passed on as it is, which gives the bare objects some tests need. Without
	// a parent SetParent is not called and the node stays where Create put it.
	Vornic::CVornic3DObject* Object(Vornic::CVornicGeometry* geometry, Vornic::CVornicSceneNode* parent = nullptr, Vornic::CVornicDocument* doc = nullptr)
	{
		Vornic::CVornic3DObject* object = Vornic::CVornic3DObject::Create(doc ? doc : m_doc);
		object->SetGeometry(geometry);
		if (parent != nullptr)
			object->SetParent(parent);
		return object;
	}

	Vornic::CVornicTransformNode* Group(Vornic::CVornicSceneNode* parent = nullptr, Vornic::CVornicDocument* doc = nullptr)
	{
		Vornic::CVornicTransformNode* node = Vornic::CVornicTransformNode::Create(doc ? doc : m_doc);
		if (parent != nullptr)
			node->SetParent(parent);
		return node;
	}

	Vornic::CVornicDocument* m_doc = nullptr;
	std::vector<Vornic::CVornicDocument*> m_extra;
};

} // namespace VornicTest
