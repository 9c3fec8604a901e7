#include "Collision/CollisionSwitches.h"

namespace CollisionSwitches
{
	bool bMicroTriangleQueries = true;
	bool bDoubleSidedFaceNormalFix = true;
	bool bTriMeshSweepFirstOverlapWins = false;
}
