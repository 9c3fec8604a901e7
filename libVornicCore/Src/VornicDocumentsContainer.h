#pragma once

#include "VornicID.h"
#include "VornicUUID.h"

#include <map>
#include <set>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicChar3D;
class CVornicDocument;
class CVornicEntity;
class CVornicSceneNode;
class CVornicString3D;

// The process-wide container of documents: the documents by UUID (owned), the active, temporary
// and two example documents, the cameras documents written beside the active one, the
// replacement of UUIDs met while a file is read, the version of the last file read, and the
// preparation of all documents for writing and its undo.
class CVornicDocumentsContainer
{
public:
	// An empty container: no document, not even a temporary one.
	CVornicDocumentsContainer();
	~CVornicDocumentsContainer();

	CVornicDocumentsContainer(const CVornicDocumentsContainer&) = delete;
	CVornicDocumentsContainer& operator=(const CVornicDocumentsContainer&) = delete;

	// The process-wide container, created (with its temporary document) on first use.
	static CVornicDocumentsContainer* DocumentsContainer();
	// Installs a caller-made container (ownership passes); the current one is reset and deleted.
	static void SetDocumentContainer(CVornicDocumentsContainer* container);
	static void Terminate();

	// The document with the UUID, or null (also for the nil UUID).
	CVornicDocument* At(const CVornicUUID& uuid);
	// The active document; a new initialized one when none was ever set.
	CVornicDocument* ActiveDocument();
	// Enters the document when its UUID is free and makes it active; null makes the temporary one
	// active.
	void SetActiveDocument(CVornicDocument* document);
	// The scratch document; creating it never changes the active document.
	CVornicDocument* TheTempDocument();
	CVornicDocument* Example1Document();
	CVornicDocument* Example2Document();
	CVornicDocument* CreateExample1Document();
	CVornicDocument* CreateExample2Document();
	// Takes the document out of the container and deletes it.
	void DestroyDocument(CVornicDocument* document);
	// Destroys the registered documents (all, or those that may be reset and are no material
	// library) and forgets the special documents; a new temporary document follows.
	void Reset(bool all);
	// The registered documents but the special ones and material libraries, in UUID order.
	void ListDocuments(std::vector<CVornicDocument*>& out);
	// The documents a save writes: the active one, the cameras documents and what they reach.
	void ListActiveDocuments(std::vector<CVornicDocument*>& out);

	void ResetCamsDocument() { m_camsDocuments.clear(); }
	void AddCamsDocument(CVornicDocument* document) { m_camsDocuments.push_back(document); }
	std::vector<CVornicDocument*> GetCamsDocuments() const { return m_camsDocuments; }

	unsigned int VersionOfLastSimFileReadFromArchive() const;
	void SetVersionOfLastSimFileReadFromArchive(unsigned int version);
	// The replacement of a UUID stored in the file being read: generated the first time a value
	// is met and kept until the map is cleared.
	CVornicUUID ReplacedUUID(CVornicUUID uuid);
	void InsertUUIDMapping(CVornicUUID from, CVornicUUID to);
	// Gives the first entry (in key order) whose value is the old one the new value.
	void UpdateMappedUUID(CVornicUUID oldValue, CVornicUUID newValue);
	std::set<CVornicUUID> GetAllMappedUUIDs() const;
	void ClearReplacedUUIDsMap() { m_replacedUUIDs.clear(); }
	void ClearReplacedUUIDs() { m_replacedUUIDs.clear(); }

	// Brackets a write: 3D-string orders compacted, morph targets kept by the cleaner, every
	// document prepared; the undo restores all of it.
	void PrepareToWriteIntoArchive(unsigned int version);
	void PrepareToWriteIntoArchiveUndo(unsigned int version);
	bool IsPreparedForWriting() const { return m_prepared; }
	void PrepareStrings3DForWriteIntoArchive(std::vector<CVornicDocument*>& documents);
	void PrepareStrings3DForWriteIntoArchiveUndo(std::vector<CVornicDocument*>& documents);
	void PrepareNotReferencedEntitiesForWriteIntoArchive(std::vector<CVornicDocument*>& documents);
	void PrepareNotReferencedEntitiesForWriteIntoArchiveUndo();

	// B-splines referenced from a scene get line paths made from them (recorded by B-spline ID).
	void ReplaceBSplinesWithLinePathsInAllDocuments();
	void ReplaceBSplineWithLinePathInDocument(CVornicDocument* document);
	CVornicID GetLinePathIDFor(CVornicID bsplineID);

	// Nodes the scene-node reader marks while a file is read.
	std::set<CVornicSceneNode*>& ViewerSearchableNodes() { return m_viewerSearchable; }
	std::set<CVornicSceneNode*>& MRElementNodes() { return m_mrElements; }

	// The .sim file: header, one record per document, the active document.
	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool WriteStandAloneIntoArchive(CVornicDocument* document, CVornicArchiveBase* archive);
	// A failed read removes the documents it created and restores the previous active document.
	bool ReadFromArchive(CVornicArchiveBase* archive);
	bool PerformReadFromArchive(CVornicArchiveBase* archive);
	void FixOlderVersions();

private:
	bool IsSpecial(const CVornicUUID& uuid) const;
	// Reset(false), then the temporary document the reset made is destroyed too.
	void ResetForDestruction();
	// Drops the document from the lists of pointers the container keeps beside the registry.
	void Forget(CVornicDocument* document);

	static CVornicDocumentsContainer* s_instance;

	std::set<CVornicSceneNode*> m_viewerSearchable;
	std::set<CVornicSceneNode*> m_mrElements;
	CVornicUUID m_activeUUID;
	CVornicUUID m_tempUUID;
	CVornicUUID m_example1UUID;
	CVornicUUID m_example2UUID;
	std::map<CVornicUUID, CVornicDocument*> m_documents;
	std::map<CVornicUUID, CVornicUUID> m_replacedUUIDs;
	unsigned int m_versionOfLastSimFileRead = 0;
	std::map<CVornicChar3D*, unsigned int> m_savedCharOrders;
	std::map<CVornicString3D*, unsigned int> m_savedStringMaxOrders;
	std::vector<CVornicDocument*> m_camsDocuments;
	bool m_prepared = false;
	// The morph targets that the preparation put on the cleaner's excluded list.
	std::vector<CVornicEntity*> m_ownExclusions;
	std::map<CVornicID, CVornicID> m_linePathsForBSplines;
	// The documents a read in progress has created.
	std::vector<CVornicDocument*> m_readDocuments;
};

} // namespace Vornic
