#include "VornicWriter.h"

#include "Vornic3DObject.h"
#include "VornicTextureCoordinatesTable.h"

#include "VornicDecal.h"
#include "VornicMaterial.h"
#include "VornicTablesCollection.h"

namespace Vornic
{

CVornicWriter::CVornicWriter() = default;
CVornicWriter::~CVornicWriter() = default;

bool CVornicWriter::ExportSceneNode(CVornicSceneNode* /*node*/, CVornicString /*fileName*/, bool /*flag*/)
{
	return false;
}

void CVornicWriter::ComputeMaterialsUniqueNames(CVornicTablesCollection* collection,
	std::vector<CVornicTablesCollection>* first, std::vector<CVornicTablesCollection>* second)
{
	m_materialNames.clear();
	m_nameUseCounts.clear();
	AddMaterialsUniqueNames(collection);
	AddMaterialsUniqueNames(first);
	AddMaterialsUniqueNames(second);
}

void CVornicWriter::AddMaterialsUniqueNames(CVornicTablesCollection* collection)
{
	if (collection != nullptr)
		ComputeMaterialsUniqueNames(collection->m_materials);
}

void CVornicWriter::AddMaterialsUniqueNames(std::vector<CVornicTablesCollection>* collections)
{
	if (collections == nullptr)
		return;
	for (CVornicTablesCollection& collection : *collections)
		AddMaterialsUniqueNames(&collection);
}

void CVornicWriter::ComputeMaterialsUniqueNames(const std::vector<CVornicMaterial*>& materials)
{
	for (CVornicMaterial* material : materials)
	{
		if (material == nullptr || m_materialNames.count(material) != 0)
			continue;

		CVornicString name = material->Name();
		name.ReplaceCh(L':', L'_');
		name.ReplaceCh(L'<', L'_');
		name.ReplaceCh(L'>', L'_');
		if (name.IsEmpty())
			name = CVornicString(L"material");

		CVornicString unique = name;
		auto found = m_nameUseCounts.find(name);
		if (found == m_nameUseCounts.end())
		{
			m_nameUseCounts.emplace(name, 1);
		}
		else
		{
			// Every candidate that is taken is a recorded name, so the search ends.
			int& count = found->second;
			do
			{
				++count;
				unique = name + CVornicString(L"_") + CVornicString::FromInt(count);
			} while (m_nameUseCounts.count(unique) != 0);
			m_nameUseCounts.emplace(unique, 1);
		}
		m_materialNames[material] = unique;
	}
}

CVornicString CVornicWriter::UniqueName(CVornicMaterial* material) const
{
	if (material == nullptr)
		return CVornicString();
	auto found = m_materialNames.find(material);
	if (found != m_materialNames.end())
		return found->second;
	return material->UniqueName();
}

CVornicString CVornicWriter::AquireDecalInfo(CVornicTablesCollection& collection, CVornicDecal** decal,
	CVornicTextureCoordinatesTable** table)
{
	if (decal != nullptr)
		*decal = nullptr;
	if (table != nullptr)
		*table = nullptr;
	CVornicString suffix;
	if (collection.m_decals.empty() || collection.m_decals.front() == nullptr)
		return suffix;

	CVornicDecal* first = collection.m_decals.front();
	if (decal != nullptr)
		*decal = first;
	suffix = CVornicString(L"_DECALED_") + first->UniqueName();

	// The decal's own texture coordinates on the first object of the collection's map.
	const auto first3D = collection.m_objectIndexMap.begin();
	if (first3D != collection.m_objectIndexMap.end() && first3D->first != nullptr)
		if (CVornicTextureCoordinatesTable* decalTable = first3D->first->DecalTextureCoordinatesTable(first))
		{
			if (table != nullptr)
				*table = decalTable;
			suffix = suffix + CVornicString(L"_DECALED_") + decalTable->UniqueName();
		}
	return suffix;
}

} // namespace Vornic
