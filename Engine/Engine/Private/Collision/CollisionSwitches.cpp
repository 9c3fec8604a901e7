/*
 * Defines the process-wide flags that steer collision queries and binds each one to a console
 * variable under the "p." prefix. A flag and its variable share storage, so a value set from the
 * console lands straight in the bool and a query sees it the next time it reads the flag.
 */
#include "Collision/CollisionSwitches.h"

#include "HAL/IConsoleManager.h"

namespace CollisionSwitches
{
	// These initialisers are the behaviour in force until a console variable is set.
	bool bVornicDoubleSidedFaceNormalFix = true;
	bool bVornicTriMeshSweepFirstOverlapWins = false;
	bool bVornicMicroTriangleQueries = true;
	// While false, FPrimitiveCollisionIndex::Candidates asks the world's index and returns early;
	// while true, it lists the primitives of every valid actor.
	bool bCollisionQueriesByWorldWalk = false;

	// The variable holds a reference to the bool, so the bool must live as long as the
	// registration does.
	FAutoConsoleVariableRef CVarVornicDoubleSidedFaceNormalFix(TEXT("p.Vornic.DoubleSidedTriMeshFaceNormalFix"), bVornicDoubleSidedFaceNormalFix,
		TEXT("If true, sweeps against double-sided triangle meshes report the face normal of the side that was actually hit (flipped when hit ")
		TEXT("from the back side). Restores walkability of back-facing floor triangles that regressed in UE 5.6."));
	FAutoConsoleVariableRef CVarVornicTriMeshSweepFirstOverlapWins(TEXT("p.Vornic.TriMeshSweepFirstOverlapWins"), bVornicTriMeshSweepFirstOverlapWins,
		TEXT("If true, restore UE 5.4 behavior where a trimesh sweep that starts in penetration accepts the first overlapping triangle and ")
		TEXT("stops, instead of visiting all overlapping triangles and reporting the deepest MTD (which lets degenerate micro triangles hijack ")
		TEXT("the result on dense CAD content)."));
	FAutoConsoleVariableRef CVarVornicMicroTriangleQueries(TEXT("p.Vornic.MicroTriangleQueries"), bVornicMicroTriangleQueries,
		TEXT("If true, trimesh line traces, sweeps, overlaps and face normals handle triangles too small for Chaos's absolute tolerances in the ")
		TEXT("mesh's own units (|AB x AC| < 1e-4: parts modelled tiny and scaled up in the scene) at the triangle's own size, instead of missing ")
		TEXT("them or returning a zero normal."));
	FAutoConsoleVariableRef CVarCollisionQueriesByWorldWalk(TEXT("p.CollisionQueriesByWorldWalk"), bCollisionQueriesByWorldWalk,
		TEXT("If true, overlap updates and the world's traces, sweeps and overlap queries test every component of every actor of the ")
		TEXT("world instead of asking the world's collision index for those near them. Both find the same overlaps and hits in the same ")
		TEXT("order; the walk costs the size of the world."));
}
