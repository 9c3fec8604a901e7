#pragma once

#include "VornicBasicMesh.h"

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicPolyLinesTable;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// A mesh builder and view over five geometry tables of a document: vertices, normals, texture
// coordinates, polygons and polylines. The tables belong to their document; the builder owns none.
class CVornicMeshRef : public CVornicBasicMesh
{
public:
	// Five new empty tables in the document.
	explicit CVornicMeshRef(CVornicDocument* document);
	// A view over the object's tables, creating and attaching each one that is missing. A null
	// object is replaced by a new one in the temporary document.
	explicit CVornicMeshRef(CVornic3DObject* object);
	~CVornicMeshRef() override;

	// Gives the object a new geometry over the builder's tables, and the builder's texture
	// coordinates; a null object is ignored.
	void AssignTablesTo3DObject(CVornic3DObject* object);

	void PushBackVertex(float x, float y, float z) override;
	void PushBackNormal(float x, float y, float z) override;
	void PushBackTexel(float u, float v) override;
	void PushBackTriangle(int a, int b, int c) override;
	void PushBackLine(int& a, int& b) override;
	// Out-of-range indices leave the outputs unchanged; GetTriangleAt also for non-triangles.
	void GetVertexAt(int i, float& x, float& y, float& z) override;
	void GetNormalAt(int i, float& x, float& y, float& z) override;
	void GetTexelAt(int i, float& u, float& v) override;
	void GetTriangleAt(int i, int& a, int& b, int& c) override;
	void GetLineAt(int i, int& a, int& b) override;
	int GetVertexCount() override;
	// Counts every polygon, also those that are not triangles.
	int GetTrianglesCount() override;
	int GetLinesCount() override;
	// True when the table is not empty and holds one entry per vertex.
	bool TexelsExist() override;
	bool NormalsExist() override;

	CVornicVerticiesTable* VerticiesTable() const { return m_vertices; }
	CVornicVerticiesNormalsTable* VerticiesNormalsTable() const { return m_normals; }
	CVornicTextureCoordinatesTable* TextureCoordinatesTable() const { return m_textureCoordinates; }
	CVornicPolygonsTable* PolygonsTable() const { return m_polygons; }
	CVornicPolyLinesTable* PolyLinesTable() const { return m_lines; }

private:
	CVornicVerticiesTable* m_vertices = nullptr;
	CVornicVerticiesNormalsTable* m_normals = nullptr;
	CVornicTextureCoordinatesTable* m_textureCoordinates = nullptr;
	CVornicPolygonsTable* m_polygons = nullptr;
	CVornicPolyLinesTable* m_lines = nullptr;
};

} // namespace Vornic
