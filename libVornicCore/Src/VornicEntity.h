#pragma once

#include "VornicDataMembersManager.h"
#include "VornicEntityType.h"
#include "VornicID.h"
#include "VornicUUID.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicDocument;

// The base of document entities: name and display name, a deleted flag, the entity's own ID, the
// IDs that refer to it and an optional process-wide UUID.
class CVornicEntity : public CVornicDataMembersManager
{
public:
	CVornicEntity();
	CVornicEntity(const CVornicEntity& other);
	~CVornicEntity() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// One member: "Name".
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual enumEntityType EntityType() const = 0;
	virtual CVornicString EntityTypeName();
	virtual void MarkAsDeleted(bool deleted);

	// Appends the entity to the document's table for its type (null: the active document), takes
	// the index into its own ID and names it when it has no name.
	void Store(CVornicDocument* document);
	CVornicID ID() const;
	CVornicDocument* Document() const;
	bool IsDefault() const;
	CVornicString UniqueName() const;

	bool IsDeleted() const;
	void MarkAsDeletedNoTraversal(bool deleted);
	bool WasDeletedByIDTraversal() const;
	void SetDeletedByIDTraversal(bool deleted);

	void AddReference(CVornicID& id);
	void RemoveReference(CVornicID& id);
	void ListIDsReferencingThisEntity(std::vector<CVornicID*>& out, bool includeOwn);
	void CopySharedBaseFrom(const CVornicEntity* other);
	void ModifyID(unsigned int index);

	static bool ReplaceEntity(CVornicEntity* old, CVornicEntity* replacement);
	// Deletes the entity held in the entity's table slot and leaves the slot empty.
	static void Destroy(CVornicEntity* entity);

	CVornicUUID GetGuid();
	static CVornicEntity* GetEntityByGuid(CVornicUUID uuid);
	static void ResetGlobalEntityMap();
	static bool IsLibraryReadingSimFile();

private:
	void EnterGlobalUUID();

	bool m_deleted = false;
	CVornicID m_id;
	std::set<CVornicID*> m_referencingIDs;
	bool m_deletedByIDTraversal = false;
	CVornicUUID m_globalUUID;
};

} // namespace Vornic
