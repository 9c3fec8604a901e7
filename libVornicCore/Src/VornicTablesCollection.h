#pragma once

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

} // namespace Vornic
