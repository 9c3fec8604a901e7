#pragma once

#include "VornicUUID.h"

#include <map>

namespace Vornic
{

// The process-wide container of documents. This part holds the read state that archived values
// consult while a file is loaded: the replacement of stored UUIDs and the version being read.
class CVornicDocumentsContainer
{
public:
	static CVornicDocumentsContainer* DocumentsContainer();

	// The replacement of a UUID stored in the file being read: generated the first time a value
	// is met and kept for the rest of the load.
	CVornicUUID ReplacedUUID(CVornicUUID stored);
	// Forgets the replacements of the previous load; called when a new read begins.
	void ClearReplacedUUIDs();

	unsigned int VersionOfLastSimFileReadFromArchive() const;
	void SetVersionOfLastSimFileReadFromArchive(unsigned int version);

private:
	CVornicDocumentsContainer() = default;

	std::map<CVornicUUID, CVornicUUID> m_replacedUUIDs;
	unsigned int m_versionOfLastSimFileRead = 0;
};

} // namespace Vornic
