#pragma once

#include "VornicEntityType.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicDocument;
class CVornicEntity;

// Leaves unreferenced entities out of saved files: a cleaned copy of a table holds an empty slot
// where an entity is deleted or nothing live refers to it (the excluded list keeps entities
// regardless).
class CVornicEntitiesCleaner
{
public:
	static CVornicEntitiesCleaner* getInstance();

	// A copy of the document's table of the type with unreferenced entities replaced by null.
	std::vector<CVornicEntity*> CleanedTable(CVornicDocument* document, enumEntityType type);
	bool IsReferenced(CVornicEntity* entity) const;

	void AddEntityToCleanExcludedList(CVornicEntity* entity);
	void RemoveEntityFromCleanExcludedList(CVornicEntity* entity);
	std::set<CVornicEntity*> ExcludedList() const { return m_excluded; }
	void ClearExecludedList() { m_excluded.clear(); }

private:
	std::set<CVornicEntity*> m_excluded;
};

} // namespace Vornic
