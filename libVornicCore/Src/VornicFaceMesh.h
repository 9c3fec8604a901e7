#pragma once

#include "VornicBasicMesh.h"

#include <vector>

namespace Vornic
{

class CVornicGeometry;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// A read-only triangle view of some polygons of a geometry, over the vertex and normal tables
// the geometry had when the view was made.
class CVornicFaceMesh : public CVornicBasicMesh
{
public:
	CVornicFaceMesh(std::vector<int> polygonIndices, CVornicGeometry* geometry);
	~CVornicFaceMesh() override;

	void PushBackVertex(float, float, float) override {}
	void PushBackNormal(float, float, float) override {}
	void PushBackTexel(float, float) override {}
	void PushBackTriangle(int, int, int) override {}
	// Out-of-range indices leave the outputs unchanged.
	void GetVertexAt(int i, float& x, float& y, float& z) override;
	void GetNormalAt(int i, float& x, float& y, float& z) override;
	void GetTexelAt(int, float&, float&) override {}
	// Only polygons with exactly three corners answer.
	void GetTriangleAt(int i, int& a, int& b, int& c) override;
	int GetVertexCount() override;
	int GetTrianglesCount() override;
	bool TexelsExist() override { return false; }
	bool NormalsExist() override;

	CVornicGeometry* Geometry() const { return m_geometry; }

private:
	CVornicGeometry* m_geometry;
	std::vector<int> m_polygons;
	CVornicVerticiesTable* m_vertices;
	CVornicVerticiesNormalsTable* m_normals;
};

} // namespace Vornic
