// Run-time switches of the triangle-mesh queries (plain flags read on every query).
#pragma once

#include "CoreMinimal.h"

namespace CollisionSwitches
{
	// Triangles too small for the absolute tolerances are still traced, at their own size.
	extern ENGINE_API bool bMicroTriangleQueries;
	// Sweeps against two-sided meshes report the normal of the side that was hit.
	extern ENGINE_API bool bDoubleSidedFaceNormalFix;
	// A sweep that starts inside a mesh stops at the first overlapping triangle instead of the deepest.
	extern ENGINE_API bool bTriMeshSweepFirstOverlapWins;
}
