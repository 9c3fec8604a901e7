/*
 * Helpers shared by the geometry tests, built on the scene node fixture: world-space vertex reads,
 * tolerant point comparison and texture table creation.
 */
#pragma once

#include "../SceneNodes/SceneNodeFixture.h"

#include "VornicBasicTable.h"
#include "VornicTextureCoordinatesTable.h"

namespace GeometryOpsTest
{

using SceneNodeTest::SameMatrix;

// Transforms a copy, so the object's own table keeps its local coordinates. The object needs a
// vertex table, and the index must lie within it.
inline Vornic::CVornic3DVertex WorldPoint(Vornic::CVornic3DObject* object, unsigned long index)
{
	Vornic::CVornic3DVertex p = *object->Geometry()->VerticiesTable()->At(index);
	p.ModifyByTransform(object->LocalToWorldMatrix(true));
	return p;
}

inline void ExpectPoint(const Vornic::CVornic3DVertex& p, double x, double y, double z, double tolerance = 1e-6)
{
	EXPECT_NEAR(p.X(), x, tolerance);
	EXPECT_NEAR(p.Y(), y, tolerance);
	EXPECT_NEAR(p.Z(), z, tolerance);
}

class GeometryOps : public SceneNodeTest::SceneNodes
{
protected:
	// A texture table with one (u, v) per entry, attached to the object when given.
	Vornic::CVornicTextureCoordinatesTable* Coordinates(const std::vector<std::pair<double, double>>& uv, Vornic::CVornic3DObject* object = nullptr)
	{
		// Without an object the table stays unattached, which lets a test use it as a baking
		// table.
		auto* table = Vornic::CVornicTextureCoordinatesTable::Create(m_doc, false);
		for (const auto& [u, v] : uv)
			table->PushBack(u, v);
		if (object != nullptr)
			object->SetTextureCoordinatesTable(table);
		return table;
	}
};

} // namespace GeometryOpsTest
