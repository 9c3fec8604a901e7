#pragma once

#include "VornicEntityType.h"
#include "VornicMatrix.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicDecal;
class CVornicGeometry;
class CVornicLight;
class CVornicLightSource;
class CVornicMaterial;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// The flattened tables of a scene part, walked by writers and exporters without the scene graph.
// The per-entry lists hold one element per object entry, in entry order. The collection owns its
// containers and the used-index lists; it points to entities of their documents without owning
// them. Writers read the material list, the decal list and the object-position map directly.
class CVornicTablesCollection
{
public:
	using IndexList = std::vector<uint64_t>;

	// Empty, then Initialize.
	CVornicTablesCollection();
	CVornicTablesCollection(const CVornicTablesCollection& other);
	CVornicTablesCollection& operator=(const CVornicTablesCollection& other);
	~CVornicTablesCollection();

	// Appends the default material slot (null) and maps the null material to slot 0.
	void Initialize();
	// Stores the material in slot 0 (the slot map is not changed); nothing without a slot 0.
	void SetDefaultMaterial(CVornicMaterial* material);
	// Empties everything, the default material slot included.
	void Destroy();
	// Destroy, then Initialize.
	void Reset();
	// Copies every container of the source; the used-index lists are copied, not shared.
	void PerformCopy(const CVornicTablesCollection& other);

	// One object entry for the object (not null) placed by the world matrix; answers its index.
	// Triangulates the object's polygons table the first time it is met.
	uint64_t Add(CVornic3DObject* object, CVornicMatrix& matrix);
	// One light entry; a null light source adds nothing and answers 0.
	uint64_t Add(CVornicLightSource* lightSource, CVornicMatrix& matrix);
	// One size per object entry for the table kind of the type code (polygons, texture
	// coordinates, normals or vertices); usedOnly counts the vertex indexes the polygons use.
	std::vector<uint64_t> TablesSizes(enumEntityType type, bool usedOnly);
	// The position of the first element not less than the value in an ascending list, or its
	// length when every element is smaller.
	static uint64_t IndexOf(uint64_t value, const IndexList& list);
	bool HasVisibleVerticies() const;
	// Reorders the object entries so that entries of one material slot are adjacent (stable).
	void SortByMaterial();

	std::vector<CVornicMatrix> m_matrices;
	std::vector<CVornicMaterial*> m_materials;
	std::vector<uint64_t> m_materialIndexes;
	std::vector<CVornicGeometry*> m_geometries;
	std::vector<CVornicTextureCoordinatesTable*> m_textureCoordinatesTables;
	std::vector<CVornicVerticiesTable*> m_verticiesTables;
	std::vector<CVornicVerticiesNormalsTable*> m_normalsTables;
	std::vector<CVornicPolygonsTable*> m_polygonsTables;
	std::vector<CVornic3DObject*> m_objects;
	std::vector<CVornicLightSource*> m_lightSources;
	std::vector<CVornicLight*> m_lights;
	std::vector<CVornicMatrix> m_lightMatrices;
	std::vector<CVornicDecal*> m_decals;
	std::vector<std::unique_ptr<IndexList>> m_usedIndexes;
	std::map<CVornic3DObject*, uint64_t> m_objectIndexMap;
	std::map<CVornicMaterial*, uint64_t> m_materialIndexMap;
	std::set<CVornicLight*> m_lightsSet;
	std::set<CVornicDecal*> m_decalsSet;
};

// Appends one size per table of the list: 0 for a missing or empty table, else the used-index
// count (usedOnly) or the table's own size.
template <typename T>
void FillTablesSizes(std::vector<uint64_t>& sizes, const std::vector<T*>& tables,
	const std::vector<std::unique_ptr<CVornicTablesCollection::IndexList>>& usedIndexes, bool usedOnly)
{
	for (size_t i = 0; i < tables.size(); ++i)
	{
		const T* table = tables[i];
		if (table == nullptr || table->Size() == 0)
			sizes.push_back(0);
		else if (usedOnly)
			sizes.push_back(i < usedIndexes.size() && usedIndexes[i] ? usedIndexes[i]->size() : 0);
		else
			sizes.push_back(static_cast<uint64_t>(table->Size()));
	}
}

} // namespace Vornic
