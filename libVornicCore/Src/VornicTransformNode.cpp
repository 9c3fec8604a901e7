/*
 * Builds grouping nodes and their direct copies, both through Create, so each is typed as an
 * assembly and stored before it is returned.
 */
#include "VornicTransformNode.h"

namespace Vornic
{

CVornicTransformNode::CVornicTransformNode()
	: CVornicSceneNode(false)
{
}

CVornicTransformNode::~CVornicTransformNode() = default;

CVornicTransformNode* CVornicTransformNode::Create(CVornicDocument* document)
{
	auto* node = new CVornicTransformNode();
	node->SetNodeType(eNodeType_ASSEMBLY);
	node->Store(document);
	return node;
}

CVornicSceneNode* CVornicTransformNode::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicTransformNode* copy = Create(document);
	// Only the name is carried over here; children and placement are not.
	copy->SetName(Name());
	return copy;
}

void CVornicTransformNode::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

} // namespace Vornic
