#include "VornicTablesCollection.h"

namespace Vornic
{

CVornicTablesCollection::CVornicTablesCollection() { Initialize(); }

CVornicTablesCollection::CVornicTablesCollection(const CVornicTablesCollection& other) { PerformCopy(other); }

CVornicTablesCollection& CVornicTablesCollection::operator=(const CVornicTablesCollection& other)
{
	if (this == &other)
		return *this;
	Destroy();
	PerformCopy(other);
	return *this;
}

CVornicTablesCollection::~CVornicTablesCollection() { Destroy(); }

void CVornicTablesCollection::Initialize()
{
	m_materials.push_back(nullptr);
	m_materialIndexMap[nullptr] = 0;
}

void CVornicTablesCollection::SetDefaultMaterial(CVornicMaterial* material)
{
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
	for (const std::unique_ptr<IndexList>& list : other.m_usedIndexes)
		m_usedIndexes.push_back(std::make_unique<IndexList>(list ? *list : IndexList()));
}

} // namespace Vornic
