/*
 * Groups scene objects by material and bakes each group of two or more into one new object, then
 * works out which node paths disappear and which appear. GroupObjectsVector collects the objects
 * below the given nodes, GroupObjects does the path bookkeeping, and GroupObjectsBasedOnMaterials
 * builds the merged objects, calling AppendObject once per usable source. The result set links the
 * last two: it first holds the objects left standing, and GroupObjects then whittles it down to
 * those that need an added path of their own. The merged vertex, normal and coordinate tables run
 * in parallel, so entries must be appended to them in step.
 */
#include "VornicMergeGeometryUtility.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTextureGenerationUtility.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{
void Report(const std::function<void(int)>& progress)
{
	// The callback is optional, and calling an empty std::function would throw.
	if (progress)
		progress(1);
}

// The ascending union of the vertex indices the object's polygons and lines use.
std::vector<unsigned long> UsedVertices(CVornicGeometry* geometry)
{
	std::vector<unsigned long> used;
	if (CVornicPolygonsTable* polygons = geometry->PolygonsTable())
	{
		std::vector<unsigned long> part;
		polygons->UsedIndexes(part);
		used.insert(used.end(), part.begin(), part.end());
	}
	if (CVornicPolyLinesTable* lines = geometry->PolyLinesTable())
	{
		std::vector<unsigned long> part;
		lines->UsedIndexes(part);
		used.insert(used.end(), part.begin(), part.end());
	}
	// A vertex used by both a polygon and a line must be appended only once, so duplicates go;
	// std::unique removes only neighbours and therefore needs the sort. Polygon indices {0, 2, 3}
	// and line indices {2, 5} give {0, 2, 3, 5}.
	std::sort(used.begin(), used.end());
	used.erase(std::unique(used.begin(), used.end()), used.end());
	return used;
}

// Appends one object's used vertices (with normals and both coordinate sets) to the merged
// tables, and its polygons and lines renumbered; answers how many vertices it added.
unsigned long AppendObject(CVornic3DObject* source, CVornicGeometry* merged, CVornic3DObject* target, const CVornicMatrix& world, bool hasNormals,
	double column, double row)
{
	// The caller has checked that the geometry and its vertex table exist. A used index must be
	// present in the vertex table and in any normal or texture table that is not empty.
	CVornicGeometry* geometry = source->Geometry();
	CVornicVerticiesTable* vertices = geometry->VerticiesTable();
	CVornicVerticiesNormalsTable* normals = geometry->VerticiesNormalsTable();
	CVornicTextureCoordinatesTable* texture = source->TextureCoordinatesTable();
	CVornicTextureCoordinatesTable* baking = source->BakingTextureCoordinatesTable();
	// The right factor acts first: source frame to world, then world to the merged object's frame.
	const CVornicMatrix toMerged = world.Inverse() * source->LocalToWorldMatrix(true);
	// Normals need the inverse transpose to stay perpendicular under uneven scaling. With x scaled
	// by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is brought back to unit length.
	const CVornicMatrix normalMatrix = toMerged.Inverse().Transpose();
	const bool mirror = toMerged.HasMirror();
	// Read before anything is appended, as it is the offset of this source's first vertex in the
	// merged table.
	const unsigned long base = merged->VerticiesTable()->Size();

	const std::vector<unsigned long> used = UsedVertices(geometry);
	std::map<unsigned long, unsigned long> mapped;
	for (unsigned long k = 0; k < used.size(); ++k)
	{
		const unsigned long u = used[k];
		// With base 10 and used vertices {2, 5, 7}, old vertex 2 becomes 10, 5 becomes 11 and 7
		// becomes 12.
		mapped[u] = base + k;
		CVornic3DVertex p = *vertices->At(u);
		p.ModifyByTransform(toMerged);
		merged->VerticiesTable()->PushBack(p.X(), p.Y(), p.Z());
		if (hasNormals)
		{
			// One source with normals is enough to give the merged geometry a normal table, so a
			// source without them supplies a default to keep one normal per vertex.
			CVornic3DVertex n = normals != nullptr && normals->Size() > 0 ? *normals->At(u) : CVornic3DVertex(0, 0, 1);
			n.ModifyByTransformAsVector(normalMatrix);
			if (!n.IsNormalized())
				n.Normalize();
			merged->VerticiesNormalsTable()->PushBack(n.X(), n.Y(), n.Z());
		}
		// Missing coordinates are filled with (0, 0) for the same reason: skipping them would
		// shift the entries of later vertices.
		CVornicTextureCoordinate t = texture != nullptr && texture->Size() > 0 ? *texture->At(u) : CVornicTextureCoordinate(0, 0);
		target->TextureCoordinatesTable()->PushBack(t.U(), t.V());
		CVornicTextureCoordinate b = baking != nullptr ? *baking->At(u) : CVornicTextureCoordinate(0, 0);
		// Whole-unit offsets move this source into its own grid cell.
		target->BakingTextureCoordinatesTable()->PushBack(b.U() + column, b.V() + row);
	}
	if (CVornicPolygonsTable* polygons = geometry->PolygonsTable())
		for (unsigned int i = 0; i < polygons->Size(); ++i)
		{
			const CVornic3DPolygon* p = polygons->At(i);
			if (p == nullptr || p->NumberOfCorners() < 3)
				continue;
			const int a = static_cast<int>(mapped[p->VertexIndex(0)]);
			const int b = static_cast<int>(mapped[p->VertexIndex(1)]);
			const int c = static_cast<int>(mapped[p->VertexIndex(2)]);
			// A reflection turns the winding round, so two corners are swapped to keep the front
			// side in front. In the example above, triangle (5, 2, 7) becomes (11, 10, 12), or
			// (11, 12, 10) when mirrored.
			if (mirror)
				merged->PolygonsTable()->AddPolygon(a, c, b);
			else
				merged->PolygonsTable()->AddPolygon(a, b, c);
		}
	if (CVornicPolyLinesTable* lines = geometry->PolyLinesTable())
		for (unsigned long i = 0; i < lines->Size(); ++i)
		{
			int first = 0;
			int last = 0;
			lines->GetLineAt(i, first, last);
			merged->PolyLinesTable()->PushBackLine(static_cast<int>(mapped[static_cast<unsigned long>(first)]),
				static_cast<int>(mapped[static_cast<unsigned long>(last)]));
		}
	return static_cast<unsigned long>(used.size());
}
} // namespace

void CVornicMergeGeometryUtility::GroupObjectsVector(CVornicDocument* document, std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicSceneNode*>& newNodes,
	std::set<CVornic3DObject*>& result, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<std::map<unsigned int, unsigned int>>& indexMaps,
	std::vector<CVornicTextureCoordinatesTable*>& textureTables, std::vector<CVornicNodePath>& removedPaths, std::vector<CVornicNodePath>& addedPaths,
	std::vector<CVornic3DObject*>& generatedObjects, bool deleteMerged, std::function<void(int)> progress)
{
	std::vector<CVornic3DObject*> meshes;
	std::vector<CVornic3DObject*> others;
	for (CVornicSceneNode* node : nodes)
		if (node != nullptr)
			node->ListSubsiding2Dand3Dobjects(meshes, others);
	// The two lists are grouped separately, so one mesh and one line object that share a material
	// both stay unmerged.
	if (!meshes.empty())
		GroupObjects(meshes, document, vertexTables, indexMaps, textureTables, newNodes, removedPaths, addedPaths, result, generatedObjects, deleteMerged,
			progress);
	if (!others.empty())
		GroupObjects(others, document, vertexTables, indexMaps, textureTables, newNodes, removedPaths, addedPaths, result, generatedObjects, deleteMerged,
			progress);
}

void CVornicMergeGeometryUtility::GroupObjects(std::vector<CVornic3DObject*>& objects, CVornicDocument* document,
	std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<std::map<unsigned int, unsigned int>>& indexMaps,
	std::vector<CVornicTextureCoordinatesTable*>& textureTables, std::vector<CVornicSceneNode*>& newNodes, std::vector<CVornicNodePath>& removedPaths,
	std::vector<CVornicNodePath>& addedPaths, std::set<CVornic3DObject*>& result, std::vector<CVornic3DObject*>& generatedObjects, bool deleteMerged,
	std::function<void(int)> progress)
{
	const std::set<CVornic3DObject*> kept =
		GroupObjectsBasedOnMaterials(objects, document, newNodes, vertexTables, indexMaps, textureTables, generatedObjects, progress);
	result.insert(kept.begin(), kept.end());
	for (CVornic3DObject* object : objects)
	{
		if (object == nullptr)
			continue;
		// An object still in the set was left as it was, so it is taken out and counts as neither
		// removed nor added. One that is absent was merged away.
		if (result.erase(object) == 0)
			removedPaths.push_back(object->NodePathToRoot(true));
	}
	for (CVornicSceneNode* node : newNodes)
	{
		if (node == nullptr)
			continue;
		// The path of a new parent stands for the merged objects beneath it, so these leave the
		// set and get no path of their own below.
		addedPaths.push_back(node->NodePathToRoot(true));
		std::vector<CVornicSceneNode*> children;
		node->Children(children, false);
		for (CVornicSceneNode* child : children)
			if (auto* object = dynamic_cast<CVornic3DObject*>(child))
				result.erase(object);
	}
	// What is left are merged objects that were placed under a parent already in the scene.
	for (CVornic3DObject* object : result)
		addedPaths.push_back(object->NodePathToRoot(true));
	if (deleteMerged)
		for (const CVornicNodePath& path : removedPaths)
			if (CVornicSceneNode* node = path.SceneNode())
				node->MarkAsDeleted(true);
}

std::set<CVornic3DObject*> CVornicMergeGeometryUtility::GroupObjectsBasedOnMaterials(std::vector<CVornic3DObject*>& objects, CVornicDocument* document,
	std::vector<CVornicSceneNode*>& newNodes, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<std::map<unsigned int, unsigned int>>& indexMaps,
	std::vector<CVornicTextureCoordinatesTable*>& textureTables, std::vector<CVornic3DObject*>& generatedObjects, std::function<void(int)> progress)
{
	std::set<CVornic3DObject*> result;
	// Without a document, the first object that is not flexible lends its own. If that is null
	// too, nothing is merged.
	if (document == nullptr)
		for (CVornic3DObject* object : objects)
			if (object != nullptr && !object->isFlex())
			{
				document = object->Document();
				break;
			}

	// Groups in the order their material first appears, so that runs are repeatable.
	std::vector<CVornicMaterial*> order;
	// A null material is a key like any other, so objects without a material are merged together.
	std::map<CVornicMaterial*, std::vector<CVornic3DObject*>> groups;
	for (CVornic3DObject* object : objects)
	{
		if (object == nullptr)
			continue;
		if (object->isFlex())
		{
			result.insert(object);
			Report(progress);
			continue;
		}
		CVornicMaterial* material = object->Material();
		if (groups.find(material) == groups.end())
			order.push_back(material);
		groups[material].push_back(object);
	}

	for (CVornicMaterial* material : order)
	{
		std::vector<CVornic3DObject*>& group = groups[material];
		// A lone object gains nothing from merging and is kept as it is.
		if (group.size() == 1 || document == nullptr)
		{
			for (CVornic3DObject* object : group)
			{
				result.insert(object);
				Report(progress);
			}
			continue;
		}
		bool hasNormals = false;
		std::vector<CVornicNodePath> paths;
		for (CVornic3DObject* object : group)
		{
			if (CVornicGeometry* geometry = object->Geometry(); geometry != nullptr && geometry->VerticiesNormalsTable() != nullptr)
				hasNormals = true;
			paths.push_back(object->NodePathToRoot(true));
		}
		// With no common parent, a new transform node takes that place and is handed back through
		// newNodes.
		CVornicSceneNode* parent = CVornicSceneNode::NearestCommonParent(paths).SceneNode();
		if (parent == nullptr)
		{
			parent = CVornicTransformNode::Create(document);
			newNodes.push_back(parent);
		}
		CVornic3DObject* merged = CVornic3DObject::Create(document);
		merged->SetMaterial(material);
		merged->SetParent(parent);
		result.insert(merged);
		CVornicGeometry* geometry = CVornicGeometry::Create(document);
		merged->SetGeometry(geometry);
		geometry->SetPolygonsTable(CVornicPolygonsTable::Create(document));
		geometry->SetPolyLinesTable(CVornicPolyLinesTable::Create(document));
		geometry->SetVerticiesTable(CVornicVerticiesTable::Create(document, true));
		if (hasNormals)
			geometry->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(document, true));
		merged->SetTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(document, true));
		merged->SetBakingTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(document, true));

		// Taken after SetParent, since the world matrix depends on the parent.
		const CVornicMatrix world = merged->LocalToWorldMatrix(true);
		// The smallest square grid that holds the group: for 5 objects the root 2.24 rounds up to
		// 3, and object 4 lands in column 1, row 1.
		const size_t side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(group.size()))));
		for (size_t i = 0; i < group.size(); ++i)
		{
			CVornic3DObject* object = group[i];
			Report(progress);
			// A source without vertices adds nothing; its progress is already reported and its
			// grid cell stays empty.
			if (object->Geometry() == nullptr || object->Geometry()->VerticiesTable() == nullptr)
				continue;
			if (object->TextureCoordinatesTable() == nullptr && object->GeometryIsMesh())
			{
				generatedObjects.push_back(object);
				std::vector<CVornic3DObject*> single = {object};
				CVornicTextureGenerationUtility::GenerateTextureCoordinates(single, CVornicTextureGenerationUtility::eTextureGeneration_PLANE, vertexTables,
					indexMaps, textureTables, false, false, true, 0, 0, 1, 1, 0, true);
			}
			// Must come before AppendObject, because offsets of one unit separate the sources only
			// if each one's baking coordinates fit a unit cell.
			CVornicTextureGenerationUtility::NormalizeBakeTextureCoordinates(object, 0.1);
			AppendObject(object, geometry, merged, world, hasNormals, static_cast<double>(i % side), static_cast<double>(i / side));
		}
		// The offsets have spread the merged coordinates over several units, so the whole set is
		// normalised again.
		CVornicTextureGenerationUtility::NormalizeBakeTextureCoordinates(merged, 0.1);
	}
	return result;
}

} // namespace Vornic
