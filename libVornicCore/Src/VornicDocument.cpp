/*
 * Keeps the document's entities in one pointer table per entity type, where an entity's position
 * is its index, and keeps general entities apart as counted proxies. Create registers a document
 * and can have Initialize put a default entity into each empty table; later entities arrive
 * through Store and are read back through the untyped or generated typed lookups. Writing is
 * bracketed by PrepareToWriteIntoArchive, which swaps in compacted, renumbered tables, and its
 * undo, which brings back the full ones. Between the two, Store refuses entities and index 0 of a
 * compacted table is null. Destroy runs the undo first, then deletes the tables in a fixed order
 * and the general entities last.
 */
#include "VornicDocument.h"

#include "VornicSceneNode.h"

#include <algorithm>

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicAnnotation.h"
#include "VornicArchiveBase.h"
#include "VornicBasicShapeObject.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicDecalObject.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicEmitter.h"
#include "VornicEntity.h"
#include "VornicGeneralEntity.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicGeometry.h"
#include "VornicImage.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMaterialGroup.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicMorphController.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSectionPlane.h"
#include "VornicSkeletonJoint.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

namespace
{

// The result is used directly as an array subscript, without a check for -1, so callers must pass
// a single valid table type, as the constants in this source do.
int Slot(enumEntityType type)
{
	return CVornicDocument::TableOf(type);
}

// Null has three causes here: an index past the end, an empty slot, or an entry that is not a T.
template <typename T>
T* TypedEntry(const std::vector<CVornicEntity*>& table, unsigned int index)
{
	return index < table.size() ? dynamic_cast<T*>(table[index]) : nullptr;
}

// Null entries are kept, so when out starts empty, out[i] is the entity at table index i. An entry
// of another class also becomes null instead of shifting its successors.
template <typename T>
void AppendTable(const std::vector<CVornicEntity*>& table, std::vector<T*>& out)
{
	out.reserve(out.size() + table.size());
	for (CVornicEntity* entity : table)
		out.push_back(dynamic_cast<T*>(entity));
}

// The tables in the order in which a document deletes its entities.
constexpr enumEntityType kDestroyOrder[] = {
	eEntityType_CAMERA,
	eEntityType_OBJECT,
	eEntityType_GEOMETRY,
	eEntityType_GEOMETRY2D,
	eEntityType_MATERIAL,
	eEntityType_TEXTURE_COORDINATES_TABLE,
	eEntityType_TRANSFORM,
	eEntityType_IMAGE,
	eEntityType_VERTICES_TABLE,
	eEntityType_VERTICES_NORMALS_TABLE,
	eEntityType_POLYGONS_TABLE,
	eEntityType_TRANSFORM_NODE,
	eEntityType_DOCUMENT_INSTANCE,
	eEntityType_DECAL,
	eEntityType_LIGHT_SOURCE,
	eEntityType_LIGHT,
	eEntityType_BSPLINE,
	eEntityType_CHAR3D,
	eEntityType_STRING3D,
	eEntityType_STRING3D_INFO,
	eEntityType_MATERIAL_GROUP,
	eEntityType_SECTION_PLANE,
	eEntityType_DECAL_OBJECT,
	eEntityType_ANNOTATION,
	eEntityType_POLYLINES_TABLE,
	eEntityType_BASIC_SHAPE_OBJECT,
	eEntityType_LINE_PATH,
	eEntityType_EMITTER,
	eEntityType_SKELETON_JOINT,
	eEntityType_SCENE_NODE_QUERY,
	eEntityType_MORPH_CONTROLLER,
};

// The tables that preparation for writing compacts, in processing order (every table but the
// 3D-string settings).
constexpr enumEntityType kPreparedTables[] = {
	eEntityType_TRANSFORM_NODE,
	eEntityType_OBJECT,
	eEntityType_GEOMETRY,
	eEntityType_GEOMETRY2D,
	eEntityType_MATERIAL,
	eEntityType_TRANSFORM,
	eEntityType_VERTICES_TABLE,
	eEntityType_VERTICES_NORMALS_TABLE,
	eEntityType_POLYGONS_TABLE,
	eEntityType_TEXTURE_COORDINATES_TABLE,
	eEntityType_CAMERA,
	eEntityType_IMAGE,
	eEntityType_DOCUMENT_INSTANCE,
	eEntityType_DECAL,
	eEntityType_LIGHT_SOURCE,
	eEntityType_LIGHT,
	eEntityType_BSPLINE,
	eEntityType_CHAR3D,
	eEntityType_STRING3D,
	eEntityType_MATERIAL_GROUP,
	eEntityType_SECTION_PLANE,
	eEntityType_DECAL_OBJECT,
	eEntityType_ANNOTATION,
	eEntityType_POLYLINES_TABLE,
	eEntityType_BASIC_SHAPE_OBJECT,
	eEntityType_LINE_PATH,
	eEntityType_EMITTER,
	eEntityType_SKELETON_JOINT,
	eEntityType_SCENE_NODE_QUERY,
	eEntityType_MORPH_CONTROLLER,
};

// Rebuilds the destination from the source. Preparing (keepAll clear): a null index-0 slot, then
// the live entities of a kind the version stores, each renumbered to its new position; dropped
// entities carry index 0. Restoring (keepAll set): the source again, every entity renumbered to
// its position, null slots kept in place so that no index moves.
void CopyVectorWithIDCorrection(const std::vector<CVornicEntity*>& source, std::vector<CVornicEntity*>& destination, unsigned int version,
	bool keepAll)
{
	// The source must be a different vector from the destination, which is emptied here before the
	// source is read.
	destination.clear();
	bool supported = true;
	// The entity at index 0 stands for its whole kind in the version test. If the table is empty
	// or that slot is null, the kind counts as supported.
	if (!keepAll && !source.empty() && source[0] != nullptr)
		supported = CVornicArchiveBase::IsSupportedByVersion(source[0], version);
	if (keepAll)
	{
		// An empty table is restored as empty. Preparing the same table gives one null slot
		// instead.
		if (source.empty())
			return;
		// The index-0 entity returns to its place without being renumbered; preparation did not
		// touch its ID either.
		destination.push_back(source[0]);
	}
	else
		destination.push_back(nullptr);
	// Example: the source D, A, null, B (deleted), C is prepared as null, A, C, with A=1, C=2 and
	// B=0. Restoring gives D, A, null, B, C again, with A=1, B=3 and C=4.
	for (size_t i = 1; i < source.size(); ++i)
	{
		CVornicEntity* entity = source[i];
		if (entity == nullptr)
		{
			if (keepAll)
				destination.push_back(nullptr);
			continue;
		}
		const bool dropped = !keepAll && (!supported || entity->IsDeleted());
		if (dropped)
		{
			entity->ModifyID(0);
			continue;
		}
		// The size before the append is the index the entity is about to take, so ID and position
		// agree.
		entity->ModifyID(static_cast<unsigned int>(destination.size()));
		destination.push_back(entity);
	}
}

} // namespace

// The UUID is generated before the container sees the document, because the container registers
// documents under their UUID. The document is already the active one when its default entities are
// created.
CVornicDocument* CVornicDocument::Create(bool initialize)
{
	auto* document = new CVornicDocument();
	document->m_uuid.Generate();
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(document);
	if (initialize)
		document->Initialize();
	return document;
}

CVornicDocument::CVornicDocument() = default;

CVornicDocument::~CVornicDocument()
{
	Destroy();
}

CVornicUUID& CVornicDocument::UUID()
{
	return m_uuid;
}

void CVornicDocument::SetUUID(const CVornicUUID& uuid)
{
	m_uuid = uuid;
}

// Type values are single bits, and the bit's position is the table number: 8 is shifted three
// times to reach 1 and gives slot 3. A value such as 6 has two bits, since 6 & 5 is 4, and gives
// -1. Zero must be turned away before the loop, which would never find a bit in it. A position at
// or beyond the table count also gives -1.
int CVornicDocument::TableOf(enumEntityType type)
{
	const unsigned int bits = static_cast<unsigned int>(type);
	if (type <= 0 || (bits & (bits - 1)) != 0)
		return -1;
	int slot = 0;
	while ((bits >> slot) != 1u)
		++slot;
	return slot < kVornicEntityTableCount ? slot : -1;
}

void CVornicDocument::Initialize()
{
	// One default entity per table, in this order. A table that already holds entries keeps them and
	// gets none: the default entity is the one at index 0, and one appended behind real entries would be
	// an ordinary entity (a stray root node in the scene, a second camera made the active one).
	auto once = [this](enumEntityType type, auto create) {
		// The size counts null slots too, so a table holding nothing but an empty slot is left
		// without a default entity.
		if (TableSize(type) == 0)
			create();
	};
	once(eEntityType_TRANSFORM, [this] { CVornicTransform::Create(this); });
	once(eEntityType_TRANSFORM_NODE, [this] { CVornicTransformNode::Create(this); });
	once(eEntityType_OBJECT, [this] { CVornic3DObject::Create(this); });
	once(eEntityType_MORPH_CONTROLLER, [this] { CVornicMorphController::Create(this); });
	once(eEntityType_GEOMETRY, [this] { CVornicGeometry::Create(this); });
	once(eEntityType_GEOMETRY2D, [this] { CVornic2DGeometry::Create(this); });
	once(eEntityType_MATERIAL, [this] { CVornicMaterial::Create(this); });
	once(eEntityType_VERTICES_TABLE, [this] { CVornicVerticiesTable::Create(this, true); });
	once(eEntityType_VERTICES_NORMALS_TABLE, [this] { CVornicVerticiesNormalsTable::Create(this, true); });
	once(eEntityType_POLYGONS_TABLE, [this] { CVornicPolygonsTable::Create(this); });
	once(eEntityType_TEXTURE_COORDINATES_TABLE, [this] { CVornicTextureCoordinatesTable::Create(this, true); });
	once(eEntityType_CAMERA, [this] { CVornicCamera::Create(this); });
	once(eEntityType_EMITTER, [this] { CVornicEmitter::Create(this); });
	once(eEntityType_IMAGE, [this] { CVornicImage::Create(this); });
	once(eEntityType_DOCUMENT_INSTANCE, [this] { CVornicDocumentInstance::Create(this); });
	once(eEntityType_DECAL, [this] { CVornicDecal::Create(this); });
	once(eEntityType_LIGHT_SOURCE, [this] { CVornicLightSource::Create(this, true); });
	// Lights are created by class name, so the default light's concrete class is chosen by this
	// string.
	once(eEntityType_LIGHT, [this] { CVornicLight::Create(this, CVornicString(L"CVornicBasicPointLight")); });
	once(eEntityType_BSPLINE, [this] { CVornicBSpline::Create(this); });
	once(eEntityType_CHAR3D, [this] { CVornicChar3D::Create(this); });
	once(eEntityType_STRING3D, [this] { CVornicString3D::Create(this); });
	once(eEntityType_STRING3D_INFO, [this] { CVornicString3DInfo::Create(this); });
	once(eEntityType_MATERIAL_GROUP, [this] { CVornicMaterialGroup::Create(this); });
	once(eEntityType_SECTION_PLANE, [this] { CVornicSectionPlane::Create(this); });
	once(eEntityType_DECAL_OBJECT, [this] { CVornicDecalObject::Create(this); });
	once(eEntityType_ANNOTATION, [this] { CVornicAnnotation::Create(this); });
	once(eEntityType_POLYLINES_TABLE, [this] { CVornicPolyLinesTable::Create(this); });
	once(eEntityType_BASIC_SHAPE_OBJECT, [this] { CVornicBasicShapeObject::Create(this); });
	once(eEntityType_LINE_PATH, [this] { CVornicLinePath::Create(this); });
	once(eEntityType_SKELETON_JOINT, [this] { CVornicSkeletonJoint::Create(this); });
	once(eEntityType_SCENE_NODE_QUERY, [this] { CVornicSceneNodeQuery::Create(this); });
	// Default IDs mean that none is set: ActiveCamera then answers camera 0, and ActiveImage
	// creates an image on its next call. The texture search flag, the unit, the resettable mark
	// and the set of referencing instances are not touched here or in Destroy, so they survive a
	// Reset.
	m_activeCamera = CVornicID();
	m_activeImage = CVornicID();
	m_partsAndAssembliesSet = false;
	m_texturesAttributesUsed = false;
	m_texturesAttributesReset = true;
	m_materialLibrary = false;
}

// Every table type must appear in kDestroyOrder, otherwise its entities are not deleted here. The
// undo call does nothing on a document that is not prepared, so it needs no condition.
void CVornicDocument::Destroy()
{
	// A prepared document first gets its full tables back, so that dropped entities are deleted.
	PrepareToWriteIntoArchiveUndo(0);
	// Both IDs are cleared before the deletions so that neither still names an entity that is
	// going away.
	m_activeCamera = CVornicID();
	m_activeImage = CVornicID();
	for (enumEntityType type : kDestroyOrder)
	{
		std::vector<CVornicEntity*>& table = m_tables[Slot(type)];
		for (size_t i = 0; i < table.size(); ++i)
		{
			CVornicEntity* entity = table[i];
			// The slot is emptied before the delete, so a lookup made during the entity's
			// destructor finds null and not a half-destroyed object.
			table[i] = nullptr;
			delete entity;
		}
		table.clear();
	}
	// Deleting a general entity takes its proxy out of the set, so the set is walked as a copy.
	std::vector<CVornicPtr<CVornicGeneralEntityProxy>> proxies(m_proxies.begin(), m_proxies.end());
	// The copied pointers each hold a reference, which keeps a proxy alive while its entity's
	// deletion removes it from the set.
	for (CVornicPtr<CVornicGeneralEntityProxy>& proxy : proxies)
	{
		CVornicGeneralEntity* entity = proxy->Entity();
		delete entity;
	}
	// Removes any proxies still in the set after the loop. The order counter is not reset, so
	// proxies inserted later continue the numbering.
	m_proxies.clear();
	m_proxyOrder.clear();
	// Copy tables map original nodes to their copies; none of this document's nodes may stay there.
	CVornicSceneNode::ResetCopyTables();
}

// Destroy leaves the tables at size zero, which is the condition under which Initialize creates
// the default entities again.
void CVornicDocument::Reset()
{
	Destroy();
	Initialize();
}

// Zero is ambiguous: it reports a refusal, but it is also the index of the first entity in an
// empty table. Storing is refused during preparation because the undo rebuilds the tables from
// their saved copies and would lose the new entry.
unsigned int CVornicDocument::Store(CVornicEntity* entity)
{
	if (entity == nullptr || IsPreparedForWriting())
		return 0;
	const int slot = TableOf(entity->EntityType());
	if (slot < 0)
		return 0;
	// No check is made for duplicates. Each slot counts as an owner, so an entity must be stored
	// only once or Destroy would delete it twice.
	m_tables[slot].push_back(entity);
	return static_cast<unsigned int>(m_tables[slot].size() - 1);
}

// While the document is prepared, the index refers to the compacted table, so an index remembered
// from before may name another entity.
CVornicEntity* CVornicDocument::EntityAt(enumEntityType type, unsigned int index) const
{
	const int slot = TableOf(type);
	if (slot < 0 || index >= m_tables[slot].size())
		return nullptr;
	return m_tables[slot][index];
}

// Null slots and the default entity are counted, so this is a bound for indexes and not the number
// of live entities.
unsigned int CVornicDocument::TableSize(enumEntityType type) const
{
	const int slot = TableOf(type);
	return slot < 0 ? 0 : static_cast<unsigned int>(m_tables[slot].size());
}

// The caller becomes the owner of the returned entity. Leaving the slot in place keeps the indexes
// of the entities behind it unchanged.
CVornicEntity* CVornicDocument::TakeEntityAt(enumEntityType type, unsigned int index)
{
	const int slot = TableOf(type);
	if (slot < 0 || index >= m_tables[slot].size())
		return nullptr;
	CVornicEntity* entity = m_tables[slot][index];
	m_tables[slot][index] = nullptr;
	return entity;
}

// The default entity at index 0 goes as well, so a later Initialize would create a new one.
void CVornicDocument::ClearTable(enumEntityType type)
{
	const int slot = TableOf(type);
	if (slot < 0)
		return;
	std::vector<CVornicEntity*> entities;
	// The swap empties the table before the first delete, so destructors that look into it find no
	// entries, not dangling pointers.
	entities.swap(m_tables[slot]);
	for (CVornicEntity* entity : entities)
		delete entity;
}

// The empty slot takes up an index, so entities appended afterwards keep the positions they are
// expected to have.
void CVornicDocument::AppendEmptySlot(enumEntityType type)
{
	const int slot = TableOf(type);
	if (slot >= 0)
		m_tables[slot].push_back(nullptr);
}

// Defines the typed accessor and the ListEntities overload of one table. The overloads differ only
// in the element class of the vector, so a class can be listed only once.
#define VORNIC_DOCUMENT_TABLE(Accessor, Class, Type) \
	Class* CVornicDocument::Accessor(unsigned int index) const \
	{ \
		return TypedEntry<Class>(m_tables[Slot(Type)], index); \
	} \
	void CVornicDocument::ListEntities(std::vector<Class*>& out) const \
	{ \
		AppendTable(m_tables[Slot(Type)], out); \
	}

// A new entity type needs a line here with matching declarations in the header, and entries in
// Initialize, kDestroyOrder and, if it is to be compacted for writing, kPreparedTables.
VORNIC_DOCUMENT_TABLE(TransformNodes, CVornicTransformNode, eEntityType_TRANSFORM_NODE)
VORNIC_DOCUMENT_TABLE(Objects, CVornic3DObject, eEntityType_OBJECT)
VORNIC_DOCUMENT_TABLE(Geometries, CVornicGeometry, eEntityType_GEOMETRY)
VORNIC_DOCUMENT_TABLE(Geometries2D, CVornic2DGeometry, eEntityType_GEOMETRY2D)
VORNIC_DOCUMENT_TABLE(Materials, CVornicMaterial, eEntityType_MATERIAL)
VORNIC_DOCUMENT_TABLE(Transforms, CVornicTransform, eEntityType_TRANSFORM)
VORNIC_DOCUMENT_TABLE(VerticiesTables, CVornicVerticiesTable, eEntityType_VERTICES_TABLE)
VORNIC_DOCUMENT_TABLE(VerticiesNormalsTables, CVornicVerticiesNormalsTable, eEntityType_VERTICES_NORMALS_TABLE)
VORNIC_DOCUMENT_TABLE(PolygonsTables, CVornicPolygonsTable, eEntityType_POLYGONS_TABLE)
VORNIC_DOCUMENT_TABLE(TextureCoordinatesTables, CVornicTextureCoordinatesTable, eEntityType_TEXTURE_COORDINATES_TABLE)
VORNIC_DOCUMENT_TABLE(Cams, CVornicCamera, eEntityType_CAMERA)
VORNIC_DOCUMENT_TABLE(Emitter, CVornicEmitter, eEntityType_EMITTER)
VORNIC_DOCUMENT_TABLE(Images, CVornicImage, eEntityType_IMAGE)
VORNIC_DOCUMENT_TABLE(DocumentsInstances, CVornicDocumentInstance, eEntityType_DOCUMENT_INSTANCE)
VORNIC_DOCUMENT_TABLE(Decals, CVornicDecal, eEntityType_DECAL)
VORNIC_DOCUMENT_TABLE(LightSources, CVornicLightSource, eEntityType_LIGHT_SOURCE)
VORNIC_DOCUMENT_TABLE(Lights, CVornicLight, eEntityType_LIGHT)
VORNIC_DOCUMENT_TABLE(BSplines, CVornicBSpline, eEntityType_BSPLINE)
VORNIC_DOCUMENT_TABLE(Chars3D, CVornicChar3D, eEntityType_CHAR3D)
VORNIC_DOCUMENT_TABLE(String3D, CVornicString3D, eEntityType_STRING3D)
VORNIC_DOCUMENT_TABLE(String3DInfo, CVornicString3DInfo, eEntityType_STRING3D_INFO)
VORNIC_DOCUMENT_TABLE(MaterialGroup, CVornicMaterialGroup, eEntityType_MATERIAL_GROUP)
VORNIC_DOCUMENT_TABLE(Annotations, CVornicAnnotation, eEntityType_ANNOTATION)
VORNIC_DOCUMENT_TABLE(PolyLinesTable, CVornicPolyLinesTable, eEntityType_POLYLINES_TABLE)
VORNIC_DOCUMENT_TABLE(BasicShapeObject, CVornicBasicShapeObject, eEntityType_BASIC_SHAPE_OBJECT)
VORNIC_DOCUMENT_TABLE(LinePath, CVornicLinePath, eEntityType_LINE_PATH)
VORNIC_DOCUMENT_TABLE(SkeletonJoints, CVornicSkeletonJoint, eEntityType_SKELETON_JOINT)
VORNIC_DOCUMENT_TABLE(SectionPlane, CVornicSectionPlane, eEntityType_SECTION_PLANE)
VORNIC_DOCUMENT_TABLE(DecalObject, CVornicDecalObject, eEntityType_DECAL_OBJECT)
VORNIC_DOCUMENT_TABLE(SceneNodeQuery, CVornicSceneNodeQuery, eEntityType_SCENE_NODE_QUERY)
VORNIC_DOCUMENT_TABLE(MorphController, CVornicMorphController, eEntityType_MORPH_CONTROLLER)

#undef VORNIC_DOCUMENT_TABLE

std::pair<std::set<CVornicPtr<CVornicGeneralEntityProxy>>::iterator, bool> CVornicDocument::Insert(CVornicPtr<CVornicGeneralEntityProxy> proxy)
{
	// Null is refused with the pair std::set uses for a failed insertion, but the iterator is
	// end() and must not be dereferenced.
	if (proxy.get() == nullptr)
		return {m_proxies.end(), false};
	auto result = m_proxies.insert(proxy);
	// Only a new proxy gets a number; inserting one again keeps its original place in the order.
	if (result.second)
		m_proxyOrder[proxy.get()] = m_nextProxyOrder++;
	return result;
}

// The parameter holds its own reference, so the proxy outlives both erasures. Removing an unknown
// proxy does nothing. A proxy that is removed and inserted again moves to the end: with A=0 and
// B=1, A returns as 2 and follows B.
void CVornicDocument::Remove(CVornicPtr<CVornicGeneralEntityProxy> proxy)
{
	m_proxyOrder.erase(proxy.get());
	m_proxies.erase(proxy);
}

// The set is sorted by pointer, which can differ from run to run, so the insertion numbers are
// used to give a repeatable order. The returned pointers hold no reference and are valid only
// while something else keeps the proxies alive.
std::vector<CVornicGeneralEntityProxy*> CVornicDocument::GeneralEntityProxiesInOrder() const
{
	std::vector<std::pair<uint64_t, CVornicGeneralEntityProxy*>> ordered;
	ordered.reserve(m_proxies.size());
	for (const CVornicPtr<CVornicGeneralEntityProxy>& proxy : m_proxies)
	{
		const auto found = m_proxyOrder.find(proxy.get());
		// A proxy without a number sorts last; the stable sort leaves several such proxies in set
		// order.
		ordered.emplace_back(found != m_proxyOrder.end() ? found->second : UINT64_MAX, proxy.get());
	}
	std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
	std::vector<CVornicGeneralEntityProxy*> out;
	out.reserve(ordered.size());
	for (const auto& entry : ordered)
		out.push_back(entry.second);
	return out;
}

// This is the live set, not a copy. Deleting a general entity while iterating over it would change
// it, which is why Destroy walks a copy.
const std::set<CVornicPtr<CVornicGeneralEntityProxy>>& CVornicDocument::GeneralEntityProxies() const
{
	return m_proxies;
}

// Each entity carries out its own move through its Store method; null entries are skipped.
void CVornicDocument::TransferIntoThisDocument(std::vector<CVornicGeneralEntity*>& entities)
{
	for (CVornicGeneralEntity* entity : entities)
		if (entity != nullptr)
			entity->Store(this);
}

void CVornicDocument::SetActiveCamera(CVornicCamera* camera)
{
	m_activeCamera = camera != nullptr ? camera->ID() : CVornicID();
}

// Camera 0 stands in only while no ID is set. An ID that does not lead to a camera gives null,
// without falling back. While the document is prepared, camera 0 is null too, because the camera
// table is compacted.
CVornicCamera* CVornicDocument::ActiveCamera() const
{
	if (m_activeCamera.IsDefault())
		return Cams(0);
	return dynamic_cast<CVornicCamera*>(m_activeCamera.Entity());
}

// Not const, because the first call creates an image in this document and remembers its ID; later
// calls resolve that ID.
CVornicImage* CVornicDocument::ActiveImage()
{
	if (m_activeImage.IsDefault())
	{
		CVornicImage* image = CVornicImage::Create(this);
		m_activeImage = image->ID();
		return image;
	}
	return dynamic_cast<CVornicImage*>(m_activeImage.Entity());
}

// Null is ignored and leaves the current image active, whereas SetActiveCamera clears its ID on
// null.
void CVornicDocument::SetActiveImage(const CVornicImage* image)
{
	if (image != nullptr)
		m_activeImage = image->ID();
}

// ---- Preparing for writing -------------------------------------------------------------------

bool CVornicDocument::IsPreparedForWriting() const
{
	// A single saved table is enough to count as prepared, so this turns false only when the undo
	// has restored the last one.
	for (const auto* saved : m_savedTables)
		if (saved != nullptr)
			return true;
	return false;
}

// Entity IDs change along with the tables, so whatever is written in this state refers to the
// compacted positions. Each call must be followed by the undo to get the dropped entities back.
void CVornicDocument::PrepareToWriteIntoArchive(unsigned int version)
{
	for (enumEntityType type : kPreparedTables)
	{
		const int slot = Slot(type);
		// Saving again would take the compacted table for the full one and lose the dropped
		// entities.
		if (m_savedTables[slot] != nullptr)
			continue;
		// The copy has to be made first, since the live table is the destination that gets cleared
		// and refilled.
		m_savedTables[slot] = new std::vector<CVornicEntity*>(m_tables[slot]);
		CopyVectorWithIDCorrection(*m_savedTables[slot], m_tables[slot], version, false);
	}
}

// The version has no effect on restoring, because the keep-all mode never tests it; Destroy passes
// 0 for that reason. Tables that were not saved are skipped.
void CVornicDocument::PrepareToWriteIntoArchiveUndo(unsigned int version)
{
	for (enumEntityType type : kPreparedTables)
	{
		const int slot = Slot(type);
		std::vector<CVornicEntity*>* saved = m_savedTables[slot];
		if (saved == nullptr)
			continue;
		m_savedTables[slot] = nullptr;
		CopyVectorWithIDCorrection(*saved, m_tables[slot], version, true);
		// Only the saved vector is freed; the entities it pointed to are back in the document's
		// table.
		delete saved;
	}
}

} // namespace Vornic
