#include "VornicTreeCleaner.h"

#include "VornicSceneNode.h"

namespace Vornic
{

bool CVornicTreeCleaner::Apply(CVornicSceneNode*, CVornicMatrix&, CVornicSceneNode*) { return true; }

void CVornicTreeCleaner::Traverse(CVornicSceneNode* node, CVornicMatrix matrix, CVornicSceneNode* parent)
{
	if (node == nullptr)
		return;
	if (!m_children.empty())
		m_children.back().push_back(node);
	m_children.emplace_back();
	const bool wasDeleted = node->IsDeleted();
	// Children and the roots of a placed document come back here and land in this node's list.
	if (!wasDeleted)
		CVornicNodeVisitor::Traverse(node, matrix, parent);
	const std::vector<CVornicSceneNode*> children = std::move(m_children.back());
	m_children.pop_back();
	if (wasDeleted || children.empty())
		return;
	for (const CVornicSceneNode* child : children)
		if (child != nullptr && !child->IsDeleted())
			return;
	node->MarkAsDeleted(true);
	if (m_removed != nullptr)
		m_removed->push_back(node);
}

} // namespace Vornic
