// Triangle-mesh collision data: vertices, triangles and a bounding-volume hierarchy over them, in the
// mesh's own space. Line traces, shape sweeps and overlaps against the mesh walk the hierarchy.
#pragma once

#include "CoreMinimal.h"

// A triangle is two-sided unless the mesh culls back faces: a ray that reaches a triangle from its
// back still hits it, and the reported normal faces against the ray.
class ENGINE_API FTriangleMeshBVH
{
public:
	struct FNode
	{
		FVector3f Min;
		FVector3f Max;
		// Interior: index of the first child (the second follows it). Leaf: first triangle in TriOrder.
		int32 Index = 0;
		// 0 for interior nodes, else the number of triangles of the leaf.
		int32 Count = 0;
	};

	struct FRayHit
	{
		double Time = 1.0; // fraction of the ray
		FVector Normal = FVector::ZeroVector; // unit, facing against the ray
		int32 FaceIndex = INDEX_NONE;
	};

	FTriangleMeshBVH() = default;

	// Builds from vertices and index triples. Triangles with an index out of range are dropped;
	// false (and an empty mesh) when nothing usable remains. SourceFaces, when given, names the source
	// triangle of each triple (one entry per triple); else a triple's own position is its source. A
	// mesh of at most 65534 vertices keeps 16-bit indices, a larger one 32-bit indices.
	bool Build(const TArray<FVector3f>& InVertices, const TArray<uint32>& InIndices, const TArray<int32>* SourceFaces = nullptr);

	void SetCullsBackFaceRaycast(bool bInCull) { bCullsBackFace = bInCull; }
	bool GetCullsBackFaceRaycast() const { return bCullsBackFace; }

	bool IsEmpty() const { return SourceFace.Num() == 0; }
	int32 NumTriangles() const { return SourceFace.Num(); }
	bool Uses16BitIndices() const { return Triangles16.Num() > 0; }
	// Vertex index K (0 to 2) of a stored triangle.
	uint32 GetVertexIndex(int32 Triangle, int32 K) const { return Triangles16.Num() > 0 ? uint32(Triangles16[Triangle * 3 + K]) : Triangles[Triangle * 3 + K]; }
	int32 NumNodes() const { return Nodes.Num(); }
	FBox GetBounds() const;
	const TArray<FVector3f>& GetVertices() const { return Vertices; }
	// Source triangle index of a stored triangle (triangles dropped at build are not stored).
	int32 GetSourceFaceIndex(int32 Triangle) const { return SourceFace.IsValidIndex(Triangle) ? SourceFace[Triangle] : INDEX_NONE; }
	// Gives each stored triangle the material (section) index of its source triangle in the table,
	// 0 where the table has no entry for it.
	void SetMaterialIndicesBySourceFace(const TArray<uint16>& BySourceFace);
	// The material index of a stored triangle: 0 when none was set or for an index out of range.
	uint16 GetMaterialIndex(int32 Triangle) const { return MaterialIndices.IsValidIndex(Triangle) ? MaterialIndices[Triangle] : 0; }
	void GetTriangle(int32 Triangle, FVector& A, FVector& B, FVector& C) const;
	// Unit normal (B - A) x (C - A) of a stored triangle, in single precision; with micro-triangle
	// queries on, a triangle too small for that gets its normal in double precision. (0, 0, 1) for -1,
	// an index out of range or a triangle with no usable normal.
	FVector GetFaceNormal(int32 Triangle) const;
	// The face normal that a sweep along SweepDir reports on a stored triangle: the fallback for -1;
	// on a two-sided mesh with the double-sided fix on, turned to face against the sweep.
	FVector FindGeometryOpposingNormal(const FVector& SweepDir, int32 Triangle, const FVector& FallbackNormal) const;
	// The stored triangle within SearchDist of Position (strictly) whose normal opposes the unit
	// direction most; HintTriangle when none qualifies. On a two-sided mesh with the double-sided fix
	// on a triangle seen from its back opposes as much as one seen from its front. The scaled form
	// works on the mesh as Scale stretches it (Position and SearchDist in stretched units).
	int32 FindMostOpposingFace(const FVector& Position, const FVector& UnitDir, int32 HintTriangle, double SearchDist) const;
	int32 FindMostOpposingFaceScaled(const FVector& Position, const FVector& UnitDir, int32 HintTriangle, double SearchDist, const FVector& Scale) const;
	// True when a triangle lies within Thickness of Point.
	bool OverlapPoint(const FVector& Point, double Thickness) const;

	// Nearest hit of the segment Start + t (End - Start), t in [0, 1]. FaceIndex is the source index.
	bool Raycast(const FVector& Start, const FVector& End, FRayHit& OutHit) const;
	// As Raycast, against the triangles as MeshToWorld places them, tested there one by one: for a
	// transform that squashes an axis flat, which cannot take the segment into mesh space. The
	// normal is a world normal.
	bool RaycastPlaced(const FTransform& MeshToWorld, const FVector& Start, const FVector& End, FRayHit& OutHit) const;
	// Every hit along the segment (each triangle once), unsorted.
	void RaycastAll(const FVector& Start, const FVector& End, TArray<FRayHit>& OutHits) const;
	// A trace with a thickness: a sphere of that radius swept along the segment, first contact. A
	// start within the thickness of a triangle is a hit at time 0. Thickness 0 is a line trace.
	bool RaycastThick(const FVector& Start, const FVector& End, double Thickness, FRayHit& OutHit) const;

	// Stored triangles whose bounds meet the box.
	void QueryBox(const FBox& Box, TArray<int32>& OutTriangles) const;
	// Stored triangles whose bounds, grown by Extent, the segment passes through before MaxTime,
	// nearest node first. The visitor returns the new MaxTime (return MaxTime to keep it; 0 or less stops).
	template <typename VisitorType>
	void SweepTriangles(const FVector& Start, const FVector& Delta, const FVector& Extent, double MaxTime, VisitorType&& Visitor) const;

private:
	void BuildNode(int32 NodeIndex, int32 First, int32 Count, TArray<FVector3f>& Centroids, int32 Depth);
	// Placement, when given, puts the triangle in the segment's space first.
	bool RayTriangle(int32 Triangle, const FVector& Start, const FVector& Dir, double Length, double MaxTime, FRayHit& OutHit, const FTransform* Placement = nullptr) const;
	bool SphereTriangle(int32 Triangle, const FVector& Start, const FVector& Dir, double Length, double Radius, double MaxTime, FRayHit& OutHit) const;
	static bool RayNode(const FNode& Node, const FVector& Start, const FVector& InvDelta, const FVector& Extent, double MaxTime, double& OutEnter);

	TArray<FVector3f> Vertices;
	// Stored triangles as index triples, in leaf order after building: 32-bit, or 16-bit for a mesh
	// of at most 65534 vertices (then Triangles is empty).
	TArray<uint32> Triangles;
	TArray<uint16> Triangles16;
	TArray<int32> SourceFace;
	// Per stored triangle, in the same order as SourceFace (empty when none were set).
	TArray<uint16> MaterialIndices;
	TArray<FNode> Nodes;
	bool bCullsBackFace = false;
};

// A ray-triangle test at the triangle's own size, for triangles whose squared normal length K (as the
// caller computed it) is too small for the absolute tolerances: positions and length are scaled by a
// power of two that brings K near 1, so the scaling adds no rounding. Dir is unit. On a hit, OutTime
// (along the ray, in the caller's units) and the unit normal facing against the ray are written.
ENGINE_API bool VornicMicroRayTriangle(const FVector& Start, const FVector& Dir, double Length, const FVector& A, const FVector& B, const FVector& C,
	double K, double& OutTime, FVector& OutNormal);

template <typename VisitorType>
void FTriangleMeshBVH::SweepTriangles(const FVector& Start, const FVector& Delta, const FVector& Extent, double MaxTime, VisitorType&& Visitor) const
{
	if (Nodes.Num() == 0)
	{
		return;
	}
	const FVector InvDelta(Delta.X != 0 ? 1.0 / Delta.X : UE_BIG_NUMBER, Delta.Y != 0 ? 1.0 / Delta.Y : UE_BIG_NUMBER, Delta.Z != 0 ? 1.0 / Delta.Z : UE_BIG_NUMBER);
	struct FEntry
	{
		int32 Node;
		double Enter;
	};
	FEntry Stack[128];
	int32 Top = 0;
	double Enter = 0;
	if (!RayNode(Nodes[0], Start, InvDelta, Extent, MaxTime, Enter))
	{
		return;
	}
	Stack[Top++] = {0, Enter};
	while (Top > 0)
	{
		const FEntry E = Stack[--Top];
		if (E.Enter > MaxTime)
		{
			continue;
		}
		const FNode& N = Nodes[E.Node];
		if (N.Count > 0)
		{
			for (int32 i = 0; i < N.Count; ++i)
			{
				MaxTime = Visitor(N.Index + i, MaxTime);
				if (MaxTime <= 0)
				{
					return;
				}
			}
			continue;
		}
		double EnterA = 0, EnterB = 0;
		const bool bA = RayNode(Nodes[N.Index], Start, InvDelta, Extent, MaxTime, EnterA);
		const bool bB = RayNode(Nodes[N.Index + 1], Start, InvDelta, Extent, MaxTime, EnterB);
		if (Top + 2 > 128)
		{
			continue; // deeper than any tree we build
		}
		if (bA && bB)
		{
			// The nearer child is popped first.
			if (EnterA <= EnterB)
			{
				Stack[Top++] = {N.Index + 1, EnterB};
				Stack[Top++] = {N.Index, EnterA};
			}
			else
			{
				Stack[Top++] = {N.Index, EnterA};
				Stack[Top++] = {N.Index + 1, EnterB};
			}
		}
		else if (bA)
		{
			Stack[Top++] = {N.Index, EnterA};
		}
		else if (bB)
		{
			Stack[Top++] = {N.Index + 1, EnterB};
		}
	}
}
