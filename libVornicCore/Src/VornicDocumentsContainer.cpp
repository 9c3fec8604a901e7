#include "VornicDocumentsContainer.h"

namespace Vornic
{

CVornicDocumentsContainer* CVornicDocumentsContainer::DocumentsContainer()
{
	static CVornicDocumentsContainer* container = new CVornicDocumentsContainer();
	return container;
}

CVornicUUID CVornicDocumentsContainer::ReplacedUUID(CVornicUUID stored)
{
	auto found = m_replacedUUIDs.find(stored);
	if (found != m_replacedUUIDs.end())
		return found->second;
	CVornicUUID replacement;
	replacement.Generate();
	m_replacedUUIDs.emplace(stored, replacement);
	return replacement;
}

void CVornicDocumentsContainer::ClearReplacedUUIDs()
{
	m_replacedUUIDs.clear();
}

unsigned int CVornicDocumentsContainer::VersionOfLastSimFileReadFromArchive() const
{
	return m_versionOfLastSimFileRead;
}

void CVornicDocumentsContainer::SetVersionOfLastSimFileReadFromArchive(unsigned int version)
{
	m_versionOfLastSimFileRead = version;
}

} // namespace Vornic
