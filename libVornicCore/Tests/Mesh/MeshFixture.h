#pragma once

#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace MeshTest
{

// A document per test and geometries built from corner lists.
class Mesh : public ::testing::Test
{
public:
	// The unit cube around the origin as 8 shared corners (bit 0: x, bit 1: y, bit 2: z) and 12
	// triangles wound outwards.
	static std::vector<Vornic::CVornic3DVertex> CubeCorners()
	{
		std::vector<Vornic::CVornic3DVertex> corners;
		for (int i = 0; i < 8; ++i)
			corners.push_back({(i & 1) ? 0.5 : -0.5, (i & 2) ? 0.5 : -0.5, (i & 4) ? 0.5 : -0.5});
		return corners;
	}
	static std::vector<std::array<int, 3>> CubeTriangles()
	{
		return {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7},
			{1, 7, 5}};
	}

protected:
	void SetUp() override { m_doc = Vornic::CVornicDocument::Create(true); }
	void TearDown() override
	{
		Vornic::CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		Vornic::CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// A geometry over the given corner positions and triangles, with one normal per vertex
	// (0, 0, 1 unless given).
	Vornic::CVornicGeometry* Build(const std::vector<Vornic::CVornic3DVertex>& points, const std::vector<std::array<int, 3>>& triangles,
		const std::vector<Vornic::CVornic3DVertex>& normals = {})
	{
		Vornic::CVornicGeometry* g = Vornic::CVornicGeometry::Create(m_doc);
		g->SetVerticiesTable(Vornic::CVornicVerticiesTable::Create(m_doc, true));
		g->SetVerticiesNormalsTable(Vornic::CVornicVerticiesNormalsTable::Create(m_doc, true));
		g->SetPolygonsTable(Vornic::CVornicPolygonsTable::Create(m_doc));
		for (size_t i = 0; i < points.size(); ++i)
		{
			const Vornic::CVornic3DVertex& p = points[i];
			const Vornic::CVornic3DVertex n = i < normals.size() ? normals[i] : Vornic::CVornic3DVertex(0, 0, 1);
			g->VerticiesTable()->PushBack(p.X(), p.Y(), p.Z());
			g->VerticiesNormalsTable()->PushBack(n.X(), n.Y(), n.Z());
		}
		for (const auto& t : triangles)
			g->PolygonsTable()->AddPolygon(t[0], t[1], t[2]);
		return g;
	}

	Vornic::CVornicDocument* m_doc = nullptr;
};

} // namespace MeshTest
