#pragma once

// Copies between the geometry's tables and a float mesh: face k of a mesh filled here is polygon
// k of the polygon table and mesh vertex i is table vertex i.

#include <OpenNurbsLite/ON_Mesh.h>
#include <OpenNurbsLite/ON_Xform.h>

namespace Vornic
{

class CVornicMatrix;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// Appends the tables to the (empty) mesh; nothing without a vertex, normal or polygon table. The
// texture table is optional. A polygon of other than three or four corners keeps its face place
// with a face of its first corners.
void FillIntoONMesh(ON_Mesh& mesh, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	CVornicTextureCoordinatesTable* uv);
// The same copy with every table optional.
void AppendTablesToONMesh(ON_Mesh& mesh, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	CVornicTextureCoordinatesTable* uv);
// Writes the mesh's vertex normals into the table by polygon corners: the table vertex at corner c
// of polygon k takes the normal of the mesh vertex at corner c of face k (the last such corner
// wins). Table vertices that no polygon uses keep their normals.
void LoadNormalsFromON(const ON_Mesh& mesh, CVornicPolygonsTable* polygons, CVornicVerticiesNormalsTable* normals);
// The texture table becomes the mesh's texture coordinates.
void LoadFromON(const ON_Mesh& mesh, CVornicTextureCoordinatesTable* uv);
// Grows with (0, 1, 0) normals or shrinks from the end to count entries.
void ResizeTable(CVornicVerticiesNormalsTable* normals, unsigned long count);
// Grows with (0, 0) or shrinks from the end to count entries.
void ResizeCoorTable(CVornicTextureCoordinatesTable* uv, unsigned long count);
// The matrix's entries in the transform, answered as the mesh transform; none without a matrix
// (the transform is then left as it was).
const ON_Xform* LoadMatrix(const CVornicMatrix* matrix, ON_Xform& xform);

} // namespace Vornic
