#pragma once

#include "Vornic3DVertex.h"
#include "VornicBoundingBox.h"
#include "VornicEntity.h"
#include "VornicGeneralID.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicFaceMesh;
class CVornicPolygonsTable;
class CVornicPolyLinesTable;
class CVornicRigGeometryTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// A geometry definition: the IDs of the tables that hold its vertices, normals, polygons and
// lines, the 3D objects that show it and a cached bounding box. Tables are shared; each keeps
// the reverse set of the geometries that name it.
class CVornicGeometry : public CVornicEntity
{
public:
	static CVornicGeometry* Create(CVornicDocument* document);
	// A unit cube centred on the origin, four vertices and one normal per face.
	static CVornicGeometry* CreateBox(CVornicDocument* document);

	CVornicGeometry();
	~CVornicGeometry() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_GEOMETRY; }
	void MarkAsDeleted(bool deleted) override;
	virtual CVornicGeometry* CreateCopy(CVornicDocument* document, bool deep);
	void ApplyCreateCopy(CVornicGeometry* target, CVornicDocument* document, bool deep);

	CVornicVerticiesTable* VerticiesTable() const;
	CVornicVerticiesNormalsTable* VerticiesNormalsTable() const;
	CVornicPolygonsTable* PolygonsTable() const;
	CVornicPolyLinesTable* PolyLinesTable() const;
	void SetVerticiesTable(CVornicVerticiesTable* table);
	void SetVerticiesNormalsTable(CVornicVerticiesNormalsTable* table);
	void SetPolygonsTable(CVornicPolygonsTable* table);
	void SetPolyLinesTable(CVornicPolyLinesTable* table);
	const CVornicGeneralID& RigGeometryTableID() const { return m_rig; }
	// The skinning table: setting it moves this geometry between the tables' referencing sets.
	CVornicRigGeometryTable* RigGeometryTable() const;
	void SetRigGeometryTable(CVornicRigGeometryTable* table);

	void Add3DObjectToObjectsReferencingThisGeometry(CVornic3DObject* object);
	void Remove3DObjectFromObjectsReferencingThisGeometry(CVornic3DObject* object);
	std::vector<CVornic3DObject*> ObjectsReferencingThisGeometry() const;

	CVornicBoundingBox BoundingBox();
	void InvalidateBoundingBox() { m_box.MarkAsValid(false); }
	void PushBackImportedPolygonsCount(uint64_t count);

	// Vertex normals from the faces (see the implementation for the weighting). With force the
	// normals are remade even when the normal table already matches the vertices; faces whose
	// normals meet at more than the angle (radians) get split vertices. New vertices extend the
	// texture table in step.
	bool GenerateNormals(bool force, bool keepExisting, double angle, CVornicTextureCoordinatesTable* texture);

	// Groups of polygon indices connected by shared edges (mode 0), shared vertices (mode 1) or
	// shared edges whose faces turn by less than the angle in degrees (mode 2). maxPerGroup 0
	// means unlimited.
	void ComputeConnectedFaces(std::vector<std::vector<int>>& groups, int mode, int maxPerGroup, double angleDeg);
	// Indexes of the vertex table that no polygon uses.
	// Appends one new face mesh per group of faces connected by edges turning less than 30
	// degrees; the caller owns them.
	void GetGeometryFacesMeshs(std::vector<CVornicFaceMesh*>& out);
	void ListUnusedVertexIndexes(std::vector<unsigned long>& out);
	bool Break(std::vector<CVornicGeometry*>& out, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document);

	// Texture projections: every vertex gets the coordinate of its projection (see the
	// implementation for the formulas). Box and cylinder projections split vertices at seams.
	bool ProjectPlanar(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame);
	bool ProjectBox(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame);
	bool ProjectSpherical(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame);
	bool ProjectCylindrical(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame, bool caps);

	// Projections over a box and axes. The matrix (or none) is the object's placement; the
	// split map, when given, receives source vertex -> the copy a seam repair appended (the
	// last copy when there were several), and the other tables that follow this geometry's
	// vertices are kept in step (FixTextureCoordsForGeneration).
	void CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, CVornicMatrix* matrix, CVornic3DVertex normal,
		CVornic3DVertex axis);
	// Planar mapping on the plane through origin with x along xAxis and y along normal x xAxis;
	// x in -width/2..width/2 and y in -height/2..height/2 map onto 0..1.
	void CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicMatrix* matrix, double width, double height, CVornic3DVertex origin,
		CVornic3DVertex normal, CVornic3DVertex xAxis);
	void CreateTextureCoordinatesBox(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, bool capped, CVornicMatrix* matrix,
		CVornic3DVertex normal, CVornic3DVertex axis, std::map<unsigned int, unsigned int>* split);
	void CreateTextureCoordinatesSphere(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, CVornicMatrix* matrix,
		std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis);
	void CreateTextureCoordinatesCylinder(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, double height, bool capped,
		CVornicMatrix* matrix, std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis);
	// After a projection duplicated vertices (key -> copy): the texture tables of the other
	// objects showing this geometry, and the normal tables of other geometries sharing its
	// polygons, grow to match and carry at each copy what they hold at its source.
	void FixTextureCoordsForGeneration(CVornicTextureCoordinatesTable* generated, std::map<unsigned int, unsigned int>& duplicates);
	const std::vector<uint64_t>& ImportedPolygonsCounts() const { return m_importedPolygonCounts; }

private:
	// Appends a copy of vertex i (and of its normal and texture coordinate) and answers its index.
	unsigned long DuplicateVertex(unsigned long i, CVornicTextureCoordinatesTable* texture);
	// While set, DuplicateVertex records source -> copy here.
	std::map<unsigned int, unsigned int>* m_splitRecord = nullptr;

	CVornicID m_vertices;
	CVornicID m_normals;
	CVornicID m_polygons;
	CVornicID m_lines;
	CVornicGeneralID m_rig;
	std::set<CVornicID> m_objects;
	CVornicBoundingBox m_box;
	std::vector<uint64_t> m_importedPolygonCounts;
};

} // namespace Vornic
