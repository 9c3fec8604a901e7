/*
 * Gathers materials while a document is walked: the table pass and the node callback both feed
 * Add, which drops nulls, repeats and, on request, deleted materials. The list and the seen set
 * are not cleared between walks, so a second traversal adds to the first.
 */
#include "VornicMaterialVisitor.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicMaterial.h"
#include "VornicSceneNode.h"

using namespace Vornic;

CVornicMaterialVisitor::CVornicMaterialVisitor(bool skipDeleted, bool sceneOnly)
	: m_skipDeleted(skipDeleted)
	, m_sceneOnly(sceneOnly)
{
}

void CVornicMaterialVisitor::Add(CVornicMaterial* material)
{
	if (material == nullptr || (m_skipDeleted && material->IsDeleted()))
		return;
	if (m_seen.insert(material).second)
		m_materials.push_back(material);
}

void CVornicMaterialVisitor::TraverseDocument(CVornicDocument* document, CVornicMatrix& matrix, CVornicSceneNode* parent)
{
	if (document == nullptr)
		return;
	if (!m_sceneOnly)
		for (unsigned int i = 1; i < document->TableSize(eEntityType_MATERIAL); ++i)
			Add(document->Materials(i));
	CVornicNodeVisitor::TraverseDocument(document, matrix, parent);
}

bool CVornicMaterialVisitor::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	// Deleted nodes are passed over even when m_skipDeleted is off; that flag concerns materials
	// only.
	if (node == nullptr || node->IsDeleted())
		return false;
	if (auto* object = dynamic_cast<CVornic3DObject*>(node))
		Add(object->Material());
	return true;
}
