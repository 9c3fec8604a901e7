#pragma once

#include "VornicMatrix.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicSceneNode;
class CVornicTransform;

// Pushes non-uniform scale out of group nodes: the subtree under the topmost node whose local
// matrix scales unevenly is flattened, every 3D object below it taking its whole transform
// relative to that node's parent, every other node of the subtree the identity. World placement
// of the objects does not change. Every local transform set is appended to the changed list.
class CVornicNonUniformScaleFixer
{
public:
	// Looks at the diagonal only: a zero or near-zero entry counts as uniform.
	static bool IsNonUniformScale(const CVornicMatrix& m);
	// The node's world matrix seen from top's parent frame.
	static CVornicMatrix CalculateTransformBetweenTwoNodes(CVornicSceneNode* node, CVornicSceneNode* top);
	// The first node from the root down to the node (itself included) that scales unevenly.
	static CVornicSceneNode* GetMostNonUniformNode(CVornicSceneNode* node);
	static bool FixNonUniformScaleForNode(CVornicSceneNode* node, std::vector<CVornicTransform*>& changed);
	static bool FixNonUniformScaleFor3DObject(CVornic3DObject* object, std::vector<CVornicTransform*>& changed);
	static void FixNonUniformScaleForDocument(CVornicDocument* document, std::vector<CVornicTransform*>& changed);
};

} // namespace Vornic
