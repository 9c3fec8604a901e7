#pragma once

#include "VornicEntityType.h"

#include <cstddef>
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

	// A copy of one of the document's entity lists (geometries, vertex, normal, polygon,
	// texture-coordinate and polyline tables, 2D geometries) of the given type in which the
	// entries that nothing live refers to, and that are not on the excluded list, are null; index
	// 0 is cleaned like the others (the writer never stores it). Lists of other types are
	// returned unchanged.
	template <typename T>
	std::vector<T*> CleanNotReferencedEntities(std::vector<T*> entities, enumEntityType type) const
	{
		if (!IsCleanedType(type))
			return entities;
		for (size_t i = 0; i < entities.size(); ++i)
			if (entities[i] != nullptr && !IsReferenced(entities[i]))
				entities[i] = nullptr;
		return entities;
	}
	static bool IsCleanedType(enumEntityType type);
	// Referenced: a live user of the entry's kind refers to it, or it is on the excluded list.
	bool IsReferenced(CVornicEntity* entity) const;

	void AddEntityToCleanExcludedList(CVornicEntity* entity);
	void RemoveEntityFromCleanExcludedList(CVornicEntity* entity);
	std::set<CVornicEntity*> ExcludedList() const { return m_excludedList; }
	void ClearExecludedList() { m_excludedList.clear(); }

private:
	std::set<CVornicEntity*> m_excludedList;
};

} // namespace Vornic
