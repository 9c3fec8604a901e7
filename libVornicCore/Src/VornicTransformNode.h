#pragma once

#include "VornicSceneNode.h"

namespace Vornic
{

// The plain grouping node of the scene tree: a scene node of its own entity type.
class CVornicTransformNode : public CVornicSceneNode
{
public:
	// The node type stays the scene node's default until Create, a copy or a record sets it.
	CVornicTransformNode();
	~CVornicTransformNode() override;

	// A new assembly-typed node stored in the document.
	static CVornicTransformNode* Create(CVornicDocument* document);
	enumEntityType EntityType() const override { return eEntityType_TRANSFORM_NODE; }
	// A node made as by Create with this node's name.
	CVornicSceneNode* CreateDirectCopy(CVornicDocument* document, bool flag) const override;
	// A transform node owns no resources.
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int typeMask) override;
};

} // namespace Vornic
