/*
 * Presents a chosen set of a geometry's polygons through the basic mesh interface, and builds one
 * such view for each connected group of faces. The vertex and normal tables are looked up once, in
 * the constructor, while the polygon table is fetched again on each triangle query. Vertex numbers
 * refer to the geometry's whole vertex table, not to a smaller one local to the view.
 */
#include "VornicFaceMesh.h"

#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <climits>

namespace Vornic
{

CVornicFaceMesh::CVornicFaceMesh(std::vector<int> polygonIndices, CVornicGeometry* geometry)
	: m_geometry(geometry)
	, m_polygons(std::move(polygonIndices))
	, m_vertices(geometry != nullptr ? geometry->VerticiesTable() : nullptr)
	, m_normals(geometry != nullptr ? geometry->VerticiesNormalsTable() : nullptr)
{
}

CVornicFaceMesh::~CVornicFaceMesh() = default;

void CVornicFaceMesh::GetVertexAt(int i, float& x, float& y, float& z)
{
	if (m_vertices == nullptr || i < 0 || static_cast<unsigned long>(i) >= m_vertices->Size())
		return;
	const CVornic3DVertex* v = m_vertices->At(static_cast<unsigned long>(i));
	x = static_cast<float>(v->X());
	y = static_cast<float>(v->Y());
	z = static_cast<float>(v->Z());
}

void CVornicFaceMesh::GetNormalAt(int i, float& x, float& y, float& z)
{
	if (m_normals == nullptr || i < 0 || static_cast<unsigned long>(i) >= m_normals->Size())
		return;
	const CVornic3DVertex* v = m_normals->At(static_cast<unsigned long>(i));
	x = static_cast<float>(v->X());
	y = static_cast<float>(v->Y());
	z = static_cast<float>(v->Z());
}

// Goes through m_polygons first: with {7, 9} in it, triangle 1 is polygon 9. A caller that must
// notice a failed lookup has to preset a, b and c.
void CVornicFaceMesh::GetTriangleAt(int i, int& a, int& b, int& c)
{
	if (m_geometry == nullptr || i < 0 || static_cast<size_t>(i) >= m_polygons.size())
		return;
	CVornicPolygonsTable* polygons = m_geometry->PolygonsTable();
	const int index = m_polygons[static_cast<size_t>(i)];
	if (polygons == nullptr || index < 0)
		return;
	const CVornic3DPolygon* p = polygons->At(static_cast<unsigned int>(index));
	if (p == nullptr || p->NumberOfCorners() != 3)
		return;
	a = static_cast<int>(p->VertexIndex(0));
	b = static_cast<int>(p->VertexIndex(1));
	c = static_cast<int>(p->VertexIndex(2));
}

int CVornicFaceMesh::GetVertexCount()
{
	if (m_vertices == nullptr)
		return 0;
	const unsigned long n = m_vertices->Size();
	return n > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Counts the view's polygons whatever their corner number, so a quad is counted although
// GetTriangleAt gives nothing for it.
int CVornicFaceMesh::GetTrianglesCount()
{
	return m_polygons.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_polygons.size());
}

bool CVornicFaceMesh::NormalsExist()
{
	// There must be one normal per vertex: 24 vertices with 6 normals answer false.
	return m_normals != nullptr && m_vertices != nullptr && m_normals->Size() > 0 && m_normals->Size() == m_vertices->Size();
}

// Appends to out without clearing it. The caller owns the new meshes, which point back at this
// geometry.
void CVornicGeometry::GetGeometryFacesMeshs(std::vector<CVornicFaceMesh*>& out)
{
	std::vector<std::vector<int>> groups;
	ComputeConnectedFaces(groups, 2, 0, 30.0);
	for (const std::vector<int>& group : groups)
		out.push_back(new CVornicFaceMesh(group, this));
}

} // namespace Vornic
