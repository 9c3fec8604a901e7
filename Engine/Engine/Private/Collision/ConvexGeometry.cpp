/*
 * Answers distance, overlap, penetration, sweep and ray queries on convex shapes held as a few
 * core vertices plus a rounding margin. The Make functions build the shapes, and GJKDistance
 * measures the gap between two cores without their margins, leaving its callers to account for
 * them. Overlap compares that gap with the summed margins, ComputePenetration falls back to
 * separating axes once the cores themselves meet, and Sweep repeats the distance query as it
 * advances. RayBox, RaySphere and RayCapsule solve their equations directly, while RayConvex
 * sweeps a point. The sweep and ray functions fill their output only when they return true.
 */
#include "ConvexGeometry.h"

#include "CollisionShape.h"

#include <cmath>

namespace CollisionGeometry
{
	namespace
	{
		// Both iterative solvers approach their answer step by step, so these caps bound the work
		// when rounding slows convergence.
		constexpr int32 MaxGJKIterations = 64;
		constexpr int32 MaxAdvanceIterations = 64;

		// One vertex of the difference shape A - B. The two source points travel with W so that
		// GJKDistance can turn the final weights into a closest point on each shape.
		struct FSimplexPoint
		{
			FVector W; // A - B
			FVector A;
			FVector B;
		};

		// Closest point to the origin on a segment, with the weight of each end.
		FVector ClosestOnSegment(const FVector& P0, const FVector& P1, double& W0, double& W1)
		{
			const FVector D = P1 - P0;
			const double DD = D | D;
			// Projects the origin onto the line; the clamp then keeps the result between the ends.
			// Coincident ends give DD = 0, and T = 0 picks P0 instead of dividing by zero.
			double T = DD > 0 ? -(P0 | D) / DD : 0.0;
			T = FMath::Clamp(T, 0.0, 1.0);
			W0 = 1.0 - T;
			W1 = T;
			return P0 + D * T;
		}

		// Closest point to the origin on a triangle, with barycentric weights.
		FVector ClosestOnTriangle(const FVector& A, const FVector& B, const FVector& C, double& WA, double& WB, double& WC)
		{
			// The query point is the origin, so the vector from A to it is -A. The dot products
			// sort the origin into a vertex, edge or interior region, and the vertex and edge
			// cases return early with zero weights for the corners not involved.
			const FVector AB = B - A, AC = C - A, AP = -A;
			const double D1 = AB | AP, D2 = AC | AP;
			if (D1 <= 0 && D2 <= 0)
			{
				WA = 1; WB = 0; WC = 0;
				return A;
			}
			const FVector BP = -B;
			const double D3 = AB | BP, D4 = AC | BP;
			if (D3 >= 0 && D4 <= D3)
			{
				WA = 0; WB = 1; WC = 0;
				return B;
			}
			// VC, VB and VA are unnormalised barycentric weights. One that is zero or negative
			// puts the origin on or beyond the edge opposite that corner, and the two sign tests
			// beside it check that the projection falls between the edge's ends.
			const double VC = D1 * D4 - D3 * D2;
			if (VC <= 0 && D1 >= 0 && D3 <= 0)
			{
				const double V = D1 / (D1 - D3);
				WA = 1 - V; WB = V; WC = 0;
				return A + AB * V;
			}
			const FVector CP = -C;
			const double D5 = AB | CP, D6 = AC | CP;
			if (D6 >= 0 && D5 <= D6)
			{
				WA = 0; WB = 0; WC = 1;
				return C;
			}
			const double VB = D5 * D2 - D1 * D6;
			if (VB <= 0 && D2 >= 0 && D6 <= 0)
			{
				const double W = D2 / (D2 - D6);
				WA = 1 - W; WB = 0; WC = W;
				return A + AC * W;
			}
			const double VA = D3 * D6 - D5 * D4;
			if (VA <= 0 && (D4 - D3) >= 0 && (D5 - D6) >= 0)
			{
				const double W = (D4 - D3) / ((D4 - D3) + (D5 - D6));
				WA = 0; WB = 1 - W; WC = W;
				return B + (C - B) * W;
			}
			// Reached when no vertex or edge region took the origin, so the closest point lies
			// within the face and the three areas are scaled to sum to one.
			const double Denom = 1.0 / (VA + VB + VC);
			const double V = VB * Denom, W = VC * Denom;
			WA = 1 - V - W; WB = V; WC = W;
			return A + AB * V + AC * W;
		}

		// Reduces the simplex to the points that carry the closest point; returns it. bInside when a
		// full tetrahedron holds the origin.
		FVector SolveSimplex(FSimplexPoint* S, int32& Num, double* Weights, bool& bInside)
		{
			bInside = false;
			if (Num == 1)
			{
				Weights[0] = 1;
				return S[0].W;
			}
			if (Num == 2)
			{
				double W0, W1;
				const FVector P = ClosestOnSegment(S[0].W, S[1].W, W0, W1);
				// An end with no weight is dropped, so the next support point joins the smallest
				// simplex that still carries the closest point.
				if (W1 <= 0) { Num = 1; Weights[0] = 1; return S[0].W; }
				if (W0 <= 0) { S[0] = S[1]; Num = 1; Weights[0] = 1; return S[0].W; }
				Weights[0] = W0; Weights[1] = W1;
				return P;
			}
			if (Num == 3)
			{
				double W[3];
				const FVector P = ClosestOnTriangle(S[0].W, S[1].W, S[2].W, W[0], W[1], W[2]);
				FSimplexPoint Kept[3];
				int32 K = 0;
				for (int32 i = 0; i < 3; ++i)
				{
					// Packs the contributing corners to the front and keeps each weight beside its
					// point, since Weights[i] must match S[i].
					if (W[i] > 0)
					{
						Weights[K] = W[i];
						Kept[K++] = S[i];
					}
				}
				for (int32 i = 0; i < K; ++i)
				{
					S[i] = Kept[i];
				}
				Num = K;
				return P;
			}
			// Tetrahedron: the origin is inside unless it lies outside one of the faces; then the
			// closest point is on one of those faces.
			static const int32 Faces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
			// Six times the signed volume. Scale is a squared length, so Scale * sqrt(Scale) is a
			// cubed one and the flatness tolerance grows with the size of the coordinates.
			const double Volume = (S[1].W - S[0].W) | ((S[2].W - S[0].W) ^ (S[3].W - S[0].W));
			const double Scale = FMath::Max(1.0, FMath::Max(S[0].W.SizeSquared(), S[1].W.SizeSquared()));
			const bool bFlat = std::abs(Volume) <= 1e-12 * Scale * std::sqrt(Scale);
			double Best = UE_DOUBLE_BIG_NUMBER;
			FVector BestP = S[0].W;
			FSimplexPoint BestS[3];
			double BestW[3] = {1, 0, 0};
			int32 BestNum = 0;
			bool bAnyOutside = false;
			// The first three entries of a row are a face and the fourth is the opposite vertex.
			// The origin is beyond the face when it and that vertex lie on strictly opposite sides
			// of its plane.
			for (const auto& F : Faces)
			{
				const FVector& A = S[F[0]].W;
				const FVector& B = S[F[1]].W;
				const FVector& C = S[F[2]].W;
				const FVector N = (B - A) ^ (C - A);
				const double SignP = (-A) | N;
				const double SignD = (S[F[3]].W - A) | N;
				// A flat tetrahedron has no reliable sides, so all four faces are tried. An origin
				// lying in it then comes back as a near-zero distance, which GJKDistance treats as
				// an intersection.
				if (!bFlat && SignP * SignD >= 0)
				{
					continue;
				}
				bAnyOutside = true;
				FSimplexPoint Tri[3] = {S[F[0]], S[F[1]], S[F[2]]};
				int32 TriNum = 3;
				double TriW[3];
				bool bDummy = false;
				// Recurses one level only, into the three-point case, and works on a copy so that
				// S stays intact for the remaining faces.
				const FVector P = SolveSimplex(Tri, TriNum, TriW, bDummy);
				const double D = P.SizeSquared();
				if (D < Best)
				{
					Best = D;
					BestP = P;
					BestNum = TriNum;
					for (int32 i = 0; i < TriNum; ++i)
					{
						BestS[i] = Tri[i];
						BestW[i] = TriW[i];
					}
				}
			}
			if (!bAnyOutside)
			{
				bInside = true;
				return FVector::ZeroVector;
			}
			// At most three points survive, which leaves room in the caller's array of four for
			// the next support point.
			Num = BestNum;
			for (int32 i = 0; i < Num; ++i)
			{
				S[i] = BestS[i];
				Weights[i] = BestW[i];
			}
			return BestP;
		}

		// Normalises an axis and appends it unless its direction is already listed. Opposite
		// directions count as equal because ComputePenetration tries both ways along each axis:
		// after (0, 0, 2), the axis (0, 0, -5) is dropped.
		void AddUnique(FVector* Axes, int32& Num, int32 Cap, const FVector& Axis)
		{
			const double L = Axis.Size();
			// Written as a negated comparison so that a NaN length is rejected along with a
			// near-zero one, such as the cross product of parallel edges.
			if (!(L > 1e-9) || Num >= Cap)
			{
				return;
			}
			const FVector U = Axis / L;
			for (int32 i = 0; i < Num; ++i)
			{
				if (std::abs(Axes[i] | U) > 1.0 - 1e-9)
				{
					return;
				}
			}
			Axes[Num++] = U;
		}
	}

	// Returns the core vertex farthest along Dir, leaving out the margin. Dir need not be unit
	// length, the lowest index wins a tie, and the shape must have at least one vertex because
	// Verts[0] is read unconditionally.
	FVector FConvex::Support(const FVector& Dir) const
	{
		int32 Best = 0;
		double BestDot = Verts[0] | Dir;
		for (int32 i = 1; i < NumVerts; ++i)
		{
			const double D = Verts[i] | Dir;
			if (D > BestDot)
			{
				BestDot = D;
				Best = i;
			}
		}
		return Verts[Best];
	}

	FVector FConvex::Center() const
	{
		FVector Sum = FVector::ZeroVector;
		for (int32 i = 0; i < NumVerts; ++i)
		{
			Sum += Verts[i];
		}
		return NumVerts > 0 ? Sum / double(NumVerts) : Sum;
	}

	// Boxes the core first and then widens it by the margin on every side, which covers the
	// rounded surface.
	FBox FConvex::GetBounds() const
	{
		FBox Box(Verts, NumVerts);
		return Box.ExpandBy(Margin);
	}

	FConvex MakeSphere(const FVector& Center, double Radius)
	{
		FConvex S;
		S.Verts[0] = Center;
		S.NumVerts = 1;
		S.Margin = FMath::Max(0.0, Radius);
		return S;
	}

	// Reduces the capsule to the segment between its cap centres. Radius 34 and half-height 88 put
	// the vertices 54 either side of the centre; a half-height no larger than the radius leaves
	// one vertex, which is a sphere without an edge direction.
	FConvex MakeCapsule(const FVector& Center, const FQuat& Rotation, double Radius, double HalfHeight)
	{
		FConvex S;
		const double R = FMath::Max(0.0, Radius);
		const double Half = FMath::Max(0.0, HalfHeight - R);
		const FVector Axis = Rotation.RotateVector(FVector(0, 0, 1));
		S.Verts[0] = Center - Axis * Half;
		S.Verts[1] = Center + Axis * Half;
		S.NumVerts = Half > 0 ? 2 : 1;
		if (Half <= 0)
		{
			S.Verts[0] = Center;
		}
		S.Margin = R;
		if (Half > 0)
		{
			S.Edges[0] = Axis;
			S.NumEdges = 1;
		}
		return S;
	}

	FConvex MakeBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent)
	{
		FConvex S;
		const FVector AX = Rotation.RotateVector(FVector(1, 0, 0));
		const FVector AY = Rotation.RotateVector(FVector(0, 1, 0));
		const FVector AZ = Rotation.RotateVector(FVector(0, 0, 1));
		const FVector E = HalfExtent.GetAbs();
		int32 N = 0;
		for (int32 i = 0; i < 8; ++i)
		{
			// The low three bits of i choose the signs: i = 5 is binary 101, the corner at +X, -Y,
			// +Z.
			S.Verts[N++] = Center + AX * ((i & 1) ? E.X : -E.X) + AY * ((i & 2) ? E.Y : -E.Y) + AZ * ((i & 4) ? E.Z : -E.Z);
		}
		S.NumVerts = 8;
		S.Faces[0] = AX;
		S.Faces[1] = AY;
		S.Faces[2] = AZ;
		S.NumFaces = 3;
		S.Edges[0] = AX;
		S.Edges[1] = AY;
		S.Edges[2] = AZ;
		S.NumEdges = 3;
		return S;
	}

	// Face and edge vectors stay unnormalised, since AddUnique divides by their length. Collinear
	// corners have no normal, so NumFaces is then zero and only the edges supply axes.
	FConvex MakeTriangle(const FVector& A, const FVector& B, const FVector& C)
	{
		FConvex S;
		S.Verts[0] = A;
		S.Verts[1] = B;
		S.Verts[2] = C;
		S.NumVerts = 3;
		const FVector N = (B - A) ^ (C - A);
		S.Faces[0] = N;
		S.NumFaces = N.SizeSquared() > 0 ? 1 : 0;
		S.Edges[0] = B - A;
		S.Edges[1] = C - B;
		S.Edges[2] = A - C;
		S.NumEdges = 3;
		return S;
	}

	FConvex MakeFromShape(const FCollisionShape& Shape, const FVector& Center, const FQuat& Rotation)
	{
		switch (Shape.ShapeType)
		{
		case ECollisionShape::Box:
			return MakeBox(Center, Rotation, Shape.GetBox());
		case ECollisionShape::Sphere:
			return MakeSphere(Center, Shape.GetSphereRadius());
		case ECollisionShape::Capsule:
			return MakeCapsule(Center, Rotation, Shape.GetCapsuleRadius(), Shape.GetCapsuleHalfHeight());
		default:
			// Any other shape type, a line included, becomes a point: a sphere of radius zero.
			return MakeSphere(Center, 0.0);
		}
	}

	// Finds the point V of the difference shape (A + OffsetA) - B nearest the origin; its length
	// is the gap between the cores. Each round adds the support point farthest towards the origin
	// and lets SolveSimplex cut the set back. On an intersection only bIntersect and Distance are
	// meaningful, because PointA and PointB keep their zero defaults.
	FDistance GJKDistance(const FConvex& A, const FVector& OffsetA, const FConvex& B)
	{
		FDistance Result;
		FSimplexPoint S[4];
		double Weights[4] = {1, 0, 0, 0};
		int32 Num = 0;
		FVector V = (A.Verts[0] + OffsetA) - B.Verts[0];
		// Starting point as a one-point simplex so that the closest points are defined from the start.
		S[0] = {V, A.Verts[0] + OffsetA, B.Verts[0]};
		Num = 1;
		double VV = V.SizeSquared();
		for (int32 Iter = 0; Iter < MaxGJKIterations && VV > 1e-24; ++Iter)
		{
			const FVector PA = A.Support(-V) + OffsetA;
			const FVector PB = B.Support(V);
			const FVector W = PA - PB;
			// V | W bounds how near the origin the difference shape can come along V. Once that
			// bound matches the present distance to within a relative 1e-12, V is the answer.
			if (VV - (V | W) <= 1e-12 * VV)
			{
				break; // no further progress towards the origin
			}
			bool bDuplicate = false;
			for (int32 i = 0; i < Num; ++i)
			{
				// A vertex already in the simplex adds nothing, and inserting it again would make
				// a degenerate simplex.
				if (S[i].W == W)
				{
					bDuplicate = true;
				}
			}
			if (bDuplicate)
			{
				break;
			}
			// SolveSimplex reorders and shrinks S in place, so the old state is saved for the case
			// where the new point brings no improvement.
			FSimplexPoint Saved[4];
			double SavedW[4];
			const int32 SavedNum = Num;
			for (int32 i = 0; i < Num; ++i)
			{
				Saved[i] = S[i];
				SavedW[i] = Weights[i];
			}
			S[Num++] = {W, PA, PB};
			bool bInside = false;
			const FVector NewV = SolveSimplex(S, Num, Weights, bInside);
			if (bInside)
			{
				Result.bIntersect = true;
				Result.Distance = 0;
				return Result;
			}
			const double NewVV = NewV.SizeSquared();
			if (NewVV >= VV)
			{
				// Rounding stalled: keep the previous simplex.
				Num = SavedNum;
				for (int32 i = 0; i < Num; ++i)
				{
					S[i] = Saved[i];
					Weights[i] = SavedW[i];
				}
				break;
			}
			V = NewV;
			VV = NewVV;
		}
		// The limit is on the squared length, so cores closer than about 1e-12 count as
		// intersecting. This also catches an origin lying on a vertex, edge or face of the
		// simplex.
		if (VV <= 1e-24)
		{
			Result.bIntersect = true;
			Result.Distance = 0;
			return Result;
		}
		FVector CA = FVector::ZeroVector, CB = FVector::ZeroVector;
		// The weights that give V from the W points give the matching points on A and B, with
		// PointA already including OffsetA.
		for (int32 i = 0; i < Num; ++i)
		{
			CA += S[i].A * Weights[i];
			CB += S[i].B * Weights[i];
		}
		Result.PointA = CA;
		Result.PointB = CB;
		Result.Distance = std::sqrt(VV);
		return Result;
	}

	bool Overlap(const FConvex& A, const FConvex& B)
	{
		const FDistance D = GJKDistance(A, FVector::ZeroVector, B);
		// Touching counts: two spheres of radius 1 with centres 2 apart overlap.
		return D.bIntersect || D.Distance <= A.Margin + B.Margin;
	}

	// Uses the closest points while the cores are apart and separating axes once they meet.
	// Spheres of radius 3 and 2 with centres 4 apart take the first path and give a depth of 1.
	void ComputePenetration(const FConvex& A, const FConvex& B, FVector& OutNormal, double& OutDepth)
	{
		const double R = A.Margin + B.Margin;
		const FDistance D = GJKDistance(A, FVector::ZeroVector, B);
		if (!D.bIntersect && D.Distance > 1e-9)
		{
			// Only the margins overlap: the closest points give the exact direction.
			OutNormal = (D.PointA - D.PointB) / D.Distance;
			OutDepth = FMath::Max(0.0, R - D.Distance);
			return;
		}
		// The cores intersect: the separating axis needing the least motion.
		FVector Axes[32];
		int32 NumAxes = 0;
		// Face normals go in before edge crosses, so a face wins when both give the same depth.
		// Four faces per shape, nine crosses and three fallback axes make at most 20, within the
		// 32 slots.
		for (int32 i = 0; i < A.NumFaces; ++i) AddUnique(Axes, NumAxes, 32, A.Faces[i]);
		for (int32 i = 0; i < B.NumFaces; ++i) AddUnique(Axes, NumAxes, 32, B.Faces[i]);
		for (int32 i = 0; i < A.NumEdges; ++i)
		{
			for (int32 j = 0; j < B.NumEdges; ++j)
			{
				AddUnique(Axes, NumAxes, 32, A.Edges[i] ^ B.Edges[j]);
			}
		}
		// Cores without faces (points, segments): axes across the segment.
		const FVector Edge = A.NumEdges > 0 ? A.Edges[0] : (B.NumEdges > 0 ? B.Edges[0] : FVector(0, 0, 1));
		// AddUnique drops a cross product that vanishes, and the final Z axis ensures that the
		// list is not empty. Spheres sharing a centre have +Y as their first usable axis, so they
		// separate along it by the sum of their radii.
		AddUnique(Axes, NumAxes, 32, Edge ^ FVector(0, 0, 1));
		AddUnique(Axes, NumAxes, 32, Edge ^ FVector(1, 0, 0));
		AddUnique(Axes, NumAxes, 32, FVector(0, 0, 1));
		double BestDepth = UE_DOUBLE_BIG_NUMBER;
		FVector BestNormal(0, 0, 1);
		const FVector Towards = A.Center() - B.Center();
		for (int32 i = 0; i < NumAxes; ++i)
		{
			const FVector& L = Axes[i];
			const double MaxA = A.Support(L) | L, MinA = A.Support(-L) | L;
			const double MaxB = B.Support(L) | L, MinB = B.Support(-L) | L;
			// Moving A along +L until its lowest point clears B's highest, or along -L.
			const double Plus = MaxB - MinA + R;
			// With A spanning 0 to 2 and B spanning 1 to 5 on an axis and no margins, Plus is 5
			// and Minus is 1, so A leaves along -L by 1.
			const double Minus = MaxA - MinB + R;
			const double Depth = FMath::Min(Plus, Minus);
			// On a tie A is pushed towards the side its centre is already on.
			const FVector N = Plus < Minus || (Plus == Minus && (Towards | L) >= 0) ? L : -L;
			if (Depth < BestDepth - 1e-12)
			{
				BestDepth = Depth;
				BestNormal = N;
			}
		}
		OutNormal = BestNormal;
		OutDepth = FMath::Max(0.0, BestDepth);
	}

	// Steps A forward by distances that cannot pass through B until the gap falls within the
	// tolerance. For spheres of radius 1 with centres 6 apart and a Delta of 10 straight at B, the
	// first gap is 4, Lambda becomes 0.399995, and the next gap of 0.00005 is a hit. With a zero
	// Delta only a starting penetration can be reported.
	bool Sweep(const FConvex& A, const FVector& Delta, const FConvex& B, FSweepHit& OutHit)
	{
		const double R = A.Margin + B.Margin;
		const double Length = Delta.Size();
		// The relative term takes over for sweeps longer than 1000 units: a length of 10000 gives
		// 0.001.
		const double Tolerance = FMath::Max(1e-4, 1e-7 * Length);
		double Lambda = 0.0;
		for (int32 Iter = 0; Iter < MaxAdvanceIterations; ++Iter)
		{
			const FVector Offset = Delta * Lambda;
			const FDistance D = GJKDistance(A, Offset, B);
			const double Gap = D.bIntersect ? -R - 1.0 : D.Distance - R;
			// Only the first step can report a starting penetration. A start that merely touches,
			// within the tolerance, goes on to the contact test below.
			if (Lambda == 0.0 && Gap < -Tolerance)
			{
				OutHit.Time = 0.0;
				OutHit.bStartPenetrating = true;
				ComputePenetration(A, B, OutHit.Normal, OutHit.PenetrationDepth);
				// Crossing cores have no closest points, so A's centre is used; otherwise the
				// point lies on B's rounded surface.
				OutHit.ImpactPoint = D.bIntersect ? A.Center() : D.PointB + (D.PointA - D.PointB).GetSafeNormal() * B.Margin;
				return true;
			}
			if (D.bIntersect)
			{
				// Rounding reached the cores' contact: the hit is here, against the motion.
				OutHit.Time = Lambda;
				OutHit.Normal = -Delta.GetSafeNormal();
				OutHit.ImpactPoint = A.Center() + Offset;
				OutHit.bStartPenetrating = false;
				OutHit.PenetrationDepth = 0.0;
				return true;
			}
			const FVector N = D.Distance > 0 ? (D.PointA - D.PointB) / D.Distance : FVector(0, 0, 1);
			// The part of Delta that closes the gap along the normal. Both shapes are convex, so
			// the plane across N separates them and the gap takes at least Gap / Closing of the
			// sweep to close.
			const double Closing = -(Delta | N);
			if (Gap <= Tolerance)
			{
				// Lets a shape resting on a surface slide along it or lift off without being
				// blocked at time 0.
				if (Closing <= 0)
				{
					return false; // touching but moving apart or along the surface
				}
				OutHit.Time = Lambda;
				OutHit.Normal = N;
				OutHit.ImpactPoint = D.PointB + N * B.Margin;
				OutHit.bStartPenetrating = false;
				OutHit.PenetrationDepth = 0.0;
				return true;
			}
			// Motion that does not approach the separating plane can never reach B, and this also
			// guards the division below.
			if (Closing <= 1e-12)
			{
				return false;
			}
			// Aim just short of the contact so that the cores never touch (a zero distance has no normal).
			Lambda += (Gap - 0.5 * Tolerance) / Closing;
			if (Lambda > 1.0)
			{
				return false;
			}
		}
		return false;
	}

	// Rotates the segment into the box's frame and clips it against three pairs of planes.
	// Rotation leaves the fraction along Delta unchanged, so only the normal is turned back.
	bool RayBox(const FVector& Start, const FVector& Delta, const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent, FRayHit& OutHit)
	{
		const FVector S = Rotation.UnrotateVector(Start - Center);
		const FVector D = Rotation.UnrotateVector(Delta);
		const FVector E = HalfExtent.GetAbs();
		// A start on or inside the box is a hit at time 0 facing against the ray; the sphere and
		// capsule tests follow the same convention.
		if (std::abs(S.X) <= E.X && std::abs(S.Y) <= E.Y && std::abs(S.Z) <= E.Z)
		{
			OutHit.Time = 0;
			OutHit.Normal = -Delta.GetSafeNormal();
			OutHit.bStartInside = true;
			return true;
		}
		// Slabs: the latest entry over the axes is the entry into the box.
		double TEnter = -UE_DOUBLE_BIG_NUMBER, TExit = UE_DOUBLE_BIG_NUMBER;
		int32 HitAxis = -1;
		double HitSign = 0;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// A ray parallel to this pair of faces either misses outright or is not limited by
			// them, so the division is skipped.
			if (D[Axis] == 0)
			{
				if (S[Axis] < -E[Axis] || S[Axis] > E[Axis])
				{
					return false;
				}
				continue;
			}
			double T0 = (-E[Axis] - S[Axis]) / D[Axis];
			double T1 = (E[Axis] - S[Axis]) / D[Axis];
			double Sign = -1; // entering through the negative face
			// A ray travelling down the axis meets the positive face first. With extent 1, start 5
			// and delta -10, T0 is 0.6 and T1 is 0.4; after the swap the entry is 0.4 with sign
			// +1.
			if (T0 > T1)
			{
				std::swap(T0, T1);
				Sign = 1;
			}
			if (T0 > TEnter)
			{
				TEnter = T0;
				HitAxis = Axis;
				HitSign = Sign;
			}
			TExit = FMath::Min(TExit, T1);
		}
		// Entering one slab after leaving another is a miss, and an entry time outside 0 to 1 puts
		// the box behind the start or past the end.
		if (HitAxis < 0 || TEnter > TExit || TEnter < 0 || TEnter > 1)
		{
			return false;
		}
		const double TMin = TEnter;
		FVector LocalN = FVector::ZeroVector;
		LocalN[HitAxis] = HitSign;
		OutHit.Time = TMin;
		OutHit.Normal = Rotation.RotateVector(LocalN);
		OutHit.bStartInside = false;
		return true;
	}

	// Solves for where the distance to the centre equals the radius. From 5 units away with a
	// Delta of 10 straight at a radius of 1, C is 24, A is 100 and B is -50, so T is (50 - 10) /
	// 100 = 0.4.
	bool RaySphere(const FVector& Start, const FVector& Delta, const FVector& Center, double Radius, FRayHit& OutHit)
	{
		const FVector M = Start - Center;
		const double C = (M | M) - Radius * Radius;
		if (C <= 0)
		{
			OutHit.Time = 0;
			OutHit.Normal = -Delta.GetSafeNormal();
			OutHit.bStartInside = true;
			return true;
		}
		const double A = Delta | Delta;
		const double B = M | Delta;
		// From outside, a segment of zero length or one not heading towards the centre cannot hit.
		if (A <= 0 || B >= 0)
		{
			return false;
		}
		const double Disc = B * B - A * C;
		if (Disc < 0)
		{
			return false;
		}
		// The smaller root is the entry point; the larger one is where the ray leaves.
		const double T = (-B - std::sqrt(Disc)) / A;
		if (T < 0 || T > 1)
		{
			return false;
		}
		OutHit.Time = T;
		OutHit.Normal = (Start + Delta * T - Center).GetSafeNormal();
		OutHit.bStartInside = false;
		return true;
	}

	// Takes the earliest hit among the side and two end spheres. The spheres may be tested whole
	// because their inner halves lie inside the capsule, where a ray from outside arrives only
	// after crossing the real surface.
	bool RayCapsule(const FVector& Start, const FVector& Delta, const FVector& SegA, const FVector& SegB, double Radius, FRayHit& OutHit)
	{
		const FVector Axis = SegB - SegA;
		const double AxisLen = Axis.Size();
		// Coincident ends have no direction to normalise, so the capsule is treated as a sphere.
		if (AxisLen <= 1e-12)
		{
			return RaySphere(Start, Delta, SegA, Radius, OutHit);
		}
		const FVector U = Axis / AxisLen;
		auto ClosestOnAxis = [&](const FVector& P)
		{
			const double T = FMath::Clamp((P - SegA) | U, 0.0, AxisLen);
			return SegA + U * T;
		};
		if ((Start - ClosestOnAxis(Start)).SizeSquared() <= Radius * Radius)
		{
			OutHit.Time = 0;
			OutHit.Normal = -Delta.GetSafeNormal();
			OutHit.bStartInside = true;
			return true;
		}
		bool bHit = false;
		// Beyond the largest valid time of 1, so the first accepted hit replaces it.
		double Best = 2.0;
		// Side of the cylinder.
		const FVector M = Start - SegA;
		// Removing the part along the axis turns the side test into a ray against a circle.
		const FVector MP = M - U * (M | U);
		const FVector NP = Delta - U * (Delta | U);
		const double A = NP | NP;
		// A ray parallel to the axis cannot enter through the side and is left to the caps.
		if (A > 1e-18)
		{
			const double B = MP | NP;
			const double C = (MP | MP) - Radius * Radius;
			const double Disc = B * B - A * C;
			if (Disc >= 0)
			{
				const double T = (-B - std::sqrt(Disc)) / A;
				const double Along = (M + Delta * T) | U;
				// The cylinder equation is infinite, so a root counts only between the two segment
				// ends.
				if (T >= 0 && T <= 1 && Along >= 0 && Along <= AxisLen)
				{
					Best = T;
					bHit = true;
				}
			}
		}
		// End caps.
		FRayHit Cap;
		if (RaySphere(Start, Delta, SegA, Radius, Cap) && Cap.Time < Best)
		{
			Best = Cap.Time;
			bHit = true;
		}
		if (RaySphere(Start, Delta, SegB, Radius, Cap) && Cap.Time < Best)
		{
			Best = Cap.Time;
			bHit = true;
		}
		if (!bHit)
		{
			return false;
		}
		const FVector P = Start + Delta * Best;
		OutHit.Time = Best;
		// Measuring from the nearest axis point gives the right normal for both the side and the
		// caps.
		OutHit.Normal = (P - ClosestOnAxis(P)).GetSafeNormal();
		OutHit.bStartInside = false;
		return true;
	}

	// Sweeps a zero-radius sphere, so contact is found within Sweep's tolerance rather than
	// exactly. A start inside replaces the penetration normal with the reversed ray direction,
	// matching the other ray tests.
	bool RayConvex(const FVector& Start, const FVector& Delta, const FConvex& Shape, FRayHit& OutHit)
	{
		FSweepHit Hit;
		if (!Sweep(MakeSphere(Start, 0.0), Delta, Shape, Hit))
		{
			return false;
		}
		OutHit.Time = Hit.Time;
		OutHit.Normal = Hit.bStartPenetrating ? -Delta.GetSafeNormal() : Hit.Normal;
		OutHit.bStartInside = Hit.bStartPenetrating;
		return true;
	}
}
