/*
 * Supplies the documents, nodes and geometry that the scene node tests are built from. SetUp makes
 * the main document, the helper functions create entities in it and link them to a parent when one
 * is given, and TearDown destroys the main document and the extra ones. The helpers return plain
 * pointers to entities created in a document, so tests do not delete them. OldFileRead stands
 * apart: it changes process-wide reading state for the length of a scope.
 */
#pragma once

#include "../Foundation/MemoryArchive.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SceneNodeTest
{

// Compares element by element with an absolute tolerance; a difference of exactly the tolerance
// still counts as equal.
inline bool SameMatrix(const Vornic::CVornicMatrix& a, const Vornic::CVornicMatrix& b, double tolerance = 1e-9)
{
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (std::abs(a.M(row, column) - b.M(row, column)) > tolerance)
				return false;
	return true;
}

inline Vornic::CVornicMatrix Translation(double x, double y, double z)
{
	return Vornic::CVornicMatrix::CreateTranslation(x, y, z);
}

// Reads inside this scope gate their older fields as a scene file of the given version would.
class OldFileRead
{
public:
	explicit OldFileRead(unsigned int version)
	{
		auto* container = Vornic::CVornicDocumentsContainer::DocumentsContainer();
		// The container holds a single version value, so the old one has to be saved before it is
		// overwritten.
		m_previous = container->VersionOfLastSimFileReadFromArchive();
		container->SetVersionOfLastSimFileReadFromArchive(version);
		Vornic::CVornicID::SetReadingSimFile(true);
	}
	~OldFileRead()
	{
		// The flag is set to false, not to its earlier value, so scopes of this class are not
		// meant to be nested.
		Vornic::CVornicID::SetReadingSimFile(false);
		Vornic::CVornicDocumentsContainer::DocumentsContainer()->SetVersionOfLastSimFileReadFromArchive(m_previous);
	}

private:
	unsigned int m_previous = 0;
};

// A fresh document per test (plus any extra ones), destroyed afterwards.
class SceneNodes : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = Vornic::CVornicDocument::Create(true); }
	void TearDown() override
	{
		Vornic::CVornicSceneNode::ResetCopyTables();
		auto* container = Vornic::CVornicDocumentsContainer::DocumentsContainer();
		// Extra documents go in the reverse order of their creation, and the main document goes
		// last.
		for (auto it = m_extra.rbegin(); it != m_extra.rend(); ++it)
			container->DestroyDocument(*it);
		container->DestroyDocument(m_doc);
		container->SetActiveDocument(nullptr);
	}

	Vornic::CVornicDocument* NewDocument()
	{
		// Being listed in m_extra is what gets the document destroyed in TearDown; the caller must
		// not destroy it.
		m_extra.push_back(Vornic::CVornicDocument::Create(true));
		return m_extra.back();
	}

	Vornic::CVornicTransformNode* Group(Vornic::CVornicSceneNode* parent = nullptr, Vornic::CVornicDocument* doc = nullptr)
	{
		// A null document means the test's own. A parent from the same document has to be matched
		// with that document by the caller.
		auto* node = Vornic::CVornicTransformNode::Create(doc != nullptr ? doc : m_doc);
		if (parent != nullptr)
			node->SetParent(parent);
		return node;
	}

	// A 3D object whose geometry holds the vertices, used by the given triangles.
	Vornic::CVornic3DObject* Object(const std::vector<Vornic::CVornic3DVertex>& vertices, const std::vector<std::vector<int>>& polygons,
		Vornic::CVornicSceneNode* parent = nullptr)
	{
		using namespace Vornic;
		CVornicGeometry* geometry = CVornicGeometry::Create(m_doc);
		CVornicVerticiesTable* vt = CVornicVerticiesTable::Create(m_doc, false);
		CVornicVerticiesNormalsTable* nt = CVornicVerticiesNormalsTable::Create(m_doc, false);
		CVornicPolygonsTable* pt = CVornicPolygonsTable::Create(m_doc);
		for (const CVornic3DVertex& v : vertices)
		{
			vt->PushBack(v.X(), v.Y(), v.Z());
			// One normal goes in for each vertex, so both tables have the same length and a corner
			// number fits either.
			nt->PushBack(0, 0, 1);
		}
		for (const std::vector<int>& corners : polygons)
		{
			CVornic3DPolygon* polygon = pt->AddPolygon();
			// Corners are zero-based positions in the vertices argument.
			for (int c : corners)
				polygon->AddCorner(c);
		}
		geometry->SetVerticiesTable(vt);
		geometry->SetVerticiesNormalsTable(nt);
		geometry->SetPolygonsTable(pt);
		CVornic3DObject* object = CVornic3DObject::Create(m_doc);
		object->SetGeometry(geometry);
		if (parent != nullptr)
			object->SetParent(parent);
		return object;
	}

	Vornic::CVornic3DObject* Triangle(Vornic::CVornicSceneNode* parent = nullptr)
	{
		// A right triangle in the z = 0 plane with legs of length 1, starting at the origin.
		return Object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, parent);
	}

	// An instance in the test document placing a new document.
	Vornic::CVornicDocumentInstance* Instance(Vornic::CVornicDocument* definition, Vornic::CVornicSceneNode* parent = nullptr)
	{
		auto* instance = Vornic::CVornicDocumentInstance::Create(m_doc);
		// An EXPECT, because the fatal ASSERT macros can only be used in functions that return
		// void.
		EXPECT_TRUE(instance->SetDefinitionDocument(definition));
		if (parent != nullptr)
			instance->SetParent(parent);
		return instance;
	}

	static std::vector<Vornic::CVornicSceneNode*> ChildrenOf(const Vornic::CVornicSceneNode* node, bool crossInstances = false)
	{
		std::vector<Vornic::CVornicSceneNode*> out;
		// With crossInstances set, an instance also lists the root nodes of the document it
		// places.
		node->Children(out, crossInstances);
		return out;
	}

	Vornic::CVornicDocument* m_doc = nullptr;
	std::vector<Vornic::CVornicDocument*> m_extra;
};

} // namespace SceneNodeTest
