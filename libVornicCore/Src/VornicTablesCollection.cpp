/*
 * Flattens scene objects and lights into parallel lists, where one index addresses the same entry
 * in all the lists of its kind. Adding an object appends to each per-object list, even when a
 * table is missing, because a skipped element would shift later entries. Materials, decals and
 * lights are stored once, with a map or set beside the list to detect repeats. Sorting rearranges
 * the per-object lists together and then corrects the object map, while material slots keep their
 * numbers.
 */
#include "VornicTablesCollection.h"

#include "Vornic3DObject.h"
#include "VornicDecal.h"
#include "VornicGeometry.h"
#include "VornicLight.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace Vornic
{

// The polygons table fills an unsigned long list; the collection keeps 64-bit indexes.
static_assert(std::is_same_v<unsigned long, uint64_t>, "used-index lists are filled in place");

CVornicTablesCollection::CVornicTablesCollection() { Initialize(); }

// Initialize is not needed here, because the copy brings the source's material list and slot map,
// default slot included.
CVornicTablesCollection::CVornicTablesCollection(const CVornicTablesCollection& other) { PerformCopy(other); }

CVornicTablesCollection& CVornicTablesCollection::operator=(const CVornicTablesCollection& other)
{
	// Without this check, Destroy would empty the very collection that is about to be copied.
	if (this == &other)
		return *this;
	Destroy();
	PerformCopy(other);
	return *this;
}

CVornicTablesCollection::~CVornicTablesCollection() { Destroy(); }

void CVornicTablesCollection::Initialize()
{
	// This appends, while the map entry says slot 0, so the two agree only if the material list is
	// empty beforehand, as it is in the constructor and after Destroy.
	m_materials.push_back(nullptr);
	m_materialIndexMap[nullptr] = 0;
}

void CVornicTablesCollection::SetDefaultMaterial(CVornicMaterial* material)
{
	// Objects without a material are mapped to slot 0, so they pick up whatever is stored here,
	// including those added earlier.
	if (!m_materials.empty())
		m_materials[0] = material;
}

void CVornicTablesCollection::Destroy()
{
	m_matrices.clear();
	m_materials.clear();
	m_materialIndexes.clear();
	m_geometries.clear();
	m_textureCoordinatesTables.clear();
	m_verticiesTables.clear();
	m_normalsTables.clear();
	m_polygonsTables.clear();
	m_objects.clear();
	m_lightSources.clear();
	m_lights.clear();
	m_lightMatrices.clear();
	m_decals.clear();
	m_usedIndexes.clear();
	m_objectIndexMap.clear();
	m_materialIndexMap.clear();
	m_lightsSet.clear();
	m_decalsSet.clear();
}

void CVornicTablesCollection::Reset()
{
	Destroy();
	Initialize();
}

void CVornicTablesCollection::PerformCopy(const CVornicTablesCollection& other)
{
	m_matrices = other.m_matrices;
	m_materials = other.m_materials;
	m_materialIndexes = other.m_materialIndexes;
	m_geometries = other.m_geometries;
	m_textureCoordinatesTables = other.m_textureCoordinatesTables;
	m_verticiesTables = other.m_verticiesTables;
	m_normalsTables = other.m_normalsTables;
	m_polygonsTables = other.m_polygonsTables;
	m_objects = other.m_objects;
	m_lightSources = other.m_lightSources;
	m_lights = other.m_lights;
	m_lightMatrices = other.m_lightMatrices;
	m_decals = other.m_decals;
	m_objectIndexMap = other.m_objectIndexMap;
	m_materialIndexMap = other.m_materialIndexMap;
	m_lightsSet = other.m_lightsSet;
	m_decalsSet = other.m_decalsSet;
	m_usedIndexes.clear();
	m_usedIndexes.reserve(other.m_usedIndexes.size());
	// Unique pointers cannot be copied, so each list is cloned; a null one becomes an empty list
	// and the positions stay aligned.
	for (const std::unique_ptr<IndexList>& list : other.m_usedIndexes)
		m_usedIndexes.push_back(std::make_unique<IndexList>(list ? *list : IndexList()));
}

uint64_t CVornicTablesCollection::Add(CVornic3DObject* object, CVornicMatrix& matrix)
{
	CVornicDecal* decal = object->Decal(0);
	CVornicMaterial* material = object->Material();
	CVornicGeometry* geometry = object->Geometry();
	CVornicTextureCoordinatesTable* texture = object->TextureCoordinatesTable();
	CVornicVerticiesTable* vertices = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
	CVornicVerticiesNormalsTable* normals = geometry != nullptr ? geometry->VerticiesNormalsTable() : nullptr;
	CVornicPolygonsTable* polygons = geometry != nullptr ? geometry->PolygonsTable() : nullptr;

	// The list is added even without a polygons table, so that used indexes line up with the other
	// per-object lists.
	m_usedIndexes.push_back(std::make_unique<IndexList>());
	if (polygons != nullptr)
	{
		// Triangulation comes first, so the used indexes are gathered from the polygons in their
		// final form.
		polygons->Trangulate();
		polygons->UsedIndexes(*m_usedIndexes.back());
	}

	m_matrices.push_back(matrix);
	m_geometries.push_back(geometry);
	m_textureCoordinatesTables.push_back(texture);
	m_verticiesTables.push_back(vertices);
	m_normalsTables.push_back(normals);
	m_polygonsTables.push_back(polygons);

	// A material is stored on first sight only. After Initialize, the first new material gets slot
	// 1, and later objects sharing it reuse that slot.
	if (material != nullptr && m_materialIndexMap.find(material) == m_materialIndexMap.end())
	{
		m_materials.push_back(material);
		m_materialIndexMap[material] = m_materials.size() - 1;
	}
	// After Destroy without Initialize the null material has no slot; it then takes slot 0.
	m_materialIndexes.push_back(m_materialIndexMap[material]);

	if (decal != nullptr && m_decalsSet.insert(decal).second)
		m_decals.push_back(decal);

	const uint64_t index = m_materialIndexes.size() - 1;
	// An object added twice gets two entries, perhaps with different matrices, and the map then
	// leads to the later one.
	m_objectIndexMap[object] = index;
	m_objects.push_back(object);
	return index;
}

uint64_t CVornicTablesCollection::Add(CVornicLightSource* lightSource, CVornicMatrix& matrix)
{
	if (lightSource == nullptr)
		return 0;
	// Matrices and sources stay paired by index, while lights are kept without repeats: two
	// sources sharing one light give two matrices but one light, so the light list must not be
	// indexed by entry.
	m_lightMatrices.push_back(matrix);
	m_lightSources.push_back(lightSource);
	CVornicLight* light = lightSource->Light();
	if (light != nullptr && m_lightsSet.insert(light).second)
		m_lights.push_back(light);
	return m_lightSources.size() - 1;
}

std::vector<uint64_t> CVornicTablesCollection::TablesSizes(enumEntityType type, bool usedOnly)
{
	std::vector<uint64_t> sizes;
	switch (type)
	{
	case eEntityType_POLYGONS_TABLE:
		// Polygon counts never depend on the used vertices.
		FillTablesSizes(sizes, m_polygonsTables, m_usedIndexes, false);
		break;
	case eEntityType_TEXTURE_COORDINATES_TABLE:
		FillTablesSizes(sizes, m_textureCoordinatesTables, m_usedIndexes, usedOnly);
		break;
	case eEntityType_VERTICES_NORMALS_TABLE:
		FillTablesSizes(sizes, m_normalsTables, m_usedIndexes, usedOnly);
		break;
	case eEntityType_VERTICES_TABLE:
		FillTablesSizes(sizes, m_verticiesTables, m_usedIndexes, usedOnly);
		break;
	// Other type codes give an empty list rather than a list of zeros.
	default:
		break;
	}
	return sizes;
}

uint64_t CVornicTablesCollection::IndexOf(uint64_t value, const IndexList& list)
{
	// In {2, 5, 9} the value 6 gives 2: the middle element 5 is smaller, so low becomes 2, then 9
	// is not, so high becomes 2. The value 10 gives 3. A caller that needs an exact match must
	// still compare the element found.
	uint64_t low = 0;
	uint64_t high = list.size();
	while (low < high)
	{
		const uint64_t middle = low + (high - low) / 2;
		if (list[middle] < value)
			low = middle + 1;
		else
			high = middle;
	}
	return low;
}

bool CVornicTablesCollection::HasVisibleVerticies() const
{
	// Only table sizes are looked at; one non-empty vertex table is enough.
	for (const CVornicVerticiesTable* table : m_verticiesTables)
		if (table != nullptr && table->Size() != 0)
			return true;
	return false;
}

void CVornicTablesCollection::SortByMaterial()
{
	const size_t count = m_materialIndexes.size();
	std::vector<std::pair<uint64_t, size_t>> order;
	order.reserve(count);
	// Slots {2, 0, 2, 1} give the old positions in the order 1, 3, 0, 2. Entries 0 and 2 share a
	// slot and keep their relative order.
	for (size_t i = 0; i < count; ++i)
		order.emplace_back(m_materialIndexes[i], i);
	std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

	std::vector<CVornicMatrix> matrices = std::move(m_matrices);
	std::vector<uint64_t> materialIndexes = std::move(m_materialIndexes);
	std::vector<CVornicGeometry*> geometries = std::move(m_geometries);
	std::vector<CVornicTextureCoordinatesTable*> textures = std::move(m_textureCoordinatesTables);
	std::vector<CVornicVerticiesTable*> vertices = std::move(m_verticiesTables);
	std::vector<CVornicVerticiesNormalsTable*> normals = std::move(m_normalsTables);
	std::vector<CVornicPolygonsTable*> polygons = std::move(m_polygonsTables);
	std::vector<CVornic3DObject*> objects = std::move(m_objects);
	std::vector<std::unique_ptr<IndexList>> used = std::move(m_usedIndexes);
	// A moved-from vector is valid but its contents are unspecified, so the members are cleared
	// before they are refilled.
	m_matrices.clear();
	m_materialIndexes.clear();
	m_geometries.clear();
	m_textureCoordinatesTables.clear();
	m_verticiesTables.clear();
	m_normalsTables.clear();
	m_polygonsTables.clear();
	m_objects.clear();
	m_usedIndexes.clear();

	std::vector<uint64_t> newIndexOf(count, 0);
	for (const auto& [slot, old] : order)
	{
		// Read before this entry is appended, the size is the entry's new position. For the slots
		// above, the table becomes {2, 0, 3, 1}.
		newIndexOf[old] = m_materialIndexes.size();
		// The lists are public and may differ in length, so a missing element is replaced by a
		// default and the sorted lists all end up equally long.
		m_matrices.push_back(old < matrices.size() ? matrices[old] : CVornicMatrix());
		m_materialIndexes.push_back(slot);
		m_geometries.push_back(old < geometries.size() ? geometries[old] : nullptr);
		m_textureCoordinatesTables.push_back(old < textures.size() ? textures[old] : nullptr);
		m_verticiesTables.push_back(old < vertices.size() ? vertices[old] : nullptr);
		m_normalsTables.push_back(old < normals.size() ? normals[old] : nullptr);
		m_polygonsTables.push_back(old < polygons.size() ? polygons[old] : nullptr);
		m_objects.push_back(old < objects.size() ? objects[old] : nullptr);
		m_usedIndexes.push_back(old < used.size() && used[old] ? std::move(used[old]) : std::make_unique<IndexList>());
	}
	// The map still holds positions from before the sort, so each one is translated; an index
	// outside the sorted range is left alone.
	for (auto& [object, index] : m_objectIndexMap)
		if (index < count)
			index = newIndexOf[index];
}

} // namespace Vornic
