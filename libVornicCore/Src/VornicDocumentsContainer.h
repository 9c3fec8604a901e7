#pragma once

#include "VornicUUID.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicDocument;

// The process-wide container of documents: the documents by UUID, the temporary document, the
// active document, and the read state that archived values consult while a file is loaded (the
// replacement of stored UUIDs and the version being read).
class CVornicDocumentsContainer
{
public:
	static CVornicDocumentsContainer* DocumentsContainer();

	CVornicDocument* TheTempDocument();
	// The active document; the temporary document when none is active.
	CVornicDocument* ActiveDocument();
	// Enters the document when it is new and makes it active; null makes the temporary one active.
	void SetActiveDocument(CVornicDocument* document);
	// The document with the UUID, or null (also for the nil UUID).
	CVornicDocument* At(const CVornicUUID& uuid);
	// Takes the document out of the container and deletes it; the temporary document stays.
	void DestroyDocument(CVornicDocument* document);

	// The replacement of a UUID stored in the file being read: generated the first time a value
	// is met and kept for the rest of the load.
	CVornicUUID ReplacedUUID(CVornicUUID stored);
	// Forgets the replacements of the previous load; called when a new read begins.
	void ClearReplacedUUIDs();

	// The documents a save writes: the active document (unless it is the temporary one) and the
	// extra documents, without duplicates.
	void ListActiveDocuments(std::vector<CVornicDocument*>& out);
	void AddExtraDocument(CVornicDocument* document);
	void PrepareToWriteIntoArchive(unsigned int flags);
	void PrepareToWriteIntoArchiveUndo(unsigned int flags);
	bool IsPreparedForWriting() const { return m_prepared; }

	// The .sim file: header, one record per document, the active document.
	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool WriteStandAloneIntoArchive(CVornicDocument* document, CVornicArchiveBase* archive);
	// A failed read removes the documents it created and restores the previous active document.
	bool ReadFromArchive(CVornicArchiveBase* archive);
	bool PerformReadFromArchive(CVornicArchiveBase* archive);
	void FixOlderVersions();

	unsigned int VersionOfLastSimFileReadFromArchive() const;
	void SetVersionOfLastSimFileReadFromArchive(unsigned int version);

private:
	CVornicDocumentsContainer();

	std::map<CVornicUUID, CVornicUUID> m_replacedUUIDs;
	std::map<CVornicUUID, CVornicDocument*> m_documents;
	CVornicDocument* m_tempDocument = nullptr;
	CVornicUUID m_activeUUID;
	unsigned int m_versionOfLastSimFileRead = 0;
	std::vector<CVornicUUID> m_extraDocuments;
	std::vector<CVornicDocument*> m_readDocuments;
	bool m_prepared = false;
};

} // namespace Vornic
