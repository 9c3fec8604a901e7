// Copies of whole documents and of the resources their scene trees reference.

#include "VornicDocument.h"
#include "VornicWalkBounds.h"
#include "VornicSceneNode.h"

namespace Vornic
{

CVornicDocument* CVornicDocument::CreateTreeCopy(bool resetTables) const
{
	// A document met again while its own copy is made (it places itself through instances) is not
	// copied a second time: that copy would never end.
	CVornicPlacementScope scope(this);
	if (!scope)
		return nullptr;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	std::vector<CVornicSceneNode*> kept;
	for (CVornicSceneNode* root : roots)
		if (root != nullptr && !root->IsDeleted())
			kept.push_back(root);
	CVornicDocument* copy = Create(true);
	bool reset = resetTables;
	for (CVornicSceneNode* root : kept)
	{
		root->CreateTreeCopy(copy, nullptr, reset);
		reset = false;
	}
	return copy;
}

bool CVornicDocument::CreateReferencedResourcesCopy(CVornicDocument* target, unsigned int typeMask, bool resetTables) const
{
	CVornicPlacementScope scope(this);
	if (!scope)
		return true;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	if (roots.empty())
		return true;
	if (!roots[0]->CreateReferencedResourcesCopy(target, typeMask, resetTables))
		return false;
	for (size_t i = 1; i < roots.size(); ++i)
		roots[i]->CreateReferencedResourcesCopy(target, typeMask, false);
	return true;
}

} // namespace Vornic
