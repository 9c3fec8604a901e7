// The best hit of a shape sweep against a triangle mesh and the traversal's current length, kept as the
// mesh's triangles are visited nearest first.
#pragma once

#include "CoreMinimal.h"

struct ENGINE_API FTriMeshSweepRecord
{
	// The sweep's length in the query's units and in the mesh's own units (they differ by the mesh's scale).
	FTriMeshSweepRecord(double InQueryLength, double InMeshLength) : QueryLength(InQueryLength), MeshLength(InMeshLength) {}

	// Offers the hit on one triangle. HitDistance is in the query's units: above 0 for a contact along
	// the sweep, 0 or below (minus the penetration depth) for a start in penetration. It is recorded
	// only when below the best so far (so among equal hits the first stays). CurrentLength is the
	// traversal's, as a fraction of the sweep; the result is its new value, 0 to stop. A hit at or
	// below 0 stops the traversal when first overlap wins, else leaves 1e-4 mesh units of it to
	// look for a deeper start.
	double Offer(double HitDistance, double CurrentLength, bool& bOutRecorded);

	bool HasHit() const { return bAny; }
	double GetBestDistance() const { return BestDistance; }

private:
	double QueryLength;
	double MeshLength;
	double BestDistance = 0.0;
	bool bAny = false;
};
