/*
 * Sorts the nodes of a scene walk into table collections, judging one node per call and returning
 * false for a skipped node and true for the others.
 */
#include "VornicTablesCollector.h"

#include "Vornic3DObject.h"
#include "VornicDecal.h"
#include "VornicLight.h"

namespace Vornic
{

bool CVornicTablesCollector::Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode*)
{
	if (node == nullptr)
		return false;
	if (node->ID().IsDefault() || node->IsDeleted() || node->IsHidden())
		return false;
	if (auto* object = dynamic_cast<CVornic3DObject*>(node))
	{
		CVornicTablesCollection* target = m_collection;
		CVornicDecal* decal = object->Decal(0);
		if (m_decalCollections != nullptr && decal != nullptr && !decal->IsDeleted())
		{
			// A collection of its own, without a default material.
			m_decalCollections->emplace_back();
			// The pointer is good only until the list grows again, so it is taken after
			// emplace_back and dropped with this call.
			target = &m_decalCollections->back();
		}
		target->Add(object, matrix);
		return true;
	}
	// Light sources go to the main collection even when objects with decals are split off.
	if (auto* light = dynamic_cast<CVornicLightSource*>(node))
		m_collection->Add(light, matrix);
	return true;
}

} // namespace Vornic
