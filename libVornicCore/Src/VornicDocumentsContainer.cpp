#include "VornicDocumentsContainer.h"

#include "VornicDocument.h"

namespace Vornic
{

CVornicDocumentsContainer* CVornicDocumentsContainer::DocumentsContainer()
{
	static CVornicDocumentsContainer* container = new CVornicDocumentsContainer();
	return container;
}

CVornicDocumentsContainer::CVornicDocumentsContainer()
	: m_tempDocument(new CVornicDocument())
{
	m_documents[m_tempDocument->UUID()] = m_tempDocument;
	m_activeUUID = m_tempDocument->UUID();
}

CVornicDocument* CVornicDocumentsContainer::TheTempDocument()
{
	return m_tempDocument;
}

CVornicDocument* CVornicDocumentsContainer::ActiveDocument()
{
	CVornicDocument* active = At(m_activeUUID);
	return active != nullptr ? active : m_tempDocument;
}

void CVornicDocumentsContainer::SetActiveDocument(CVornicDocument* document)
{
	if (document == nullptr)
	{
		m_activeUUID = m_tempDocument->UUID();
		return;
	}
	m_documents.emplace(document->UUID(), document);
	m_activeUUID = document->UUID();
}

CVornicDocument* CVornicDocumentsContainer::At(const CVornicUUID& uuid)
{
	if (!uuid.IsValid())
		return nullptr;
	auto found = m_documents.find(uuid);
	return found == m_documents.end() ? nullptr : found->second;
}

void CVornicDocumentsContainer::DestroyDocument(CVornicDocument* document)
{
	if (document == nullptr || document == m_tempDocument)
		return;
	auto found = m_documents.find(document->UUID());
	if (found == m_documents.end() || found->second != document)
		return;
	m_documents.erase(found);
	delete document;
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
