/*
 * Ties each entity to the IDs that refer to it and, on demand, to a process-wide UUID. Store gives
 * the entity a slot in a document table and records that slot in its own ID; the set of referring
 * IDs then lets renumbering, replacement and destruction reach every holder. A static map leads
 * from UUIDs to living entities and is kept in step by GetGuid, reading and the destructor.
 * Reading and writing must handle the same fields in the same order for a given archive version.
 */
#include "VornicEntity.h"

#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"

#include <map>

namespace Vornic
{

namespace
{

// Being local to the function, the map is built on first use, so static initialisers elsewhere can
// already rely on it. It holds addresses and owns no entity.
std::map<CVornicUUID, CVornicEntity*>& GlobalEntityUUIDMap()
{
	static std::map<CVornicUUID, CVornicEntity*> map;
	return map;
}

} // namespace

CVornicEntity::CVornicEntity()
	: CVornicDataMembersManager(true)
{
	m_id.MarkAsDeleted(false, true);
}

// Only the base part is copied. The copy starts undeleted, with no referring IDs, no UUID and an
// ID of its own, so it has no table slot until Store is called.
CVornicEntity::CVornicEntity(const CVornicEntity& other)
	: CVornicDataMembersManager(other)
{
	m_id.MarkAsDeleted(false, true);
}

CVornicEntity::~CVornicEntity()
{
	// The IDs are gathered into a vector first, because resetting one may call back into
	// RemoveReference and alter the set during the loop.
	std::vector<CVornicID*> ids;
	ListIDsReferencingThisEntity(ids, true);
	for (CVornicID* id : ids)
	{
		if (!id->IsDefault() && CVornicID::IsValidEntityType(id->EntityType()))
			id->setDefault();
		else
			id->SetEntityPtr(nullptr);
	}
	m_referencingIDs.clear();
	auto& map = GlobalEntityUUIDMap();
	auto found = map.find(m_globalUUID);
	// Another entity may since have entered the same UUID and taken over the entry, so it is
	// erased only while it still leads here.
	if (found != map.end() && found->second == this)
		map.erase(found);
}

CVornicString CVornicEntity::EntityTypeName()
{
	return CVornicString(L"UnKnown");
}

void CVornicEntity::MarkAsDeleted(bool deleted)
{
	m_deleted = deleted;
}

void CVornicEntity::Store(CVornicDocument* document)
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument();
	m_id.SetDocument(document);
	// Index 0 means that no slot was given: the index and type are still recorded, but the ID gets
	// no pointer to the entity.
	const unsigned int index = document->Store(this);
	m_id.SetIndex(index);
	m_id.SetEntityType(EntityType());
	if (index != 0)
		m_id.SetEntityPtr(this);
	// An emitter stored at index 5 without a name becomes "Emitter-5"; an existing name is kept.
	if (Name().IsEmpty())
		SetName(EntityTypeName() + CVornicString(L"-") + CVornicString::FromInt(static_cast<int>(index)));
}

CVornicID CVornicEntity::ID() const
{
	return m_id;
}

CVornicDocument* CVornicEntity::Document() const
{
	return m_id.Document();
}

bool CVornicEntity::IsDefault() const
{
	return m_id.IsDefault();
}

// Joins type number, document UUID and index, as in "134217728_<uuid>_3" for an emitter
// (0x8000000) at index 3. The result changes when the entity is renumbered.
CVornicString CVornicEntity::UniqueName() const
{
	return CVornicString::FromInt(static_cast<int>(m_id.EntityType())) + CVornicString(L"_") +
		static_cast<CVornicString>(m_id.DocumentUUID()) + CVornicString(L"_") +
		CVornicString(std::to_string(m_id.Index()));
}

bool CVornicEntity::IsDeleted() const { return m_deleted; }
void CVornicEntity::MarkAsDeletedNoTraversal(bool deleted) { m_deleted = deleted; }
bool CVornicEntity::WasDeletedByIDTraversal() const { return m_deletedByIDTraversal; }
void CVornicEntity::SetDeletedByIDTraversal(bool deleted) { m_deletedByIDTraversal = deleted; }

void CVornicEntity::AddReference(CVornicID& id)
{
	m_referencingIDs.insert(&id);
}

void CVornicEntity::RemoveReference(CVornicID& id)
{
	m_referencingIDs.erase(&id);
}

// The own ID is skipped in the loop and added last on request, so it never appears twice even when
// it is registered in the set.
void CVornicEntity::ListIDsReferencingThisEntity(std::vector<CVornicID*>& out, bool includeOwn)
{
	for (CVornicID* id : m_referencingIDs)
		if (id != &m_id)
			out.push_back(id);
	if (includeOwn)
		out.push_back(&m_id);
	// The own ID counts as registered from here on, whether it was or not.
	m_referencingIDs.insert(&m_id);
}

void CVornicEntity::CopySharedBaseFrom(const CVornicEntity* other)
{
	if (other == nullptr)
		return;
	SetName(other->Name());
	SetDisplayName(other->DisplayName());
}

void CVornicEntity::ModifyID(unsigned int index)
{
	std::vector<CVornicID*> ids;
	ListIDsReferencingThisEntity(ids, true);
	// The IDs stay registered with the entity also at index 0 (a reference dropped while a
	// document is prepared for writing), so that a later renumbering reaches them again.
	for (CVornicID* id : ids)
	{
		id->SetIndex(index);
		if (index == 0)
			id->SetEntityPtr(this);
	}
}

// Points every ID that refers to old at replacement, then destroys old. Null arguments or
// differing types change nothing and give false; replacing an entity by itself succeeds without
// destroying it.
bool CVornicEntity::ReplaceEntity(CVornicEntity* old, CVornicEntity* replacement)
{
	if (old == nullptr || replacement == nullptr)
		return false;
	if (old->EntityType() != replacement->EntityType())
		return false;
	if (old == replacement)
		return true;
	// The own ID of old is left out, since Destroy still needs its document and index to find the
	// slot.
	std::vector<CVornicID*> ids;
	old->ListIDsReferencingThisEntity(ids, false);
	const CVornicID target = replacement->ID();
	for (CVornicID* id : ids)
		*id = target;
	// This must follow the loop: the destructor resets the IDs still registered with old, which
	// would wipe references not yet moved.
	Destroy(old);
	return true;
}

// Every entity type alike: the slot of the entity's table is emptied and its entity deleted.
void CVornicEntity::Destroy(CVornicEntity* entity)
{
	if (entity == nullptr)
		return;
	// An entity that belongs to no document is left alone and not deleted.
	CVornicDocument* document = entity->Document();
	if (document == nullptr)
		return;
	delete document->TakeEntityAt(entity->EntityType(), entity->m_id.Index());
}

// The UUID is generated on the first request, so an entity that was never asked for one and never
// read one is written without it.
CVornicUUID CVornicEntity::GetGuid()
{
	if (!m_globalUUID.IsValid())
	{
		m_globalUUID.Generate();
		EnterGlobalUUID();
	}
	return m_globalUUID;
}

// The latest entry wins: a second entity with the same UUID replaces the first in the map.
void CVornicEntity::EnterGlobalUUID()
{
	if (m_globalUUID.IsValid())
		GlobalEntityUUIDMap()[m_globalUUID] = this;
}

CVornicEntity* CVornicEntity::GetEntityByGuid(CVornicUUID uuid)
{
	auto& map = GlobalEntityUUIDMap();
	auto found = map.find(uuid);
	return found == map.end() ? nullptr : found->second;
}

// Entities keep their own UUIDs, but lookups give null until a UUID is entered again.
void CVornicEntity::ResetGlobalEntityMap()
{
	GlobalEntityUUIDMap().clear();
}

bool CVornicEntity::IsLibraryReadingSimFile()
{
	return CVornicID::IsReadingSimFile();
}

void* CVornicEntity::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	// The count query reports one member through SetMemberCountField and returns null, so callers
	// must not take that null for a failure.
	if (index == kCountQuery)
	{
		SetMemberCountField(1);
		return nullptr;
	}
	if (index != 0)
		return nullptr;
	type = eDataMemberType_String;
	name = L"Name";
	return NameString();
}

bool CVornicEntity::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicDataMembersManager::WriteIntoArchive(archive) || !m_id.WriteIntoArchive(archive) ||
		!archive->WriteBool(m_deleted))
		return false;
	// Archives before 11006 have no UUID part. ReadFromArchive stops at the same version, and the
	// two checks must stay equal.
	if (archive->Version() < 11006)
		return true;
	const bool valid = m_globalUUID.IsValid();
	if (!archive->WriteBool(valid))
		return false;
	if (valid)
		m_globalUUID.WriteIntoArchive(archive);
	return true;
}

// The gates follow the version of the archive being read.
bool CVornicEntity::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	if (version >= 10022 && !CVornicDataMembersManager::ReadFromArchive(archive))
		return false;
	if (!m_id.ReadFromArchive(archive) || !archive->ReadBool(&m_deleted))
		return false;
	// Up to version 10021 the name follows the deleted flag as a plain string; from 10022 on the
	// base class part is read first instead.
	if (version <= 10021)
	{
		CVornicString name;
		if (!archive->ReadString(&name))
			return false;
		SetName(name);
	}
	if (version < 11006)
		return true;
	bool valid = false;
	if (!archive->ReadBool(&valid))
		return false;
	if (!valid)
		return true;
	// The entry for the former UUID goes before the member is overwritten; afterwards its key
	// would be lost and the old UUID would still lead here.
	auto& map = GlobalEntityUUIDMap();
	auto previous = map.find(m_globalUUID);
	if (previous != map.end() && previous->second == this)
		map.erase(previous);
	if (!m_globalUUID.ReadFromArchive(archive))
		return false;
	EnterGlobalUUID();
	return true;
}

} // namespace Vornic
