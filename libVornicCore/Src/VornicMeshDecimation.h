#pragma once

#include "VornicMeshDecimator.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// The tables a decimation reads or writes; they belong to their document.
struct TableCollection
{
	CVornicVerticiesTable* vertices = nullptr;
	CVornicPolygonsTable* polygons = nullptr;
	// May be null.
	CVornicVerticiesNormalsTable* normals = nullptr;
	// May be null.
	CVornicTextureCoordinatesTable* textureCoordinates = nullptr;
};

// Connects the edge-collapse decimator to the library's tables: copies them into single-precision
// arrays, decimates with targets derived from a ratio and writes the simplified mesh back.
class CVornicMeshDecimation : public VornicMeshDecimation::MeshDecimator
{
public:
	using Vec3f = VornicMeshDecimation::Vec3<float>;
	using Vec2f = VornicMeshDecimation::Vec2<float>;
	using Vec3i = VornicMeshDecimation::Vec3<int>;

	CVornicMeshDecimation();
	~CVornicMeshDecimation() override;

	void MeshReleaseMemory() { ReleaseMemory(); }
	// Copies the arrays and initialises the decimator on the copies; empty normals or texture
	// coordinates are passed as none.
	void InitializeVariables(std::vector<Vec3f> positions, std::vector<Vec3f> normals, std::vector<Vec2f> texCoords,
		std::vector<Vec3i> triangles);
	// Decimates with the targets and error bound set by the table form of MeshReduction.
	bool Decimate();
	bool Decimate(unsigned long targetVertices, unsigned long targetTriangles, double errorBound);
	void GetSimplifiedMeshData(Vec3f* positions, Vec3f* normals, Vec2f* texCoords, Vec3i* triangles) const;
	// The simplified mesh as vectors of the live sizes (normals and texture coordinates empty when
	// the decimator holds none).
	void LoadReducedData(std::vector<Vec3f>& positions, std::vector<Vec3f>& normals, std::vector<Vec2f>& texCoords,
		std::vector<Vec3i>& triangles);

	// A new decimation (owned by the caller) over the tables, ready for Decimate(): ratio is the
	// fraction to remove (clamped to [0, 1]) and also the error bound; null for a ratio that is not
	// a number. Polygons of more than three corners are split into triangles.
	static CVornicMeshDecimation* MeshReduction(TableCollection tables, double ratio, void (*progress)(double));
	// Writes the decimated mesh into new tables of the document. Normal and texture-coordinate
	// slots whose data is empty keep what the caller put there.
	void CreateAndFillSimplifiedTables(TableCollection& out, CVornicDocument* document);
	// Decimates the object's geometry in place, keeping keepFraction (clamped to [0, 1]) of its
	// vertices and triangles; a geometry that other objects show is made the object's own first.
	// Null, with nothing changed, for a null object or a fraction that is not a number.
	static CVornic3DObject* MeshReduction(CVornic3DObject* object, double keepFraction);

	int TargetVertexCount() const { return m_targetVertices; }
	int TargetTriangleCount() const { return m_targetTriangles; }
	double ErrorBound() const { return m_errorBound; }

private:
	std::vector<Vec3f> m_positions;
	std::vector<Vec3f> m_normals;
	std::vector<Vec2f> m_texCoords;
	std::vector<Vec3i> m_triangles;
	int m_targetVertices = 0;
	int m_targetTriangles = 0;
	double m_errorBound = 0.0;
};

} // namespace Vornic
