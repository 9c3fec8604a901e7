/*
 * Finds the 3D objects that show the same shape as a given one. The search goes from the object's
 * vertex table to the geometries using it and on to their objects, and each candidate then passes
 * through a chain of tests in which the first failure drops it. The tests compare pointers, not
 * contents, and the objects are only read.
 */
#include "Vornic3DObjectInstanceLister.h"

#include "Vornic3DObject.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

void list_candidate_instances_for(CVornic3DObject* object, std::vector<CVornic3DObject*>& candidates)
{
	CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
	CVornicVerticiesTable* vertices = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
	if (vertices == nullptr)
		return;
	std::vector<CVornicGeometry*> geometries;
	vertices->ListGeometriesReferencingThisTable(geometries);
	// Geometries that share vertices may still have different polygons or lines, which is why the
	// lister compares those tables afterwards.
	for (CVornicGeometry* shared : geometries)
		if (shared != nullptr)
			for (CVornic3DObject* user : shared->ObjectsReferencingThisGeometry())
				candidates.push_back(user);
}

void CVornic3DObjectInstanceLister::ListInstances(CVornic3DObject* object, std::vector<CVornic3DObject*>& instances) const
{
	std::vector<CVornic3DObject*> candidates;
	list_candidate_instances_for(object, candidates);
	if (candidates.empty())
		return;
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	// A non-empty candidate list proves that the object and its geometry are not null.
	CVornicGeometry* own = object->Geometry();
	for (CVornic3DObject* candidate : candidates)
	{
		if (candidate == nullptr || (temporary != nullptr && candidate->Document() == temporary))
			continue;
		CVornicGeometry* geometry = candidate->Geometry();
		if (geometry == nullptr)
			continue;
		if (sameLineAndPolygonTables)
		{
			// Only a filled table of the candidate can rule it out: a missing or empty one passes,
			// even if the object's own table has entries. The polygon test works the same way.
			CVornicPolyLinesTable* lines = geometry->PolyLinesTable();
			if (lines != nullptr && lines->Size() > 0 && lines != own->PolyLinesTable())
				continue;
			CVornicPolygonsTable* polygons = geometry->PolygonsTable();
			if (polygons != nullptr && polygons->Size() > 0 && polygons != own->PolygonsTable())
				continue;
		}
		if (skipDeleted && candidate->IsDeleted())
			continue;
		if (skipHidden && candidate->IsHidden())
			continue;
		if (candidate == object && !listSelf)
			continue;
		if (sameTextureCoordinates && candidate->TextureCoordinatesTable() != object->TextureCoordinatesTable())
			continue;
		if (sameMaterial && candidate->Material() != object->Material())
			continue;
		if (same2DGeometry && candidate->Get2DGeometry() != object->Get2DGeometry())
			continue;
		instances.push_back(candidate);
	}
}

// Materials are not compared here, and the object itself can be listed, because those flags keep
// their defaults.
void CVornic3DObject::ListInstances(std::vector<CVornic3DObject*>& instances, bool sameTextureCoordinates, bool skipHidden, bool skipDeleted)
{
	CVornic3DObjectInstanceLister lister;
	lister.sameTextureCoordinates = sameTextureCoordinates;
	lister.skipHidden = skipHidden;
	lister.skipDeleted = skipDeleted;
	lister.ListInstances(this, instances);
}

} // namespace Vornic
