#pragma once

#include "VornicNodeVisitor.h"
#include "VornicString.h"

namespace Vornic
{

class CVornicMaterial;

// Repairs the materials of the visited 3D objects: an object without material gets a default
// material made once per traversal, a nameless material is named after its colour, names lose
// the characters that are unsafe in file names, and a material whose description is not of the
// common model takes its general approximation.
class CVornicMaterialFixVisitor : public CVornicNodeVisitor
{
public:
	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;

	// The name with the unsafe characters replaced and control characters dropped; "." and ".."
	// become empty.
	static CVornicString SafeMaterialName(const CVornicString& name);

private:
	CVornicMaterial* m_defaultMaterial = nullptr;
};

} // namespace Vornic
