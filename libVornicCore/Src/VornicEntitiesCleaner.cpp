/*
 * Decides which shared geometry and table entities a cleaned copy of a document's lists may drop.
 * IsCleanedType limits the work to seven kinds, and IsReferenced looks for live users through the
 * list that suits the entity's class. The exclusion set, held by the shared instance, overrides a
 * missing user. Entities are only examined here; none is deleted or changed.
 */
#include "VornicEntitiesCleaner.h"

#include "VornicDocument.h"
#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "Vornic3DVectorsTable.h"
#include "VornicEntity.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"

namespace Vornic
{

// Allocated on the first call and held by a plain pointer, so no destructor runs for it at program
// exit.
CVornicEntitiesCleaner* CVornicEntitiesCleaner::getInstance()
{
	static CVornicEntitiesCleaner* cleaner = new CVornicEntitiesCleaner();
	return cleaner;
}

namespace
{

// Null entries and referrers flagged as deleted are skipped: a list of two deleted objects gives
// false, as an empty one does.
template <typename Referrer>
bool AnyLive(const std::vector<Referrer*>& referrers)
{
	for (const Referrer* referrer : referrers)
		if (referrer != nullptr && !referrer->IsDeleted())
			return true;
	return false;
}

template <typename Table>
bool ReferencedByLiveGeometry(const Table* table)
{
	std::vector<CVornicGeometry*> geometries;
	table->ListGeometriesReferencingThisTable(geometries);
	return AnyLive(geometries);
}

} // namespace

// Referenced: a live user of the entry's kind refers to it (the 3D objects of a geometry, 2D
// geometry or texture-coordinate table; the geometries of a vertex, normal, polygon or polyline
// table), or it is on the exclusion list. Other kinds count every live referring ID.
bool CVornicEntitiesCleaner::IsCleanedType(enumEntityType type)
{
	switch (type)
	{
	case eEntityType_GEOMETRY:
	case eEntityType_VERTICES_TABLE:
	case eEntityType_VERTICES_NORMALS_TABLE:
	case eEntityType_POLYGONS_TABLE:
	case eEntityType_TEXTURE_COORDINATES_TABLE:
	case eEntityType_GEOMETRY2D:
	case eEntityType_POLYLINES_TABLE:
		return true;
	default:
		return false;
	}
}

bool CVornicEntitiesCleaner::IsReferenced(CVornicEntity* entity) const
{
	if (entity == nullptr)
		return false;
	bool used = false;
	if (auto* geometry = dynamic_cast<CVornicGeometry*>(entity))
		used = AnyLive(geometry->ObjectsReferencingThisGeometry());
	else if (auto* geometry2D = dynamic_cast<CVornic2DGeometry*>(entity))
		used = AnyLive(geometry2D->ObjectsReferencingThis2DGeometry());
	else if (auto* coordinates = dynamic_cast<CVornicTextureCoordinatesTable*>(entity))
		used = AnyLive(coordinates->ObjectsReferencingThisTable());
	else if (auto* vectors = dynamic_cast<CVornic3DVectorsTable*>(entity))
		used = ReferencedByLiveGeometry(vectors);
	else if (auto* polygons = dynamic_cast<CVornicPolygonsTable*>(entity))
		used = ReferencedByLiveGeometry(polygons);
	else if (auto* polylines = dynamic_cast<CVornicPolyLinesTable*>(entity))
		used = ReferencedByLiveGeometry(polylines);
	else
	{
		// Passing false leaves out the entity's own ID, which would otherwise make every entity
		// count as used by itself.
		std::vector<CVornicID*> ids;
		entity->ListIDsReferencingThisEntity(ids, false);
		for (CVornicID* id : ids)
			if (!id->IsMarkedAsDeleted())
				used = true;
	}
	return used || m_excludedList.count(entity) != 0;
}

// Entries are not counted: adding an entity twice still takes one removal to undo.
void CVornicEntitiesCleaner::AddEntityToCleanExcludedList(CVornicEntity* entity)
{
	m_excludedList.insert(entity);
}

void CVornicEntitiesCleaner::RemoveEntityFromCleanExcludedList(CVornicEntity* entity)
{
	m_excludedList.erase(entity);
}

} // namespace Vornic
