#include "Collision/TriMeshSweepRecord.h"

#include "Collision/CollisionSwitches.h"

double FTriMeshSweepRecord::Offer(double HitDistance, double CurrentLength, bool& bOutRecorded)
{
	bOutRecorded = !bAny || HitDistance < BestDistance;
	if (!bOutRecorded)
	{
		return CurrentLength;
	}
	bAny = true;
	BestDistance = HitDistance;
	if (HitDistance > 0)
	{
		return QueryLength > 0 ? HitDistance / QueryLength : CurrentLength;
	}
	if (CollisionSwitches::TriMeshSweepFirstOverlapWins())
	{
		return 0.0;
	}
	// The traversal's length after an initial overlap: 1e-4 in single precision, in the mesh's units.
	return MeshLength > 0 ? double(1e-4f) / MeshLength : CurrentLength;
}
