#pragma once

#include "VornicMatrix.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicGeometry;
class CVornicMaterial;
class CVornicPolyLinesTable;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// Builds one 3D object holding a transformed copy of the source's geometry per matrix. Every
// table and object it creates is stored in the source's document; the combiner owns nothing.
class CVornicInstanceCombiner
{
public:
	// The source must not be null; tables it lacks are created and attached to it first.
	CVornicInstanceCombiner(CVornic3DObject* source, std::vector<CVornicMatrix>& instanceMatrices);

	// One further copy per matrix of the list.
	void PerformCombine();
	// Appends one copy: vertices by the matrix, normals by its inverse transpose, polygons and
	// lines with their indexes raised past the vertices already there, coordinates unchanged.
	void LoadGeometry(CVornicMatrix& matrix);
	void LoadVerticies(CVornicMatrix& matrix);
	void LoadNormals(CVornicMatrix& normalMatrix);
	// Appends the source polygons with their indices raised by the offset, corner order reversed
	// when asked (the copy of a mirroring placement).
	unsigned long LoadPolygons(unsigned long offset, bool reversed = false);
	unsigned long LoadPolylines(unsigned long offset);
	void LoadTextureCoordinates();

	CVornic3DObject* combinedObject = nullptr;

private:
	std::vector<CVornicMatrix>& instanceMatrices;
	CVornicGeometry* m_sourceGeometry = nullptr;
	CVornicVerticiesTable* m_sourceVertices = nullptr;
	CVornicVerticiesNormalsTable* m_sourceNormals = nullptr;
	CVornicPolygonsTable* m_sourcePolygons = nullptr;
	CVornicPolyLinesTable* m_sourcePolylines = nullptr;
	CVornicTextureCoordinatesTable* m_sourceTextureCoordinates = nullptr;
	CVornicMaterial* m_sourceMaterial = nullptr;
	CVornicTextureCoordinatesTable* m_textureCoordinates = nullptr;
	CVornicVerticiesTable* m_vertices = nullptr;
	CVornicVerticiesNormalsTable* m_normals = nullptr;
	CVornicPolygonsTable* m_polygons = nullptr;
	CVornicPolyLinesTable* m_polylines = nullptr;
	CVornicGeometry* m_geometry = nullptr;
};

} // namespace Vornic
