#pragma once

#include "Vornic3DVertex.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicSceneNode;

// Cuts one 3D object (with its subtree) by a plane given in world space by a point and a normal,
// inside the object's own document, and tidies the scene around the result.
class CVornic3DObjectSplitter
{
public:
	// Keeps the part on the negative side (away from the normal): the object and the positive
	// piece are marked deleted and the negative piece takes the object's parent. Answers the
	// object that now stands for the kept part (the object itself when nothing was cut).
	static CVornic3DObject* Clip3DObject(CVornic3DVertex point, CVornic3DVertex normal, CVornic3DObject* object);
	// Cuts the object into "<name>_1" (positive) and "<name>_2" (negative) under a new group
	// that takes the object's name, transform and parent. False when nothing was cut; the object
	// is then listed by the side it lies on. The object itself is left for the caller.
	static bool Split3DObject(CVornic3DVertex point, CVornic3DVertex normal, CVornic3DObject* object, std::vector<CVornicSceneNode*>& newNodes,
		std::vector<CVornic3DObject*>& positive, std::vector<CVornic3DObject*>& negative);
};

} // namespace Vornic
