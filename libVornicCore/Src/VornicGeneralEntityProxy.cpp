/*
 * Keeps a plain pointer to an entity, without owning it, until the entity's destructor calls
 * Detach to clear it.
 */
#include "VornicGeneralEntityProxy.h"

namespace Vornic
{

CVornicGeneralEntityProxy::CVornicGeneralEntityProxy(CVornicGeneralEntity* entity)
	: m_entity(entity)
{
}

CVornicGeneralEntityProxy::~CVornicGeneralEntityProxy() = default;

CVornicGeneralEntity* CVornicGeneralEntityProxy::Entity() const
{
	return m_entity;
}

void CVornicGeneralEntityProxy::Detach()
{
	m_entity = nullptr;
}

} // namespace Vornic
