#include "VornicDocument.h"

#include "VornicDocumentsContainer.h"
#include "VornicEntity.h"
#include "VornicGeneralEntityProxy.h"

namespace Vornic
{

CVornicDocument* CVornicDocument::Create(bool initialize)
{
	auto* document = new CVornicDocument();
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(document);
	if (initialize)
		document->Initialize();
	return document;
}

CVornicDocument::CVornicDocument()
{
	m_uuid.Generate();
}

CVornicDocument::~CVornicDocument()
{
	for (auto& table : m_tables)
	{
		for (size_t i = 0; i < table.size(); ++i)
		{
			CVornicEntity* entity = table[i];
			table[i] = nullptr;
			delete entity;
		}
	}
	m_proxies.clear();
}

CVornicUUID& CVornicDocument::UUID()
{
	return m_uuid;
}

int CVornicDocument::TableOf(enumEntityType type)
{
	const unsigned int bits = static_cast<unsigned int>(type);
	if (type <= 0 || (bits & (bits - 1)) != 0)
		return -1;
	int slot = 0;
	while ((bits >> slot) != 1u)
		++slot;
	return slot < kVornicEntityTableCount ? slot : -1;
}

unsigned int CVornicDocument::Store(CVornicEntity* entity)
{
	if (entity == nullptr)
		return 0;
	const int slot = TableOf(entity->EntityType());
	if (slot < 0)
		return 0;
	m_tables[slot].push_back(entity);
	return static_cast<unsigned int>(m_tables[slot].size() - 1);
}

CVornicEntity* CVornicDocument::EntityAt(enumEntityType type, unsigned int index) const
{
	const int slot = TableOf(type);
	if (slot < 0 || index >= m_tables[slot].size())
		return nullptr;
	return m_tables[slot][index];
}

unsigned int CVornicDocument::TableSize(enumEntityType type) const
{
	const int slot = TableOf(type);
	return slot < 0 ? 0 : static_cast<unsigned int>(m_tables[slot].size());
}

CVornicEntity* CVornicDocument::TakeEntityAt(enumEntityType type, unsigned int index)
{
	const int slot = TableOf(type);
	if (slot < 0 || index >= m_tables[slot].size())
		return nullptr;
	CVornicEntity* entity = m_tables[slot][index];
	m_tables[slot][index] = nullptr;
	return entity;
}

void CVornicDocument::Insert(CVornicPtr<CVornicGeneralEntityProxy> proxy)
{
	if (proxy.get() != nullptr)
		m_proxies.insert(proxy);
}

void CVornicDocument::Remove(CVornicPtr<CVornicGeneralEntityProxy> proxy)
{
	m_proxies.erase(proxy);
}

const std::set<CVornicPtr<CVornicGeneralEntityProxy>>& CVornicDocument::GeneralEntityProxies() const
{
	return m_proxies;
}

} // namespace Vornic
