/*
 * Identifies an entity by UUID and finds it through a proxy. A new entity's ID holds its proxy
 * from the start; an ID read from an archive has just the UUID and finds the proxy later, in a
 * process-wide map that entities join as they are read.
 */
#include "VornicGeneralID.h"

#include "VornicArchiveBase.h"
#include "VornicArchivableFactory.h"
#include "VornicGeneralEntity.h"
#include "VornicGeneralEntityProxy.h"

#include <map>

namespace Vornic
{

namespace
{

// The proxies of the general entities read from files, by their (renewed) UUID.
std::map<CVornicUUID, CVornicPtr<CVornicGeneralEntityProxy>>& CashedIDs()
{
	// Allocated once and never freed, so it can still be used while other static objects are
	// destroyed.
	static auto* map = new std::map<CVornicUUID, CVornicPtr<CVornicGeneralEntityProxy>>();
	return *map;
}

} // namespace

CVornicGeneralID::CVornicGeneralID() = default;

CVornicGeneralID::CVornicGeneralID(CVornicGeneralEntityProxy* proxy)
	: m_proxy(proxy)
{
	m_uuid.Generate();
}

CVornicGeneralID::CVornicGeneralID(const CVornicGeneralID& other)
	: CVornicArchivable()
	, m_uuid(other.m_uuid)
	, m_proxy(other.m_proxy)
{
}

CVornicGeneralID& CVornicGeneralID::operator=(const CVornicGeneralID& other)
{
	if (this != &other)
	{
		m_uuid = other.m_uuid;
		m_proxy = other.m_proxy;
	}
	return *this;
}

CVornicGeneralID::~CVornicGeneralID() = default;

// A proxy already held wins over the map, and one found in the map is kept for later calls. A miss
// is not remembered, so a reference read before its entity resolves once that entity has
// registered.
CVornicGeneralEntity* CVornicGeneralID::Entity() const
{
	if (!m_uuid.IsValid())
		return nullptr;
	if (m_proxy.get() != nullptr)
		return m_proxy->Entity();
	auto& cache = CashedIDs();
	auto found = cache.find(m_uuid);
	if (found == cache.end())
		return nullptr;
	m_proxy = found->second;
	return m_proxy.get() != nullptr ? m_proxy->Entity() : nullptr;
}

const CVornicUUID& CVornicGeneralID::UUID() const
{
	return m_uuid;
}

// A second entity with the same UUID replaces the first for later lookups; IDs already holding a
// proxy keep it.
void CVornicGeneralID::OnMyEntityReadFromArchive(CVornicGeneralEntityProxy* proxy)
{
	if (m_uuid.IsValid())
		CashedIDs()[m_uuid] = proxy;
}

CVornicUUID CVornicGeneralID::ComputeGuidToWrite() const
{
	CVornicGeneralEntity* entity = Entity();
	if (entity != nullptr && !entity->IsDeleted() && CVornicArchivableFactory::GetInstance()->IsOfRegisteredType(entity))
		return m_uuid;
	return CVornicUUID();
}

// Comparisons ignore the proxy, so an ID keeps its place in a sorted container when Entity() fills
// it in.
bool CVornicGeneralID::operator<(const CVornicGeneralID& other) const { return m_uuid < other.m_uuid; }
bool CVornicGeneralID::operator<=(const CVornicGeneralID& other) const { return m_uuid <= other.m_uuid; }
bool CVornicGeneralID::operator>(const CVornicGeneralID& other) const { return m_uuid > other.m_uuid; }
bool CVornicGeneralID::operator>=(const CVornicGeneralID& other) const { return m_uuid >= other.m_uuid; }
bool CVornicGeneralID::operator==(const CVornicGeneralID& other) const { return m_uuid == other.m_uuid; }
bool CVornicGeneralID::operator!=(const CVornicGeneralID& other) const { return m_uuid != other.m_uuid; }

bool CVornicGeneralID::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10260 || !archive.OnBegin())
		return true;
	if (archive.IsReaderArchive())
	{
		// Without this, Entity() would go on returning the old entity under the new UUID.
		m_proxy = nullptr;
		return archive.ReadWrite(static_cast<CVornicArchivable&>(m_uuid));
	}
	CVornicUUID stored = ComputeGuidToWrite();
	return archive.ReadWrite(static_cast<CVornicArchivable&>(stored));
}

} // namespace Vornic
