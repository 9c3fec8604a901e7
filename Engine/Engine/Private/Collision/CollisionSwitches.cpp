#include "Collision/CollisionSwitches.h"

#include "HAL/IConsoleManager.h"

namespace CollisionSwitches
{
	bool bVornicDoubleSidedFaceNormalFix = true;
	bool bVornicTriMeshSweepFirstOverlapWins = false;
	bool bVornicMicroTriangleQueries = true;

	FAutoConsoleVariableRef CVarVornicDoubleSidedFaceNormalFix(TEXT("p.Vornic.DoubleSidedTriMeshFaceNormalFix"), bVornicDoubleSidedFaceNormalFix,
		TEXT("If true, sweeps against double-sided triangle meshes report the face normal of the side that was actually hit (flipped when hit from ")
		TEXT("the back side). Keeps back-facing floor triangles walkable."));
	FAutoConsoleVariableRef CVarVornicTriMeshSweepFirstOverlapWins(TEXT("p.Vornic.TriMeshSweepFirstOverlapWins"), bVornicTriMeshSweepFirstOverlapWins,
		TEXT("If true, a trimesh sweep that starts in penetration accepts the first overlapping triangle and stops, instead of visiting all ")
		TEXT("overlapping triangles and reporting the deepest MTD (which lets degenerate micro triangles hijack the result on dense CAD content)."));
	FAutoConsoleVariableRef CVarVornicMicroTriangleQueries(TEXT("p.Vornic.MicroTriangleQueries"), bVornicMicroTriangleQueries,
		TEXT("If true, trimesh line traces, sweeps, overlaps and face normals handle triangles too small for the absolute tolerances in the mesh's ")
		TEXT("own units (|AB x AC| < 1e-4: parts modelled tiny and scaled up in the scene) at the triangle's own size, instead of missing them ")
		TEXT("or returning a zero normal."));
}
