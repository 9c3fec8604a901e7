#pragma once

#include "VornicNodePath.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicSceneNode;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesTable;

// Merges the 3D objects of a subtree that share a material into one new object with one new
// geometry: each source keeps the vertices its polygons and lines use, placed in the merged
// object's frame; no welding, no distance test. Flexible objects are never merged; meshes and
// line objects are merged apart. Texture coordinates are carried (generated for meshes without
// any) and every source gets its own cell of a baking-coordinate grid.
//
// The progress callback, when set, receives 1 for every source object handled.
class CVornicMergeGeometryUtility
{
public:
	static void GroupObjectsVector(CVornicDocument* document, std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicSceneNode*>& newNodes,
		std::set<CVornic3DObject*>& result, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<std::map<unsigned int, unsigned int>>& indexMaps,
		std::vector<CVornicTextureCoordinatesTable*>& textureTables, std::vector<CVornicNodePath>& removedPaths, std::vector<CVornicNodePath>& addedPaths,
		std::vector<CVornic3DObject*>& generatedObjects, bool deleteMerged, std::function<void(int)> progress);
	// Merges, then reports the paths merged away and the paths added (and marks the merged-away
	// nodes deleted on request).
	static void GroupObjects(std::vector<CVornic3DObject*>& objects, CVornicDocument* document, std::vector<CVornicVerticiesTable*>& vertexTables,
		std::vector<std::map<unsigned int, unsigned int>>& indexMaps, std::vector<CVornicTextureCoordinatesTable*>& textureTables,
		std::vector<CVornicSceneNode*>& newNodes, std::vector<CVornicNodePath>& removedPaths, std::vector<CVornicNodePath>& addedPaths,
		std::set<CVornic3DObject*>& result, std::vector<CVornic3DObject*>& generatedObjects, bool deleteMerged, std::function<void(int)> progress);
	// The objects that stand after the merge: the merged ones and those left as they were.
	static std::set<CVornic3DObject*> GroupObjectsBasedOnMaterials(std::vector<CVornic3DObject*>& objects, CVornicDocument* document,
		std::vector<CVornicSceneNode*>& newNodes, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<std::map<unsigned int, unsigned int>>& indexMaps,
		std::vector<CVornicTextureCoordinatesTable*>& textureTables, std::vector<CVornic3DObject*>& generatedObjects, std::function<void(int)> progress);
};

} // namespace Vornic
