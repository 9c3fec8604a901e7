/*
 * Answers line traces, shape sweeps and overlap tests against one primitive's collision geometry,
 * with results in world space. The public functions branch on the geometry's kind: simple shapes
 * go to a ray routine or become a convex through ToConvex, while triangle meshes go to the helpers
 * in the unnamed namespace. For sweeps and overlaps those helpers use mesh space to collect
 * candidate triangles, then test each candidate placed in the world, so a non-uniform scale
 * doesn't distort the query shape. The output hit is written on a hit and otherwise stays as the
 * caller passed it.
 */
#include "PrimitiveQueries.h"

#include "Collision/TriMeshSweepRecord.h"
#include "Collision/TriangleMeshBVH.h"

namespace CollisionQueries
{
	using namespace CollisionGeometry;

	namespace
	{
		using EKind = FPrimitiveCollisionGeometry::EKind;

		// A world normal from a mesh-space normal (inverse transpose of rotation and scale).
		FVector MeshNormalToWorld(const FTransform& MeshToWorld, const FVector& LocalNormal)
		{
			const FVector S = MeshToWorld.GetScale3D();
			// Dividing by the scale keeps the normal perpendicular to a stretched surface: scale
			// (2, 1, 1) turns (0.707, 0.707, 0) into (0.354, 0.707, 0), which normalizes to about
			// (0.447, 0.894, 0). An axis with zero scale contributes 0 instead of dividing by
			// zero.
			const FVector Scaled(S.X != 0 ? LocalNormal.X / S.X : 0.0, S.Y != 0 ? LocalNormal.Y / S.Y : 0.0, S.Z != 0 ? LocalNormal.Z / S.Z : 0.0);
			return MeshToWorld.GetRotation().RotateVector(Scaled).GetSafeNormal();
		}

		// Half extent in mesh space of a world-space box of half extent WorldExtent.
		FVector WorldExtentToMesh(const FTransform& MeshToWorld, const FVector& WorldExtent)
		{
			const FQuat R = MeshToWorld.GetRotation();
			const FVector S = MeshToWorld.GetScale3D().GetAbs();
			FVector Out;
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				FVector Unit = FVector::ZeroVector;
				Unit[Axis] = 1.0;
				// U is the mesh axis as it lies in the world, so the sum below is how far the
				// world box reaches along it. With a turn of 45 degrees about Z, half extent (1,
				// 1, 1) reaches 0.707 + 0.707 = 1.414 along mesh X, and a scale of 2 makes that
				// 0.707 mesh units.
				const FVector U = R.RotateVector(Unit).GetAbs();
				const double Projected = U.X * WorldExtent.X + U.Y * WorldExtent.Y + U.Z * WorldExtent.Z;
				// A flat axis gets a huge extent, so it can't rule out a triangle.
				Out[Axis] = S[Axis] > 1e-12 ? Projected / S[Axis] : UE_DOUBLE_BIG_NUMBER;
			}
			return Out;
		}

		// Places one mesh triangle in the world as a convex and gives its front normal, also in
		// world space. A mirroring transform reverses the winding of the placed corners, so the
		// normal is negated to match.
		FConvex WorldTriangle(const FPrimitiveCollisionGeometry& G, int32 Triangle, FVector& OutLocalNormalWorld)
		{
			FVector A, B, C;
			G.Mesh->GetTriangle(Triangle, A, B, C);
			OutLocalNormalWorld = MeshNormalToWorld(G.MeshToWorld, G.Mesh->GetFaceNormal(Triangle));
			if (G.MeshToWorld.GetDeterminant() < 0)
			{
				OutLocalNormalWorld = -OutLocalNormalWorld;
			}
			return MakeTriangle(G.MeshToWorld.TransformPosition(A), G.MeshToWorld.TransformPosition(B), G.MeshToWorld.TransformPosition(C));
		}

		bool LineAgainstMesh(const FPrimitiveCollisionGeometry& G, const FVector& Start, const FVector& End, FGeometryHit& OutHit)
		{
			FTriangleMeshBVH::FRayHit Hit;
			FVector WorldNormal;
			if (G.MeshToWorld.GetScale3D().GetAbs().GetMin() <= UE_SMALL_NUMBER)
			{
				// A mesh scaled flat along an axis (a plane with no thickness) has no inverse
				// transform: its triangles are tested where they lie in the world.
				if (!G.Mesh->RaycastPlaced(G.MeshToWorld, Start, End, Hit))
				{
					return false;
				}
				WorldNormal = Hit.Normal;
			}
			else
			{
				const FVector LocalStart = G.MeshToWorld.InverseTransformPosition(Start);
				const FVector LocalEnd = G.MeshToWorld.InverseTransformPosition(End);
				if (!G.Mesh->Raycast(LocalStart, LocalEnd, Hit))
				{
					return false;
				}
				WorldNormal = MeshNormalToWorld(G.MeshToWorld, Hit.Normal);
			}
			OutHit.Time = Hit.Time;
			// Time is a fraction of the segment, and the transform into mesh space keeps
			// fractions, so it applies to the world segment unchanged: 0.25 on a line of 200 units
			// is 50 units from Start.
			OutHit.ImpactPoint = Start + (End - Start) * Hit.Time;
			OutHit.ImpactNormal = WorldNormal;
			OutHit.Normal = WorldNormal;
			OutHit.FaceIndex = Hit.FaceIndex;
			return true;
		}

		// Sweeps the shape's bounding box through the mesh's tree, then runs the exact convex
		// sweep on each triangle offered. The callback returns the limit for the rest of the
		// search, so returning MaxTime unchanged rejects a triangle without narrowing it.
		bool SweepAgainstMesh(const FPrimitiveCollisionGeometry& G, const FConvex& Shape, const FVector& Delta, bool bFindInitialOverlaps, FGeometryHit& OutHit)
		{
			const FBox WorldBounds = Shape.GetBounds();
			const FVector LocalExtent = WorldExtentToMesh(G.MeshToWorld, WorldBounds.GetExtent());
			const FVector LocalStart = G.MeshToWorld.InverseTransformPosition(WorldBounds.GetCenter());
			// Subtracting two transformed points cancels the translation, leaving the motion with
			// only rotation and scale applied.
			const FVector LocalDelta = G.MeshToWorld.InverseTransformPosition(WorldBounds.GetCenter() + Delta) - LocalStart;
			const bool bCull = G.Mesh->GetCullsBackFaceRaycast();
			// A mirroring transform turns the triangles' fronts to the other side.
			const double Mirror = G.MeshToWorld.GetDeterminant() < 0 ? -1.0 : 1.0;
			const double Length = Delta.Size();
			FTriMeshSweepRecord Record(Length, LocalDelta.Size());
			G.Mesh->SweepTriangles(LocalStart, LocalDelta, LocalExtent, 1.0, [&](int32 Triangle, double MaxTime) -> double
			{
				FVector FaceNormal;
				const FConvex Tri = WorldTriangle(G, Triangle, FaceNormal);
				// Moving along a triangle's front normal means coming from behind. A triangle
				// edge-on to the motion has a dot product of 0 and is kept.
				if (bCull && (FaceNormal | Delta) > 0)
				{
					return MaxTime;
				}
				FSweepHit Hit;
				if (!Sweep(Shape, Delta, Tri, Hit) || Hit.Time > MaxTime || (Hit.bStartPenetrating && !bFindInitialOverlaps))
				{
					return MaxTime;
				}
				// A start in penetration counts as minus its depth, so the deeper start is the smaller.
				const double Distance = Hit.bStartPenetrating ? -Hit.PenetrationDepth : Hit.Time * Length;
				bool bRecorded = false;
				// With a Length of 100, a hit at time 0.25 is offered as 25, while starts 1 and 3
				// units deep are offered as -1 and -3, so the deepest start ranks first.
				const double NewLength = Record.Offer(Distance, MaxTime, bRecorded);
				if (!bRecorded)
				{
					return NewLength;
				}
				// Each recorded triangle overwrites the one before, so OutHit ends up describing
				// the last one the record accepted.
				OutHit.Time = Hit.bStartPenetrating ? 0.0 : Hit.Time;
				OutHit.bStartPenetrating = Hit.bStartPenetrating;
				OutHit.PenetrationDepth = Hit.bStartPenetrating ? Hit.PenetrationDepth : 0.0;
				OutHit.Normal = Hit.Normal;
				// A moving hit reports the mesh's own surface normal here, while Normal keeps the
				// contact direction from the convex sweep. In penetration both are the convex
				// result.
				OutHit.ImpactNormal = Hit.bStartPenetrating
					? Hit.Normal
					: MeshNormalToWorld(G.MeshToWorld, G.Mesh->FindGeometryOpposingNormal(LocalDelta * Mirror, Triangle, FVector(0, 0, 1))) * Mirror;
				OutHit.ImpactPoint = Hit.ImpactPoint;
				OutHit.FaceIndex = G.Mesh->GetSourceFaceIndex(Triangle);
				return NewLength;
			});
			return Record.HasHit();
		}

		// The box query only narrows the choice, since a triangle near the box may still miss the
		// shape. The exact test decides, and the first triangle that overlaps ends the loop.
		bool ConvexOverlapsMesh(const FPrimitiveCollisionGeometry& G, const FConvex& Shape)
		{
			const FBox WorldBounds = Shape.GetBounds();
			const FVector LocalExtent = WorldExtentToMesh(G.MeshToWorld, WorldBounds.GetExtent());
			const FVector LocalCenter = G.MeshToWorld.InverseTransformPosition(WorldBounds.GetCenter());
			TArray<int32> Candidates;
			G.Mesh->QueryBox(FBox(LocalCenter - LocalExtent, LocalCenter + LocalExtent), Candidates);
			for (const int32 Triangle : Candidates)
			{
				FVector FaceNormal;
				if (Overlap(Shape, WorldTriangle(G, Triangle, FaceNormal)))
				{
					return true;
				}
			}
			return false;
		}

		// A mesh's bounds as a box, for mesh-against-mesh overlaps.
		FConvex MeshBoundsBox(const FPrimitiveCollisionGeometry& G)
		{
			const FBox Local = G.Mesh->GetBounds();
			// The centre takes the full transform, mirroring included, but the extent takes the
			// absolute scale because a half size can't be negative.
			return MakeBox(G.MeshToWorld.TransformPosition(Local.GetCenter()), G.MeshToWorld.GetRotation(), Local.GetExtent() * G.MeshToWorld.GetScale3D().GetAbs());
		}
	}

	// An unknown kind, or a mesh kind with a null mesh, becomes a sphere of radius 0 at Center, so
	// callers that want no result for kind None must test for it first.
	FConvex ToConvex(const FPrimitiveCollisionGeometry& G)
	{
		switch (G.Kind)
		{
		case EKind::Box:
			return MakeBox(G.Center, G.Rotation, G.BoxExtent);
		case EKind::Sphere:
			return MakeSphere(G.Center, G.Radius);
		case EKind::Capsule:
			return MakeCapsule(G.Center, G.Rotation, G.Radius, G.HalfHeight);
		case EKind::TriangleMesh:
			return G.Mesh ? MeshBoundsBox(G) : MakeSphere(G.Center, 0.0);
		default:
			return MakeSphere(G.Center, 0.0);
		}
	}

	bool LineAgainst(const FPrimitiveCollisionGeometry& G, const FVector& Start, const FVector& End, bool bFindInitialOverlaps, FGeometryHit& OutHit)
	{
		const FVector Delta = End - Start;
		FRayHit Hit;
		bool bHit = false;
		switch (G.Kind)
		{
		case EKind::Box:
			bHit = RayBox(Start, Delta, G.Center, G.Rotation, G.BoxExtent, Hit);
			break;
		case EKind::Sphere:
			bHit = RaySphere(Start, Delta, G.Center, G.Radius, Hit);
			break;
		case EKind::Capsule:
		{
			// Axis runs from the centre to the middle of one end cap: half height 88 and radius 34
			// give 54. The clamp to 0 turns a capsule shorter than its radius into a sphere.
			const FVector Axis = G.Rotation.RotateVector(FVector(0, 0, 1)) * FMath::Max(0.0, G.HalfHeight - G.Radius);
			bHit = RayCapsule(Start, Delta, G.Center - Axis, G.Center + Axis, G.Radius, Hit);
			break;
		}
		case EKind::TriangleMesh:
			return G.Mesh != nullptr && LineAgainstMesh(G, Start, End, OutHit);
		default:
			return false;
		}
		// A line starting inside a simple shape counts only if the caller asked for initial
		// overlaps. The mesh case has returned already and doesn't consult that flag.
		if (!bHit || (Hit.bStartInside && !bFindInitialOverlaps))
		{
			return false;
		}
		OutHit.Time = Hit.Time;
		OutHit.ImpactPoint = Start + Delta * Hit.Time;
		OutHit.Normal = Hit.Normal;
		OutHit.ImpactNormal = Hit.Normal;
		OutHit.bStartPenetrating = Hit.bStartInside;
		OutHit.PenetrationDepth = 0;
		return true;
	}

	bool SweepAgainst(const FPrimitiveCollisionGeometry& G, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start, const FVector& End,
		bool bFindInitialOverlaps, FGeometryHit& OutHit)
	{
		// A shape with almost no size is traced as a line, which also skips building a convex for
		// it.
		if (Shape.IsNearlyZero())
		{
			return LineAgainst(G, Start, End, bFindInitialOverlaps, OutHit);
		}
		const FConvex Moving = MakeFromShape(Shape, Start, Rotation);
		const FVector Delta = End - Start;
		if (G.Kind == EKind::TriangleMesh)
		{
			return G.Mesh != nullptr && SweepAgainstMesh(G, Moving, Delta, bFindInitialOverlaps, OutHit);
		}
		if (G.Kind == EKind::None)
		{
			return false;
		}
		FSweepHit Hit;
		// A simple shape has no separate face normals, so the convex sweep's single normal fills
		// both normal fields below.
		if (!Sweep(Moving, Delta, ToConvex(G), Hit) || (Hit.bStartPenetrating && !bFindInitialOverlaps))
		{
			return false;
		}
		OutHit.Time = Hit.Time;
		OutHit.ImpactPoint = Hit.ImpactPoint;
		OutHit.Normal = Hit.Normal;
		OutHit.ImpactNormal = Hit.Normal;
		OutHit.bStartPenetrating = Hit.bStartPenetrating;
		OutHit.PenetrationDepth = Hit.PenetrationDepth;
		return true;
	}

	bool OverlapAgainst(const FPrimitiveCollisionGeometry& G, const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation)
	{
		const FConvex Probe = MakeFromShape(Shape, Position, Rotation);
		if (G.Kind == EKind::TriangleMesh)
		{
			return G.Mesh != nullptr && ConvexOverlapsMesh(G, Probe);
		}
		if (G.Kind == EKind::None)
		{
			return false;
		}
		return Overlap(Probe, ToConvex(G));
	}

	bool GeometriesOverlap(const FPrimitiveCollisionGeometry& A, const FPrimitiveCollisionGeometry& B)
	{
		if (A.Kind == EKind::None || B.Kind == EKind::None)
		{
			return false;
		}
		// Exactly one usable mesh gets the per-triangle test against the other side's convex. Two
		// meshes fall through to the last line, where ToConvex reduces each to its oriented
		// bounding box, so they can report an overlap while their triangles are apart.
		const bool bMeshA = A.Kind == EKind::TriangleMesh && A.Mesh;
		const bool bMeshB = B.Kind == EKind::TriangleMesh && B.Mesh;
		if (bMeshA && !bMeshB)
		{
			return ConvexOverlapsMesh(A, ToConvex(B));
		}
		if (bMeshB && !bMeshA)
		{
			return ConvexOverlapsMesh(B, ToConvex(A));
		}
		return Overlap(ToConvex(A), ToConvex(B));
	}
}
