#include "VornicEntitiesCleaner.h"

#include "VornicDocument.h"
#include "VornicEntity.h"

namespace Vornic
{

CVornicEntitiesCleaner* CVornicEntitiesCleaner::getInstance()
{
	static CVornicEntitiesCleaner* cleaner = new CVornicEntitiesCleaner();
	return cleaner;
}

// Referenced: some ID other than the entity's own refers to it and is not marked deleted.
bool CVornicEntitiesCleaner::IsReferenced(CVornicEntity* entity) const
{
	if (entity == nullptr || entity->IsDeleted())
		return false;
	if (m_excluded.count(entity) != 0)
		return true;
	std::vector<CVornicID*> ids;
	entity->ListIDsReferencingThisEntity(ids, false);
	for (CVornicID* id : ids)
		if (!id->IsMarkedAsDeleted())
			return true;
	return false;
}

std::vector<CVornicEntity*> CVornicEntitiesCleaner::CleanedTable(CVornicDocument* document, enumEntityType type)
{
	std::vector<CVornicEntity*> table;
	const unsigned int n = document->TableSize(type);
	for (unsigned int i = 0; i < n; ++i)
	{
		CVornicEntity* entity = document->EntityAt(type, i);
		table.push_back(i == 0 || IsReferenced(entity) ? entity : nullptr);
	}
	return table;
}

void CVornicEntitiesCleaner::AddEntityToCleanExcludedList(CVornicEntity* entity)
{
	if (entity != nullptr)
		m_excluded.insert(entity);
}

void CVornicEntitiesCleaner::RemoveEntityFromCleanExcludedList(CVornicEntity* entity)
{
	m_excluded.erase(entity);
}

} // namespace Vornic
