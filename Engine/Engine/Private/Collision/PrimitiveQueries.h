// Queries against one primitive's world-space geometry: line traces, shape sweeps and overlaps.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "ConvexGeometry.h"

namespace CollisionQueries
{
	struct FGeometryHit
	{
		double Time = 1.0;
		FVector ImpactPoint = FVector::ZeroVector;
		FVector Normal = FVector::ZeroVector;
		FVector ImpactNormal = FVector::ZeroVector;
		int32 FaceIndex = INDEX_NONE;
		bool bStartPenetrating = false;
		double PenetrationDepth = 0.0;
	};

	// The convex form of a simple geometry (boxes, spheres, capsules).
	CollisionGeometry::FConvex ToConvex(const FPrimitiveCollisionGeometry& Geometry);

	bool LineAgainst(const FPrimitiveCollisionGeometry& Geometry, const FVector& Start, const FVector& End, bool bFindInitialOverlaps, FGeometryHit& OutHit);
	bool SweepAgainst(const FPrimitiveCollisionGeometry& Geometry, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start, const FVector& End,
		bool bFindInitialOverlaps, FGeometryHit& OutHit);
	bool OverlapAgainst(const FPrimitiveCollisionGeometry& Geometry, const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation);
	// Two primitives' geometries overlap (a triangle mesh against a simple shape, or two simple shapes;
	// two meshes are compared through their bounding boxes).
	bool GeometriesOverlap(const FPrimitiveCollisionGeometry& A, const FPrimitiveCollisionGeometry& B);
}
