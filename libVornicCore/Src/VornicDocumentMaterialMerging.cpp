// Folding materials identical in every property into one, and giving objects without texture
// coordinates a box projection shared by every object of the same geometry definition.
#include "VornicDocument.h"

#include "Vornic3DObject.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicBoundingBox.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <map>

namespace Vornic
{

void CVornicDocument::IdentifyRedundantMaterials(std::vector<CVornicMaterial*>& materials, std::map<CVornicMaterial*, std::vector<CVornicMaterial*>>& redundant)
{
	// Per kind of material, the materials by their full description; equal descriptions keep
	// their input order.
	std::map<CVornicString, std::multimap<CVornicBasicGeneralMaterial, CVornicMaterial*>> byType;
	for (CVornicMaterial* material : materials)
	{
		if (material == nullptr)
			continue;
		CVornicBasicGeneralMaterial* approximation = material->ApproximateToVornicGeneralMaterial();
		if (approximation == nullptr)
			continue;
		CVornicBasicGeneralMaterial description(*approximation);
		CVornicBasicMaterial::Destroy(approximation);
		byType[material->MaterialType()].emplace(std::move(description), material);
	}
	materials.clear();
	redundant.clear();
	for (auto& [type, described] : byType)
		for (auto it = described.begin(); it != described.end();)
		{
			const auto last = described.upper_bound(it->first);
			CVornicMaterial* kept = it->second;
			materials.push_back(kept);
			for (++it; it != last; ++it)
				redundant[kept].push_back(it->second);
		}
}

void CVornicDocument::MergeIdenticalMaterials()
{
	// The table itself keeps its order and its default at index 0: the merge works on a copy and
	// leaves the redundant materials in place, marked deleted, until the document is written.
	std::vector<CVornicMaterial*> materials;
	const unsigned int size = TableSize(eEntityType_MATERIAL);
	for (unsigned int i = 0; i < size; ++i)
		materials.push_back(Materials(i));
	std::map<CVornicMaterial*, std::vector<CVornicMaterial*>> redundant;
	IdentifyRedundantMaterials(materials, redundant);
	for (auto& [kept, others] : redundant)
		for (CVornicMaterial* other : others)
		{
			other->ReplaceWith(kept);
			other->MarkAsDeleted(true);
		}
}

void CVornicDocument::GenerateTextureCoordinatesForThoseWithNone(std::set<CVornicTextureCoordinatesTable*>* generated)
{
	std::vector<std::vector<CVornic3DObject*>> groups;
	List3DObjectsSharingGeometyDefinitionID(groups);
	for (const std::vector<CVornic3DObject*>& group : groups)
	{
		CVornic3DObject* first = group.empty() ? nullptr : group.front();
		if (first == nullptr)
			continue;
		CVornicTextureCoordinatesTable* table = first->TextureCoordinatesTable();
		CVornicGeometry* geometry = first->Geometry();
		if (table == nullptr || geometry == nullptr)
			continue;
		CVornicVerticiesTable* vertices = geometry->VerticiesTable();
		if (vertices == nullptr || vertices->Size() == 0)
			continue;
		// Texture coordinates exist when there is one per vertex: the mesh view's test, made on the
		// tables themselves, since the mesh view creates every table it finds missing and would change
		// an object that is then skipped.
		if (table->Size() != 0 && table->Size() == vertices->Size())
			continue;

		// A capped box projection of the vertices within the object's own box, normal along z.
		CVornicBoundingBox box = first->BoundingBox(false, 0);
		geometry->CreateTextureCoordinatesBox(table, box, true, nullptr, CVornic3DVertex(0, 0, 1), CVornic3DVertex(1, 0, 0), nullptr);

		for (size_t i = 1; i < group.size(); ++i)
		{
			CVornic3DObject* member = group[i];
			if (member == nullptr)
				continue;
			if (CVornicGeometry* other = member->Geometry())
			{
				other->SetVerticiesTable(geometry->VerticiesTable());
				other->SetVerticiesNormalsTable(geometry->VerticiesNormalsTable());
				other->SetPolygonsTable(geometry->PolygonsTable());
				other->SetPolyLinesTable(geometry->PolyLinesTable());
			}
			if (member->TextureCoordinatesTable() != table)
				member->SetTextureCoordinatesTable(table);
		}
		if (generated != nullptr)
			generated->insert(table);
	}
}

} // namespace Vornic
