#pragma once

#include "VornicNodeVisitor.h"

#include <vector>

namespace Vornic
{

// Marks deleted, bottom-up in one walk, every node whose recorded children are all deleted
// (children removed by this walk included) and lists them in post-order. Leaves and nodes
// already deleted are kept as they are.
class CVornicTreeCleaner : public CVornicNodeVisitor
{
public:
	explicit CVornicTreeCleaner(std::vector<CVornicSceneNode*>* removed) : m_removed(removed) {}

	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;
	void Traverse(CVornicSceneNode* node, CVornicMatrix matrix, CVornicSceneNode* parent) override;

private:
	std::vector<CVornicSceneNode*>* m_removed;
	// The nodes met directly below each node whose walk is in progress, innermost last.
	std::vector<std::vector<CVornicSceneNode*>> m_children;
};

} // namespace Vornic
