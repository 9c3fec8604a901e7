#include "VornicTransformNode.h"

namespace Vornic
{

CVornicTransformNode* CVornicTransformNode::Create(CVornicDocument* document)
{
	auto* node = new CVornicTransformNode();
	node->SetNodeType(eNodeType_TRANSFORM);
	node->Store(document);
	return node;
}

} // namespace Vornic
