// Convex shapes for collision queries in world space: a core (point, segment, box or triangle) grown by
// a margin (sphere and capsule radii). Closest distance by GJK, sweeps by conservative advancement on
// that distance, penetration by separating axes, and exact ray tests for boxes, spheres and capsules.
#pragma once

#include "CoreMinimal.h"

struct FCollisionShape;

namespace CollisionGeometry
{
	struct FConvex
	{
		FVector Verts[8];
		int32 NumVerts = 0;
		double Margin = 0.0;
		// Directions for the separating-axis test: face normals and edge directions of the core.
		FVector Faces[4];
		int32 NumFaces = 0;
		FVector Edges[3];
		int32 NumEdges = 0;

		FVector Support(const FVector& Dir) const;
		FVector Center() const;
		FBox GetBounds() const;
	};

	FConvex MakeSphere(const FVector& Center, double Radius);
	// Half-height includes the caps; the axis is the rotation's local Z.
	FConvex MakeCapsule(const FVector& Center, const FQuat& Rotation, double Radius, double HalfHeight);
	FConvex MakeBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent);
	FConvex MakeTriangle(const FVector& A, const FVector& B, const FVector& C);
	FConvex MakeFromShape(const FCollisionShape& Shape, const FVector& Center, const FQuat& Rotation);

	struct FDistance
	{
		double Distance = 0.0; // between the cores; 0 when they intersect
		FVector PointA = FVector::ZeroVector;
		FVector PointB = FVector::ZeroVector;
		bool bIntersect = false;
	};
	// Closest distance between A moved by OffsetA and B (cores only).
	FDistance GJKDistance(const FConvex& A, const FVector& OffsetA, const FConvex& B);

	// True when the shapes (margins included) touch or overlap.
	bool Overlap(const FConvex& A, const FConvex& B);

	// How far A must move along OutNormal (pointing from B to A) to stop overlapping B.
	void ComputePenetration(const FConvex& A, const FConvex& B, FVector& OutNormal, double& OutDepth);

	struct FSweepHit
	{
		double Time = 1.0; // fraction of Delta
		FVector Normal = FVector::ZeroVector; // from B towards A at the contact
		FVector ImpactPoint = FVector::ZeroVector;
		bool bStartPenetrating = false;
		double PenetrationDepth = 0.0;
	};
	// First contact of A moving by Delta against B. A start inside B is a hit at time 0 with
	// bStartPenetrating and the penetration normal and depth.
	bool Sweep(const FConvex& A, const FVector& Delta, const FConvex& B, FSweepHit& OutHit);

	struct FRayHit
	{
		double Time = 1.0;
		FVector Normal = FVector::ZeroVector;
		bool bStartInside = false;
	};
	// Segment Start + t Delta, t in [0, 1], against an oriented box, a sphere, a capsule or any FConvex.
	bool RayBox(const FVector& Start, const FVector& Delta, const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent, FRayHit& OutHit);
	bool RaySphere(const FVector& Start, const FVector& Delta, const FVector& Center, double Radius, FRayHit& OutHit);
	bool RayCapsule(const FVector& Start, const FVector& Delta, const FVector& SegA, const FVector& SegB, double Radius, FRayHit& OutHit);
	bool RayConvex(const FVector& Start, const FVector& Delta, const FConvex& Shape, FRayHit& OutHit);
}
