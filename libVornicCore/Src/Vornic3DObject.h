#pragma once

#include "VornicGeneralID.h"
#include "VornicLightBakeData.h"
#include "VornicPtr.h"
#include "VornicEdge.h"
#include "VornicSceneNode.h"

#include <vector>

namespace Vornic
{

class CVornic2DGeometry;
class CVornicBasicVerticesTable;
class CVornicDecal;
class CVornicLoop;
class CVornicFaceMesh;
class CVornicGeometry;
class CVornicMaterial;
class CVornicMeshRef;
class CVornicMorphingTable;
class CVornicTextureCoordinatesTable;
class CVornicTransform;
class CVornicVerticiesNormalsTable;

// Resolves the texture table the target names, marks the target deleted with cascade, copies
// the source into it and marks it live; answers the old table.
CVornicTextureCoordinatesTable* ReplaceTableID(CVornicID& target, CVornicID& source);

// Lexicographic order of edges (first, then second vertex).
bool FillExternalEdges_CompareEdges(VornicEdgePair a, VornicEdgePair b);

// A scene node that shows a geometry or a 2D geometry with its material and texture tables.
// Every link is an ID resolved on access.
class CVornic3DObject : public CVornicSceneNode
{
public:
	static CVornic3DObject* Create(CVornicDocument* document);

	CVornic3DObject();
	~CVornic3DObject() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	enumEntityType EntityType() const override { return eEntityType_OBJECT; }
	CVornicString EntityTypeName() override { return CVornicString(L"3DGeom"); }
	void MarkAsDeleted(bool deleted) override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mode) override;
	CVornic3DObject* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	// Private copies in the document of the material (0x4), the geometry (0x8) and the decal
	// (0x1000) named by the mask, one per source entity for a whole copy operation (the scene
	// node's copy tables); the decal placement and coordinates are copied for each object.
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int typeMask) override;
	virtual void SynchronizeWith(const CVornic3DObject* source);

	void SetGeometry(const CVornicGeometry* geometry);
	// Skinned: the geometry has a rig-geometry table and the object hangs below a skeleton joint.
	bool isFlex() const override;
	// A mesh builder over the object's tables (it creates and attaches any missing table).
	CVornicMeshRef GeometryAsMesh3D();
	// Gives the object a new geometry over the builder's tables.
	void SetGeometry(CVornicMeshRef mesh);
	CVornicGeometry* Geometry() const;
	// The object's geometry, made its own first when another live object shows it (or, with
	// ownTables, when another geometry shares one of its vertex, normal or polygon tables): the
	// object then gets a copy, shallow (the tables shared) or, with ownTables, deep. Null without
	// geometry.
	CVornicGeometry* PrivateGeometry(bool ownTables);
	void Set2DGeometry(const CVornic2DGeometry* geometry);
	CVornic2DGeometry* Get2DGeometry() const;
	void SetMaterial(CVornicMaterial* material);
	CVornicMaterial* Material() const;
	void SetTextureCoordinatesTable(CVornicTextureCoordinatesTable* table);
	CVornicTextureCoordinatesTable* TextureCoordinatesTable() const;
	void SetBakingTextureCoordinatesTable(CVornicTextureCoordinatesTable* table);
	CVornicTextureCoordinatesTable* BakingTextureCoordinatesTable() const;
	// The decal's own placement and texture coordinates on this object: setting marks the old one
	// deleted (with what it holds) and the new one not deleted. The int and the decal are not used.
	void SetDecalTransform(CVornicTransform* transform, int unused);
	CVornicTransform* DecalTransform(CVornicDecal* decal) const;
	void SetDecalTextureCoordinatesTable(CVornicTextureCoordinatesTable* table, int unused);
	CVornicTextureCoordinatesTable* DecalTextureCoordinatesTable(CVornicDecal* decal) const;
	// The decal the object's decal ID resolves to, or null (the index is not used).
	CVornicDecal* Decal(unsigned int index) const;
	// Makes the decal the object's own (null for none). Leaving another decal takes every user out
	// of it, not only this object; the stored decal ID is not marked live (deleting the object
	// before anything marks it leaves the decal). The slot is not used.
	void SetDecal(CVornicDecal* decal, int slot = 0);
	// The objects sharing this one's vertex table that pass an instance lister with these flags.
	// The first flag asks for the same texture-coordinate table (the material is not compared):
	// the texture projection asks without it, so that every object that shows the geometry counts
	// and a geometry another object shows is made private before vertices are added to it.
	void ListInstances(std::vector<CVornic3DObject*>& instances, bool sameTextureCoordinates, bool skipHidden, bool skipDeleted);
	void SetLightBakeData(CVornicPtr<CVornicLightBakeData> data) { m_lightBake = data; }
	CVornicPtr<CVornicLightBakeData> LightBakeData() const { return m_lightBake; }
	// The morphing table the object's general ID resolves to; setting one moves the object
	// between the tables' referencing sets.
	CVornicMorphingTable* MorphingTable() const;
	// Null only takes the object off its table's users: the ID keeps naming that table.
	void SetMorphingTable(CVornicMorphingTable* table);
	// Whether the object's morphing table has targets; false without a table.
	bool HasMorphingGeometry() const;

	void SetHasObjectBeenProcessedForEdgeGeneration(bool value) { m_processed = value; }
	bool HasObjectBeenProcessedForEdgeGeneration() const { return m_processed; }
	void SetAreEdgesHidden(bool value) { m_edgesHidden = value; }
	bool AreEdgesHidden() const { return m_edgesHidden; }
	void SetIsPortal(bool value) { m_portal = value; }
	bool IsPortal() const { return m_portal; }
	void SetIsBillboard(bool value) { m_billboard = value; }
	bool IsBillboard() const { return m_billboard; }

	bool GeometryIsMesh() const;
	bool GeometryIsLineSet() const;
	// The loop at the index of the 2D geometry's loops (vertices: the loops' vertex table), or
	// else, for a line set, the polyline table as a loop (vertices: the vertex table's storage);
	// null otherwise.
	CVornicLoop* GetLoopAt(int index, CVornicBasicVerticesTable*& vertices) const;
	// The object has one decal slot.
	int DecalSlot(CVornicDecal*) const { return 0; }
	CVornicString GeometyDefinitionID() const;
	CVornicString GeometyWithMaterialDefinitionID() const;
	CVornicString Geometry2DDefinitionID() const;

	// True when the normals, in world space, point against the winding of the first triangle
	// whose face normal is usable; the normals of the triangles before it count as well.
	bool DoesObjectNeedToFlipNormals();
	// Regenerates the normals of every 3D object under the nodes and flips those that point
	// against their winding. A table shared with objects that keep their normals is copied
	// first, and those objects move to a geometry of their own. Answers the tables changed or made.
	static std::vector<CVornicVerticiesNormalsTable*> GuaranteeCorrectNormals(std::vector<CVornicSceneNode*>& nodes);
	// Gives every object of the geometry a 2D geometry of loops along the mesh boundary (edges
	// used by one triangle), welded and grouped into straight runs, and sets their processed flag.
	void FillExternalEdges();
	// Appends the three edges of every triangle of the face mesh, translated through the map.
	static void GenerateEdges(std::vector<VornicEdgePair>& edges, CVornicFaceMesh* mesh, std::vector<int>& map);
	// Sorts all edges and appends those that occur once, filling the vertex adjacency.
	static void ExtractExternaledges(std::vector<VornicEdgePair>& out, std::vector<VornicEdgePair>& all, VornicVertexAdjacency& adjacency);
	// Merges the objects into a new one in the active document; the inputs are marked deleted.
	static CVornic3DObject* Merge3DObjects(std::vector<CVornic3DObject*> objects);
	// One new object per connected piece of the geometry; false when it has fewer than two.
	bool Break(std::vector<CVornic3DObject*>& pieces, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document);
	// Breaks the object and gathers the pieces under a new group node in its place; with
	// allInstances every instance of the object gets an instance of that group in its own place.
	// One group node per instance (null where an instance could not be made); empty when the
	// object does not break. The instances themselves are left in place.
	std::vector<CVornicSceneNode*> Break(int mode, bool allInstances, int maxPerGroup, double angleDeg, CVornicDocument* document);

private:
	CVornicID m_geometry;
	CVornicID m_material;
	CVornicID m_texture;
	CVornicID m_bakingTexture;
	CVornicID m_2dGeometry;
	CVornicID m_decal;
	CVornicID m_decalTransform;
	CVornicID m_decalTexture;
	CVornicGeneralID m_morphing;
	CVornicPtr<CVornicLightBakeData> m_lightBake;
	bool m_processed = false;
	bool m_edgesHidden = true;
	bool m_portal = false;
	bool m_billboard = false;
};

} // namespace Vornic
