#pragma once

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

private:
	// Appends a copy of vertex i (and of its normal and texture coordinate) and answers its index.
	unsigned long DuplicateVertex(unsigned long i, CVornicTextureCoordinatesTable* texture);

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
