#pragma once

#include "VornicEntityType.h"
#include "VornicID.h"
#include "VornicUnit.h"
#include "VornicPtr.h"
#include "VornicUUID.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicCamera;
class CVornicEntity;
class CVornicGeneralEntity;
class CVornicGeneralEntityProxy;

// A document: its UUID, one table of entities per entity type (indexes are identities, a
// destroyed entity leaves a null slot) and the set of its general entities' proxies. The
// document owns the entities of its tables.
class CVornicDocument
{
public:
	// A document with a new UUID, made the active document of the container.
	static CVornicDocument* Create(bool initialize);

	CVornicDocument();
	virtual ~CVornicDocument();

	CVornicDocument(const CVornicDocument&) = delete;
	CVornicDocument& operator=(const CVornicDocument&) = delete;

	CVornicUUID& UUID();

	// Appends the entity to the table of its type; answers its index (0 for null).
	unsigned int Store(CVornicEntity* entity);
	// The entity at the index of the type's table, or null.
	CVornicEntity* EntityAt(enumEntityType type, unsigned int index) const;
	unsigned int TableSize(enumEntityType type) const;
	// Takes the entity at the index out of its table (the slot stays, null) and hands it over.
	CVornicEntity* TakeEntityAt(enumEntityType type, unsigned int index);

	void Insert(CVornicPtr<CVornicGeneralEntityProxy> proxy);
	void Remove(CVornicPtr<CVornicGeneralEntityProxy> proxy);
	const std::set<CVornicPtr<CVornicGeneralEntityProxy>>& GeneralEntityProxies() const;

	// The table slot of an entity type (its bit position), or -1 for a value that is not one bit.
	static int TableOf(enumEntityType type);

	// Creates the default index-0 entity of every table whose entity class this library has.
	void Initialize();
	// Deletes the table's entities and empties it.
	void ClearTable(enumEntityType type);
	// Appends an empty slot (an absent entity of a read table).
	void AppendEmptySlot(enumEntityType type);

	CVornicID& ActiveCameraID() { return m_activeCamera; }
	// Remembers the camera's ID as the active camera; null clears it.
	void SetActiveCamera(CVornicCamera* camera);
	CVornicCamera* ActiveCamera() const;
	CVornicID& ActiveImageID() { return m_activeImage; }
	std::set<CVornicID>& InstancesReferencingThisDocument() { return m_instances; }
	CVornicUnit& OriginalLengthUnit() { return m_unit; }

	// The document body of a .sim file.
	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool ReadFromArchive(CVornicArchiveBase* archive);
	bool WriteMaterialsIntoArchive(CVornicArchiveBase* archive);
	bool ReadMaterialsFromArchive(CVornicArchiveBase* archive);
	long CountArchiveProgressUnits() const;
	void ListSavableEntities(std::vector<CVornicGeneralEntity*>& out) const;
	void TransferIntoThisDocument(std::vector<CVornicGeneralEntity*>& entities);
	void PrepareToWriteIntoArchive(unsigned int flags);
	void PrepareToWriteIntoArchiveUndo(unsigned int flags);

private:
	CVornicUUID m_uuid;
	std::vector<CVornicEntity*> m_tables[kVornicEntityTableCount];
	std::set<CVornicPtr<CVornicGeneralEntityProxy>> m_proxies;
	CVornicID m_activeCamera;
	CVornicID m_activeImage;
	std::set<CVornicID> m_instances;
	CVornicUnit m_unit;
	unsigned int m_reservedIntegers = 85;
	bool m_reservedFlag = false;
};

} // namespace Vornic
