#pragma once

#include "Vornic3DVertex.h"

#include <OpenNurbsLite/ON_Mesh.h>

#include <map>

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicMaterial;
class CVornicPolyLinesTable;
class CVornicPolygonsTable;
class CVornicRigGeometryTable;
class CVornicSceneNode;
class CVornicTextureCoordinatesTable;
class CVornicTransform;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// A float mesh with the two vertex-welding operations the library relies on.
class CVornicON_Mesh : public ON_Mesh
{
public:
	~CVornicON_Mesh() override;

	// Merges vertices equal in position (and in normal, texture coordinate, colour and curvature
	// unless ignored); true when at least one vertex was merged. Faces that became degenerate are
	// removed and faceMap receives new face index -> old face index for every kept face.
	bool CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>& faceMap);
	// Merges vertices closer than the tolerance's length inside bands of width tolerance.x along
	// x; true when the vertex count went down. The double is not used.
	bool CombineCoincidentVertices(ON_3fVector tolerance, double unused);
};

// The tables that ExteractFromVornicMesh creates; they belong to their document.
struct MeshTableCollection
{
	CVornicVerticiesTable* vertices = nullptr;
	CVornicPolygonsTable* polygons = nullptr;
	CVornicVerticiesNormalsTable* normals = nullptr;
	// Null when the mesh has no texture coordinates.
	CVornicTextureCoordinatesTable* textureCoordinates = nullptr;
};

// The bridge between the library's geometry tables and the float mesh.
class CVornicMesh
{
public:
	CVornicMesh();
	~CVornicMesh();
	CVornicMesh(const CVornicMesh&) = delete;
	CVornicMesh& operator=(const CVornicMesh&) = delete;

	CVornicON_Mesh* Mesh() const { return m_mesh; }

	// Copies the tables into the (empty) mesh; null tables are skipped. Face i is polygon i: a
	// polygon of other than three or four corners becomes a degenerate triangle of its first
	// corners so that the numbering holds.
	void FillIntoVornicMesh(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
		CVornicTextureCoordinatesTable* textureCoordinates);
	bool CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>& faceMap);
	bool CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates);
	bool CombineCoincidentVertices(CVornic3DVertex tolerance, double unused);

	// A new 3D object of the active document holding the mesh; null when it has no faces or vertices.
	CVornic3DObject* LoadMesh(CVornicMaterial* material, CVornicTransform* transform, CVornicSceneNode* parent);
	// New tables of the document holding the mesh; the collection is untouched for an empty mesh.
	void ExteractFromVornicMesh(MeshTableCollection& out, CVornicDocument* document);

	// Renumbers polygons so that identical vertices (position, normal and texture coordinate unless
	// ignored) share one index; rebuilds the rig table for the new numbering when one is given: its
	// geometries move to the new table and the given one is deleted (the caller's pointer is then gone).
	static void CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals,
		CVornicPolygonsTable* polygons, CVornicTextureCoordinatesTable* textureCoordinates, bool ignoreTextureCoordinates,
		CVornicRigGeometryTable* rig);
	// The same for polyline segments, by position only.
	static void CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicPolyLinesTable* lines);
	// Polygons first (when any), then polylines (when any).
	static void CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals,
		CVornicPolygonsTable* polygons, CVornicPolyLinesTable* lines, CVornicTextureCoordinatesTable* textureCoordinates,
		bool ignoreTextureCoordinates);

private:
	// Steps shared by LoadMesh and ExteractFromVornicMesh: the tables of the mesh in the document.
	void BuildTables(CVornicDocument* document, MeshTableCollection& out);

	CVornicON_Mesh* m_mesh;
};

} // namespace Vornic
