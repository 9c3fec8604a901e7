#pragma once

#include "VornicSceneNode.h"

namespace Vornic
{

// A cutting plane kept in the scene tree: the unit square centred on the node's origin in its
// local XZ plane, local Y being the normal. Cutting geometry with it is left to clients.
class CVornicSectionPlane : public CVornicSceneNode
{
public:
	CVornicSectionPlane();
	~CVornicSectionPlane() override;

	static CVornicSectionPlane* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_SECTION_PLANE; }
	CVornicString EntityTypeName() override;
	// The children's boxes, then the square unless the mask holds the section-plane type bit.
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int excludedTypes) override;
	// A plane with this plane's name; the tree copy brings the node data.
	CVornicSectionPlane* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	// A section plane has no resources.
	void CreateDirectResourcesCopy(CVornicDocument*, unsigned int) override {}
};

} // namespace Vornic
