#pragma once

#include "VornicArchivable.h"
#include "VornicEntityType.h"
#include "VornicUUID.h"

#include <iosfwd>
#include <set>

namespace Vornic
{

class CVornicDocument;
class CVornicEntity;

// A typed reference to a document entity: entity type, document UUID and table index (0: no
// entity). The entity is resolved lazily and cached; while cached the ID is registered with it,
// so that the entity can reset or re-point every ID that refers to it.
class CVornicID : public CVornicArchivable
{
public:
	CVornicID();
	CVornicID(CVornicEntity* entity, bool deletedMark, enumEntityType type, unsigned int index);
	CVornicID(const CVornicID& other);
	// "<index>.<type>.<document UUID>"; anything else gives the default ID.
	explicit CVornicID(CVornicString text);
	~CVornicID() override;

	CVornicID& operator=(const CVornicID& other);

	bool IsDefault() const;
	unsigned int Index() const;
	const enumEntityType& EntityType() const;
	void SetEntityType(enumEntityType type);
	void SetIndex(unsigned int index);
	// Null: the active document.
	void SetDocument(CVornicDocument* document);
	const CVornicUUID& DocumentUUID() const;
	void SetEntityPtr(CVornicEntity* entity);
	void setDefault();
	void PerformDestroy();
	void PerformCopy(const CVornicID& other);

	CVornicEntity* Entity() const;
	CVornicDocument* Document() const;
	bool IsMarkedAsDeleted() const;
	void MarkAsDeleted(bool mark, bool traverse);

	static bool IsValidEntityType(enumEntityType type);

	// Type, then document UUID, then index; the cached entity and the mark do not count.
	bool operator<(const CVornicID& other) const;
	bool operator<=(const CVornicID& other) const;
	bool operator>(const CVornicID& other) const;
	bool operator>=(const CVornicID& other) const;
	bool operator==(const CVornicID& other) const;
	bool operator!=(const CVornicID& other) const;

	operator CVornicString() const;
	void Print(std::ostream& out) const;

	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;

	// Brackets reading a scene file; when the outermost read ends, the IDs read are resolved.
	static void SetReadingSimFile(bool reading);
	static bool IsReadingSimFile();

private:
	int Compare(const CVornicID& other) const;
	void Register(CVornicEntity* entity) const;
	void DropEntity() const;
	static std::set<CVornicID*>& CreatedIDs();

	static bool readingSimFile;

	unsigned int m_index = 0;
	enumEntityType m_entityType = eEntityType_NONE;
	CVornicUUID m_document;
	mutable CVornicEntity* m_entity = nullptr;
	// Named an empty slot when the file it was read from was complete: it refers to nothing, and it
	// does not come to name whatever a later compaction of the table moves into that slot (it is
	// written as no entity). Not part of the ID's order, so IDs in sets keep their places.
	bool m_namesEmptySlot = false;
	bool m_deleted = true;
};

} // namespace Vornic
