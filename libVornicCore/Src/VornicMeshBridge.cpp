#include "VornicMeshBridge.h"

#include "Vornic3DPolygon.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <map>

namespace Vornic
{

void AppendTablesToONMesh(ON_Mesh& mesh, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	CVornicTextureCoordinatesTable* uv)
{
	if (vertices != nullptr)
		for (unsigned long i = 0; i < vertices->Size(); ++i)
			if (const CVornic3DVertex* v = vertices->At(i))
				mesh.m_V.push_back(ON_3fPoint{static_cast<float>(v->X()), static_cast<float>(v->Y()), static_cast<float>(v->Z())});
	if (normals != nullptr)
		for (unsigned long i = 0; i < normals->Size(); ++i)
			if (const CVornic3DVertex* n = normals->At(i))
				mesh.m_N.push_back(ON_3fVector{static_cast<float>(n->X()), static_cast<float>(n->Y()), static_cast<float>(n->Z())});
	if (uv != nullptr)
		for (unsigned long i = 0; i < uv->Size(); ++i)
			if (const CVornicTextureCoordinate* t = uv->At(i))
				mesh.m_T.push_back(ON_2fPoint{static_cast<float>(t->U()), static_cast<float>(t->V())});
	if (polygons != nullptr)
		for (unsigned int i = 0; i < polygons->Size(); ++i)
		{
			const CVornic3DPolygon* polygon = polygons->At(i);
			ON_MeshFace face;
			const unsigned int corners = polygon != nullptr ? polygon->NumberOfCorners() : 0;
			for (unsigned int c = 0; c < 4; ++c)
			{
				// A triangle repeats its third corner; other counts keep the face numbering with the
				// corners present (a degenerate face).
				const unsigned int source = corners == 0 ? 0 : std::min(c, corners >= 4 ? 3u : corners - 1);
				face.vi[c] = corners == 0 ? 0 : static_cast<int>(polygon->VertexIndex(source));
			}
			mesh.m_F.push_back(face);
		}
}

void FillIntoONMesh(ON_Mesh& mesh, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	CVornicTextureCoordinatesTable* uv)
{
	if (vertices == nullptr || normals == nullptr || polygons == nullptr)
		return;
	AppendTablesToONMesh(mesh, vertices, normals, polygons, uv);
}

void LoadNormalsFromON(const ON_Mesh& mesh, CVornicPolygonsTable* polygons, CVornicVerticiesNormalsTable* normals)
{
	if (polygons == nullptr)
		return;
	std::map<unsigned int, int> toMesh;
	for (unsigned int k = 0; k < polygons->Size() && k < mesh.m_F.size(); ++k)
	{
		const CVornic3DPolygon* polygon = polygons->At(k);
		if (polygon == nullptr)
			continue;
		const unsigned int corners = std::min(polygon->NumberOfCorners(), 4u);
		for (unsigned int c = 0; c < corners; ++c)
			toMesh[polygon->VertexIndex(c)] = mesh.m_F[k].vi[c];
	}
	if (normals == nullptr || toMesh.empty())
		return;
	for (const auto& [vertex, meshVertex] : toMesh)
	{
		if (meshVertex < 0 || static_cast<size_t>(meshVertex) >= mesh.m_N.size() || vertex >= normals->Size())
			continue;
		const ON_3fVector& n = mesh.m_N[static_cast<size_t>(meshVertex)];
		normals->ModifyAt(vertex, CVornic3DVertex(n.x, n.y, n.z));
	}
}

void LoadFromON(const ON_Mesh& mesh, CVornicTextureCoordinatesTable* uv)
{
	if (uv == nullptr)
		return;
	ResizeCoorTable(uv, static_cast<unsigned long>(mesh.m_T.size()));
	for (size_t i = 0; i < mesh.m_T.size(); ++i)
		uv->ModifyAt(static_cast<unsigned long>(i), mesh.m_T[i].x, mesh.m_T[i].y);
}

void ResizeTable(CVornicVerticiesNormalsTable* normals, unsigned long count)
{
	if (normals == nullptr)
		return;
	while (normals->Size() < count)
		normals->PushBack(0.0, 1.0, 0.0);
	while (normals->Size() > count)
		normals->RemoveLast();
}

void ResizeCoorTable(CVornicTextureCoordinatesTable* uv, unsigned long count)
{
	if (uv == nullptr)
		return;
	while (uv->Size() < count)
		uv->PushBack(0.0, 0.0);
	while (uv->Size() > count)
		uv->RemoveLast();
}

const ON_Xform* LoadMatrix(const CVornicMatrix* matrix, ON_Xform& xform)
{
	if (matrix == nullptr)
		return nullptr;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			xform[r][c] = matrix->M(r, c);
	return &xform;
}

} // namespace Vornic
