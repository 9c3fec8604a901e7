// Grouping the 3D objects of a document that share one definition, and replacing groups of
// them by single combined objects.
#include "VornicDocument.h"

#include "Vornic3DObject.h"
#include "Vornic3DObjectInstanceLister.h"
#include "VornicGeometry.h"
#include "VornicInstanceCombiner.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <set>

namespace Vornic
{

namespace
{

// Upper bound on the levels that CombineInstances goes down while it looks for attachment nodes,
// so that a tree that loops back on itself cannot hold it forever.
constexpr int kMaximumDescent = 10000;

template <typename Entity>
bool IsLive(const Entity* entity)
{
	return entity != nullptr && !entity->IsDeleted();
}

// An empty list, or one of null and deleted entries, gives false, so data without users counts as
// free to retire.
bool AnyLive(const std::vector<CVornicGeometry*>& geometries)
{
	return std::any_of(geometries.begin(), geometries.end(), [](const CVornicGeometry* g) { return IsLive(g); });
}

bool AnyLive(const std::vector<CVornic3DObject*>& objects)
{
	return std::any_of(objects.begin(), objects.end(), [](const CVornic3DObject* o) { return IsLive(o); });
}

// Whether nodes outside the group use the transform too.
bool SharedBeyond(const CVornicTransform* transform, const std::set<CVornicSceneNode*>& group)
{
	std::vector<CVornicSceneNode*> users;
	transform->ListSceneNodesReferencingThisTransform(users, true);
	return std::any_of(users.begin(), users.end(), [&](CVornicSceneNode* user) { return group.count(user) == 0; });
}

} // namespace

// Appends to groups without clearing it. Entities come in order of discovery, which keeps the
// order of the groups independent of addresses.
void CVornicDocument::ListInstances(std::vector<std::vector<CVornic3DObject*>>& groups, bool sameTextureCoordinates, bool skipHidden, bool skipDeleted) const
{
	std::vector<CVornicEntity*> referenced;
	ListAllReferencedEntities(referenced, eEntityType_OBJECT | eEntityType_MORPH_CONTROLLER);
	CVornic3DObjectInstanceLister lister;
	lister.sameTextureCoordinates = sameTextureCoordinates;
	lister.skipHidden = skipHidden;
	lister.skipDeleted = skipDeleted;
	std::set<CVornic3DObject*> placed;
	for (CVornicEntity* entity : referenced)
	{
		// The mask also lets morph controllers through; what is not a 3D object fails the cast and
		// is skipped.
		auto* object = dynamic_cast<CVornic3DObject*>(entity);
		if (object == nullptr || (skipHidden && object->IsHidden()) || (skipDeleted && object->IsDeleted()))
			continue;
		// An object already listed in an earlier group does not start a group of its own. If the
		// lister returns A, B and C for A, then B and C are passed over here.
		if (placed.count(object) != 0)
			continue;
		std::vector<CVornic3DObject*> instances;
		lister.ListInstances(object, instances);
		if (instances.empty())
			continue;
		placed.insert(instances.begin(), instances.end());
		groups.push_back(std::move(instances));
	}
}

// Works group by group: pick the attachment nodes, file each instance's matrix under one of them,
// mark the instances deleted, build one combined object per attachment node, then retire shared
// data that has no live user left. Texture coordinates must match within a group, since one object
// stands for all of it afterwards.
void CVornicDocument::CombineInstances(int minimumInstances, int maximumVertices, bool includeHidden, bool includeDeleted)
{
	std::vector<std::vector<CVornic3DObject*>> groups;
	ListInstances(groups, true, !includeHidden, !includeDeleted);
	for (const std::vector<CVornic3DObject*>& group : groups)
	{
		// The minimum compares as an unsigned count: a negative one skips every group.
		if (group.empty() || group.size() < static_cast<size_t>(static_cast<unsigned int>(minimumInstances)))
			continue;
		CVornic3DObject* first = group.front();
		long vertices = 0;
		long polygons = 0;
		long polylines = 0;
		first->VerticesAndPolygonsAndPolyLinesCount(vertices, polygons, polylines);
		// The limit applies to the vertices of one instance, not to the combined total: with a
		// limit of 100, fifty instances of 80 vertices pass. A negative limit skips every group.
		if (maximumVertices < 0 || vertices > static_cast<long>(maximumVertices))
			continue;

		// Attachment nodes: the first nodes of the paths, narrowed down while they agree.
		std::set<CVornicSceneNode*> pathNodes;
		std::set<CVornicSceneNode*> candidates;
		for (CVornic3DObject* object : group)
		{
			// The nodes above the object, topmost first, climbing through document instances.
			std::vector<CVornicSceneNode*> path;
			object->NodePathToRoot(path, false);
			pathNodes.insert(path.begin(), path.end());
			// Null stands for an object with nothing above it.
			candidates.insert(path.empty() ? nullptr : path.front());
		}
		// Goes down one level at a time while a single node remains. For the paths root, A, B1 and
		// root, A, B2 the set goes from root to A and then to B1 and B2, where it stops; each
		// branch then gets its own combined object.
		if (pathNodes.size() != 1 && candidates.size() == 1)
			for (int step = 0; step < kMaximumDescent && candidates.size() == 1 && *candidates.begin() != nullptr; ++step)
			{
				std::vector<CVornicSceneNode*> children;
				(*candidates.begin())->Children(children, false);
				std::set<CVornicSceneNode*> next;
				for (CVornicSceneNode* child : children)
					if (pathNodes.count(child) != 0)
						next.insert(child);
				candidates = std::move(next);
			}

		// File each instance under its attachment node with its placement relative to it. An
		// instance that meets no attachment node is left as it is.
		std::vector<CVornicSceneNode*> keys;
		std::vector<std::vector<CVornicMatrix>> filed;
		std::vector<CVornic3DObject*> retired;
		const std::set<CVornicSceneNode*> members(group.begin(), group.end());
		// Keeps keys and filed parallel: filed[k] holds the matrices for keys[k]. Inserting the
		// null key at the front of keys therefore also inserts an empty list at the front of
		// filed, which shifts both alike.
		auto file = [&](CVornicSceneNode* key, const CVornicMatrix& matrix) {
			auto at = std::find(keys.begin(), keys.end(), key);
			if (at == keys.end())
			{
				// The empty key comes first.
				at = key == nullptr ? keys.insert(keys.begin(), key) : keys.insert(keys.end(), key);
				filed.insert(filed.begin() + (at - keys.begin()), std::vector<CVornicMatrix>());
			}
			filed[at - keys.begin()].push_back(matrix);
		};
		for (CVornic3DObject* object : group)
		{
			CVornicTransform* local = object->LocalTransform();
			CVornicMatrix matrix = local != nullptr ? local->Matrix() : CVornicMatrix();
			CVornicSceneNode* parent = object->Parent(false);
			bool found = false;
			CVornicSceneNode* key = nullptr;
			if (parent == nullptr)
				found = candidates.count(nullptr) != 0;
			std::set<CVornicSceneNode*> seen;
			// Climbs until an attachment node is met; the seen set ends the climb if the parents
			// form a loop.
			for (CVornicSceneNode* up = parent; up != nullptr && seen.insert(up).second; up = up->Parent(false))
			{
				// Tested before the node's own transform is multiplied in. The combined object
				// becomes a child of that node and gets its transform from there, so including it
				// here would apply it twice.
				if (candidates.count(up) != 0)
				{
					found = true;
					key = up;
					break;
				}
				// Outer transforms go on the left. An object with local matrix L under a node with
				// matrix T, itself below the attachment node, is filed with T * L.
				if (CVornicTransform* t = up->LocalTransform(); t != nullptr && !t->IsIdentity())
					matrix = t->Matrix() * matrix;
			}
			if (!found)
				continue;
			file(key, matrix);
			if (local != nullptr && !SharedBeyond(local, members))
				local->MarkAsDeletedNoTraversal(true);
			// Marking does not free the object: first is still read below, after it has been
			// marked here itself.
			object->MarkAsDeletedNoTraversal(true);
			retired.push_back(object);
		}
		if (retired.empty())
			continue;
		for (size_t k = 0; k < keys.size(); ++k)
		{
			CVornicInstanceCombiner combiner(first, filed[k]);
			// A null key comes from instances without a parent, and their combined object has none
			// either.
			combiner.combinedObject->SetParent(keys[k]);
		}

		// The first object's shared data retires once nothing live uses it.
		CVornicGeometry* geometry = first->Geometry();
		if (geometry != nullptr && !AnyLive(geometry->ObjectsReferencingThisGeometry()))
		{
			// Marked before its tables are examined, so that this geometry no longer counts as a
			// live user of them.
			geometry->MarkAsDeletedNoTraversal(true);
			std::vector<CVornicGeometry*> users;
			if (CVornicVerticiesTable* vertices = geometry->VerticiesTable(); vertices != nullptr)
			{
				vertices->ListGeometriesReferencingThisTable(users);
				if (!AnyLive(users))
					vertices->MarkAsDeletedNoTraversal(true);
			}
			if (CVornicVerticiesNormalsTable* normals = geometry->VerticiesNormalsTable(); normals != nullptr)
			{
				users.clear();
				normals->ListGeometriesReferencingThisTable(users);
				if (!AnyLive(users))
					normals->MarkAsDeletedNoTraversal(true);
			}
			if (CVornicPolygonsTable* polygons = geometry->PolygonsTable(); polygons != nullptr)
			{
				users.clear();
				polygons->ListGeometriesReferencingThisTable(users);
				if (!AnyLive(users))
					polygons->MarkAsDeletedNoTraversal(true);
			}
		}
		// The texture coordinates hang on the object, not on the geometry, so they are checked
		// even when the geometry stays in use.
		if (CVornicTextureCoordinatesTable* texture = first->TextureCoordinatesTable(); texture != nullptr && !AnyLive(texture->ObjectsReferencingThisTable()))
			texture->MarkAsDeletedNoTraversal(true);
	}
}

} // namespace Vornic
