/*
 * Links a scene node to its geometry, 2D geometry, material, texture tables and decal, which are
 * held as IDs and looked up on access. The geometry, material and texture setters take the object
 * out of the old target's user list, enter it in that of the one passed in, and mark the new ID
 * live. Those lists matter later: PrivateGeometry copies a geometry that another live object
 * shows, and MarkAsDeleted does not cascade to a material with other users. Copies start in
 * SynchronizeWith, and CreateDirectResourcesCopy can then replace shared resources with copies.
 */
#include "Vornic3DObject.h"
#include "VornicLoops.h"

#include "VornicMeshRef.h"
#include "VornicMorphingTable.h"

#include "Vornic2DGeometry.h"
#include "VornicArchiveBase.h"
#include "VornicDecal.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <map>

namespace Vornic
{

CVornicTextureCoordinatesTable* ReplaceTableID(CVornicID& target, CVornicID& source)
{
	// Resolved first, because the next lines overwrite the ID that leads to the old table, and the
	// callers need the pointer to leave its user list.
	auto* old = dynamic_cast<CVornicTextureCoordinatesTable*>(target.Entity());
	target.MarkAsDeleted(true, true);
	target = source;
	target.MarkAsDeleted(false, true);
	return old;
}

CVornic3DObject* CVornic3DObject::Create(CVornicDocument* document)
{
	auto* object = new CVornic3DObject();
	object->Store(document);
	return object;
}

CVornic3DObject::CVornic3DObject() = default;

CVornic3DObject::~CVornic3DObject()
{
	// SetMaterial put this pointer in the material's user list, so it has to come out before the
	// object is gone.
	if (CVornicMaterial* material = Material())
		material->Remove3DObjectReference(this);
}

void CVornic3DObject::SetGeometry(const CVornicGeometry* geometry)
{
	// The old list is left before the new one is joined, so setting the geometry already in place
	// ends with the object still listed.
	if (CVornicGeometry* old = Geometry())
		old->Remove3DObjectFromObjectsReferencingThisGeometry(this);
	auto* target = const_cast<CVornicGeometry*>(geometry);
	m_geometry = target != nullptr ? target->ID() : CVornicID();
	if (target != nullptr)
		target->Add3DObjectToObjectsReferencingThisGeometry(this);
	// An assigned ID can carry the deleted mark of a new one, so the mark is cleared here, with
	// cascade.
	m_geometry.MarkAsDeleted(false, true);
}

CVornicGeometry* CVornic3DObject::Geometry() const
{
	return dynamic_cast<CVornicGeometry*>(m_geometry.Entity());
}

namespace
{
template <typename Table>
bool SharedTable(const Table* table)
{
	// A missing table counts as not shared; a table used by two geometries gives 2 > 1 and is
	// shared.
	return table != nullptr && table->NumberOfGeometriesReferencingThisTable() > 1;
}
} // namespace

// Decides from the geometry's user list and, with ownTables, from the tables' own counts. A
// shallow copy still shares its tables with the original, so a later call with ownTables finds
// them shared and makes a deep copy.
CVornicGeometry* CVornic3DObject::PrivateGeometry(bool ownTables)
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr)
		return nullptr;
	bool shared = false;
	// Users marked deleted do not count, so a geometry whose other users are all deleted is handed
	// out without a copy.
	for (CVornic3DObject* user : geometry->ObjectsReferencingThisGeometry())
		if (user != nullptr && user != this && !user->IsDeleted())
			shared = true;
	if (ownTables)
		shared = shared || SharedTable(geometry->VerticiesTable()) || SharedTable(geometry->VerticiesNormalsTable()) ||
			SharedTable(geometry->PolygonsTable());
	if (!shared)
		return geometry;
	CVornicGeometry* copy = geometry->CreateCopy(Document(), ownTables);
	// Going through SetGeometry takes this object off the original's user list, while the other
	// users stay with the original.
	SetGeometry(copy);
	return copy;
}

void CVornic3DObject::Set2DGeometry(const CVornic2DGeometry* geometry)
{
	if (CVornic2DGeometry* old = Get2DGeometry())
		old->Remove3DObjectFromObjectsReferencingThis2DGeometry(this);
	auto* target = const_cast<CVornic2DGeometry*>(geometry);
	m_2dGeometry = target != nullptr ? target->ID() : CVornicID();
	// CVornic2DGeometry::Clear finds its users through this registration; an object that only
	// stored the ID would miss the reset of its processed flag.
	if (target != nullptr)
		target->Add3DObjectToObjectsReferencingThis2DGeometry(this);
	m_2dGeometry.MarkAsDeleted(false, true);
}

CVornic2DGeometry* CVornic3DObject::Get2DGeometry() const
{
	return dynamic_cast<CVornic2DGeometry*>(m_2dGeometry.Entity());
}

void CVornic3DObject::SetMaterial(CVornicMaterial* material)
{
	// A portal keeps whatever material it has, and even null is ignored. Code that sets both must
	// therefore set the material before the flag, as SynchronizeWith does.
	if (m_portal)
		return;
	if (CVornicMaterial* old = Material())
		old->Remove3DObjectReference(this);
	CVornicID id;
	if (material != nullptr)
	{
		material->Insert3DObjectReference(this);
		id = material->ID();
		CVornicDocument* temp = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
		// A material from the temp document is copied into this object's document and the copy's
		// ID is stored; an object that itself lives in the temp document keeps the original.
		if (Document() != temp && material->Document() == temp)
			id = material->CreateCopy(Document())->ID();
	}
	m_material = id;
	m_material.MarkAsDeleted(false, true);
}

CVornicMaterial* CVornic3DObject::Material() const
{
	return dynamic_cast<CVornicMaterial*>(m_material.Entity());
}

void CVornic3DObject::SetTextureCoordinatesTable(CVornicTextureCoordinatesTable* table)
{
	CVornicID id = table != nullptr ? table->ID() : CVornicID();
	// If the table is already in place, it is marked deleted and then live again, and the object
	// leaves and rejoins its user list, so it ends up listed.
	CVornicTextureCoordinatesTable* old = ReplaceTableID(m_texture, id);
	if (old != nullptr)
		old->Remove3DObjectFromObjectsReferencingThisTable(this);
	if (table != nullptr)
		table->Add3DObjectToObjectsReferencingThisTable(this);
}

CVornicTextureCoordinatesTable* CVornic3DObject::TextureCoordinatesTable() const
{
	return dynamic_cast<CVornicTextureCoordinatesTable*>(m_texture.Entity());
}

void CVornic3DObject::SetDecalTransform(CVornicTransform* transform, int)
{
	// Marked before the ID is overwritten, since afterwards this object no longer leads to the old
	// transform.
	m_decalTransform.MarkAsDeleted(true, true);
	m_decalTransform = transform != nullptr ? transform->ID() : CVornicID();
	if (transform != nullptr)
		m_decalTransform.MarkAsDeleted(false, false);
}

CVornicTransform* CVornic3DObject::DecalTransform(CVornicDecal*) const
{
	return dynamic_cast<CVornicTransform*>(m_decalTransform.Entity());
}

void CVornic3DObject::SetDecalTextureCoordinatesTable(CVornicTextureCoordinatesTable* table, int)
{
	m_decalTexture.MarkAsDeleted(true, true);
	m_decalTexture = table != nullptr ? table->ID() : CVornicID();
	if (table != nullptr)
		m_decalTexture.MarkAsDeleted(false, false);
}

CVornicTextureCoordinatesTable* CVornic3DObject::DecalTextureCoordinatesTable(CVornicDecal*) const
{
	return dynamic_cast<CVornicTextureCoordinatesTable*>(m_decalTexture.Entity());
}

CVornicDecal* CVornic3DObject::Decal(unsigned int) const
{
	return dynamic_cast<CVornicDecal*>(m_decal.Entity());
}

void CVornic3DObject::SetDecal(CVornicDecal* decal, int)
{
	if (CVornicDecal* old = Decal(0); old != nullptr && old != decal)
	{
		// Collected into a separate list first, so that removing users does not change what the
		// loop walks over.
		std::vector<CVornic3DObject*> users;
		old->List3DObjectsReferencingThisDecal(users);
		for (CVornic3DObject* user : users)
			old->Remove3DObjectFromObjectsReferencingThisDecal(user);
	}
	if (decal == nullptr)
	{
		// The placement and coordinates stay, so a decal set later takes them up again instead of
		// getting new ones.
		m_decal = CVornicID();
		return;
	}
	decal->Add3DObjectToObjectsReferencingThisTable(this);
	// The object's first decal gets its own placement and coordinates.
	if (m_decalTransform.IsDefault())
	{
		SetDecalTransform(CVornicTransform::Create(Document()), 0);
		SetDecalTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(Document(), true), 0);
	}
	m_decal = decal->ID();
}

void CVornic3DObject::SetBakingTextureCoordinatesTable(CVornicTextureCoordinatesTable* table)
{
	CVornicID id = table != nullptr ? table->ID() : CVornicID();
	CVornicTextureCoordinatesTable* old = ReplaceTableID(m_bakingTexture, id);
	if (old != nullptr)
		old->Remove3DObjectFromObjectsReferencingThisTable(this);
	if (table != nullptr)
		table->Add3DObjectToObjectsReferencingThisTable(this);
}

CVornicTextureCoordinatesTable* CVornic3DObject::BakingTextureCoordinatesTable() const
{
	return dynamic_cast<CVornicTextureCoordinatesTable*>(m_bakingTexture.Entity());
}

// Asks for at least one polygon, not just for a table. A geometry that also has polylines passes
// GeometryIsLineSet too, so the two answers do not exclude each other.
bool CVornic3DObject::GeometryIsMesh() const
{
	CVornicGeometry* geometry = Geometry();
	return geometry != nullptr && geometry->PolygonsTable() != nullptr && geometry->PolygonsTable()->Size() > 0;
}

bool CVornic3DObject::GeometryIsLineSet() const
{
	CVornicGeometry* geometry = Geometry();
	return geometry != nullptr && geometry->PolyLinesTable() != nullptr && geometry->PolyLinesTable()->Size() > 0;
}

CVornicLoop* CVornic3DObject::GetLoopAt(int index, CVornicBasicVerticesTable*& vertices) const
{
	CVornic2DGeometry* flat = Get2DGeometry();
	if (auto* loops = flat != nullptr ? dynamic_cast<CVornicLoops*>(flat->GetBasic2DGeometry()) : nullptr; loops != nullptr && index >= 0)
	{
		std::vector<CVornicLoop*> list;
		loops->LoopsTable(list);
		// With three loops the valid indexes are 0 to 2; index 3 ends here with null and the
		// polylines are not tried. A null return leaves vertices as the caller passed it.
		if (static_cast<size_t>(index) >= list.size())
			return nullptr;
		vertices = loops->VerticiesTable();
		return list[static_cast<size_t>(index)];
	}
	if (!GeometryIsLineSet())
		return nullptr;
	// The index plays no part from here on: the whole polyline table stands for one loop. vertices
	// becomes null if the geometry has no vertex table.
	CVornicGeometry* geometry = Geometry();
	vertices = geometry->VerticiesTable() != nullptr ? geometry->VerticiesTable()->BasicTable() : nullptr;
	return geometry->PolyLinesTable()->AsLoop();
}

// Builds a key from table IDs rather than the geometry's ID, so two geometries over the same
// tables give the same text when the texture table matches too. The letters stay when a part is
// missing: an object without geometry gives VNPT, then the texture table's ID if there is one,
// then L. A polyline table of size 0 counts as missing.
CVornicString CVornic3DObject::GeometyDefinitionID() const
{
	CVornicGeometry* geometry = Geometry();
	auto text = [](CVornicEntity* entity) { return entity != nullptr ? static_cast<CVornicString>(entity->ID()) : CVornicString(); };
	CVornicString result(L"V");
	if (geometry != nullptr)
		result += text(geometry->VerticiesTable());
	result += CVornicString(L"N");
	if (geometry != nullptr)
		result += text(geometry->VerticiesNormalsTable());
	result += CVornicString(L"P");
	if (geometry != nullptr)
		result += text(geometry->PolygonsTable());
	result += CVornicString(L"T");
	result += text(TextureCoordinatesTable());
	result += CVornicString(L"L");
	if (geometry != nullptr && geometry->PolyLinesTable() != nullptr && geometry->PolyLinesTable()->Size() > 0)
		result += text(geometry->PolyLinesTable());
	return result;
}

CVornicString CVornic3DObject::GeometyWithMaterialDefinitionID() const
{
	// Uses the stored material ID as text, without looking the material up.
	return GeometyDefinitionID() + CVornicString(L"M") + static_cast<CVornicString>(m_material);
}

CVornicString CVornic3DObject::Geometry2DDefinitionID() const
{
	CVornic2DGeometry* geometry = Get2DGeometry();
	return geometry != nullptr ? static_cast<CVornicString>(geometry->ID()) : CVornicString();
}

void CVornic3DObject::MarkAsDeleted(bool deleted)
{
	// Repeating the current state must do nothing, since the links below would otherwise be marked
	// a second time.
	if (deleted == IsDeleted())
		return;
	CVornicSceneNode::MarkAsDeleted(deleted);
	m_geometry.MarkAsDeleted(deleted, true);
	// Stays true when the object is restored. On deletion one other listed user is enough to clear
	// it: with A and B listed, deleting A passes false, while A alone passes true.
	bool cascadeMaterial = true;
	if (deleted)
		if (CVornicMaterial* material = Material())
		{
			std::vector<CVornic3DObject*> users;
			material->GetObjectsReferencingThisMaterial(users, true, false);
			for (CVornic3DObject* user : users)
				if (user != this)
					cascadeMaterial = false;
		}
	m_material.MarkAsDeleted(deleted, cascadeMaterial);
	m_2dGeometry.MarkAsDeleted(deleted, true);
	m_texture.MarkAsDeleted(deleted, true);
	m_bakingTexture.MarkAsDeleted(deleted, true);
	m_decal.MarkAsDeleted(deleted, true);
	m_decalTransform.MarkAsDeleted(deleted, true);
	m_decalTexture.MarkAsDeleted(deleted, true);
}

void CVornic3DObject::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mode)
{
	// Returning before the base call also leaves out whatever the scene node would add.
	if (IsHidden() || IsDeleted())
		return;
	CVornicSceneNode::ListBoundingBoxes(out, mode);
	// Either bit limits the result to what the base class adds, leaving out this object's own 3D
	// and 2D boxes.
	if ((mode & 0x1) != 0 || (mode & 0x40000000) != 0)
		return;
	if (CVornicGeometry* geometry = Geometry())
	{
		CVornicBoundingBox box = geometry->BoundingBox();
		if (box.Min() < box.Max())
			out.push_back(box);
	}
	if (CVornic2DGeometry* flat = Get2DGeometry())
		if (CVornicBasic2DGeometry* shape = flat->GetBasic2DGeometry())
		{
			CVornicBoundingBox box = shape->BoundingBox();
			if (box.IsValid() && box.Min() < box.Max())
				out.push_back(box);
		}
}

CVornic3DObject* CVornic3DObject::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornic3DObject* copy = Create(document);
	// The copy still shares the material, 2D geometry, texture tables and decal with its source;
	// CreateDirectResourcesCopy can afterwards give it its own material and decal.
	copy->SynchronizeWith(this);
	return copy;
}

namespace
{
// The copy of source made earlier in this copy operation, or a new one recorded for the rest.
template <typename T, typename MakeCopy>
T* CopyOnce(std::map<T*, T*>& copies, T* source, MakeCopy make)
{
	// make runs only on a miss. If three objects share one material, the first call copies it and
	// the other two get that same copy, so the copies share it as the sources did.
	auto found = copies.find(source);
	if (found == copies.end())
		found = copies.emplace(source, make(source)).first;
	return found->second;
}
} // namespace

void CVornic3DObject::CreateDirectResourcesCopy(CVornicDocument* document, unsigned int typeMask)
{
	if ((typeMask & eEntityType_MATERIAL) != 0)
		if (CVornicMaterial* material = Material())
			SetMaterial(CopyOnce(materialsMap, material, [document](CVornicMaterial* m) { return m->CreateCopy(document); }));
	if ((typeMask & eEntityType_GEOMETRY) != 0)
		if (CVornicGeometry* geometry = Geometry())
			SetGeometry(CopyOnce(geometriesMap, geometry, [document](CVornicGeometry* g) { return g->CreateCopy(document, false); }));
	if ((typeMask & eEntityType_DECAL) != 0)
		if (CVornicDecal* decal = Decal(0))
		{
			CVornicDecal* copy = CopyOnce(decalsMap, decal, [document](CVornicDecal* d) { return d->CreateCopy(document); });
			CVornicTransform* placement = DecalTransform(decal);
			CVornicTextureCoordinatesTable* coordinates = DecalTextureCoordinatesTable(decal);
			// Only this object leaves the old decal. The ID is then cleared so that SetDecal finds
			// no old decal; otherwise it would take every other user off it as well.
			decal->Remove3DObjectFromObjectsReferencingThisDecal(this);
			m_decal = CVornicID();
			SetDecal(copy);
			// SetDecal keeps a placement that already exists, so it is replaced here, with a fresh
			// copy for each object instead of one from CopyOnce.
			if (placement != nullptr)
				SetDecalTransform(placement->CreateCopy(document), 0);
			if (coordinates != nullptr)
				SetDecalTextureCoordinatesTable(coordinates->CreateCopy(document), 0);
		}
}

void CVornic3DObject::SynchronizeWith(const CVornic3DObject* source)
{
	if (source == nullptr)
		return;
	// The new geometry is made in the source geometry's document, and its tables stay shared. A
	// source without geometry leaves this object's geometry as it was.
	if (CVornicGeometry* geometry = source->Geometry())
		SetGeometry(geometry->CreateCopy(geometry->Document(), false));
	Set2DGeometry(source->Get2DGeometry());
	// Has to come before the portal flag is copied, because SetMaterial does nothing on a portal.
	SetMaterial(source->Material());
	SetName(source->Name());
	m_portal = source->m_portal;
	SetTextureCoordinatesTable(source->TextureCoordinatesTable());
	SetBakingTextureCoordinatesTable(source->BakingTextureCoordinatesTable());
	// The decal placement and coordinates are shared, as live references like the other stored
	// IDs: a copied ID keeps the deleted mark of a new one, and deleting the source would then
	// delete the placement this object still shows.
	m_decalTransform = source->m_decalTransform;
	m_decalTransform.MarkAsDeleted(false, false);
	m_decalTexture = source->m_decalTexture;
	m_decalTexture.MarkAsDeleted(false, false);
	// Comes after the two IDs above: SetDecal creates a placement and coordinates only when the
	// transform ID is still default, so those carried over from the source are kept.
	SetDecal(source->Decal(0));
	m_processed = source->m_processed;
	m_edgesHidden = source->m_edgesHidden;
	m_billboard = source->m_billboard;
	// A source without a morphing table leaves this object's own in place.
	if (CVornicMorphingTable* morphing = source->MorphingTable())
		SetMorphingTable(morphing->CreateCopy(source->Document()));
}

bool CVornic3DObject::isFlex() const
{
	CVornicGeometry* geometry = Geometry();
	return geometry != nullptr && geometry->RigGeometryTable() != nullptr && GetNearestJointParent() != nullptr;
}

CVornicMeshRef CVornic3DObject::GeometryAsMesh3D()
{
	return CVornicMeshRef(this);
}

void CVornic3DObject::SetGeometry(CVornicMeshRef mesh)
{
	mesh.AssignTablesTo3DObject(this);
}

bool CVornic3DObject::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicSceneNode::WriteIntoArchive(archive))
		return false;
	// The order of these IDs has to match ReadFromArchive, which takes them one after another.
	for (CVornicID* id : {&m_geometry, &m_material, &m_texture, &m_bakingTexture, &m_decal, &m_decalTransform, &m_decalTexture, &m_2dGeometry})
		if (!id->WriteIntoArchive(archive))
			return false;
	if (!archive->WriteBool(m_processed) || !archive->WriteBool(m_portal))
		return false;
	const unsigned int version = archive->Version();
	if (version >= 10402 && !archive->WriteBool(m_billboard))
		return false;
	if (version >= 12001 && !archive->ReadWrite(m_lightBake))
		return false;
	if (version >= 13003 && !m_morphing.ArchiveReadWrite(*archive))
		return false;
	return true;
}

// Fields newer than the archive keep the values they had. Version 10300, for example, reads the
// baking table, the 2D geometry and the processed flag, but not the portal and billboard flags,
// the light bake or the morphing ID. A failure returns at once, with the fields before it already
// changed.
bool CVornic3DObject::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicSceneNode::ReadFromArchive(archive))
		return false;
	const unsigned int version = archive->Version();
	auto readID = [archive](CVornicID& id) {
		if (!id.ReadFromArchive(archive))
			return false;
		// An ID may still carry the deleted mark of a new one, so it is cleared, without cascade,
		// to make this a live reference.
		id.MarkAsDeleted(false, false);
		return true;
	};
	if (!readID(m_geometry) || !readID(m_material) || !readID(m_texture))
		return false;
	if (version >= 10087 && !readID(m_bakingTexture))
		return false;
	if (!readID(m_decal) || !readID(m_decalTransform) || !readID(m_decalTexture))
		return false;
	if (version >= 10101 && !readID(m_2dGeometry))
		return false;
	if (version >= 10102 && !archive->ReadBool(&m_processed))
		return false;
	if (version >= 10311 && !archive->ReadBool(&m_portal))
		return false;
	if (version >= 10402 && !archive->ReadBool(&m_billboard))
		return false;
	if (version >= 12001 && !archive->ReadWrite(m_lightBake))
		return false;
	if (version >= 13003 && !m_morphing.ArchiveReadWrite(*archive))
		return false;
	return true;
}

} // namespace Vornic
