/*
 * Ties an entity to a document, a counted proxy and a UUID. The document and outside references
 * hold the proxy rather than the entity, so destroying the entity just has to empty the proxy.
 */
#include "VornicGeneralEntity.h"

#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeneralEntityProxy.h"

namespace Vornic
{

// The ID is built from the proxy, so m_proxy must stay declared before m_id. Without an active
// document the entity stays unstored.
CVornicGeneralEntity::CVornicGeneralEntity(CVornicDocument* document)
	: CVornicDataMembersManager(true)
	, m_proxy(new CVornicGeneralEntityProxy(this))
	, m_id(m_proxy.get())
{
	Store(document != nullptr ? document : CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument());
}

// The copy gets its own proxy and a new UUID in the same document, and starts undeleted.
CVornicGeneralEntity::CVornicGeneralEntity(const CVornicGeneralEntity& other)
	: CVornicDataMembersManager(other)
	, m_proxy(new CVornicGeneralEntityProxy(this))
	, m_id(m_proxy.get())
{
	Store(other.m_document);
}

// The target keeps its identity, document and deleted mark.
CVornicGeneralEntity& CVornicGeneralEntity::operator=(const CVornicGeneralEntity&)
{
	return *this;
}

CVornicGeneralEntity::~CVornicGeneralEntity()
{
	if (m_document != nullptr)
		m_document->Remove(m_proxy);
	// IDs may still hold the proxy; from here they resolve to null.
	m_proxy->Detach();
}

void CVornicGeneralEntity::Store(CVornicDocument* document)
{
	if (document == nullptr || document == m_document)
		return;
	if (m_document != nullptr)
		m_document->Remove(m_proxy);
	document->Insert(m_proxy);
	m_document = document;
}

CVornicDocument* CVornicGeneralEntity::Document() const
{
	return m_document;
}

CVornicGeneralID CVornicGeneralEntity::ID() const
{
	return m_id;
}

bool CVornicGeneralEntity::IsDeleted() const
{
	return m_deleted;
}

void CVornicGeneralEntity::MarkAsDeleted(bool deleted)
{
	m_deleted = deleted;
}

CVornicUUID CVornicGeneralEntity::GetGuid() const
{
	return m_id.ComputeGuidToWrite();
}

bool CVornicGeneralEntity::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10260 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	if (!m_id.ArchiveReadWrite(archive))
		return false;
	// Reading the ID dropped its proxy, so registering it under the UUID just read lets this ID
	// and others find the entity.
	if (archive.IsReaderArchive())
		m_id.OnMyEntityReadFromArchive(m_proxy.get());
	return true;
}

} // namespace Vornic
