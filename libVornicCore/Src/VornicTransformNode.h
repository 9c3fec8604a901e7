#pragma once

#include "VornicSceneNode.h"

namespace Vornic
{

// A grouping node of the scene tree.
class CVornicTransformNode : public CVornicSceneNode
{
public:
	static CVornicTransformNode* Create(CVornicDocument* document);
	enumEntityType EntityType() const override { return eEntityType_TRANSFORM_NODE; }
};

} // namespace Vornic
