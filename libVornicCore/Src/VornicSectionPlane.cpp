/*
 * Creates section-plane nodes in a document, reports their bounds as a flat square after those of
 * the base class, and copies them by name.
 */
#include "VornicSectionPlane.h"

#include "VornicBoundingBox.h"

namespace Vornic
{

CVornicSectionPlane::CVornicSectionPlane()
	: CVornicSceneNode(false)
{
}

CVornicSectionPlane::~CVornicSectionPlane() = default;

CVornicSectionPlane* CVornicSectionPlane::Create(CVornicDocument* document)
{
	auto* plane = new CVornicSectionPlane();
	plane->Store(document);
	return plane;
}

CVornicString CVornicSectionPlane::EntityTypeName()
{
	// The trailing blank is part of the name and of the default names built from it.
	return CVornicString(L"Section Plane ");
}

void CVornicSectionPlane::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int excludedTypes)
{
	CVornicSceneNode::ListBoundingBoxes(out, excludedTypes);
	// The mask holds back only this node's own square; whatever the base class listed is already
	// in the output.
	if ((excludedTypes & eEntityType_SECTION_PLANE) != 0)
		return;
	CVornicBoundingBox square(CVornic3DVertex(-0.5, 0, -0.5), CVornic3DVertex(0.5, 0, 0.5));
	// Y runs from 0 to 0, so the box has no volume.
	square.MarkAsValid(true);
	out.push_back(square);
}

CVornicSectionPlane* CVornicSectionPlane::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicSectionPlane* copy = Create(document);
	copy->SetName(Name());
	return copy;
}

} // namespace Vornic
