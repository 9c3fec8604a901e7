// Bounding-volume hierarchy over a triangle mesh, split at the median of the longest centroid axis.

#include "Collision/TriangleMeshBVH.h"

#include "Collision/CollisionSwitches.h"
#include "ConvexGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Depth is capped so that recursion stays bounded; a range still too large at that depth
	// becomes one big leaf.
	constexpr int32 MaxLeafTriangles = 4;
	constexpr int32 MaxTreeDepth = 48;
	// Compared both with squared normal lengths and with the ray determinant, so it is an absolute
	// limit that depends on the mesh's units.
	constexpr double DetTolerance = 9.99999993922529e-9;
	constexpr double BaryLow = -9.99999993922529e-9;
	constexpr double BaryHigh = 1.00000001;

	FVector ToDouble(const FVector3f& V) { return FVector(double(V.X), double(V.Y), double(V.Z)); }

	// Unit length for a usable normal, the zero vector for one too short to normalise.
	FVector UnitOrZero(const FVector& N)
	{
		const double K = N.SizeSquared();
		// An exactly unit vector is returned as it is, with no rounding from a square root and
		// division.
		if (K == 1.0)
		{
			return N;
		}
		if (K < DetTolerance)
		{
			return FVector::ZeroVector;
		}
		return N / std::sqrt(K);
	}

	double SignOf(double D) { return D > 0 ? 1.0 : (D < 0 ? -1.0 : 0.0); }

	// Whether point overlaps, most-opposing-face searches and traces with a thickness take a triangle
	// with unnormalised normal N, and its unit normal when they do. A triangle too small for the
	// absolute tolerances is taken with micro-triangle queries on, unless |N| is 0 or not finite.
	bool AcceptTriangle(const FVector& N, FVector& OutUnit)
	{
		const double K = N.SizeSquared();
		const double L = std::sqrt(K);
		// With legs of 0.005 the normal is 2.5e-5 long and K is 6.25e-10, under the tolerance, so
		// such a triangle is taken only with the switch on. The finite test keeps the division
		// below from giving NaN.
		if ((K >= DetTolerance && L > DetTolerance) || (CollisionSwitches::MicroTriangleQueries() && L > 0 && std::isfinite(L)))
		{
			OutUnit = N / L;
			return true;
		}
		return false;
	}

	// The point of triangle ABC closest to P (by the triangle's Voronoi regions).
	FVector ClosestPointOnTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
	{
		// The corner regions are tried first, then the edges, then the interior. Callers pass the
		// triangle through AcceptTriangle beforehand, because one without area would make the
		// final division meaningless.
		const FVector AB = B - A, AC = C - A, AP = P - A;
		const double D1 = AB | AP, D2 = AC | AP;
		if (D1 <= 0 && D2 <= 0)
		{
			return A;
		}
		const FVector BP = P - B;
		const double D3 = AB | BP, D4 = AC | BP;
		if (D3 >= 0 && D4 <= D3)
		{
			return B;
		}
		// VC, VB and VA are the unnormalised barycentric weights of C, B and A. A weight of zero
		// or less puts P on the outer side of the opposite edge.
		const double VC = D1 * D4 - D3 * D2;
		if (VC <= 0 && D1 >= 0 && D3 <= 0)
		{
			// D1 - D3 equals |AB| squared, so the quotient is the fraction of the way from A to B.
			return A + AB * (D1 / (D1 - D3));
		}
		const FVector CP = P - C;
		const double D5 = AB | CP, D6 = AC | CP;
		if (D6 >= 0 && D5 <= D6)
		{
			return C;
		}
		const double VB = D5 * D2 - D1 * D6;
		if (VB <= 0 && D2 >= 0 && D6 <= 0)
		{
			return A + AC * (D2 / (D2 - D6));
		}
		const double VA = D3 * D6 - D5 * D4;
		if (VA <= 0 && (D4 - D3) >= 0 && (D5 - D6) >= 0)
		{
			return B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
		}
		const double Denom = 1.0 / (VA + VB + VC);
		return A + AB * (VB * Denom) + AC * (VC * Denom);
	}

	// P, lying in the plane of ABC with normal N, is inside the triangle or on its edges.
	bool PlanePointInTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C, const FVector& N)
	{
		// Only the signs matter, so N may have any length, but it must come from the same winding
		// A, B, C or the interior would fail the test.
		return (((B - A) ^ (P - A)) | N) >= 0 && (((C - B) ^ (P - B)) | N) >= 0 && (((A - C) ^ (P - C)) | N) >= 0;
	}

	// Moeller-Trumbore on one triangle. Dir is unit; T is in length units.
	bool RayTriangleTest(const FVector& Start, const FVector& Dir, double Length, const FVector& A, const FVector& B, const FVector& C, double& OutT, FVector& OutNormal)
	{
		const FVector E1 = B - A;
		const FVector E2 = C - A;
		const FVector N = E1 ^ E2;
		// D is positive when the ray runs against the normal and negative when it comes from
		// behind; both sides can be hit here, and culling is left to the caller.
		const double D = -(Dir | N);
		// D is |N| times the cosine between ray and normal, so this rejects rays parallel to the
		// plane and also very small triangles at any angle.
		if (std::abs(D) < DetTolerance)
		{
			return false;
		}
		const FVector O = Start - A;
		// With A at the origin, N along +Z and a start at height 5 heading down, N|O is 5|N| and D
		// is |N|, giving T = 5.
		const double T = (N | O) / D;
		if (T < 0 || T > Length)
		{
			return false;
		}
		const FVector Q = O ^ Dir;
		const double U = (E2 | Q) / D;
		// The bounds reach slightly past the triangle, so a ray aimed at an edge shared by two
		// triangles is not lost to rounding between them.
		if (U < BaryLow || U > BaryHigh)
		{
			return false;
		}
		const double V = -(E1 | Q) / D;
		if (V < BaryLow || U + V > BaryHigh)
		{
			return false;
		}
		OutT = T;
		// Multiplying by the sign of D turns the normal towards the side the ray comes from.
		OutNormal = UnitOrZero(N) * SignOf(D);
		return true;
	}

	// The unit direction and the length of a segment; false for a segment of no length.
	bool SegmentOf(const FVector& Start, const FVector& End, FVector& OutDir, double& OutLength)
	{
		const FVector Delta = End - Start;
		OutLength = Delta.Size();
		// Written as a negated comparison so that a NaN length is refused as well.
		if (!(OutLength > 0))
		{
			return false;
		}
		OutDir = Delta / OutLength;
		return true;
	}

}

// Runs the ordinary ray test on an enlarged copy of a tiny triangle, so that the absolute
// tolerances no longer reject it. K must be the squared length of the triangle's unnormalised
// normal and greater than zero.
bool VornicMicroRayTriangle(const FVector& Start, const FVector& Dir, double Length, const FVector& A, const FVector& B, const FVector& C, double K,
	double& OutTime, FVector& OutNormal)
{
	// K = m 2^e with m in [0.5, 1); K grows with the fourth power of the size, so scaling positions by
	// 2^-(e/4) brings it between 1/16 and 1, exactly.
	int Exponent = 0;
	std::frexp(K, &Exponent);
	// For K = 2^-30, frexp gives m = 0.5 and e = -29; the division truncates to Q = -7, S is 128,
	// and the scaled K is 2^-30 * 2^28 = 0.25.
	const int Q = Exponent / 4;
	const double S = std::ldexp(1.0, -Q);
	double T = 0;
	FVector N;
	// Positions and length are scaled together, while Dir stays unit, so the hit is the same one
	// in larger units.
	if (!RayTriangleTest(Start * S, Dir, Length * S, A * S, B * S, C * S, T, N))
	{
		return false;
	}
	// T was measured in scaled units and is brought back; the normal has no scale to undo.
	OutTime = T / S;
	OutNormal = N;
	return true;
}

// Copies the mesh, drops triangles with an index out of range, and builds the tree by reordering
// the rest. Returns false, leaving no nodes, when no triangle is left. Triangle numbers used by
// the other methods refer to the reordered arrays; SourceFace leads back to the caller's
// numbering.
bool FTriangleMeshBVH::Build(const TArray<FVector3f>& InVertices, const TArray<uint32>& InIndices, const TArray<int32>* SourceFaces)
{
	Vertices = InVertices;
	Triangles.Reset();
	Triangles16.Reset();
	SourceFace.Reset();
	MaterialIndices.Reset();
	Nodes.Reset();
	const int32 NumVerts = Vertices.Num();
	const int32 NumSource = InIndices.Num() / 3;
	Triangles.Reserve(NumSource * 3);
	SourceFace.Reserve(NumSource);
	for (int32 t = 0; t < NumSource; ++t)
	{
		const uint32 I0 = InIndices[t * 3], I1 = InIndices[t * 3 + 1], I2 = InIndices[t * 3 + 2];
		if (I0 >= uint32(NumVerts) || I1 >= uint32(NumVerts) || I2 >= uint32(NumVerts))
		{
			continue;
		}
		Triangles.Add(I0);
		Triangles.Add(I1);
		Triangles.Add(I2);
		// If the second of three triangles is dropped, SourceFace holds 0 and 2, so hits still
		// report the caller's face numbers. A supplied map replaces t wherever it has an entry.
		SourceFace.Add(SourceFaces && SourceFaces->IsValidIndex(t) ? (*SourceFaces)[t] : t);
	}
	const int32 NumTris = SourceFace.Num();
	if (NumTris == 0)
	{
		Triangles.Reset();
		return false;
	}
	TArray<FVector3f> Centroids;
	Centroids.SetNumUninitialized(NumTris);
	for (int32 t = 0; t < NumTris; ++t)
	{
		// Summed in double: three finite floats near the float range's end overflow a float sum.
		const FVector3f& A = Vertices[Triangles[t * 3]];
		const FVector3f& B = Vertices[Triangles[t * 3 + 1]];
		const FVector3f& C = Vertices[Triangles[t * 3 + 2]];
		Centroids[t] = FVector3f(float((double(A.X) + B.X + C.X) / 3.0), float((double(A.Y) + B.Y + C.Y) / 3.0), float((double(A.Z) + B.Z + C.Z) / 3.0));
	}
	// Only an estimate to save reallocations; the node array may still grow beyond it.
	Nodes.Reserve(2 * (NumTris / MaxLeafTriangles + 1));
	Nodes.AddDefaulted();
	BuildNode(0, 0, NumTris, Centroids, 0);
	// Must follow BuildNode, which permutes the 32-bit indices. With at most 65534 vertices the
	// largest index is 65533, which fits in 16 bits, and the wide copy is then freed.
	if (NumVerts <= 65534)
	{
		Triangles16.SetNumUninitialized(Triangles.Num());
		for (int32 i = 0; i < Triangles.Num(); ++i)
		{
			Triangles16[i] = uint16(Triangles[i]);
		}
		Triangles.Empty();
	}
	return true;
}

// Call after Build, which clears the materials and fixes the triangle order. Values are stored per
// reordered triangle, and a source face without an entry gets 0.
void FTriangleMeshBVH::SetMaterialIndicesBySourceFace(const TArray<uint16>& BySourceFace)
{
	MaterialIndices.SetNumUninitialized(SourceFace.Num());
	for (int32 t = 0; t < SourceFace.Num(); ++t)
	{
		MaterialIndices[t] = BySourceFace.IsValidIndex(SourceFace[t]) ? BySourceFace[SourceFace[t]] : 0;
	}
}

// Bounds the triangles in [First, First + Count), then either makes a leaf or partitions that
// range in place and recurses on the two parts. Centroids must stay parallel to Triangles and
// SourceFace throughout.
void FTriangleMeshBVH::BuildNode(int32 NodeIndex, int32 First, int32 Count, TArray<FVector3f>& Centroids, int32 Depth)
{
	FVector3f Min(UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER), Max(-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER);
	FVector3f CMin = Min, CMax = Max;
	for (int32 t = First; t < First + Count; ++t)
	{
		for (int32 k = 0; k < 3; ++k)
		{
			const FVector3f& P = Vertices[Triangles[t * 3 + k]];
			Min = Min.ComponentMin(P);
			Max = Max.ComponentMax(P);
		}
		CMin = CMin.ComponentMin(Centroids[t]);
		CMax = CMax.ComponentMax(Centroids[t]);
	}
	Nodes[NodeIndex].Min = Min;
	Nodes[NodeIndex].Max = Max;
	const FVector3f CSize = CMax - CMin;
	// When all centroids coincide no axis can separate them, so they share a leaf whatever their
	// number.
	if (Count <= MaxLeafTriangles || Depth >= MaxTreeDepth || (CSize.X <= 0 && CSize.Y <= 0 && CSize.Z <= 0))
	{
		// A leaf has Count above 0 and Index at its first triangle; an inner node has Count 0 and
		// Index at its first child. Traversal tells them apart by Count alone.
		Nodes[NodeIndex].Index = First;
		Nodes[NodeIndex].Count = Count;
		return;
	}
	const int32 Axis = (CSize.X >= CSize.Y && CSize.X >= CSize.Z) ? 0 : (CSize.Y >= CSize.Z ? 1 : 2);
	// Split where the surface-area heuristic over binned centroids is lowest; the median when the
	// bins give no useful split.
	int32 Half = Count / 2;
	{
		constexpr int32 NumBins = 16;
		struct FBin
		{
			FVector3f Min = FVector3f(UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER);
			FVector3f Max = FVector3f(-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER);
			int32 Count = 0;
		};
		FBin Bins[NumBins];
		// In double: the extent of finite floats can exceed the float range, and a bin of infinity
		// times zero is no number.
		const double Lo = CMin[Axis];
		const double Extent = double(CMax[Axis]) - Lo;
		const double Scale = Extent > 0 ? double(NumBins) / Extent : 0.0;
		// With Lo = 0 and an extent of 8 the scale is 2: a centroid at 3.2 goes to bin 6, and one
		// at 8 computes 16, which the clamp puts in bin 15.
		auto BinOf = [&](int32 t) { return FMath::Clamp(int32((double(Centroids[t][Axis]) - Lo) * Scale), 0, NumBins - 1); };
		for (int32 t = First; t < First + Count; ++t)
		{
			FBin& B = Bins[BinOf(t)];
			++B.Count;
			for (int32 k = 0; k < 3; ++k)
			{
				const FVector3f& P = Vertices[Triangles[t * 3 + k]];
				B.Min = B.Min.ComponentMin(P);
				B.Max = B.Max.ComponentMax(P);
			}
		}
		auto Area = [](const FVector3f& Mn, const FVector3f& Mx)
		{
			// Clamping keeps an inverted, empty box at zero extent. Half the surface area is
			// returned, which is enough because costs are only compared with each other.
			const FVector3f E = (Mx - Mn).ComponentMax(FVector3f(0, 0, 0));
			return double(E.X) * E.Y + double(E.Y) * E.Z + double(E.Z) * E.X;
		};
		double RightArea[NumBins];
		int32 RightCount[NumBins];
		FVector3f RMin(UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER), RMax(-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER);
		int32 RCount = 0;
		// Sweeping from the right, entry b describes the union of bins b to 15. Entry 0 is left
		// unset, as the sweep below reads b + 1.
		for (int32 b = NumBins - 1; b > 0; --b)
		{
			RMin = RMin.ComponentMin(Bins[b].Min);
			RMax = RMax.ComponentMax(Bins[b].Max);
			RCount += Bins[b].Count;
			RightArea[b] = RCount > 0 ? Area(RMin, RMax) : 0.0;
			RightCount[b] = RCount;
		}
		FVector3f LMin(UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER), LMax(-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER);
		int32 LCount = 0;
		double BestCost = UE_DOUBLE_BIG_NUMBER;
		int32 BestSplit = -1;
		for (int32 b = 0; b < NumBins - 1; ++b)
		{
			LMin = LMin.ComponentMin(Bins[b].Min);
			LMax = LMax.ComponentMax(Bins[b].Max);
			LCount += Bins[b].Count;
			// A split with an empty side is skipped, so Half stays between 1 and Count - 1 and
			// each child is smaller than its parent.
			if (LCount == 0 || RightCount[b + 1] == 0)
			{
				continue;
			}
			// Two triangles in a box of area 10 against six in a box of area 3 cost 20 + 18 = 38.
			const double Cost = Area(LMin, LMax) * LCount + RightArea[b + 1] * RightCount[b + 1];
			if (Cost < BestCost)
			{
				BestCost = Cost;
				BestSplit = b;
				Half = LCount;
			}
		}
		// The lowest and highest centroids fall in different bins, so a candidate exists; this is
		// reached when no cost was below the starting limit, as with enormous extents.
		if (BestSplit < 0)
		{
			Half = Count / 2;
		}
	}
	// Order the range by centroid on the axis so that the first Half go left, moving triangles,
	// sources and centroids.
	TArray<int32> Order;
	Order.SetNumUninitialized(Count);
	for (int32 i = 0; i < Count; ++i)
	{
		Order[i] = First + i;
	}
	// A full sort is not needed. Bin numbers rise with the centroid, so the Half smallest
	// centroids are exactly those counted in the left bins.
	std::nth_element(Order.GetData(), Order.GetData() + Half, Order.GetData() + Count,
		[&](int32 L, int32 R) { return Centroids[L][Axis] < Centroids[R][Axis]; });
	// The permutation stays within one range, so writing straight into the arrays would overwrite
	// entries not yet read; the copies prevent that.
	TArray<uint32> Tris;
	TArray<int32> Src;
	TArray<FVector3f> Cent;
	Tris.SetNumUninitialized(Count * 3);
	Src.SetNumUninitialized(Count);
	Cent.SetNumUninitialized(Count);
	for (int32 i = 0; i < Count; ++i)
	{
		const int32 From = Order[i];
		for (int32 k = 0; k < 3; ++k)
		{
			Tris[i * 3 + k] = Triangles[From * 3 + k];
		}
		Src[i] = SourceFace[From];
		Cent[i] = Centroids[From];
	}
	for (int32 i = 0; i < Count; ++i)
	{
		for (int32 k = 0; k < 3; ++k)
		{
			Triangles[(First + i) * 3 + k] = Tris[i * 3 + k];
		}
		SourceFace[First + i] = Src[i];
		Centroids[First + i] = Cent[i];
	}
	// Siblings are adjacent, so one index locates both. Nodes are addressed by index here because
	// adding elements may move the array and invalidate a reference.
	const int32 ChildIndex = Nodes.Num();
	Nodes.AddDefaulted(2);
	Nodes[NodeIndex].Index = ChildIndex;
	Nodes[NodeIndex].Count = 0;
	BuildNode(ChildIndex, First, Half, Centroids, Depth + 1);
	BuildNode(ChildIndex + 1, First + Half, Count - Half, Centroids, Depth + 1);
}

FBox FTriangleMeshBVH::GetBounds() const
{
	// Without nodes the result is an empty box marked invalid, not a box at the origin.
	if (Nodes.Num() == 0)
	{
		return FBox(ForceInit);
	}
	return FBox(ToDouble(Nodes[0].Min), ToDouble(Nodes[0].Max));
}

// Triangle is a position in the reordered arrays, not a source face, and is not range-checked
// here.
void FTriangleMeshBVH::GetTriangle(int32 Triangle, FVector& A, FVector& B, FVector& C) const
{
	A = ToDouble(Vertices[GetVertexIndex(Triangle, 0)]);
	B = ToDouble(Vertices[GetVertexIndex(Triangle, 1)]);
	C = ToDouble(Vertices[GetVertexIndex(Triangle, 2)]);
}

// Returns the winding normal of a reordered triangle, or +Z for an index out of range or a
// triangle with no usable normal.
FVector FTriangleMeshBVH::GetFaceNormal(int32 Triangle) const
{
	if (Triangle < 0 || Triangle >= NumTriangles())
	{
		return FVector(0, 0, 1);
	}
	const FVector3f& A = Vertices[GetVertexIndex(Triangle, 0)];
	const FVector3f& B = Vertices[GetVertexIndex(Triangle, 1)];
	const FVector3f& C = Vertices[GetVertexIndex(Triangle, 2)];
	const FVector3f N = (B - A) ^ (C - A);
	const float K = N.SizeSquared();
	if (K >= 1e-8f && std::sqrt(K) >= 1e-8f)
	{
		const FVector3f U = N / std::sqrt(K);
		return ToDouble(U);
	}
	if (CollisionSwitches::MicroTriangleQueries())
	{
		// Repeated in double because tiny products vanish in single precision: edges of 1e-12 give
		// a squared normal length near 1e-48, which a float rounds to 0.
		const FVector ND = (ToDouble(B) - ToDouble(A)) ^ (ToDouble(C) - ToDouble(A));
		const double L = ND.Size();
		if (L > 0 && std::isfinite(L))
		{
			return ND / L;
		}
	}
	return FVector(0, 0, 1);
}

FVector FTriangleMeshBVH::FindGeometryOpposingNormal(const FVector& SweepDir, int32 Triangle, const FVector& FallbackNormal) const
{
	if (Triangle == INDEX_NONE)
	{
		return FallbackNormal;
	}
	const FVector Normal = GetFaceNormal(Triangle);
	// The flip applies only if the mesh is hit from both sides; a mesh that culls back faces keeps
	// its winding normal.
	if (CollisionSwitches::DoubleSidedFaceNormalFix() && !bCullsBackFace && (Normal | SweepDir) > 0)
	{
		return -Normal;
	}
	return Normal;
}

int32 FTriangleMeshBVH::FindMostOpposingFace(const FVector& Position, const FVector& UnitDir, int32 HintTriangle, double SearchDist) const
{
	return FindMostOpposingFaceScaled(Position, UnitDir, HintTriangle, SearchDist, FVector(1, 1, 1));
}

// Finds the face within SearchDist of Position whose normal points most against UnitDir. Position
// and SearchDist are in scaled space, while the tree is unscaled, so the query box is divided by
// Scale; no component of Scale may be zero. HintTriangle is returned when no face qualifies.
int32 FTriangleMeshBVH::FindMostOpposingFaceScaled(const FVector& Position, const FVector& UnitDir, int32 HintTriangle, double SearchDist, const FVector& Scale) const
{
	const FVector LocalPosition = Position / Scale;
	// A distance of 1 under scale (2, 2, -0.5) gives half sizes (0.5, 0.5, 2); without the
	// absolute value a negative factor would invert the box.
	const FVector Half = (FVector(SearchDist, SearchDist, SearchDist) / Scale).GetAbs();
	TArray<int32> Candidates;
	QueryBox(FBox(LocalPosition - Half, LocalPosition + Half), Candidates);
	const FVector3f Scale3f(Scale);
	const bool bMirrored = Scale.X * Scale.Y * Scale.Z < 0;
	const bool bBothSides = CollisionSwitches::DoubleSidedFaceNormalFix() && !bCullsBackFace;
	const double SearchDist2 = SearchDist * SearchDist;
	double BestDot = UE_DOUBLE_BIG_NUMBER;
	int32 Result = HintTriangle;
	for (const int32 Triangle : Candidates)
	{
		const FVector A = ToDouble(Vertices[GetVertexIndex(Triangle, 0)] * Scale3f);
		const FVector B = ToDouble(Vertices[GetVertexIndex(Triangle, 1)] * Scale3f);
		const FVector C = ToDouble(Vertices[GetVertexIndex(Triangle, 2)] * Scale3f);
		FVector Normal;
		if (!AcceptTriangle((B - A) ^ (C - A), Normal))
		{
			continue;
		}
		// An odd number of negative factors reverses the winding, so the cross product of the
		// scaled corners points to the wrong side until negated.
		if (bMirrored)
		{
			Normal = -Normal;
		}
		// The box query is only a coarse filter, so the true distance is checked; a face exactly
		// at SearchDist is left out.
		if ((ClosestPointOnTriangle(Position, A, B, C) - Position).SizeSquared() >= SearchDist2)
		{
			continue;
		}
		double Dot = Normal | UnitDir;
		if (bBothSides)
		{
			// Either side may face the direction, so a dot of 0.9 counts as -0.9 and beats a face
			// at -0.5.
			Dot = -std::abs(Dot);
		}
		if (Dot < BestDot)
		{
			BestDot = Dot;
			Result = Triangle;
		}
	}
	return Result;
}

// Tests against the surface only: a point deep inside a closed mesh does not overlap. The limit is
// inclusive, so a Thickness of 0 still accepts a point exactly on a triangle.
bool FTriangleMeshBVH::OverlapPoint(const FVector& Point, double Thickness) const
{
	const FVector Half(Thickness, Thickness, Thickness);
	TArray<int32> Candidates;
	QueryBox(FBox(Point - Half, Point + Half), Candidates);
	const double Thickness2 = Thickness * Thickness;
	for (const int32 Triangle : Candidates)
	{
		FVector A, B, C, Normal;
		GetTriangle(Triangle, A, B, C);
		if (AcceptTriangle((B - A) ^ (C - A), Normal) && (ClosestPointOnTriangle(Point, A, B, C) - Point).SizeSquared() <= Thickness2)
		{
			return true;
		}
	}
	return false;
}

// Clips the segment against the three slabs of the node's box, grown by Extent on each side. Times
// are fractions of the segment, and InvDelta holds the reciprocals of its delta, with
// UE_BIG_NUMBER or more marking an axis without movement. OutEnter is written only on success.
bool FTriangleMeshBVH::RayNode(const FNode& Node, const FVector& Start, const FVector& InvDelta, const FVector& Extent, double MaxTime, double& OutEnter)
{
	double TMin = 0.0, TMax = MaxTime;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double Lo = double(Node.Min[Axis]) - Extent[Axis];
		const double Hi = double(Node.Max[Axis]) + Extent[Axis];
		const double Inv = InvDelta[Axis];
		if (Inv >= UE_BIG_NUMBER)
		{
			// Parallel to this slab: inside it or never.
			if (Start[Axis] < Lo || Start[Axis] > Hi)
			{
				return false;
			}
			continue;
		}
		// For a slab from 2 to 4, a start at 0 and a delta of 10, Inv is 0.1 and the times are 0.2
		// and 0.4. A negative delta yields them in reverse order, hence the swap.
		double T0 = (Lo - Start[Axis]) * Inv;
		double T1 = (Hi - Start[Axis]) * Inv;
		if (T0 > T1)
		{
			std::swap(T0, T1);
		}
		TMin = FMath::Max(TMin, T0);
		TMax = FMath::Min(TMax, T1);
		if (TMin > TMax)
		{
			return false;
		}
	}
	// Stays 0 when the segment starts inside the grown box.
	OutEnter = TMin;
	return true;
}

// MaxTime is the fraction of Length still worth searching, and the hit time is returned as a
// fraction too. With Placement the corners are transformed first, so the ray must be in that same
// space.
bool FTriangleMeshBVH::RayTriangle(int32 Triangle, const FVector& Start, const FVector& Dir, double Length, double MaxTime, FRayHit& OutHit, const FTransform* Placement) const
{
	FVector A, B, C;
	GetTriangle(Triangle, A, B, C);
	if (Placement)
	{
		A = Placement->TransformPosition(A);
		B = Placement->TransformPosition(B);
		C = Placement->TransformPosition(C);
	}
	const FVector N = (B - A) ^ (C - A);
	// Moving along the normal means arriving from behind. Only the sign counts, so N need not be
	// normalised.
	if (bCullsBackFace && (Dir | N) > 0)
	{
		return false;
	}
	const double K = N.SizeSquared();
	double T = 0;
	FVector HitNormal;
	bool bHit = false;
	// A K of exactly 0 goes to the ordinary test, which rejects it because its determinant is 0
	// too.
	if (CollisionSwitches::MicroTriangleQueries() && K > 0 && K < DetTolerance)
	{
		bHit = VornicMicroRayTriangle(Start, Dir, Length * MaxTime, A, B, C, K, T, HitNormal);
	}
	else
	{
		bHit = RayTriangleTest(Start, Dir, Length * MaxTime, A, B, C, T, HitNormal);
	}
	if (!bHit)
	{
		return false;
	}
	OutHit.Time = T / Length;
	OutHit.Normal = HitNormal;
	OutHit.FaceIndex = SourceFace[Triangle];
	return true;
}

bool FTriangleMeshBVH::Raycast(const FVector& Start, const FVector& End, FRayHit& OutHit) const
{
	FVector Dir;
	double Length = 0;
	if (!SegmentOf(Start, End, Dir, Length))
	{
		return false;
	}
	bool bAny = false;
	// Each closer hit is returned as the new time limit, so later triangles are tested against a
	// shorter ray. On equal times the first hit found is kept.
	SweepTriangles(Start, End - Start, FVector::ZeroVector, 1.0, [&](int32 Triangle, double MaxTime) -> double
	{
		FRayHit Hit;
		if (RayTriangle(Triangle, Start, Dir, Length, MaxTime, Hit) && (!bAny || Hit.Time < OutHit.Time))
		{
			OutHit = Hit;
			bAny = true;
			return Hit.Time;
		}
		return MaxTime;
	});
	return bAny;
}

// Tests every triangle in turn without the tree, whose boxes are in mesh space. Time and normal
// therefore come out in the space of Start and End.
bool FTriangleMeshBVH::RaycastPlaced(const FTransform& MeshToWorld, const FVector& Start, const FVector& End, FRayHit& OutHit) const
{
	FVector Dir;
	double Length = 0;
	if (!SegmentOf(Start, End, Dir, Length))
	{
		return false;
	}
	bool bAny = false;
	for (int32 Triangle = 0; Triangle < NumTriangles(); ++Triangle)
	{
		FRayHit Hit;
		// The best time so far limits the ray but is itself still allowed, so a later triangle at
		// the same time can replace an earlier one.
		if (RayTriangle(Triangle, Start, Dir, Length, bAny ? OutHit.Time : 1.0, Hit, &MeshToWorld))
		{
			OutHit = Hit;
			bAny = true;
		}
	}
	return bAny;
}

void FTriangleMeshBVH::RaycastAll(const FVector& Start, const FVector& End, TArray<FRayHit>& OutHits) const
{
	FVector Dir;
	double Length = 0;
	if (!SegmentOf(Start, End, Dir, Length))
	{
		return;
	}
	// Returning MaxTime unchanged keeps the full segment in play. Hits are appended in traversal
	// order, not sorted by time, and earlier contents of OutHits remain.
	SweepTriangles(Start, End - Start, FVector::ZeroVector, 1.0, [&](int32 Triangle, double MaxTime) -> double
	{
		FRayHit Hit;
		if (RayTriangle(Triangle, Start, Dir, Length, MaxTime, Hit))
		{
			OutHits.Add(Hit);
		}
		return MaxTime;
	});
}

// Sweeps a sphere in three stages: overlap at the start, contact with the face, then contact with
// the edges. The corners need no stage of their own, since the rounded capsule ends cover them.
bool FTriangleMeshBVH::SphereTriangle(int32 Triangle, const FVector& Start, const FVector& Dir, double Length, double Radius, double MaxTime, FRayHit& OutHit) const
{
	FVector A, B, C, Normal;
	GetTriangle(Triangle, A, B, C);
	const FVector N = (B - A) ^ (C - A);
	if (!AcceptTriangle(N, Normal) || (bCullsBackFace && (Dir | N) > 0))
	{
		return false;
	}
	// Within the radius at the start: a hit at time 0, pushed away from the nearest point.
	const FVector Nearest = ClosestPointOnTriangle(Start, A, B, C);
	const double Dist2 = (Start - Nearest).SizeSquared();
	if (Dist2 <= Radius * Radius)
	{
		OutHit.Time = 0;
		// A centre lying exactly on the triangle gives no direction to push, so the face normal is
		// used, turned against the motion.
		OutHit.Normal = Dist2 > 0 ? (Start - Nearest) / std::sqrt(Dist2) : ((Normal | Dir) > 0 ? -Normal : Normal);
		OutHit.FaceIndex = SourceFace[Triangle];
		return true;
	}
	const double MaxDist = Length * MaxTime;
	// The sphere reaches the plane on the side it starts on; the contact counts when it lies on the face.
	const double StartSide = (Start - A) | Normal;
	const FVector Facing = StartSide >= 0 ? Normal : -Normal;
	const double Approach = Dir | Facing;
	double Best = UE_DOUBLE_BIG_NUMBER;
	FVector BestNormal = Facing;
	if (Approach < 0)
	{
		// A centre 5 above the plane with radius 1, heading straight down, gives T = 4;
		// subtracting Facing * Radius then yields the touching point on the plane. T is negative
		// if the sphere already cuts the plane beside the triangle, and the edges decide.
		const double T = (std::abs(StartSide) - Radius) / -Approach;
		if (T >= 0 && T <= MaxDist && PlanePointInTriangle(Start + Dir * T - Facing * Radius, A, B, C, Normal))
		{
			Best = T;
		}
	}
	if (Best == UE_DOUBLE_BIG_NUMBER)
	{
		// Else its first touch is on an edge: the ray against each edge grown by the radius.
		const FVector Corners[3] = {A, B, C};
		for (int32 e = 0; e < 3; ++e)
		{
			CollisionGeometry::FRayHit EdgeHit;
			// EdgeHit.Time is a fraction of the shortened path, so it is multiplied by MaxDist
			// before comparison. The earliest of the three edges wins.
			if (CollisionGeometry::RayCapsule(Start, Dir * MaxDist, Corners[e], Corners[(e + 1) % 3], Radius, EdgeHit) && !EdgeHit.bStartInside && EdgeHit.Time * MaxDist < Best)
			{
				Best = EdgeHit.Time * MaxDist;
				BestNormal = EdgeHit.Normal;
			}
		}
	}
	if (Best == UE_DOUBLE_BIG_NUMBER)
	{
		return false;
	}
	// Best is a distance; dividing by the full Length, not MaxDist, keeps times comparable between
	// triangles.
	OutHit.Time = Best / Length;
	OutHit.Normal = BestNormal;
	OutHit.FaceIndex = SourceFace[Triangle];
	return true;
}

bool FTriangleMeshBVH::RaycastThick(const FVector& Start, const FVector& End, double Thickness, FRayHit& OutHit) const
{
	// A zero, negative or NaN thickness falls back to the plain ray.
	if (!(Thickness > 0))
	{
		return Raycast(Start, End, OutHit);
	}
	FVector Dir;
	double Length = 0;
	if (!SegmentOf(Start, End, Dir, Length))
	{
		return false;
	}
	bool bAny = false;
	// The extent widens the search by the sphere's radius, so triangles beside the centre line are
	// reached as well.
	SweepTriangles(Start, End - Start, FVector(Thickness, Thickness, Thickness), 1.0, [&](int32 Triangle, double MaxTime) -> double
	{
		FRayHit Hit;
		if (SphereTriangle(Triangle, Start, Dir, Length, Thickness, MaxTime, Hit) && (!bAny || Hit.Time < OutHit.Time))
		{
			OutHit = Hit;
			bAny = true;
			return Hit.Time;
		}
		return MaxTime;
	});
	return bAny;
}

// Appends the triangles of each leaf whose box meets Box, without testing the triangles
// themselves; callers must do the exact test. OutTriangles is not cleared.
void FTriangleMeshBVH::QueryBox(const FBox& Box, TArray<int32>& OutTriangles) const
{
	if (Nodes.Num() == 0)
	{
		return;
	}
	// Each inner node is replaced by two children, so the stack grows by one per level; with depth
	// capped at 48 it holds at most 49 entries.
	int32 Stack[128];
	int32 Top = 0;
	Stack[Top++] = 0;
	while (Top > 0)
	{
		const FNode& N = Nodes[Stack[--Top]];
		// The comparisons are strict, so touching boxes count as meeting and a query box of zero
		// size still finds leaves.
		if (N.Min.X > Box.Max.X || N.Max.X < Box.Min.X || N.Min.Y > Box.Max.Y || N.Max.Y < Box.Min.Y || N.Min.Z > Box.Max.Z || N.Max.Z < Box.Min.Z)
		{
			continue;
		}
		if (N.Count > 0)
		{
			for (int32 i = 0; i < N.Count; ++i)
			{
				OutTriangles.Add(N.Index + i);
			}
		}
		else if (Top + 2 <= 128)
		{
			Stack[Top++] = N.Index;
			Stack[Top++] = N.Index + 1;
		}
	}
}
