#pragma once

#include "Vornic3DVertex.h"
#include "VornicBoundingBox.h"
#include "VornicEntity.h"
#include "VornicGeneralID.h"

#include <OpenNurbsLite/ON_Xform.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornic3DPolygon;
class CVornicFaceMesh;
class CVornicMatrix;
class CVornicONArray;
class CVornicONTextureMapping;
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

	// Vertex normals from the faces. With force the normals are remade even when the normal table
	// already matches the vertices. The smooth rule (splitByAngle false) keeps the vertices and
	// gives each the normal of the faces around it, vertices equal in position, normal and (with a
	// texture table that holds entries) texture coordinate counting as one; the split rule gives
	// faces whose normals meet at more than the angle (radians) their own copies of a vertex,
	// appended to the vertex, normal and texture tables. True when normals were computed.
	bool GenerateNormals(bool force, bool splitByAngle, double angle, CVornicTextureCoordinatesTable* uvTable);

	// Groups of polygon indices connected by shared edges (mode 0), shared vertices (mode 1) or
	// shared edges whose faces turn by less than the angle in degrees (mode 2). maxPerGroup 0
	// means unlimited.
	void ComputeConnectedFaces(std::vector<std::vector<int>>& groups, int mode, int maxPerGroup, double angleDeg);
	// Appends one new face mesh per group of faces connected by edges turning less than 30
	// degrees; the caller owns them.
	void GetGeometryFacesMeshs(std::vector<CVornicFaceMesh*>& out);
	// Indexes of the vertex table, ascending, that no polygon or polyline of any geometry sharing
	// the vertex table uses.
	void ListUnUsedIndexes(std::vector<unsigned long>& out);
	// Per polygon, the unit mean of the normals at its first three corners.
	void ComputePolygonsNormals(std::vector<CVornic3DVertex>& out);
	// Flat within the angle (degrees); the mean polygon normal and the first corner of polygon 0.
	bool IsPlane(double angleDeg, CVornic3DVertex* normal, CVornic3DVertex* point);
	bool Break(std::vector<CVornicGeometry*>& out, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document);

	// Texture projections fill a table parallel to the vertex table (one coordinate per vertex)
	// by projecting the vertices onto a plane, a box, a sphere or a cylinder. The matrix (or none)
	// is the object's placement. The box, sphere and cylinder projections then repair polygons
	// that straddle box sides or the seam by giving stray corners copies of their vertices: unused
	// vertex slots first, then new slots at the end of the vertex, normal and texture tables
	// (tables shared with other geometries are first made private to this one). The split map,
	// when given, receives source vertex -> copy (the last copy when there were several), and the
	// other tables that follow this geometry's vertices are kept in step
	// (FixTextureCoordsForGeneration). Without a vertex, normal or polygon table the texture table
	// is emptied and nothing else changes.
	void CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, CVornicMatrix* matrix, CVornic3DVertex normal,
		CVornic3DVertex axis);
	// Planar mapping on the plane through origin with x along xAxis and y along normal x xAxis;
	// x in -width/2..width/2 and y in -height/2..height/2 map onto 0..1.
	void CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicMatrix* matrix, double width, double height, CVornic3DVertex origin,
		CVornic3DVertex normal, CVornic3DVertex xAxis);
	// Each vertex is mapped on the box side its normal points to (the faces across the normal's
	// axis only when capped); each polygon is then mapped on the side of its corner with the
	// lowest side number.
	void CreateTextureCoordinatesBox(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, bool capped, CVornicMatrix* matrix,
		CVornic3DVertex normal, CVornic3DVertex axis, std::map<unsigned int, unsigned int>* split);
	void CreateTextureCoordinatesSphere(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, CVornicMatrix* matrix,
		std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis);
	void CreateTextureCoordinatesCylinder(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, double height, bool capped,
		CVornicMatrix* matrix, std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis);
	// The surface parameters: the geometry has none of its own, so the coordinates the table holds
	// stand for them; the table is made parallel to the vertices.
	void CreateTextureCoordinatesSurface(CVornicTextureCoordinatesTable* table, CVornicMatrix* matrix);
	// The seam repair about the z axis through the centre: an edge whose U jumps by more than a
	// half beyond its turn about the axis crosses the seam, and its low-U corner gets a copy with
	// U + 1.
	void FixTextureCoordinatesTable(CVornic3DVertex center, CVornicTextureCoordinatesTable* table, std::map<unsigned int, unsigned int>* split);
	// The box repair: corners on another side than their polygon's get copies mapped on its side.
	void FixTextureCoordinatesTableForBoxGeneration(CVornicTextureCoordinatesTable* table, const CVornicONTextureMapping& mapping,
		const CVornicONArray& sides, std::map<unsigned int, unsigned int>* split);
	// After a projection duplicated vertices (key -> copy): the texture tables of the other
	// objects showing this geometry, and the normal tables of other geometries sharing its
	// polygons, grow to match and carry at each copy what they hold at its source.
	void FixTextureCoordsForGeneration(CVornicTextureCoordinatesTable* generated, std::map<unsigned int, unsigned int>& duplicates);
	const std::vector<uint64_t>& ImportedPolygonsCounts() const { return m_importedPolygonCounts; }

private:
	// The common steps of the projections: the table takes one coordinate per vertex. False (and
	// the table emptied) without the vertex, normal and polygon tables.
	bool MapTextureCoordinates(CVornicTextureCoordinatesTable* table, const CVornicONTextureMapping& mapping, const CVornicMatrix* matrix,
		CVornicONArray* sides);
	// The transform from the geometry's points into the mapping's frame.
	static ON_Xform ProjectionFrame(const CVornicONTextureMapping& mapping, const CVornicMatrix* matrix);
	void RepairSeam(const ON_Xform& frame, CVornicTextureCoordinatesTable* table, std::map<unsigned int, unsigned int>* split);
	// The vertex, normal and polygon tables that other geometries also use are replaced by copies.
	void MakeTablesPrivate(bool skipMissingPolygons);
	// A slot for a vertex copy: an unused one from the list, else new entries at the end of the
	// texture, normal and vertex tables (false when their indices disagree).
	bool TakeCopySlot(std::vector<unsigned long>& free, bool fromFront, CVornicTextureCoordinatesTable* table, unsigned long& slot);
	// The slot takes the coordinate, and the source's normal, position and skin weights.
	void FillCopySlot(unsigned long slot, unsigned long source, double u, double v, CVornicTextureCoordinatesTable* table);
	// The repaired polygons go to the table; the split map records every changed corner.
	void ApplyRepairedPolygons(std::map<unsigned int, CVornic3DPolygon>& working, CVornicTextureCoordinatesTable* table,
		std::map<unsigned int, unsigned int>* split);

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
