// Run-time switches of the triangle-mesh queries and of overlap updates, bound to the p.* console
// variables. Any thread running a query reads them (relaxed atomic loads, through Read) each time a
// triangle, a recorded hit or an update needs them; nothing is cached, so a change applies from the
// next one on.
#pragma once

#include "CoreMinimal.h"

#include <atomic>

namespace CollisionSwitches
{
	// Sweeps against two-sided meshes report the face normal of the side that was hit.
	extern ENGINE_API bool bVornicDoubleSidedFaceNormalFix;
	// A shape sweep that starts inside a mesh stops at the first overlapping triangle instead of
	// reporting the deepest penetration.
	extern ENGINE_API bool bVornicTriMeshSweepFirstOverlapWins;
	// Triangles too small for the absolute tolerances still take part in traces, sweeps, point
	// overlaps and face normals, at their own size.
	extern ENGINE_API bool bVornicMicroTriangleQueries;
	// Overlap updates and the world's traces, sweeps and overlap queries test every component of the
	// world's actors instead of asking the world's collision index for the near ones. Both find the
	// same overlaps and hits in the same order; the walk is the reference the index is proved against.
	extern ENGINE_API bool bCollisionQueriesByWorldWalk;

	inline bool Read(bool& Switch) { return std::atomic_ref<bool>(Switch).load(std::memory_order_relaxed); }
	inline bool DoubleSidedFaceNormalFix() { return Read(bVornicDoubleSidedFaceNormalFix); }
	inline bool TriMeshSweepFirstOverlapWins() { return Read(bVornicTriMeshSweepFirstOverlapWins); }
	inline bool MicroTriangleQueries() { return Read(bVornicMicroTriangleQueries); }
	inline bool CollisionQueriesByWorldWalk() { return Read(bCollisionQueriesByWorldWalk); }
}
