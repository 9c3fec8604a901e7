/*
 * Turns the stored name of an entity into a pointer and keeps both ends of that link in step.
 * Entity() finds the document by its UUID, then the table slot, and registers the ID with the
 * entity it gets; copying, re-reading and destruction first go through DropEntity, which undoes
 * that registration. While a scene file is read, IDs gather in one static set, and the end of the
 * outermost read resolves them together, so an ID may be read before the entity it names. The set
 * and the reading flag are shared by the whole process.
 */
#include "VornicID.h"

#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntity.h"

#include <ostream>
#include <sstream>
#include <vector>

namespace Vornic
{

bool CVornicID::readingSimFile = false;

// A function-local static is built on first use, so an ID constructed during static initialisation
// of another source file already finds the set.
std::set<CVornicID*>& CVornicID::CreatedIDs()
{
	static std::set<CVornicID*> ids;
	return ids;
}

CVornicID::CVornicID()
{
	if (readingSimFile)
		CreatedIDs().insert(this);
}

// Registered with the entity, so that the entity's destruction can reset this ID as well.
CVornicID::CVornicID(CVornicEntity* entity, bool deletedMark, enumEntityType type, unsigned int index)
	: m_index(index)
	, m_entityType(type)
	, m_deleted(deletedMark)
{
	// m_document keeps its default here; SetDocument supplies the UUID by which Entity() looks for
	// the document.
	Register(entity);
}

CVornicID::CVornicID(const CVornicID& other)
	: CVornicArchivable()
{
	// m_entity is still null, so the drop inside PerformCopy does nothing. The deletion mark is
	// not copied.
	PerformCopy(other);
	if (readingSimFile)
		CreatedIDs().insert(this);
}

CVornicID::CVornicID(CVornicString text)
	: CVornicID()
{
	// "5.2.<uuid>" gives index 5, type 2 and the rest as the word; the separators are read but not
	// compared with a point.
	std::istringstream in(text.toStdString());
	unsigned int index = 0;
	int type = 0;
	char separator = 0;
	std::string word;
	if (!(in >> index >> separator >> type >> separator >> word))
		return;
	VornicUuidRecord record{};
	CVornicUUID uuid;
	const std::wstring wide = CVornicString(word).toStdWString();
	if (CVornicUUID::ParseText(wide.c_str(), record))
		uuid = CVornicUUID(CVornicString(word));
	m_entityType = static_cast<enumEntityType>(type);
	m_document = uuid;
	// Without a valid UUID the index becomes 0, so the ID names no entity although its type is
	// kept.
	m_index = uuid.IsValid() ? index : 0;
}

// Also outside a scene-file read: an ID read from any archive joins the IDs to resolve, and the
// address of one destroyed before that set is next emptied would stay behind (the set would grow
// with every record read outside a file load).
CVornicID::~CVornicID()
{
	// The entity holds a reference to this ID, which must be gone before the ID's memory is.
	DropEntity();
	CreatedIDs().erase(this);
}

CVornicID& CVornicID::operator=(const CVornicID& other)
{
	// PerformCopy drops the cached entity before it reads the other's, so a self-copy would lose
	// it.
	if (this == &other)
		return *this;
	PerformCopy(other);
	// Assignment joins the set only when the source is in it; the cast serves the lookup alone.
	if (readingSimFile && CreatedIDs().count(const_cast<CVornicID*>(&other)) != 0)
		CreatedIDs().insert(this);
	return *this;
}

// Does not release an earlier entity: callers drop it first or know that none is cached. It is
// const because Entity() caches from a const ID.
void CVornicID::Register(CVornicEntity* entity) const
{
	m_entity = entity;
	if (m_entity != nullptr)
		m_entity->AddReference(const_cast<CVornicID&>(*this));
}

// Index, type and document stay, so a later Entity() can resolve the ID again.
void CVornicID::DropEntity() const
{
	if (m_entity != nullptr)
		m_entity->RemoveReference(const_cast<CVornicID&>(*this));
	m_entity = nullptr;
}

void CVornicID::PerformCopy(const CVornicID& other)
{
	DropEntity();
	m_index = other.m_index;
	m_entityType = other.m_entityType;
	m_document = other.m_document;
	m_namesEmptySlot = other.m_namesEmptySlot;
	Register(other.m_entity);
}

bool CVornicID::IsDefault() const
{
	return m_index == 0;
}

unsigned int CVornicID::Index() const
{
	return m_index;
}

const enumEntityType& CVornicID::EntityType() const
{
	return m_entityType;
}

void CVornicID::SetEntityType(enumEntityType type)
{
	m_entityType = type;
}

void CVornicID::SetIndex(unsigned int index)
{
	// Index 0 names no entity, so a cached one may not outlive it.
	if (index == 0)
		DropEntity();
	m_index = index;
	m_namesEmptySlot = false;
}

void CVornicID::SetDocument(CVornicDocument* document)
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument();
	m_document = document->UUID();
	m_namesEmptySlot = false;
}

const CVornicUUID& CVornicID::DocumentUUID() const
{
	return m_document;
}

void CVornicID::SetEntityPtr(CVornicEntity* entity)
{
	DropEntity();
	m_namesEmptySlot = false;
	Register(entity);
}

void CVornicID::setDefault()
{
	DropEntity();
	m_index = 0;
	m_namesEmptySlot = false;
}

void CVornicID::PerformDestroy()
{
	setDefault();
}

CVornicEntity* CVornicID::Entity() const
{
	if (m_index == 0 || m_namesEmptySlot)
		return nullptr;
	// The document is looked up even when an entity is cached, so an ID whose document is no
	// longer found gives null instead of the old pointer.
	CVornicDocument* document = Document();
	if (document == nullptr)
	{
		DropEntity();
		return nullptr;
	}
	if (m_entity != nullptr)
		return m_entity;
	if (CVornicDocument::TableOf(m_entityType) < 0)
		return nullptr;
	// An empty slot leaves m_entity null, and the next call looks again.
	Register(document->EntityAt(m_entityType, m_index));
	return m_entity;
}

CVornicDocument* CVornicID::Document() const
{
	return CVornicDocumentsContainer::DocumentsContainer()->At(m_document);
}

bool CVornicID::IsMarkedAsDeleted() const
{
	return m_deleted;
}

// Marks this ID, and may carry the change to the entity. With three registered IDs, marking two
// leaves the entity alone; marking the third deletes it, if traverse is set. An ID with no cached
// entity changes only its own mark.
void CVornicID::MarkAsDeleted(bool mark, bool traverse)
{
	if (mark == m_deleted)
		return;
	m_deleted = mark;
	if (m_entity == nullptr)
		return;
	CVornicEntity* entity = m_entity;
	if (mark)
	{
		if (!traverse || entity->IsDeleted())
			return;
		std::vector<CVornicID*> ids;
		entity->ListIDsReferencingThisEntity(ids, false);
		for (CVornicID* id : ids)
			if (!id->m_deleted)
				return;
		entity->MarkAsDeleted(true);
		entity->SetDeletedByIDTraversal(true);
		return;
	}
	// One unmarked ID is enough to bring the entity back, but only if the traversal above deleted
	// it; a deletion made directly on the entity stands.
	if (entity->IsDeleted() && entity->WasDeletedByIDTraversal())
	{
		entity->MarkAsDeleted(false);
		entity->SetDeletedByIDTraversal(false);
	}
}

bool CVornicID::IsValidEntityType(enumEntityType type)
{
	if (type == 0)
		return true;
	// The sign bit alone would pass the single-bit test below, so negative values are refused
	// first.
	if (type < 0)
		return false;
	const unsigned int bits = static_cast<unsigned int>(type);
	// True for a single set bit: 8 & 7 is 0, while 6 & 5 is 4.
	return (bits & (bits - 1)) == 0;
}

int CVornicID::Compare(const CVornicID& other) const
{
	if (m_entityType != other.m_entityType)
		return m_entityType < other.m_entityType ? -1 : 1;
	if (m_document != other.m_document)
		return m_document < other.m_document ? -1 : 1;
	if (m_index != other.m_index)
		return m_index < other.m_index ? -1 : 1;
	return 0;
}

bool CVornicID::operator<(const CVornicID& other) const { return Compare(other) < 0; }
bool CVornicID::operator<=(const CVornicID& other) const { return Compare(other) <= 0; }
bool CVornicID::operator>(const CVornicID& other) const { return Compare(other) > 0; }
bool CVornicID::operator>=(const CVornicID& other) const { return Compare(other) >= 0; }
bool CVornicID::operator==(const CVornicID& other) const { return Compare(other) == 0; }
bool CVornicID::operator!=(const CVornicID& other) const { return Compare(other) != 0; }

CVornicID::operator CVornicString() const
{
	return CVornicString(std::to_string(m_index) + "." + std::to_string(static_cast<int>(m_entityType)) + "." +
		static_cast<CVornicString>(m_document).toStdString());
}

void CVornicID::Print(std::ostream& out) const
{
	out << "ID: Index= " << m_index << " , docUUID= " << static_cast<CVornicString>(m_document).toStdString()
		<< " , EntityType= " << static_cast<int>(m_entityType);
}

bool CVornicID::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// The order index, UUID, type must match ReadFromArchive.
	unsigned int index = m_namesEmptySlot ? 0 : m_index;
	return archive->WriteInt(index) && m_document.WriteIntoArchive(archive) &&
		archive->WriteInt(static_cast<unsigned int>(m_entityType));
}

bool CVornicID::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The cached entity belongs to the old name. If a later read fails, the ID may be left with a
	// new index and its old type.
	DropEntity();
	m_namesEmptySlot = false;
	unsigned int type = 0;
	if (!archive->ReadInt(&m_index) || !m_document.ReadFromArchive(archive) || !archive->ReadInt(&type))
		return false;
	m_entityType = static_cast<enumEntityType>(type);
	CreatedIDs().insert(this);
	return true;
}

void CVornicID::SetReadingSimFile(bool reading)
{
	// Only the depth counts: for true, true, false, false the flag changes at the first and last
	// call. A surplus false is ignored.
	static std::vector<bool> stack;
	if (reading)
		stack.push_back(true);
	else if (!stack.empty())
		stack.pop_back();
	const bool now = !stack.empty();
	if (now == readingSimFile)
		return;
	// Cleared before resolving, so IDs constructed or copied meanwhile do not join the set.
	readingSimFile = now;
	std::set<CVornicID*>& ids = CreatedIDs();
	if (!now)
	{
		// Walks a copy of the set, so that inserting or erasing IDs on the way cannot invalidate
		// the iteration.
		for (CVornicID* id : std::vector<CVornicID*>(ids.begin(), ids.end()))
		{
			// A missing document is not an empty slot: the ID is left unflagged and can still
			// resolve once its document is found.
			if (id->m_index != 0 && id->Document() == nullptr)
				id->DropEntity();
			else if (id->Entity() == nullptr && id->m_index != 0 && CVornicDocument::TableOf(id->m_entityType) >= 0)
				// An ID that names an empty slot of a document that was read refers to nothing, also
				// once the tables are compacted for a write and another entity stands in that slot.
				id->m_namesEmptySlot = true;
		}
	}
	// Also runs when a read begins, which discards IDs collected by archive reads before it.
	ids.clear();
}

bool CVornicID::IsReadingSimFile()
{
	return readingSimFile;
}

} // namespace Vornic
