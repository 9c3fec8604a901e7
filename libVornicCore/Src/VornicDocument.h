#pragma once

#include "VornicEntityType.h"
#include "VornicID.h"
#include "VornicUnit.h"
#include "VornicPtr.h"
#include "VornicString.h"
#include "VornicUUID.h"

#include <iosfwd>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicBoundingBox;
class CVornicEntity;
class CVornicGeneralEntity;
class CVornicGeneralEntityProxy;
class CVornicNodePath;
class CVornicSceneNode;
class CVornicTexture;

class CVornicTransformNode;
class CVornic3DObject;
class CVornicGeometry;
class CVornic2DGeometry;
class CVornicMaterial;
class CVornicTransform;
class CVornicVerticiesTable;
class CVornicVerticiesNormalsTable;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicCamera;
class CVornicEmitter;
class CVornicImage;
class CVornicDocumentInstance;
class CVornicDecal;
class CVornicLightSource;
class CVornicLight;
class CVornicBSpline;
class CVornicChar3D;
class CVornicString3D;
class CVornicString3DInfo;
class CVornicMaterialGroup;
class CVornicSectionPlane;
class CVornicDecalObject;
class CVornicAnnotation;
class CVornicPolyLinesTable;
class CVornicBasicShapeObject;
class CVornicLinePath;
class CVornicSkeletonJoint;
class CVornicSceneNodeQuery;
class CVornicMorphController;

// The element classes of the document's tables, one per entity type.
template <typename T>
inline constexpr bool IsTableElement = std::disjunction_v<std::is_same<T, CVornicTransformNode>, std::is_same<T, CVornic3DObject>,
	std::is_same<T, CVornicGeometry>, std::is_same<T, CVornic2DGeometry>, std::is_same<T, CVornicMaterial>, std::is_same<T, CVornicTransform>,
	std::is_same<T, CVornicVerticiesTable>, std::is_same<T, CVornicVerticiesNormalsTable>, std::is_same<T, CVornicPolygonsTable>,
	std::is_same<T, CVornicTextureCoordinatesTable>, std::is_same<T, CVornicCamera>, std::is_same<T, CVornicEmitter>, std::is_same<T, CVornicImage>,
	std::is_same<T, CVornicDocumentInstance>, std::is_same<T, CVornicDecal>, std::is_same<T, CVornicLightSource>, std::is_same<T, CVornicLight>,
	std::is_same<T, CVornicBSpline>, std::is_same<T, CVornicChar3D>, std::is_same<T, CVornicString3D>, std::is_same<T, CVornicString3DInfo>,
	std::is_same<T, CVornicMaterialGroup>, std::is_same<T, CVornicSectionPlane>, std::is_same<T, CVornicDecalObject>,
	std::is_same<T, CVornicAnnotation>, std::is_same<T, CVornicPolyLinesTable>, std::is_same<T, CVornicBasicShapeObject>,
	std::is_same<T, CVornicLinePath>, std::is_same<T, CVornicSkeletonJoint>, std::is_same<T, CVornicSceneNodeQuery>,
	std::is_same<T, CVornicMorphController>>;
class CVornicBasicGeneralMaterial;
class CVornicMatrix;
class CVornicTablesCollection;

// A document: its UUID, one table of entities per entity type (indexes are identities, a
// destroyed entity leaves a null slot; index 0 holds the table's default entity) and the set of
// its general entities' proxies. The document owns the entities of its tables.
class CVornicDocument
{
public:
	// A document with a new UUID, registered in the container and made the active document.
	static CVornicDocument* Create(bool initialize);

	CVornicDocument();
	~CVornicDocument();

	CVornicDocument(const CVornicDocument&) = delete;
	CVornicDocument& operator=(const CVornicDocument&) = delete;

	CVornicUUID& UUID();
	// The container keeps its registration under the former UUID.
	void SetUUID(const CVornicUUID& uuid);

	// Creates the default index-0 entity of every table whose table is still empty.
	void Initialize();
	// Deletes every entity and every general entity of the document.
	void Destroy();
	// Destroy, then Initialize.
	void Reset();

	// Appends the entity to the table of its type; answers its index (0 for null, for an entity
	// of no table and while the document is prepared for writing).
	unsigned int Store(CVornicEntity* entity);
	// The entity at the index of the type's table, or null.
	CVornicEntity* EntityAt(enumEntityType type, unsigned int index) const;
	unsigned int TableSize(enumEntityType type) const;
	// Takes the entity at the index out of its table (the slot stays, null) and hands it over.
	CVornicEntity* TakeEntityAt(enumEntityType type, unsigned int index);
	// The table slot of an entity type (its bit position), or -1 for a value that is not one bit.
	static int TableOf(enumEntityType type);
	// Deletes the table's entities and empties it.
	void ClearTable(enumEntityType type);
	// Appends an empty slot (an absent entity of a read table).
	void AppendEmptySlot(enumEntityType type);

	// Typed accessors: the entry at the index (may be null), null past the end.
	CVornicTransformNode* TransformNodes(unsigned int index) const;
	CVornic3DObject* Objects(unsigned int index) const;
	CVornicGeometry* Geometries(unsigned int index) const;
	CVornic2DGeometry* Geometries2D(unsigned int index) const;
	CVornicMaterial* Materials(unsigned int index) const;
	CVornicTransform* Transforms(unsigned int index) const;
	CVornicVerticiesTable* VerticiesTables(unsigned int index) const;
	CVornicVerticiesNormalsTable* VerticiesNormalsTables(unsigned int index) const;
	CVornicPolygonsTable* PolygonsTables(unsigned int index) const;
	CVornicTextureCoordinatesTable* TextureCoordinatesTables(unsigned int index) const;
	CVornicCamera* Cams(unsigned int index) const;
	CVornicEmitter* Emitter(unsigned int index) const;
	CVornicImage* Images(unsigned int index) const;
	CVornicDocumentInstance* DocumentsInstances(unsigned int index) const;
	CVornicDecal* Decals(unsigned int index) const;
	CVornicLightSource* LightSources(unsigned int index) const;
	CVornicLight* Lights(unsigned int index) const;
	CVornicBSpline* BSplines(unsigned int index) const;
	CVornicChar3D* Chars3D(unsigned int index) const;
	CVornicString3D* String3D(unsigned int index) const;
	CVornicString3DInfo* String3DInfo(unsigned int index) const;
	CVornicMaterialGroup* MaterialGroup(unsigned int index) const;
	CVornicSectionPlane* SectionPlane(unsigned int index) const;
	CVornicDecalObject* DecalObject(unsigned int index) const;
	CVornicAnnotation* Annotations(unsigned int index) const;
	CVornicPolyLinesTable* PolyLinesTable(unsigned int index) const;
	CVornicBasicShapeObject* BasicShapeObject(unsigned int index) const;
	CVornicLinePath* LinePath(unsigned int index) const;
	CVornicSkeletonJoint* SkeletonJoints(unsigned int index) const;
	CVornicSceneNodeQuery* SceneNodeQuery(unsigned int index) const;
	CVornicMorphController* MorphController(unsigned int index) const;

	// Appends every entry of the table, index 0 and null entries included; out is not cleared.
	void ListEntities(std::vector<CVornicTransformNode*>& out) const;
	void ListEntities(std::vector<CVornic3DObject*>& out) const;
	void ListEntities(std::vector<CVornicGeometry*>& out) const;
	void ListEntities(std::vector<CVornic2DGeometry*>& out) const;
	void ListEntities(std::vector<CVornicMaterial*>& out) const;
	void ListEntities(std::vector<CVornicTransform*>& out) const;
	void ListEntities(std::vector<CVornicVerticiesTable*>& out) const;
	void ListEntities(std::vector<CVornicVerticiesNormalsTable*>& out) const;
	void ListEntities(std::vector<CVornicPolygonsTable*>& out) const;
	void ListEntities(std::vector<CVornicTextureCoordinatesTable*>& out) const;
	void ListEntities(std::vector<CVornicCamera*>& out) const;
	void ListEntities(std::vector<CVornicEmitter*>& out) const;
	void ListEntities(std::vector<CVornicImage*>& out) const;
	void ListEntities(std::vector<CVornicDocumentInstance*>& out) const;
	void ListEntities(std::vector<CVornicDecal*>& out) const;
	void ListEntities(std::vector<CVornicLightSource*>& out) const;
	void ListEntities(std::vector<CVornicLight*>& out) const;
	void ListEntities(std::vector<CVornicBSpline*>& out) const;
	void ListEntities(std::vector<CVornicChar3D*>& out) const;
	void ListEntities(std::vector<CVornicString3D*>& out) const;
	void ListEntities(std::vector<CVornicString3DInfo*>& out) const;
	void ListEntities(std::vector<CVornicMaterialGroup*>& out) const;
	void ListEntities(std::vector<CVornicSectionPlane*>& out) const;
	void ListEntities(std::vector<CVornicDecalObject*>& out) const;
	void ListEntities(std::vector<CVornicAnnotation*>& out) const;
	void ListEntities(std::vector<CVornicPolyLinesTable*>& out) const;
	void ListEntities(std::vector<CVornicBasicShapeObject*>& out) const;
	void ListEntities(std::vector<CVornicLinePath*>& out) const;
	void ListEntities(std::vector<CVornicSkeletonJoint*>& out) const;
	void ListEntities(std::vector<CVornicSceneNodeQuery*>& out) const;
	void ListEntities(std::vector<CVornicMorphController*>& out) const;
	// The same, chosen by the element class: ListEntities<CVornicCamera>(cameras).
	template <typename T>
		requires IsTableElement<T>
	void ListEntities(std::vector<T*>& out) const
	{
		ListEntities(out);
	}

	// The general entities' proxies (one counted reference each).
	std::pair<std::set<CVornicPtr<CVornicGeneralEntityProxy>>::iterator, bool> Insert(CVornicPtr<CVornicGeneralEntityProxy> proxy);
	void Remove(CVornicPtr<CVornicGeneralEntityProxy> proxy);
	const std::set<CVornicPtr<CVornicGeneralEntityProxy>>& GeneralEntityProxies() const;
	// The proxies in the order they were inserted.
	std::vector<CVornicGeneralEntityProxy*> GeneralEntityProxiesInOrder() const;

	// The active camera: the default camera while none is set.
	CVornicID& ActiveCameraID() { return m_activeCamera; }
	// Remembers the camera's ID as the active camera; null clears it.
	void SetActiveCamera(CVornicCamera* camera);
	CVornicCamera* ActiveCamera() const;
	// The active image; the first call on a document without one creates it.
	CVornicID& ActiveImageID() { return m_activeImage; }
	CVornicImage* ActiveImage();
	void SetActiveImage(const CVornicImage* image);

	void SetSearchForTextures(bool search) { m_searchForTextures = search; }
	bool GetSearchForTextures() const { return m_searchForTextures; }

	// Document-wide flags and the instances that place this document.
	bool IsPartsAndAssembliesSet() const { return m_partsAndAssembliesSet; }
	void SetPartsAndAssembliesSet(bool set) { m_partsAndAssembliesSet = set; }
	bool& TexturesAttributesUsedFlag() { return m_texturesAttributesUsed; }
	bool& TexturesAttributesResetFlag() { return m_texturesAttributesReset; }
	void MarkAsCannotBeReseted(bool cannot) { m_canBeReseted = !cannot; }
	bool CanBeReseted() const { return m_canBeReseted; }
	void SetAsMaterialLibrary(bool library) { m_materialLibrary = library; }
	bool IsMaterialLibrary() const { return m_materialLibrary; }
	std::set<CVornicID>& InstancesReferencingThisDocument() { return m_instances; }
	void AddDocumentInstanceToInstancesReferencingThisDocument(CVornicDocumentInstance* instance);
	void RemoveDocumentInstanceFromInstancesReferencingThisDocument(CVornicDocumentInstance* instance);
	// Clears the list, then the IDs of the set that resolve to document instances, in set order.
	void ListInstancesReferencingThisDocument(std::vector<CVornicDocumentInstance*>& instances);
	CVornicUnit& OriginalLengthUnitRecord() { return m_unit; }
	int ReservedArchiveIntCount() const { return m_reservedIntegers; }

	// Preparing for writing: every table but the 3D-string settings is compacted to the live
	// entities the version can store (renumbered from 1, index 0 null), and restored exactly by
	// the undo. A second preparation before the undo changes nothing.
	void PrepareToWriteIntoArchive(unsigned int version);
	void PrepareToWriteIntoArchiveUndo(unsigned int version);
	bool IsPreparedForWriting() const;

	// The document body of a .sim file.
	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool ReadFromArchive(CVornicArchiveBase* archive);
	bool WriteMaterialsIntoArchive(CVornicArchiveBase* archive);
	bool ReadMaterialsFromArchive(CVornicArchiveBase* archive);
	long CountArchiveProgressUnits() const;
	void ListSavableEntities(std::vector<CVornicGeneralEntity*>& out) const;

	// Scene queries. Walks through document instances enter placed documents through
	// CVornicPlacementScope: a document placing itself, directly or further down, is not entered
	// again.
	void ListAllSceneNodes(std::vector<CVornicSceneNode*>& out, bool recursive) const;
	void ListRootSceneNodes(std::vector<CVornicSceneNode*>& out) const;
	unsigned int getNumRootSceneNodes() const;
	// Copies at most capacity root nodes into the array; answers how many were copied.
	unsigned int getRootSceneNodes(CVornicSceneNode** roots, unsigned int capacity) const;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int excludedTypes) const;
	CVornicBoundingBox BoundingBox(int excludedTypes) const;
	void ListAllReferencedMaterials(std::vector<CVornicMaterial*>& out, bool skipDeleted, bool usedOnly) const;
	void ListAllReferencedTextures(std::vector<CVornicTexture*>& out, bool includeEmpty, bool skipDeleted, bool usedOnly) const;
	void ListAllReferencedTextures(std::multimap<CVornicTexture, CVornicMaterial*>& textures, bool includeEmpty, bool skipDeleted,
		bool usedOnly) const;
	void ListAllReferencedCams(std::vector<CVornicCamera*>& out, bool skipDeleted) const;
	void ListAllReferencedPaths(std::vector<CVornicLinePath*>& out, bool skipDeleted) const;
	void ListAllReferencedLights(std::vector<CVornicLightSource*>& out, bool skipDeleted) const;
	// Replaces the list by the paths of the shown, non-portal area lights.
	void ListAllReferencedShownAreaLightPaths(std::vector<CVornicNodePath>& paths, bool skipDeleted) const;
	void ListAllReferencedSceneNodes(std::vector<CVornicSceneNode*>& out, bool includeHidden, bool includeDeleted) const;
	bool HasVisibleVerticies() const;
	void List3DObjectsSharingGeometyDefinitionID(std::vector<std::vector<CVornic3DObject*>>& groups) const;
	void ListAllSceneBillboards(std::vector<CVornicSceneNode*>& out) const;
	void ListReachableDocuments(std::vector<CVornicDocument*>& documents) const;

	// Copies and entity transfer.
	void TransferIntoThisDocument(std::vector<CVornicGeneralEntity*>& entities);
	// A new (active, initialized) document holding copies of the live root subtrees; with the
	// flag the copy pass starts afresh, without it the pass of an earlier caller continues. Null for
	// a document that the copy is inside already (one that places itself).
	CVornicDocument* CreateTreeCopy(bool resetTables) const;
	// Copies the resources of the masked kinds that the root subtrees reference into the target
	// (null: each node's own document); false only when the first root's copy fails.
	bool CreateReferencedResourcesCopy(CVornicDocument* target, unsigned int typeMask, bool resetTables) const;

	// Maintenance: normals, length unit, texture placement, unused materials, deletion of the
	// whole scene, referenced entities and loading into a tables collection.
	void GenerateNormals(bool regenerate);
	std::vector<CVornicVerticiesNormalsTable*> GuaranteeCorrectNormals();
	enumLengthUnit OriginalLengthUnit() const;
	void SetOriginalLengthUnit(enumLengthUnit unit);
	void ApplyUnitToDocument();
	void UseTextureAttributesIn(CVornic3DObject* object, CVornicBasicGeneralMaterial* material);
	void UseTexturesAttributes();
	void ResetTexturesAttributes();
	void ApplyTexturesAttributes();
	void SetTexturesPath(CVornicString path);
	void DeleteUnsedMaterials();
	void FixMaterials();
	void MarkAsDeleted(bool deleted);
	void ListAllReferencedEntities(std::set<CVornicEntity*>& entities, unsigned int typeMask) const;
	void ListAllReferencedEntities(std::vector<CVornicEntity*>& entities, unsigned int typeMask) const;
	void LoadIntoTablesCollection(CVornicTablesCollection& collection, CVornicMatrix& matrix, std::vector<CVornicTablesCollection>* decalCollections);
	// Instances: 3D objects sharing one vertex table, and their combination into single objects.
	void ListInstances(std::vector<std::vector<CVornic3DObject*>>& groups, bool sameTextureCoordinates, bool skipHidden, bool skipDeleted) const;
	void CombineInstances(int minimumInstances, int maximumVertices, bool includeHidden, bool includeDeleted);
	// Parts and assemblies over the whole document; folding and removal of empty groups.
	void SetPartsAndAssemblies(std::set<CVornicTransform*>& usedTransforms);
	void FixUnusedAssembly(CVornicSceneNode* node);
	void CleanUnusedTransformNodes(std::set<CVornicTransform*>& usedTransforms);
	// Identical materials and missing texture coordinates.
	static void IdentifyRedundantMaterials(std::vector<CVornicMaterial*>& materials, std::map<CVornicMaterial*, std::vector<CVornicMaterial*>>& redundant);
	void MergeIdenticalMaterials();
	void GenerateTextureCoordinatesForThoseWithNone(std::set<CVornicTextureCoordinatesTable*>* generated);

	// A plain-text inventory of the tables, for inspection.
	void Print(CVornicString path) const;
	void Print(std::ostream& out) const;

private:
	void GenerateNormals(bool regenerate, std::set<CVornicDocument*>& done);
	struct SavedTable;

	CVornicUUID m_uuid;
	std::vector<CVornicEntity*> m_tables[kVornicEntityTableCount];
	bool m_searchForTextures = true;
	CVornicID m_activeCamera;
	CVornicID m_activeImage;
	bool m_partsAndAssembliesSet = false;
	bool m_texturesAttributesUsed = false;
	bool m_texturesAttributesReset = false;
	bool m_materialLibrary = false;
	std::set<CVornicID> m_instances;
	// The full tables saved while the document is prepared for writing (null: not prepared).
	std::vector<CVornicEntity*>* m_savedTables[kVornicEntityTableCount] = {};
	int m_reservedIntegers = 85;
	bool m_canBeReseted = true;
	CVornicUnit m_unit;
	std::set<CVornicPtr<CVornicGeneralEntityProxy>> m_proxies;
	// The order in which the proxies were inserted: what is written follows it, not addresses.
	std::map<const CVornicGeneralEntityProxy*, uint64_t> m_proxyOrder;
	uint64_t m_nextProxyOrder = 0;
};

} // namespace Vornic
